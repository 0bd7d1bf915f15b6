/*
 * Projects scene objects onto a QPainter as a plan seen along the y axis. Mesh, line and primitive
 * points run through Combined, which joins the object's matrix with the caller's, and then through
 * Paper and WorldToPaper to whole paper units. Cubes, cylinders and cones are first turned into
 * lists of faces and edges that DrawShapes paints, while the sphere computes its own. Nothing is
 * sorted by depth: fills land in list order and the outlines go on top. PlanPrintSettings is
 * shared by all of this and must hold its scales and paper height before the first draw call.
 */
#include "PlanDrawing.h"

#include <cmath>

#include "GLObjectGeometry.h"

namespace kelmoria {

using namespace gl;

// Scale is a divisor in WorldToPaper and in the label height, so it must not be zero.
TPlanPrintSettings PlanPrintSettings;

namespace {
int Round(double v) { return static_cast<int>(std::nearbyint(v)); }

// The colour's alpha is ignored, so the plan is drawn with opaque colours.
QColor ToQColor(const TVector& c) { return QColor::fromRgbF(c[0], c[1], c[2], 1); }

// Rounding happens per point, so a vertex shared by two faces lands on the same paper point in
// both.
QPoint Paper(const TAffineVector& local, const TMatrix& m) {
  const TAffineVector w = VectorTransform(local, m);
  int x, y;
  WorldToPaper({w[0], w[1], w[2], 1}, x, y);
  return {x, y};
}

// Pen off, brush in the material's colour and, with hatch printing on, in
// the pattern's style over a transparent background.
void FillStyle(QPainter& c, const TGLMaterial& material, int pattern) {
  // Pattern -1, or hatch printing turned off, leaves the solid brush. The function changes pen,
  // brush and background mode without saving them.
  c.setPen(Qt::NoPen);
  c.setBrush(QBrush(ToQColor(EffectiveMaterial(material).FrontProperties.Diffuse), Qt::SolidPattern));
  if (PlanPrintSettings.PrintHatches && pattern != -1) {
    QBrush b = c.brush();
    b.setStyle(HatchBrushStyle(pattern));
    c.setBrush(b);
    c.setBackground(Qt::white);
    c.setBackgroundMode(Qt::TransparentMode);
  }
}

// AbsoluteMatrix already contains the parents' placement, so m must not bring it in a second time.
TMatrix Combined(const TGLBaseSceneObject& o, const TMatrix& m) { return MatrixMultiply(o.AbsoluteMatrix(), m); }
}  // namespace

// The position in the result is the pattern number that HatchBrushStyle takes, so image 0 is solid
// black and image 1 stays white.
std::vector<QImage> CreateStipplePatternImages() {
  std::vector<QImage> images;
  for (int i = 0; i < 8; ++i) {
    QImage img(14, 14, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(Qt::NoPen);
    p.setBrush(QBrush(Qt::black, HatchBrushStyle(i)));
    p.drawRect(0, 0, 14, 14);
    // The painter has to release the image before it is copied into the list.
    p.end();
    images.push_back(img);
  }
  return images;
}

// The height Point[1] is not used. With ScreenScale 0.1, Scale 100 and PaperHeight 2970, the point
// (2, y, -1) gives X = 0.1 * 2 * 100000 / 100 = 200 and Y = 297 - 100 = 197, so a smaller z lies
// further up the sheet. The page height is rounded on its own and shifts all points by the same
// whole amount.
void WorldToPaper(const TVector& Point, int& X, int& Y) {
  const auto& s = PlanPrintSettings;
  X = Round(s.ScreenScale * Point[0] * 100000 / s.Scale);
  Y = Round(s.PaperHeight * s.ScreenScale) - Round(s.ScreenScale * (-Point[2]) * 100000 / s.Scale);
}

// Anything outside 1 to 7, including 0 and -1, is a solid fill.
Qt::BrushStyle HatchBrushStyle(int Pattern) {
  switch (Pattern) {
    case 1: return Qt::NoBrush;
    case 2: return Qt::BDiagPattern;  // rising to the right
    case 3: return Qt::FDiagPattern;  // falling to the right
    case 4: return Qt::VerPattern;
    case 5: return Qt::HorPattern;
    case 6: return Qt::CrossPattern;
    case 7: return Qt::DiagCrossPattern;
    default: return Qt::SolidPattern;
  }
}

void DrawMeshOnCanvas(const TGLFreeForm& Mesh, QPainter& Canvas, const TMatrix& Matrix, const TGLMaterial& Material, int Pattern) {
  FillStyle(Canvas, Material, Pattern);
  const TMatrix m = Combined(Mesh, Matrix);
  // Pattern 1 means no fill and skips the faces even when hatch printing is off, where FillStyle
  // would have left a solid brush.
  if (Pattern != 1)
    for (const auto& mo : Mesh.MeshObjects)
      for (const auto& fg : mo->FaceGroups) {
        const auto& v = fg->VertexIndices;
        // One or two indices left over at the end are ignored: 8 indices give 2 triangles.
        for (std::size_t t = 0; t + 2 < v.size(); t += 3) {
          QPoint tri[3];
          bool ok = true;
          for (int k = 0; k < 3; ++k) {
            const int vi = v[t + static_cast<std::size_t>(k)];
            if (vi < 0 || static_cast<std::size_t>(vi) >= mo->Vertices.size()) ok = false;
            else tri[k] = Paper(mo->Vertices[static_cast<std::size_t>(vi)], m);
          }
          // One index out of range drops the whole triangle, since its corner in tri was not set.
          if (ok) Canvas.drawPolygon(tri, 3);
        }
      }
  // Undoes the transparent mode FillStyle may have set. A different mode set by the caller is not
  // brought back.
  Canvas.setBackgroundMode(Qt::OpaqueMode);
}

// Segment mode reads NodeIndices as pairs, line mode joins the nodes in order, and any other
// spline mode draws nothing.
void DrawLinesOnCanvas(const TGLLinesEx& Lines, QPainter& Canvas, const TMatrix& Matrix) {
  QPen pen(ToQColor(Lines.LineColor));
  // A LineWidth of 1.5 gives a pen of 15. A result of 0 is Qt's cosmetic pen, still one pixel
  // wide.
  pen.setWidth(Round(Lines.LineWidth * 10));
  pen.setStyle(Qt::SolidLine);
  Canvas.setPen(pen);
  const TMatrix m = Combined(Lines, Matrix);
  // Does no range check of its own; both branches below make sure of the index before calling it.
  const auto node = [&](int i) { return Paper(Lines.Nodes[static_cast<std::size_t>(i)].Point, m); };
  const int count = static_cast<int>(Lines.Nodes.size());
  if (Lines.SplineMode == TLineSplineMode::lsmSegments) {
    for (std::size_t i = 0; i + 1 < Lines.NodeIndices.size(); i += 2) {
      const int a = Lines.NodeIndices[i], b = Lines.NodeIndices[i + 1];
      if (a < 0 || b < 0 || a >= count || b >= count) continue;
      const QPoint p = node(a), q = node(b);
      // Both ends can round to the same paper point, and a line without length would leave a dot
      // as wide as the pen.
      if (p != q) Canvas.drawLine(p, q);
    }
  } else if (Lines.SplineMode == TLineSplineMode::lsmLines && count > 0) {
    QPoint last = node(0);
    for (int i = 1; i < count; ++i) {
      const QPoint p = node(i);
      Canvas.drawLine(last, p);
      last = p;
    }
  }
}

void DrawSphereOnCanvas(const TGLSphereEx& Sphere, QPainter& Canvas, const TMatrix& Matrix, const TGLMaterial& Material, int Pattern) {
  const TMatrix m = Combined(Sphere, Matrix);
  // Rotated by -90 degrees about x (poles on z), then scaled.
  const auto map = [&](float x, float y, float z, bool scaled) {
    // The point (x, y, z) becomes (x, z, -y), so with Radius 2 the unit pole (0, 1, 0) lands at
    // (0, 0, -2). Pass scaled = true for unit-sphere points; the line grid below already includes
    // the radius and passes false.
    const float r = scaled ? Sphere.Radius : 1;
    return Paper({x * r, z * r, -y * r}, m);
  };
  FillStyle(Canvas, Material, Pattern);
  // At least one slice and one stack, so the divisions below cannot be by zero.
  const int slices = std::max(Sphere.Slices, 1), stacks = std::max(Sphere.Stacks, 1);
  if (Pattern != 1) {
    // Steps in degrees: 16 slices from 0 to 360 and 8 stacks from 90 to -90 both give 22.5.
    const float dA = (Sphere.Stop - Sphere.Start) / static_cast<float>(slices), dP = (Sphere.Top - Sphere.Bottom) / static_cast<float>(stacks);
    // Latitude and longitude in degrees give a point on the unit sphere; longitude 0 lies on +z
    // before map turns it.
    const auto ring = [&](float lat, float lon) {
      const float p = lat * cPIdiv180, a = lon * cPIdiv180;
      return map(std::cos(p) * std::sin(a), std::sin(p), std::cos(p) * std::cos(a), true);
    };
    const auto cap = [&](float lat, TCapType type) {
      // ctCenter puts the fan's tip at the sphere's centre, so the cap is a cone going inwards.
      // Otherwise the tip lies in the plane of the cut and the cap is a flat disc.
      const QPoint centre = type == TCapType::ctCenter ? map(0, 0, 0, true) : map(0, std::sin(lat * cPIdiv180), 0, true);
      for (int i = 0; i < slices; ++i) {
        const QPoint tri[3] = {centre, ring(lat, Sphere.Start + dA * static_cast<float>(i)), ring(lat, Sphere.Start + dA * static_cast<float>(i + 1))};
        Canvas.drawPolygon(tri, 3);
      }
    };
    if (Sphere.Top < 90 && Sphere.TopCap != TCapType::ctNone) cap(Sphere.Top, Sphere.TopCap);
    for (int j = 0; j < stacks; ++j) {
      // Rows run from Top downwards, each starting where the one before it ended.
      const float p0 = Sphere.Top - dP * static_cast<float>(j), p1 = p0 - dP;
      for (int i = 0; i < slices; ++i) {
        const float a0 = Sphere.Start + dA * static_cast<float>(i), a1 = a0 + dA;
        const QPoint quad[4] = {ring(p0, a0), ring(p0, a1), ring(p1, a1), ring(p1, a0)};
        Canvas.drawPolygon(quad, 4);
      }
    }
    // A Bottom below -89 counts as closed and gets no cap.
    if (Sphere.Bottom >= -89 && Sphere.BottomCap != TCapType::ctNone) cap(Sphere.Bottom, Sphere.BottomCap);
  }
  Canvas.setBackgroundMode(Qt::OpaqueMode);
  // LineColor holds red in its lowest byte, then green, then blue: 0xFF8040 is red 64, green 128,
  // blue 255.
  QPen pen(QColor(static_cast<int>(Sphere.LineColor & 255), static_cast<int>(Sphere.LineColor >> 8 & 255),
                  static_cast<int>(Sphere.LineColor >> 16 & 255)));
  pen.setWidth(std::max(Sphere.LineWidth - 1, 0));
  Canvas.setPen(pen);
  Canvas.setBrush(Qt::NoBrush);
  const float r = Sphere.Radius;
  // The grid covers the whole sphere even when Start, Stop, Top or Bottom cut the filled part. The
  // poles, k = 0 and k = stacks, are left out because their circles shrink to a point.
  for (int k = 1; k < stacks; ++k) {
    const float polar = 180.0f * static_cast<float>(k) / static_cast<float>(stacks) * cPIdiv180;
    QPoint last;
    for (int i = 0; i <= slices; ++i) {
      const float a = 360.0f * static_cast<float>(i) / static_cast<float>(slices) * cPIdiv180;
      const QPoint p = map(r * std::sin(polar) * std::cos(a), r * std::cos(polar), r * std::sin(polar) * std::sin(a), false);
      if (i > 0) Canvas.drawLine(last, p);
      last = p;
    }
  }
  // Each pass draws a full circle through both poles, which makes two opposite meridians. Half the
  // slices are therefore enough: 16 slices need 8 circles.
  for (int j = 0; j < slices / 2; ++j) {
    const float turn = 360.0f * static_cast<float>(j) / static_cast<float>(slices) * cPIdiv180;
    QPoint last;
    // Twice the stacks around the full circle gives steps of 180 / stacks degrees, so the corners
    // fall on the latitude circles drawn above.
    for (int e = 0; e <= 2 * stacks; ++e) {
      const float f = 360.0f * static_cast<float>(e) / (2.0f * static_cast<float>(stacks)) * cPIdiv180;
      // The meridian (0, r cos f, r sin f) turned about y.
      const float x = r * std::sin(f) * std::sin(turn), y = r * std::cos(f), z = r * std::sin(f) * std::cos(turn);
      const QPoint p = map(x, y, z, false);
      if (e > 0) Canvas.drawLine(last, p);
      last = p;
    }
  }
}

namespace {
// Closed adds the start point again at 360 degrees: 4 slices give 4 points, or 5 when closed.
// Edges need the closed form because drawPolyline does not join its ends.
std::vector<TAffineVector> Rim(float Radius, float Z, int Slices, bool Closed) {
  std::vector<TAffineVector> rim;
  const int n = std::max(Slices, 1);
  for (int k = 0; k < n + (Closed ? 1 : 0); ++k) {
    const float a = 360.0f / static_cast<float>(n) * static_cast<float>(k) * cPIdiv180;
    rim.push_back({Radius * std::cos(a), Radius * std::sin(a), Z});
  }
  return rim;
}

// Edges are drawn after all the faces, so those on the far side show through as well. Style and
// Primitive are the same object for the callers here, passed once for its line settings and once
// for its matrix.
void DrawShapes(const TPrimitivePlanShapes& Shapes, const TPrimitiveStyle& Style, const TGLBaseSceneObject& Primitive,
                QPainter& Canvas, const TMatrix& Matrix, int Pattern, const TGLMaterial& Material) {
  const TMatrix m = Combined(Primitive, Matrix);
  const auto paper = [&](const std::vector<TAffineVector>& pts) {
    QPolygon poly;
    for (const auto& p : pts) poly << Paper(p, m);
    return poly;
  };
  FillStyle(Canvas, Material, Pattern);
  if (Pattern != 1) {
    for (const auto& f : Shapes.Faces) Canvas.drawPolygon(paper(f));
    Canvas.setBackgroundMode(Qt::OpaqueMode);
  }
  QPen pen(QColor(static_cast<int>(Style.LineColor & 255), static_cast<int>(Style.LineColor >> 8 & 255),
                  static_cast<int>(Style.LineColor >> 16 & 255)));
  pen.setStyle(Qt::SolidLine);
  // A LineWidth of 3 gives a pen of 2, while 1 or less gives 0, the one-pixel cosmetic pen.
  pen.setWidth(std::max(Style.LineWidth - 1, 0));
  Canvas.setPen(pen);
  Canvas.setBrush(Qt::NoBrush);
  for (const auto& e : Shapes.Edges) Canvas.drawPolyline(paper(e));
}
}  // namespace

TPrimitivePlanShapes CubePlanShapes(const TGLCubeEx& Cube) {
  const float x = Cube.CubeWidth / 2, y = Cube.CubeHeight / 2, z = Cube.CubeDepth / 2;
  TPrimitivePlanShapes s;
  const struct {
    int part;
    std::vector<TAffineVector> quad;
  } faces[] = {
      {cpFront, {{-x, -y, z}, {x, -y, z}, {x, y, z}, {-x, y, z}}},    {cpBack, {{x, -y, -z}, {-x, -y, -z}, {-x, y, -z}, {x, y, -z}}},
      {cpLeft, {{-x, -y, -z}, {-x, -y, z}, {-x, y, z}, {-x, y, -z}}}, {cpRight, {{x, -y, z}, {x, -y, -z}, {x, y, -z}, {x, y, z}}},
      {cpTop, {{-x, y, z}, {x, y, z}, {x, y, -z}, {-x, y, -z}}},      {cpBottom, {{-x, -y, -z}, {x, -y, -z}, {x, -y, z}, {-x, -y, z}}},
  };
  // Parts selects only the filled faces; the edges below are added whatever it says.
  for (const auto& f : faces)
    if (Cube.Parts & f.part) s.Faces.push_back(f.quad);
  const auto corner = [&](int c) { return TAffineVector{c & 1 ? x : -x, c & 2 ? y : -y, c & 4 ? z : -z}; };
  // Bits 0, 1 and 2 of a corner number choose the sign of x, y and z, so corner 5 is (x, -y, z).
  // Joining each corner to those with one more bit set yields every edge once: 0 goes to 1, 2 and
  // 4, and 7 starts none, 12 in all.
  for (int a = 0; a < 8; ++a)
    for (int bit = 1; bit < 8; bit <<= 1)
      if (!(a & bit)) s.Edges.push_back({corner(a), corner(a | bit)});
  return s;
}

TPrimitivePlanShapes CylinderPlanShapes(const TGLCylinderEx& Cylinder) {
  const float h = Cylinder.Height / 2;
  const int n = std::max(Cylinder.Slices, 1);
  const auto bottom = Rim(Cylinder.BottomRadius, -h, n, true), top = Rim(Cylinder.TopRadius, h, n, true);
  TPrimitivePlanShapes s;
  // drawPolygon closes the outline itself, so the repeated last rim point is left off for the
  // caps. The side quads that follow do need it, to close the last slice.
  s.Faces.emplace_back(bottom.begin(), bottom.end() - 1);
  s.Faces.emplace_back(top.begin(), top.end() - 1);
  for (std::size_t k = 1; k <= static_cast<std::size_t>(n); ++k) s.Faces.push_back({bottom[k - 1], top[k - 1], top[k], bottom[k]});
  s.Edges.push_back(top);
  s.Edges.push_back(bottom);
  for (std::size_t k = 0; k < static_cast<std::size_t>(n); ++k) s.Edges.push_back({bottom[k], top[k]});
  return s;
}

TPrimitivePlanShapes ConePlanShapes(const TGLConeEx& Cone) {
  const float h = Cone.Height / 2;
  const int n = std::max(Cone.Slices, 1);
  const auto base = Rim(Cone.BottomRadius, -h, n, true);
  const TAffineVector apex{0, 0, h};
  TPrimitivePlanShapes s;
  s.Faces.emplace_back(base.begin(), base.end() - 1);
  // The closed rim has n + 1 points, so base[k] is valid up to k = n and the last triangle ends at
  // the start point.
  for (std::size_t k = 1; k <= static_cast<std::size_t>(n); ++k) s.Faces.push_back({apex, base[k - 1], base[k]});
  s.Edges.push_back(base);
  for (std::size_t k = 0; k < static_cast<std::size_t>(n); ++k) s.Edges.push_back({base[k], apex});
  return s;
}

void DrawCube2D(const TGLCubeEx& Cube, QPainter& Canvas, const TMatrix& Matrix, int Pattern, const TGLMaterial& Material) {
  DrawShapes(CubePlanShapes(Cube), Cube, Cube, Canvas, Matrix, Pattern, Material);
}
void DrawCylinder2D(const TGLCylinderEx& Cylinder, QPainter& Canvas, const TMatrix& Matrix, int Pattern, const TGLMaterial& Material) {
  DrawShapes(CylinderPlanShapes(Cylinder), Cylinder, Cylinder, Canvas, Matrix, Pattern, Material);
}
void DrawCone2D(const TGLConeEx& Cone, QPainter& Canvas, const TMatrix& Matrix, int Pattern, const TGLMaterial& Material) {
  DrawShapes(ConePlanShapes(Cone), Cone, Cone, Canvas, Matrix, Pattern, Material);
}

namespace {
void DrawLabel(const TGLSpaceText& Text, QPainter& Canvas, const TAffineVector& OwnerScale, bool grouped) {
  const auto& s = PlanPrintSettings;
  QFont font(QString::fromStdString(Text.FontName));
  // The pixel height comes from the mean of the x and y scales, each times the owner's. With
  // ScreenScale 0.1, Scale 100, a text scale of 0.2 and an owner scale of 1 it is 0.1 * 0.2 *
  // 100000 / 100 = 20.
  const int height = Round(s.ScreenScale * ((Text.Scale()[0] * OwnerScale[0] + Text.Scale()[1] * OwnerScale[1]) / 2 * 100000) / s.Scale);
  // Qt accepts only pixel sizes above zero, and a small text at a coarse scale can round to 0.
  font.setPixelSize(std::max(height, 1));
  Canvas.setFont(font);
  Canvas.setPen(ToQColor(Text.Material.FrontProperties.Diffuse));
  Canvas.setBrush(Qt::NoBrush);
  // The label's absolute position goes straight to the paper; unlike the shapes it takes no extra
  // matrix from the caller.
  const TAffineVector p = Text.AbsolutePosition();
  int x, y;
  WorldToPaper({p[0], p[1], p[2], 1}, x, y);
  const std::string parent = Text.Parent() ? Text.Parent()->ClassName() : "";
  // Only a text below a TGLText parent is turned; any other is drawn upright at the end of the
  // function.
  if (parent == "TGLText") {
    float z;
    if (grouped) {
      // Exchanges y and z, so that the turn in the plan is read as the third angle. Exchanging two
      // axes also mirrors the frame, and the angle is taken from 360.
      TMatrix swap = IdentityMatrix();
      swap[1] = {0, 0, 1, 0};
      swap[2] = {0, 1, 0, 0};
      z = 360 - MatrixToAngles(MatrixMultiply(Text.Parent()->AbsoluteMatrix(), swap))[2];
    } else {
      const TAffineVector a = MatrixToAngles(Text.Parent()->LocalMatrix());
      z = a[2];
      // A half turn about x or y changes the reading of z: 30 becomes 150. The comparison is
      // exact, so 179.9 does not count as a half turn.
      if (std::fabs(a[0]) == 180 || std::fabs(a[1]) == 180) z = 180 - z;
    }
    DrawRotatedText(Canvas, x, y, Text.Text, Round(z));
    return;
  }
  // drawText expects the baseline. The text's cell starts height above the point, and the ascent
  // leads from there down to the baseline.
  Canvas.drawText(QPoint(x, y - height + QFontMetrics(font).ascent()), QString::fromStdString(Text.Text));
}
}  // namespace

void DrawSpaceText(const TGLSpaceText& Text, QPainter& Canvas, const TAffineVector& OwnerScale) { DrawLabel(Text, Canvas, OwnerScale, false); }
// A grouped text takes its angle from the parent's absolute matrix, so turns of the enclosing
// group count; DrawSpaceText uses the parent's local matrix.
void DrawGroupedSpaceText(const TGLSpaceText& Text, QPainter& Canvas, const TAffineVector& OwnerScale) {
  DrawLabel(Text, Canvas, OwnerScale, true);
}

void DrawRotatedText(QPainter& Canvas, int X, int Y, const std::string& Text, int Angle) {
  Canvas.save();
  Canvas.setBrush(Qt::NoBrush);
  const QFont font = Canvas.font();
  // pixelSize is -1 for a font set in points, so the font's measured height stands in.
  const double h = font.pixelSize() > 0 ? font.pixelSize() : QFontMetrics(font).height();
  const double a = Angle * cPIdiv180;
  // The anchor is moved to the cell's corner along the turned text. With h = 20, angle 0 moves it
  // up by 20 / 1.29, rounded to 16, and angle 90 moves it 20 to the left.
  const int x = X + Round(h * -std::sin(a));
  const int y = Y + Round(h * -std::cos(a) / 1.29);
  // The text cell's top-left corner at (x, y), turned counter-clockwise.
  Canvas.translate(x, y);
  // QPainter turns clockwise for positive angles, hence the minus. The translation comes first so
  // that the text turns about its corner and not about the page origin.
  Canvas.rotate(-Angle);
  Canvas.drawText(QPointF(0, QFontMetrics(font).ascent()), QString::fromStdString(Text));
  Canvas.restore();
}

}  // namespace kelmoria
