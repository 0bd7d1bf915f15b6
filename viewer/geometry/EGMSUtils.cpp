/*
 * Turns the text lines of an EGM symbol into line work, snap points and a filled surface in a
 * block. ReadEGMSymbol splits each line into tokens and hands them to the reader, which transforms
 * coordinates by the current compound matrix and writes pairs of nodes; closed shapes also leave
 * an outline. After the last line the nodes are welded, the surface is built and the nodes are
 * centred, in this order. An exception ends the read and goes on to the caller.
 */
#include "EGMSUtils.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "DelphiTypes.h"
#include "MyGLLinesEx.h"
#include "OutlineTriangulation.h"
#include "Translation.h"
#include "XMLValueEncodings.h"
#include "qvoException.h"
#include "zqUtils.h"

namespace kelmoria {

using gl::TAffineVector;

namespace {

// Row-vector convention: a point p maps to p x M.
using TMat = std::array<std::array<double, 4>, 4>;
constexpr TMat kIdentity{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

TMat Multiply(const TMat& A, const TMat& B) {
  TMat r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      for (int k = 0; k < 4; ++k) r[i][j] += A[i][k] * B[k][j];
  return r;
}

using TOutline = std::vector<TAffineVector>;

constexpr double kDegToRad = 0.017453292;

// Both bounds are tested before the cast, because converting a double outside the int range is
// undefined.
int Clamp(double Count, int Lo, int Hi) {
  if (!(Count >= Lo)) return Lo;  // NaN too
  if (Count > Hi) return Hi;
  return static_cast<int>(Count);
}

std::string WithLine(std::string Text, int Line) {
  const auto at = Text.find("%d");
  if (at != std::string::npos) Text.replace(at, 2, std::to_string(Line));
  return Text;
}

// Halves to the even count.
double RoundEven(double v) { return std::nearbyint(v); }

class TEGMReader {
 public:
  TEGMReader(TGLBlock& Block, TGLLinesEx& Lines) : block_(Block), lines_(Lines) {}

  void Line(int Number, const std::vector<std::string>& Tokens) {
    line_ = Number;
    // Borrowed: the caller clears and refills this vector for the next line, so tokens_ is valid
    // only during this call.
    tokens_ = &Tokens;
    const auto& t = Tokens;
    if (t.size() < 4) return;
    if (t[0] == "common" && t[1] == "egm_type") {
      if (t[3] != "x2DSYMBOL") throw Tqvo_exception(_("kein x2DSYMBOL in EGM Datei gefunden!"));
    } else if (t[0] == "begin" && t[1] == "gr2dobj" && t[2] == "compound") {
      PushCompound();
    } else if (t[0] == "end" && t[1] == "gr2dobj" && t[2] == "compound") {
      // The identity at the bottom stays, so a surplus end is ignored and Transform finds a matrix
      // at any time.
      if (stack_.size() > 1) stack_.pop_back();
    } else if (t[0] == "gr2dobj") {
      const std::string& kind = t[1];
      if (kind == "layer") layer_ = t[3];
      else if (kind == "color") colour_ = {Num(3), Num(4), Num(5)};
      else if (kind == "points") Points();
      else if (kind == "lines") Segments();
      else if (kind == "polyline") Polyline();
      else if (kind == "circle") Circle();
      else if (kind == "ellipse") Ellipse();
      else if (kind == "arc") Arc();
    }
  }

  std::vector<TOutline> Outlines;

 private:
  const std::string& Tok(std::size_t i) const {
    if (i >= tokens_->size())
      throw Tqvo_exception(WithLine(_("Zeile %d der EGM-Datei ist unvollständig."), line_ + 1));
    return (*tokens_)[i];
  }
  // A value that is no finite number fails the read: nothing is drawn
  // from a damaged text.
  double Num(std::size_t i) const {
    const double v = XMLStrToFloat(Tok(i));
    if (!std::isfinite(v)) throw EConvertError("'" + Tok(i) + "' ist kein gültiger Gleitkommawert");
    return v;
  }
  int Int(std::size_t i) const { return XMLStrToInt(Tok(i)); }
  int Count(std::size_t i) const {
    const int n = Int(i);
    if (n < 0) throw Tqvo_exception(WithLine(_("Zeile %d der EGM-Datei hat eine ungültige Anzahl."), line_ + 1));
    return n;
  }

  TAffineVector Transform(double x, double y) const {
    const TMat& m = stack_.back();
    const double p[4] = {x, y, 0, 1};
    double r[4] = {0, 0, 0, 0};
    for (int j = 0; j < 4; ++j)
      for (int k = 0; k < 4; ++k) r[j] += p[k] * m[k][j];
    return {static_cast<float>(r[0]), static_cast<float>(r[1]), static_cast<float>(r[2])};
  }
  // Each node gets its own index, so two successive calls make one segment; points shared by
  // neighbours are left to WeldNodes.
  void Node(const TAffineVector& p) {
    lines_.AddNode(p);
    lines_.NodeIndices.push_back(static_cast<int>(lines_.Nodes.size()) - 1);
  }
  void Segment(const TAffineVector& a, const TAffineVector& b) { Node(a), Node(b); }

  // Other types push a copy of the current matrix, so that the matching end has something to take
  // off. For types 2 and 3, tokens 4 to 6 give x and 7 to 9 give y: in an outermost compound the
  // values 1 0 5 0 1 2 move (1, 1) to (6, 3).
  void PushCompound() {
    const int type = Int(3);
    TMat m = kIdentity;
    if (type == 2 || type == 3) {
      m[0][0] = Num(4), m[1][0] = Num(5), m[3][0] = Num(6);
      m[0][1] = Num(7), m[1][1] = Num(8), m[3][1] = Num(9);
    }
    stack_.push_back(Multiply(stack_.back(), m));
  }

  void Points() {
    const int n = Count(3);
    for (int k = 0; k < n; ++k) {
      const TAffineVector p = Transform(Num(4 + 2 * k), Num(5 + 2 * k));
      block_.SnapPoints.push_back(p);
      // The offsets are added after the transform, so the cross keeps its size whatever the
      // compound scales.
      const auto at = [&](float dx, float dy) { return TAffineVector{p[0] + dx, p[1] + dy, p[2]}; };
      Node(at(0.05f, 0.05f)), Node(at(-0.05f, -0.05f));
      Node(at(-0.05f, 0.05f)), Node(at(0.05f, -0.05f));
    }
  }

  void Segments() {
    const int n = Count(3);
    for (int k = 0; k < n; ++k) {
      const std::size_t b = 4 + 4 * static_cast<std::size_t>(k);
      Segment(Transform(Num(b), Num(b + 1)), Transform(Num(b + 2), Num(b + 3)));
    }
  }

  void Polyline() {
    const bool closed = Tok(2) == "1";
    const int n = Count(3);
    // Grows point by point without a reserve for n, so an overstated count fails at the first
    // missing token instead of claiming memory first.
    std::vector<TAffineVector> p;
    for (int k = 0; k < n; ++k) p.push_back(Transform(Num(4 + 2 * k), Num(5 + 2 * k)));
    TOutline outline;
    for (int k = 0; k + 1 < n; ++k) {
      Segment(p[k], p[k + 1]);
      // Takes the end of each segment, so a closed line lists each point once: three points give
      // p1, p2, p0.
      outline.push_back(p[k + 1]);
    }
    if (closed && n > 0) {
      Segment(p[n - 1], p[0]);
      outline.push_back(p[0]);
      Outlines.push_back(std::move(outline));
    }
  }

  // Closed round shapes: s points from `at`, the last segment back to
  // angle 0.
  template <typename F>
  void RoundShape(int s, F at) {
    // Both callers pass at least 8. With s = 8 the step is 45: the loop draws up to 315, then the
    // closing segment joins 0 and 315. It uses 0, not 360, whose rounded conversion to radians
    // would miss the first point slightly.
    const double step = 360.0 / s;
    TOutline outline;
    for (int k = 1; k < s; ++k) {
      const TAffineVector b = at((k)*step);
      Segment(at((k - 1) * step), b);
      outline.push_back(b);
    }
    const TAffineVector first = at(0);
    Node(first);
    outline.push_back(first);
    Node(at((s - 1) * step));
    Outlines.push_back(std::move(outline));
  }

  void Circle() {
    const double cx = Num(3), cy = Num(4), r = Num(5);
    RoundShape(EGMCircleSegments(r), [&](double deg) {
      const double a = deg * kDegToRad;
      return Transform(cx + r * std::cos(a), cy + r * std::sin(a));
    });
  }

  void Ellipse() {
    const double cx = Num(3), cy = Num(4), a = Num(5), b = Num(6), phi = Num(7);
    RoundShape(EGMEllipseSegments(a, b), [&](double deg) {
      const double t = deg * kDegToRad;
      const double u = a * std::cos(t), v = b * std::sin(t);
      return Transform(u * std::cos(phi) + v * std::sin(phi) + cx, v * std::cos(phi) - u * std::sin(phi) + cy);
    });
  }

  void Arc() {
    const double cx = Num(3), cy = Num(4), r = Num(5);
    double start = Num(6) * 180.0 / M_PI, end = Num(7) * 180.0 / M_PI;
    // An end below the start means that the arc passes angle 0: 350 to 10 becomes 350 to 370.
    if (end < start) end += 360;
    const int count = EGMArcSegments(r, Num(6), Num(7));
    const double step = std::max((end - start) / count, 0.0001);
    const auto at = [&](double deg) {
      const double a = deg * kDegToRad;
      return Transform(cx + r * std::cos(a), cy + r * std::sin(a));
    };
    // t from its index, not summed up: a far-away start angle cannot stall
    // the walk, and it ends after at most count + 1 steps.
    int k = 1;
    double t = start + step;
    for (; t <= end && k <= count + 1; ++k, t = start + k * step) {
      TAffineVector a = at(t - step);
      a[0] = static_cast<float>(std::round(a[0] * 1e6) / 1e6);
      a[1] = static_cast<float>(std::round(a[1] * 1e6) / 1e6);
      Segment(a, at(t));
    }
    // Runs to the exact end angle: it covers what rounding left over, or has almost no length when
    // the loop already got there.
    Segment(at(t - step), at(end));
  }

  TGLBlock& block_;
  TGLLinesEx& lines_;
  std::vector<TMat> stack_{kIdentity};
  std::string layer_ = "DEFAULT";
  std::array<double, 3> colour_{0, 0, 0};
  int line_ = 0;
  const std::vector<std::string>* tokens_ = nullptr;
};

}  // namespace

// A radius of 0.1 gives 20 segments; from 0.24 on it stays at 48.
int EGMCircleSegments(double Radius) { return Clamp(RoundEven(Radius * 200), 8, 48); }

int EGMEllipseSegments(double A, double B) { return Clamp(RoundEven((A + B) / 2 * 200), 8, 48); }

// Wider spans get more segments, and a radius above 1 multiplies them: 15 degrees at radius 2 give
// 16 * 2 = 32, 45 degrees give 64, cut to 48. The near-zero span is tested last, because the clamp
// would raise its 1 to 6.
int EGMArcSegments(double Radius, double StartRad, double EndRad) {
  const double start = StartRad * 180.0 / M_PI;
  double end = EndRad * 180.0 / M_PI;
  if (end < start) end += 360;
  const double span = std::fabs(end - start);
  int count = 6;
  if (span >= 10) count = 16;
  if (span >= 20) count = 24;
  if (span >= 30) count = 32;
  if (span >= 90) count = 40;
  if (span > 180) count = 48;
  double c = count;
  if (Radius > 1) c = std::round(count * Radius);
  count = Clamp(c, 6, 48);
  if (end - start < 0.001) count = 1;
  return count;
}

// Returns true or throws. An empty list of lines skips the header test and also returns true,
// without a lines object.
bool ReadEGMSymbol(TGLBlock& Block, const std::vector<std::string>& Lines, const TEGMReadOptions& Options) {
  auto* lines = Block.AddNewChild<TGLLinesEx>();
  lines->NodesAspect = gl::TLineNodesAspect::lnaInvisible;
  lines->LineWidth = 1;
  lines->SplineMode = gl::TLineSplineMode::lsmSegments;
  lines->LineColor = {0, 0, 0, 1};
  const std::size_t snapPoints = Block.SnapPoints.size();
  try {
    TEGMReader reader(Block, *lines);
    if (!Lines.empty()) {
      std::vector<std::string> t;
      // With the blank as separator and white space, runs of blanks give no empty tokens, and a
      // quoted part with blanks stays one token.
      ExtractStringsUnquoted(" ", " ", Lines[0], t);
      if (t.size() < 4 || t[0] != "EGM" || t[1] != "version") throw Tqvo_exception(_("keine EGM Datei!"));
      XMLStrToInt(t[2]);
      XMLStrToInt(t[3]);
      for (std::size_t i = 1; i < Lines.size(); ++i) {
        t.clear();
        ExtractStringsUnquoted(" ", " ", Lines[i], t);
        reader.Line(static_cast<int>(i), t);
      }
    }
    lines->WeldNodes(0);
    bool filled = false;
    // Each method runs only if those before it reported no success, and the outside program only
    // if one is configured. The collected outlines are the last resort.
    if (!Options.TriangleProgram.empty()) filled = TriangulateWithTriangle(*lines, Block, Options.TriangleProgram);
    if (!filled) filled = TriangulateInProcess(*lines, Block);
    if (!filled && !reader.Outlines.empty()) BuildTwoSidedOutlineMesh(reader.Outlines, Block);
    if (!lines->Nodes.empty()) {
      TAffineVector lo = lines->Nodes.front().Point, hi = lo;
      for (const auto& n : lines->Nodes)
        for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], n.Point[k]), hi[k] = std::max(hi[k], n.Point[k]);
      // The nodes move by minus c and the object by plus c, so the drawing stays in place: x from
      // 2 to 6 becomes -2 to 2 at position 4. This has to follow the triangulation, which reads
      // the nodes unshifted. Snap points are not moved.
      const TAffineVector c{(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2};
      for (auto& n : lines->Nodes)
        for (int k = 0; k < 3; ++k) n.Point[k] -= c[k];
      // Lifts the lines slightly off the plane z = 0, in which the outlines lie.
      lines->SetPosition(c[0], c[1], c[2] + 0.0005f);
    }
  } catch (...) {
    Block.DeleteChildren();
    // Snap points from before this read stay; only those added here go.
    Block.SnapPoints.resize(snapPoints);
    throw;
  }
  if (lines->Nodes.size() < 2) Block.Remove(lines);
  return true;
}

}  // namespace kelmoria
