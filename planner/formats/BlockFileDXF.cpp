/*
 * Reads DXF text into objects and writes such objects back as lines of alternating group codes and
 * values. The text is first indexed by line; sections then hand the walk to blocks, tables and
 * entity lists, and an entity list picks the reader from a table keyed by entity name. Readers
 * share one position, Pos: a container leaves it on its closing pair, most entities two lines
 * before the next code-0 pair, so that the caller goes on at Pos + 2 in both cases. Failure
 * travels as a false result or as EBlockFileRead, which the containers catch around their
 * children. Messages go to the program's message slot unless a holder on the same thread takes
 * them.
 */
#include "BlockFileDXF.h"

#include <charconv>
#include <functional>
#include <stdexcept>
#include <unordered_map>

#include "PlannerFormatsSlots.h"
#include "Translation.h"

namespace kelmoria {

namespace {

// Bad numbers and look-aheads past the end: the entity (or section) fails.
struct EBlockFileRead : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The innermost live holder of this thread, null when there is none. Being thread-local, a holder
// on one thread does not hold back the messages of another.
thread_local TDXFHeldMessages* HeldMessages = nullptr;

// A holder is only told that a message occurred; the text is neither translated nor passed on to
// it. With no holder and no slot set, the message is dropped.
void Message(std::string_view text) {
  if (HeldMessages) return HeldMessages->Add();
  if (const auto& f = PlannerFormatsSlots().DXFMessage) f(_(text));
}

// The checked access for look-ahead: an index past the end becomes EBlockFileRead, which fails the
// entity being read instead of reading beyond the index.
std::string_view LineAt(const TDXFLines& L, std::size_t i) {
  if (i >= L.size()) throw EBlockFileRead("past the end");
  return L[i];
}

std::string_view Word(const TDXFLines& L, std::size_t i, int n = 1) { return DXFWordView(LineAt(L, i), n); }

int Code(const TDXFLines& L, std::size_t c) { return DXFStrToIntDef(DXFWordView(LineAt(L, c), 1)); }

// Returns a view into the same characters, so it lives no longer than they do. Blanks and tabs go
// at both ends, NUL characters only at the back.
std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\0')) s.remove_suffix(1);
  return s;
}

// Strict by design of its checks: the whole text has to be a number, so "1.5x", an empty text and
// a value out of float range throw.
float Real(std::string_view text) {
  text = Trimmed(text);
  // from_chars does not accept a leading plus sign, so "+2.5" would fail without this.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  float v = 0;
  // Plain decimals are settled here; what this refuses, such as an exponent form, gets a second
  // try with from_chars below.
  if (DXFPlainDecimal(text, v)) return v;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size())
    throw EBlockFileRead("not a number");
  return v;
}
float RealWord(const TDXFLines& L, std::size_t i, int n = 1) { return Real(Word(L, i, n)); }

// The integer counterpart of Real: "3.0" throws, because ".0" is left over after the 3.
int Strict(std::string_view text) {
  text = Trimmed(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size())
    throw EBlockFileRead("not an integer");
  return v;
}
int StrictWord(const TDXFLines& L, std::size_t i, int n = 1) { return Strict(Word(L, i, n)); }
int NaNWord(const TDXFLines& L, std::size_t i) { return DXFStrToIntNaN(Word(L, i)); }

// A look-ahead that yields false past the end instead of throwing. Only the first word of the
// value line is compared, and case matters.
bool IsPair(const TDXFLines& L, std::size_t c, int code, std::string_view value) {
  return c + 1 < L.size() && Code(L, c) == code && Word(L, c + 1) == value;
}

// All three coordinates stand as words on one line, unlike the coordinates of a point, which take
// one pair each.
TVector3f VectorLine(const TDXFLines& L, std::size_t i) { return {RealWord(L, i, 1), RealWord(L, i, 2), RealWord(L, i, 3)}; }

// to_chars without a precision gives the shortest text that reads back as the same float,
// independent of the locale: 0.1f becomes "0.1". Its exponent forms are readable by Real.
std::string Num(float v) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}
void Put(TDXFOutLines& out, int code, std::string value) {
  out.push_back(std::to_string(code));
  out.push_back(std::move(value));
}
void Put(TDXFOutLines& out, int code, float v) { Put(out, code, Num(v)); }
// Has its own name because an int passed to Put would pick the float overload, which cannot hold
// every integer above 16,777,216 exactly.
void PutInt(TDXFOutLines& out, int code, int v) { Put(out, code, std::to_string(v)); }
// The axes lie ten codes apart: code 11 writes x under 11, y under 21 and z under 31.
void PutPoint(TDXFOutLines& out, int code, const TVector3f& p) {
  Put(out, code, p.x);
  Put(out, code + 10, p.y);
  Put(out, code + 20, p.z);
}
std::string VectorText(const TVector3f& v) { return Num(v.x) + " " + Num(v.y) + " " + Num(v.z); }
// Writes five pairs, ten lines: 1001 Kelmoria, 1002 {, 1000 name, the value under its code, 1002
// }. Counted from the 1001 line, the name pair is at +4, the value's code at +6 and the value at
// +7, which are the offsets the readers use.
void PutGroup(TDXFOutLines& out, std::string_view name, std::string_view code, const std::string& value) {
  for (std::string_view l : {std::string_view("1001"), std::string_view("Kelmoria"), std::string_view("1002"),
                             std::string_view("{"), std::string_view("1000"), name, code})
    out.emplace_back(l);
  out.push_back(value);
  out.emplace_back("1002");
  out.emplace_back("}");
}

void SetCoord(TVector3f& p, int axis, float v) { (axis == 0 ? p.x : axis == 1 ? p.y : p.z) = v; }

// The walk of the simple entities: every pair handled, the first code-0
// pair (handled too) ends it; Pos then stands 2 before that pair.
template <class F>
bool WalkToCodeZero(const TDXFLines& L, std::size_t& Pos, F handle) {
  if (L.size() <= 3) return false;
  for (std::size_t c = Pos;; c += 2) {
    // Running out of lines before a code-0 pair counts as failure, so an entity has to be followed
    // by another code-0 pair.
    if (c + 1 >= L.size()) return false;
    const int code = Code(L, c);
    handle(code, c);
    if (code == 0) {
      Pos = c - 2;
      return true;
    }
  }
}

}  // namespace

// Holders nest: each remembers the one before it and the destructor puts that one back. They
// therefore have to be destroyed in reverse order of construction, and on the thread that made
// them.
TDXFHeldMessages::TDXFHeldMessages() : outer_(HeldMessages) { HeldMessages = this; }
TDXFHeldMessages::~TDXFHeldMessages() { HeldMessages = outer_; }

TDXFLines::TDXFLines(std::string_view Text) : text_(Text) {
  // Line starts are stored as 32-bit offsets, so a text of 4 GiB or more could not be addressed.
  if (Text.size() >= (std::size_t{1} << 32)) throw std::length_error("text too long for its line index");
  const char* const base = Text.data();
  const char* p = base;
  const char* const end = base + Text.size();
  // Counted first, so the index is allocated once and at its size.
  std::size_t breaks = 0;
  // CR LF counts as one break, any other break character as one of its own. The loop that fills
  // the index must step the same way, or the reserved size would no longer fit.
  for (const char* q = DXFLineEnd(base, end); q < end; q = DXFLineEnd(q, end)) {
    ++breaks;
    q += (*q == '\r' && q + 1 < end && q[1] == '\n') ? 2 : 1;
  }
  // Room for one line more than there are breaks, plus the closing entry. "a", CR LF, "b" has one
  // break and gives the three starts 0, 3 and 4.
  starts_.reserve(breaks + 2);
  while (p < end) {
    starts_.push_back(static_cast<std::uint32_t>(p - base));
    p = DXFLineEnd(p, end);
    // The last line has no break behind it. A text that does end in a break leaves through the
    // loop condition instead and gets no extra empty line.
    if (p == end) break;
    p += (*p == '\r' && p + 1 < end && p[1] == '\n') ? 2 : 1;
  }
  // The closing entry marks the end of the last line; for an empty text it is the only entry.
  starts_.push_back(static_cast<std::uint32_t>(Text.size()));
}

TDXFLines SplitDXFLines(std::string_view Text) { return TDXFLines(Text); }

// Handles the pairs shared by the entities and does not move the walk: after a FILLMODE group is
// read here, the caller still steps through the pairs of that group.
void TDXFObject::ReadObjectPair(const TDXFLines& L, std::size_t c, int code) {
  if (code == 8) {
    Layer = Word(L, c + 1);
  } else if (code == 1001 && Word(L, c + 1) == "Kelmoria") {
    // c is the 1001 line, so c + 4 is the name pair and c + 6 the code of the value. A group cut
    // off before its value leaves FillMode as it was; a value that is no integer throws.
    if (IsPair(L, c + 4, 1000, "FILLMODE") && c + 6 < L.size() && Code(L, c + 6) == 1070) FillMode = StrictWord(L, c + 7);
  }
}
void TDXFObject::WriteLayer(TDXFOutLines& out) const { Put(out, 8, Layer); }
// Zero and negative modes are not written.
void TDXFObject::WriteFillMode(TDXFOutLines& out) const {
  if (FillMode > 0) PutGroup(out, "FILLMODE", "1070", std::to_string(FillMode));
}

void TDXFHR_Object::ReadHRPair(const TDXFLines& L, std::size_t c, int code) {
  switch (code) {
    case 39: Thickness = RealWord(L, c + 1); break;
    case 210: Extrusion.x = RealWord(L, c + 1); break;
    case 220: Extrusion.y = RealWord(L, c + 1); break;
    case 230: Extrusion.z = RealWord(L, c + 1); break;
    default: break;
  }
}
void TDXFHR_Object::WriteHR(TDXFOutLines& out) const {
  if (Thickness != 0) Put(out, 39, Thickness);
  // The direction 0, 0, 1 is the DXF default and is left out; if one component differs, all three
  // are written.
  if (Extrusion.x != 0 || Extrusion.y != 0 || Extrusion.z != 1) PutPoint(out, 210, Extrusion);
}

// ---- simple entities

template <class F>
bool TDXFObject::ReadFields(const TDXFLines& L, std::size_t& Pos, std::initializer_list<TPointField> Points,
                            std::initializer_list<TRealField> Reals, std::initializer_list<TIntField> Ints, F Extra) {
  // The common pair handling sees every pair first, even one whose code is in a list. Then the
  // first match among points, reals and integers takes the pair, and Extra gets just the codes
  // that none of them took, including the closing code 0.
  return WalkToCodeZero(L, Pos, [&](int code, std::size_t c) {
    ReadCommonPair(L, c, code);
    for (const auto& p : Points)
      if (code == p.Code || code == p.Code + 10 || code == p.Code + 20) {
        // A point registered under 11 takes 11, 21 and 31: for code 21, (21 - 11) / 10 = 1 selects
        // y.
        SetCoord(*p.To, (code - p.Code) / 10, RealWord(L, c + 1));
        return;
      }
    for (const auto& r : Reals)
      if (code == r.Code) {
        *r.To = RealWord(L, c + 1);
        return;
      }
    for (const auto& i : Ints)
      if (code == i.Code) {
        *i.To = NaNWord(L, c + 1);
        return;
      }
    Extra(code, c);
  });
}

bool TDXFObject::ReadFields(const TDXFLines& L, std::size_t& Pos, std::initializer_list<TPointField> Points,
                            std::initializer_list<TRealField> Reals, std::initializer_list<TIntField> Ints) {
  return ReadFields(L, Pos, Points, Reals, Ints, [](int, std::size_t) {});
}

bool TDXFPoint::ReadFromLines(const TDXFLines& L, std::size_t& Pos) { return ReadFields(L, Pos, {{10, &Position}}); }
bool TDXFPoint::WriteToLines(TDXFOutLines& out) const {
  WriteLayer(out);
  PutPoint(out, 10, Position);
  WriteHR(out);
  return true;
}

bool TDXFLine::ReadFromLines(const TDXFLines& L, std::size_t& Pos) { return ReadFields(L, Pos, {{10, &Start}, {11, &End}}); }
bool TDXFLine::WriteToLines(TDXFOutLines& out) const {
  WriteLayer(out);
  PutPoint(out, 10, Start);
  PutPoint(out, 11, End);
  WriteHR(out);
  return true;
}

bool TDXF3DLine::ReadFromLines(const TDXFLines& L, std::size_t& Pos) { return ReadFields(L, Pos, {{10, &Start}, {11, &End}}); }
bool TDXF3DLine::WriteToLines(TDXFOutLines& out) const {
  WriteLayer(out);
  PutPoint(out, 10, Start);
  PutPoint(out, 11, End);
  return true;
}

bool TDXFCircle::ReadFromLines(const TDXFLines& L, std::size_t& Pos) { return ReadFields(L, Pos, {{10, &Centre}}, {{40, &Radius}}); }
bool TDXFCircle::WriteToLines(TDXFOutLines& out) const {
  WriteLayer(out);
  PutPoint(out, 10, Centre);
  Put(out, 40, Radius);
  WriteHR(out);
  WriteFillMode(out);
  return true;
}

bool TDXFArc::ReadFromLines(const TDXFLines& L, std::size_t& Pos) {
  return ReadFields(L, Pos, {{10, &Centre}}, {{40, &Radius}, {50, &StartAngle}, {51, &EndAngle}});
}
bool TDXFArc::WriteToLines(TDXFOutLines& out) const {
  WriteLayer(out);
  PutPoint(out, 10, Centre);
  Put(out, 40, Radius);
  Put(out, 50, StartAngle);
  Put(out, 51, EndAngle);
  WriteHR(out);
  WriteFillMode(out);
  return true;
}

bool TDXFEllipse::ReadFromLines(const TDXFLines& L, std::size_t& Pos) {
  return ReadFields(L, Pos, {{10, &Centre}, {11, &AxisEnd}}, {{40, &Ratio}, {41, &StartParam}, {42, &EndParam}});
}
bool TDXFEllipse::WriteToLines(TDXFOutLines& out) const {
  WriteLayer(out);
  PutPoint(out, 10, Centre);
  PutPoint(out, 11, AxisEnd);
  Put(out, 40, Ratio);
  Put(out, 41, StartParam);
  Put(out, 42, EndParam);
  WriteHR(out);
  WriteFillMode(out);
  return true;
}

bool TDXFInsert::ReadFromLines(const TDXFLines& L, std::size_t& Pos) {
  const bool ok = ReadFields(
      L, Pos, {{10, &InsertPoint}},
      {{41, &ScaleX}, {42, &ScaleY}, {43, &ScaleZ}, {44, &ColumnSpacing}, {45, &RowSpacing}, {50, &Rotation}},
      {{66, &AttributesFollow}, {70, &ColumnCount}, {71, &RowCount}}, [&](int code, std::size_t c) {
        if (code == 2) BlockName = Word(L, c + 1);
      });
  // A missing block name is reported but does not fail the entity; the insert is kept with an
  // empty name.
  if (ok && BlockName.empty()) Message("Fehler - INSERT hat keinen Blocknamen!");
  return ok;
}
bool TDXFInsert::WriteToLines(TDXFOutLines& out) const {
  WriteLayer(out);
  Put(out, 2, BlockName);
  PutPoint(out, 10, InsertPoint);
  // Values equal to the neutral one are left out: 1 for the scales, 0 for spacings, rotation and
  // counts.
  if (ScaleX != 1) Put(out, 41, ScaleX);
  if (ScaleY != 1) Put(out, 42, ScaleY);
  if (ScaleZ != 1) Put(out, 43, ScaleZ);
  if (ColumnSpacing != 0) Put(out, 44, ColumnSpacing);
  if (RowSpacing != 0) Put(out, 45, RowSpacing);
  if (Rotation != 0) Put(out, 50, Rotation);
  if (AttributesFollow != 0) PutInt(out, 66, AttributesFollow);
  if (ColumnCount != 0) PutInt(out, 70, ColumnCount);
  if (RowCount != 0) PutInt(out, 71, RowCount);
  WriteHR(out);
  return true;
}

bool TDXFVertex::ReadFromLines(const TDXFLines& L, std::size_t& Pos) {
  return ReadFields(L, Pos, {{10, &Position}}, {{40, &StartWidth}, {41, &EndWidth}, {42, &Bulge}},
                    {{70, &Flags}, {71, &FaceVertex[0]}, {72, &FaceVertex[1]}, {73, &FaceVertex[2]}, {74, &FaceVertex[3]}});
}
bool TDXFVertex::WriteToLines(TDXFOutLines& out) const {
  WriteLayer(out);
  Put(out, 10, Position.x);
  Put(out, 20, Position.y);
  if (Position.z != 0) Put(out, 30, Position.z);
  if (StartWidth != 0) Put(out, 40, StartWidth);
  if (EndWidth != 0) Put(out, 41, EndWidth);
  if (Bulge != 0) Put(out, 42, Bulge);
  if (Flags != 0) PutInt(out, 70, Flags);
  // The array index gives the code: entry 0 goes to 71, entry 3 to 74. Zero entries are left out.
  for (int k = 0; k < 4; ++k)
    if (FaceVertex[k] != 0) PutInt(out, 71 + k, FaceVertex[k]);
  WriteHR(out);
  return true;
}

// ---- faces

bool TDXF3DFace::ReadFromLines(const TDXFLines& L, std::size_t& Pos) {
  if (L.size() <= 3) return false;
  for (std::size_t c = Pos;;) {
    if (c + 1 >= L.size()) return false;
    const int code = Code(L, c);
    ReadObjectPair(L, c, code);
    // The last digit is the corner and the tens digit the axis: code 21 is the y of corner 1,
    // since 21 % 10 = 1 and 21 / 10 - 1 = 1.
    if (code >= 10 && code <= 33 && code % 10 <= 3) {
      SetCoord(Corners[code % 10], code / 10 - 1, RealWord(L, c + 1));
    } else if (code == 70) {
      EdgeFlags = NaNWord(L, c + 1);
    } else if (code == 71) {
      Flags71 = NaNWord(L, c + 1);
    } else if (code == 0) {
      Pos = c - 2;
      break;
    } else if (code == 1001 && Word(L, c + 1) == "Kelmoria") {
      if (IsPair(L, c + 4, 1000, "FACENORMALS")) {
        // The three normals stand under the codes 1001, 1002 and 1001 in turn, each as three
        // numbers on one line. A normal under another code is skipped, while a group cut off by
        // the end of the text throws.
        if (Code(L, c + 6) == 1001) Normals[0] = VectorLine(L, c + 7);
        if (Code(L, c + 8) == 1002) Normals[1] = VectorLine(L, c + 9);
        if (Code(L, c + 10) == 1001) Normals[2] = VectorLine(L, c + 11);
        // The group has seven pairs, hence 14 lines: its start, the brace, the name, three normals
        // and the closing brace.
        c += 14;
      } else {
        // Passes the start, the brace and the name of another group; its value and closing brace
        // are then walked over as ordinary pairs.
        c += 6;
      }
      continue;
    }
    c += 2;
  }
  // A DXF SOLID lists its corners crosswise, not around the outline. The two swaps turn a, b, c, d
  // into a, c, d, b, which runs around the edge.
  if (IsSolid) {
    SwapVector3(Corners[1], Corners[2]);
    SwapVector3(Corners[2], Corners[3]);
  }
  return true;
}
bool TDXF3DFace::WriteToLines(TDXFOutLines& out) const {
  WriteLayer(out);
  for (int k = 0; k < 4; ++k) PutPoint(out, 10 + k, Corners[k]);
  if (Flags71 != 0) PutInt(out, 71, Flags71);
  if (EdgeFlags != 0) PutInt(out, 70, EdgeFlags);
  return true;
}

// ---- polylines

bool TDXFPolyLinie::ReadFromLines(const TDXFLines& L, std::size_t& Pos) {
  if (L.size() <= 3) return false;
  for (std::size_t c = Pos;;) {
    if (c + 1 >= L.size()) return false;
    const int code = Code(L, c);
    ReadObjectPair(L, c, code);
    ReadHRPair(L, c, code);
    switch (code) {
      case 66: VerticesFollow = NaNWord(L, c + 1); break;
      case 70: Flags = NaNWord(L, c + 1); break;
      case 71: CountM = NaNWord(L, c + 1); break;
      case 72: CountN = NaNWord(L, c + 1); break;
      case 73: DensityM = NaNWord(L, c + 1); break;
      case 74: DensityN = NaNWord(L, c + 1); break;
      case 75: SmoothType = NaNWord(L, c + 1); break;
      default: break;
    }
    // Only VERTEX and SEQEND have a meaning here; other code-0 pairs are passed over. A polyline
    // without SEQEND thus reads on to the end of the lines and fails.
    if (code == 0) {
      const std::string_view v = Word(L, c + 1);
      if (v == "SEQEND") {
        // Pos stays on the SEQEND pair itself, so that the caller's step of two goes behind it and
        // does not meet it as an unknown entity.
        Pos = c;
        return true;
      }
      if (v == "VERTEX") {
        auto vertex = std::make_unique<TDXFVertex>();
        std::size_t p = c + 2;
        bool ok = false;
        try {
          ok = vertex->ReadFromLines(L, p);
        } catch (const EBlockFileRead&) {
        }
        // A vertex that threw and one that returned false end the same way: one message, and the
        // whole polyline fails.
        if (!ok) {
          Message("DXF-Konvertierungsfehler in Abschnitt Polylinie-Vertex!");
          return false;
        }
        Vertices.push_back(std::move(vertex));
        // The vertex reader stopped two lines before the next code-0 pair, so this lands on the
        // next VERTEX or SEQEND.
        c = p + 2;
        continue;
      }
    }
    c += 2;
  }
}
bool TDXFPolyLinie::WriteToLines(TDXFOutLines& out) const {
  WriteLayer(out);
  const int v[] = {VerticesFollow, Flags, CountM, CountN, DensityM, DensityN, SmoothType};
  // Index 0 maps to code 66 and the indices 1 to 6 to 70 to 75: for k = 1, 66 + 4 = 70.
  for (int k = 0; k < 7; ++k)
    if (v[k] != 0) PutInt(out, 66 + (k == 0 ? 0 : k + 3), v[k]);
  WriteHR(out);
  WriteFillMode(out);
  for (const auto& vertex : Vertices) {
    // The vertex writer puts out just its fields, so the pair that opens it has to come from here.
    Put(out, 0, std::string("VERTEX"));
    vertex->WriteToLines(out);
  }
  Put(out, 0, std::string("SEQEND"));
  return true;
}

bool TDXFLWPolyLinie::ReadFromLines(const TDXFLines& L, std::size_t& Pos) {
  int expected = 0;
  bool tooMany = false;
  const bool ok = WalkToCodeZero(L, Pos, [&](int code, std::size_t c) {
    // The handler cannot stop the walk, so once there are too many points the remaining pairs are
    // ignored.
    if (tooMany) return;
    ReadObjectPair(L, c, code);
    ReadHRPair(L, c, code);
    switch (code) {
      case 38: Elevation = RealWord(L, c + 1); break;
      case 40: StartWidth = RealWord(L, c + 1); break;
      case 41: EndWidth = RealWord(L, c + 1); break;
      case 43: ConstantWidth = RealWord(L, c + 1); break;
      case 70: Flags = NaNWord(L, c + 1); break;
      // Sets how many points may still come, so the count has to stand before the first point;
      // without it the first point already fails the polyline.
      case 90: DeclaredCount = expected = NaNWord(L, c + 1); break;
      case 10:
        // Code 10 starts a point only when code 20 follows directly. The later pairs of the point
        // are visited again by the walk but have no case here.
        if (c + 2 < L.size() && Trimmed(L[c + 2]) == "20") {
          TPoint p;
          p.x = Real(LineAt(L, c + 1));
          p.y = Real(LineAt(L, c + 3));
          if (c + 4 < L.size() && Trimmed(L[c + 4]) == "42") p.Bulge = Real(LineAt(L, c + 5));
          // With a declared count of 4, the fifth point brings the counter to -1 and fails the
          // entity. Fewer points than declared are accepted.
          if (--expected < 0) {
            tooMany = true;
            return;
          }
          Points.push_back(p);
        }
        break;
      default: break;
    }
  });
  if (tooMany) {
    Message("Fehler in Abschnitt LWPolyline. Differenz beim Einlesen der Punkte!");
    return false;
  }
  return ok;
}
bool TDXFLWPolyLinie::WriteToLines(TDXFOutLines& out) const {
  WriteLayer(out);
  if (Flags != 0) PutInt(out, 70, Flags);
  if (Elevation != 0) Put(out, 38, Elevation);
  if (StartWidth != 0) Put(out, 40, StartWidth);
  if (EndWidth != 0) Put(out, 41, EndWidth);
  if (ConstantWidth != 0) Put(out, 43, ConstantWidth);
  WriteHR(out);
  WriteFillMode(out);
  // The count comes from the points actually held, not from DeclaredCount, and goes before them
  // because the reader needs it there.
  PutInt(out, 90, static_cast<int>(Points.size()));
  for (const auto& p : Points) {
    Put(out, 10, p.x);
    Put(out, 20, p.y);
    if (p.Bulge != 0) Put(out, 42, p.Bulge);
  }
  return true;
}

bool TDXFPolyFace::ReadFromLines(const TDXFLines& L, std::size_t& Pos) {
  if (L.size() <= 3) return false;
  for (std::size_t c = Pos;;) {
    if (c + 1 >= L.size()) return false;
    const int code = Code(L, c);
    ReadObjectPair(L, c, code);
    if (code == 70) Flags70 = StrictWord(L, c + 1);
    if (code == 71) Flags71 = StrictWord(L, c + 1);
    // Pairs are passed over until PFBLOCKS is directly followed by VERTEXBLOCK. From there the
    // data is read by position, one pair per entry.
    if (!(code == 4 && Word(L, c + 1) == "PFBLOCKS") || !IsPair(L, c + 2, 4, "VERTEXBLOCK")) {
      c += 2;
      continue;
    }
    // A block's count pair, then that many data pairs; d moves behind them.
    const auto counted = [&](std::size_t& d, int& count) {
      // The count pair is optional; without it the count keeps the value it had before.
      if (d + 1 < L.size() && Code(L, d) == 71) {
        count = StrictWord(L, d + 1);
        d += 2;
      }
      if (count < 0) throw EBlockFileRead("negative count");
      // Compares the count with the pairs that are left before anything is read: with 100 lines
      // remaining, at most 50 entries pass.
      if (static_cast<std::size_t>(count) > (L.size() - std::min(L.size(), d)) / 2) throw EBlockFileRead("past the end");
    };
    std::size_t d = c + 4;
    counted(d, VertexCount);
    Vertices.clear();
    for (int k = 0; k < VertexCount; ++k, d += 2) Vertices.push_back(VectorLine(L, d + 1));
    // Keeps the walk behind what was read, so that if no INDEXBLOCK follows, the search resumes
    // there and the vertices stay.
    c = d;
    if (!IsPair(L, d, 4, "INDEXBLOCK")) continue;
    d += 2;
    counted(d, IndexCount);
    Indices.clear();
    for (int k = 0; k < IndexCount; ++k, d += 2) {
      // The first word n says how long the entry is: n + 2 more numbers follow it. An entry
      // starting with 3 therefore has six words, and all six are stored, n included.
      const int n = StrictWord(L, d + 1, 1);
      if (n < 0 || n > 64) throw EBlockFileRead("bad entry");
      Indices.push_back(static_cast<std::uint16_t>(n));
      for (int w = 2; w <= n + 3; ++w) Indices.push_back(static_cast<std::uint16_t>(StrictWord(L, d + 1, w)));
    }
    c = d;
    if (!IsPair(L, d, 4, "NORMBLOCK")) continue;
    d += 2;
    counted(d, NormalCount);
    Normals.clear();
    for (int k = 0; k < NormalCount; ++k, d += 2) Normals.push_back(VectorLine(L, d + 1));
    // Success needs all three blocks. Pos is not moved, so the element list resumes from the
    // entity's second pair and walks over its remaining pairs itself.
    return true;
  }
}
bool TDXFPolyFace::WriteToLines(TDXFOutLines& out) const {
  WriteLayer(out);
  PutInt(out, 70, Flags70);
  PutInt(out, 71, Flags71);
  Put(out, 4, std::string("PFBLOCKS"));
  Put(out, 4, std::string("VERTEXBLOCK"));
  PutInt(out, 71, static_cast<int>(Vertices.size()));
  for (const auto& v : Vertices) Put(out, 1000, VectorText(v));
  // Entries are counted as read; a malformed tail is left out.
  std::vector<std::string> entries;
  for (std::size_t u = 0; u < Indices.size();) {
    const std::size_t k = Indices[u];
    // An entry takes k + 3 numbers, so its last one is at u + k + 2. For k = 3 and u = 0 that is
    // index 5, which needs at least six stored numbers.
    if (u + k + 2 >= Indices.size()) break;
    std::string e = std::to_string(k);
    for (std::size_t i = 1; i <= k; ++i) e += " " + std::to_string(Indices[u + i]);
    e += " 0 " + std::to_string(Indices[u + k + 2]);
    entries.push_back(std::move(e));
    u += k + 3;
  }
  Put(out, 4, std::string("INDEXBLOCK"));
  // The entries are collected first because their number has to be written before them.
  PutInt(out, 71, static_cast<int>(entries.size()));
  for (auto& e : entries) Put(out, 400, std::move(e));
  Put(out, 4, std::string("NORMBLOCK"));
  PutInt(out, 71, static_cast<int>(Normals.size()));
  for (const auto& n : Normals) Put(out, 1000, VectorText(n));
  return true;
}

// ---- solids

namespace {
// Undoes the character coding of the solid data one character at a time; the length stays the
// same. Code 111 becomes 111 ^ 95 = 48, the digit 0.
std::string DecodeSolidLine(std::string_view s) {
  std::string d(s);
  for (char& ch : d) {
    auto u = static_cast<unsigned char>(ch);
    // Codes 64 to 90 are first moved down to 0 to 26, so 65 becomes 1 and then 1 ^ 95 = 94. The
    // result cannot be a blank, so the test below spares only blanks of the input.
    if (u >= 64 && u <= 90) u = static_cast<unsigned char>(u - 64);
    if (u != ' ') u ^= 95;
    ch = static_cast<char>(u);
  }
  return d;
}
}  // namespace

bool TDXF3DSolid::ReadFromLines(const TDXFLines& L, std::size_t& Pos) {
  if (L.size() <= 3) return false;
  for (std::size_t c = Pos;;) {
    if (c + 1 >= L.size()) return false;
    const int code = Code(L, c);
    ReadObjectPair(L, c, code);
    if (code == 0) {
      Pos = c - 2;
      return true;
    }
    if (code == 5) Handle = Word(L, c + 1);
    if (code == 70) Flags = NaNWord(L, c + 1);
    if (code == 1) DataLines.push_back(DecodeSolidLine(L[c + 1]));
    if (code == 3) {
      // More than one continuation in a row is only reported; the pairs are still joined two by
      // two.
      if (Code(L, c + 2) == 3) Message("Mehrere Verlängerungszeilen gefunden!");
      // The two halves are joined before decoding and both pairs consumed, so the second half is
      // not added again as a line of its own.
      DataLines.push_back(DecodeSolidLine(std::string(L[c + 1]) + std::string(LineAt(L, c + 3))));
      c += 4;
      continue;
    }
    c += 2;
  }
}
bool TDXF3DSolid::WriteToLines(TDXFOutLines& out) const {
  WriteLayer(out);
  PutInt(out, 70, Flags);
  Put(out, 5, Handle);
  return true;
}

// ---- containers

namespace {

// How to make an empty entity, and the message for one whose reader returned false.
struct TEntityKind {
  std::function<std::unique_ptr<TDXFObject>()> Make;
  const char* FailureMessage;
};

// Built once, at the first call. SOLID and 3DFACE share a class and differ in IsSolid, which has
// to be set before reading because it decides the order of the corners.
const std::unordered_map<std::string_view, TEntityKind>& EntityKinds() {
  static const std::unordered_map<std::string_view, TEntityKind> kinds = {
      {"POLYLINE", {[] { return std::make_unique<TDXFPolyLinie>(); }, "DXF-Konvertierungsfehler in Abschnitt Polylinie!"}},
      {"LWPOLYLINE", {[] { return std::make_unique<TDXFLWPolyLinie>(); }, "DXF-Konvertierungsfehler in Abschnitt LWPolylinie!"}},
      {"SOLID", {[] { auto f = std::make_unique<TDXF3DFace>(); f->IsSolid = true; return f; }, "DXF-Konvertierungsfehler in Abschnitt Solid!"}},
      {"3DFACE", {[] { return std::make_unique<TDXF3DFace>(); }, "DXF-Konvertierungsfehler in Abschnitt 3D-Face!"}},
      {"POLYFACE", {[] { return std::make_unique<TDXFPolyFace>(); }, "DXF-Konvertierungsfehler in Abschnitt TrFaceSet!"}},
      {"3DSOLID", {[] { return std::make_unique<TDXF3DSolid>(); }, "DXF-Ladefehler in Abschnitt 3D-Solid!"}},
      {"REGION", {[] { return std::make_unique<TDXFRegion>(); }, "DXF-Ladefehler in Abschnitt Region!"}},
      {"BODY", {[] { return std::make_unique<TDXFBody>(); }, "DXF-Ladefehler in Abschnitt Body!"}},
      {"POINT", {[] { return std::make_unique<TDXFPoint>(); }, "DXF-Konvertierungsfehler in Abschnitt Point!"}},
      {"LINE", {[] { return std::make_unique<TDXFLine>(); }, "DXF-Konvertierungsfehler in Abschnitt Line!"}},
      {"3DLINE", {[] { return std::make_unique<TDXF3DLine>(); }, "DXF-Konvertierungsfehler in Abschnitt 3DLine!"}},
      {"CIRCLE", {[] { return std::make_unique<TDXFCircle>(); }, "DXF-Konvertierungsfehler in Abschnitt Circle!"}},
      {"ARC", {[] { return std::make_unique<TDXFArc>(); }, "DXF-Konvertierungsfehler in Abschnitt ARC!"}},
      {"ELLIPSE", {[] { return std::make_unique<TDXFEllipse>(); }, "DXF-Konvertierungsfehler in Abschnitt ELLIPSE!"}},
      {"INSERT", {[] { return std::make_unique<TDXFInsert>(); }, "DXF-Konvertierungsfehler in Abschnitt Insert!"}},
  };
  return kinds;
}

}  // namespace

bool TDXFElementBlock::ReadFromLines(const TDXFLines& L, std::size_t& Pos, std::string_view EndMarker) {
  if (L.size() <= 3) return false;
  for (std::size_t c = Pos;;) {
    if (c + 1 >= L.size()) return false;
    const int code = Code(L, c);
    const std::string_view value = Word(L, c + 1);
    if (code == 1001 && value == "Kelmoria") {
      if (IsPair(L, c + 4, 1000, "UMRISS")) {
        if (c + 6 < L.size() && Code(L, c + 6) == 1070) Outline = StrictWord(L, c + 7);
        // Skips the whole ten-line group, while another group is left after its name pair.
        c += 10;
      } else {
        c += 6;
      }
      continue;
    }
    if (code != 0) {
      c += 2;
      continue;
    }
    if (value == EndMarker) {
      // Stays on the end marker; the caller steps over it.
      Pos = c;
      return true;
    }
    const auto kind = EntityKinds().find(value);
    if (kind == EntityKinds().end()) {
      // An unknown entity leaves a placeholder with its type line. Its own pairs have codes other
      // than 0 and are passed over by this walk.
      auto dummy = std::make_unique<TDXFDummy>();
      dummy->EntityType = std::string(L[c + 1]);
      Entities.push_back(std::move(dummy));
      // The pair after an unknown entity may start the next entity.
      c += 2;
      continue;
    }
    auto entity = kind->second.Make();
    std::size_t p = c + 2;
    bool ok = false, raised = false;
    try {
      ok = entity->ReadFromLines(L, p);
    } catch (const EBlockFileRead&) {
      raised = true;
    }
    if (ok) {
      Entities.push_back(std::move(entity));
      // Lands on the next code-0 pair after a simple entity and behind SEQEND after a polyline.
      c = p + 2;
      continue;
    }
    // A reader that threw, for example on a bad number, gets no message here; one that returned
    // false does.
    if (!raised) Message(kind->second.FailureMessage);
    // A broken POLYFACE is dropped and the walk goes on through its pairs. Any other broken entity
    // fails the whole list.
    if (value == "POLYFACE") {
      c += 4;
      continue;
    }
    return false;
  }
}

bool TDXFElementBlock::WriteToLines(TDXFOutLines& out) const {
  if (Outline > 0) PutGroup(out, "UMRISS", "1070", std::to_string(Outline));
  for (const auto& e : Entities) {
    // Placeholders hold no data beyond the type, so unknown entities are missing from the written
    // text.
    if (dynamic_cast<const TDXFDummy*>(e.get())) continue;
    Put(out, 0, std::string(e->DXFName()));
    e->WriteToLines(out);
  }
  return true;
}

bool TDXFBlock::ReadFromLines(const TDXFLines& L, std::size_t& Pos) {
  if (L.size() <= 3) return false;
  // The header ends at its description or at the first code-0 pair, so
  // the entities' groups never overwrite the block's own.
  for (std::size_t c = Pos; c + 1 < L.size();) {
    const int code = Code(L, c);
    if (code == 0) break;
    ReadObjectPair(L, c, code);
    // The first code-2 pair gives the name; later ones do not replace it.
    if (code == 2 && Name.empty()) Name = Word(L, c + 1);
    if (code == 10 || code == 20 || code == 30) SetCoord(BasePoint, code / 10 - 1, RealWord(L, c + 1));
    if (code == 70) Flags = DXFStrToIntNaN(Trimmed(L[c + 1]));
    if (code == 3) {
      Description = Word(L, c + 1);
      break;
    }
    if (code == 1001 && Word(L, c + 1) == "Kelmoria" && IsPair(L, c + 4, 1000, "VERSION")) {
      // The version is rebuilt from the first two words of the value, joined by one blank; further
      // words are dropped.
      if (c + 6 < L.size() && Code(L, c + 6) == 1000) Version = std::string(Word(L, c + 7, 1)) + " " + std::string(Word(L, c + 7, 2));
      c += 10;
      continue;
    }
    c += 2;
  }
  // Starts again at Pos, not behind the header. The header pairs are harmless to the entity walk,
  // and an UMRISS group standing among them is picked up there.
  return Entities.ReadFromLines(L, Pos, "ENDBLK");
}

// Writes what lies between the BLOCK and ENDBLK pairs; the caller has to supply both.
bool TDXFBlock::WriteToLines(TDXFOutLines& out) const {
  WriteLayer(out);
  Put(out, 2, DXFBlockName(Name));
  PutPoint(out, 10, BasePoint);
  if (!Description.empty()) Put(out, 3, Description);
  PutInt(out, 70, Flags);
  PutGroup(out, "VERSION", "1000", Version);
  return Entities.WriteToLines(out);
}

namespace {
// The walk of a container up to its code-0 pair End: at each code-0 pair
// Child, Read(c) reads one child and moves c behind it, or fails the
// container; every other pair is passed over.
template <class F>
bool WalkContainer(const TDXFLines& L, std::size_t& Pos, std::string_view End, std::string_view Child, F Read) {
  if (L.size() <= 3) return false;
  for (std::size_t c = Pos;;) {
    if (c + 1 >= L.size()) return false;
    const int code = Code(L, c);
    const std::string_view value = Word(L, c + 1);
    if (code == 0 && value == End) {
      Pos = c;
      return true;
    }
    if (code == 0 && value == Child) {
      // Read has to move c forward when it succeeds, or the loop would meet the same child again
      // without end.
      if (!Read(c)) return false;
      continue;
    }
    c += 2;
  }
}
}  // namespace

bool TDXFTable::ReadFromLines(const TDXFLines& L, std::size_t& Pos) {
  // Only LAYER entries are kept; the entries of other tables are passed over until ENDTAB.
  return WalkContainer(L, Pos, "ENDTAB", "LAYER", [&](std::size_t& c) {
    TDXFLayer layer;
    std::size_t d = c + 2;
    try {
      for (;; d += 2) {
        // A layer has to be closed by a code-0 pair. The throw is caught below and fails the
        // table, just as a bad number does.
        if (d + 1 >= L.size()) throw EBlockFileRead("past the end");
        const int k = Code(L, d);
        if (k == 2) layer.Name = Word(L, d + 1);
        if (k == 6) layer.LineType = Word(L, d + 1);
        if (k == 62) layer.ColorNumber = NaNWord(L, d + 1);
        if (k == 70) layer.Flags = NaNWord(L, d + 1);
        if (k == 0) break;
      }
    } catch (const EBlockFileRead&) {
      return false;
    }
    Layers.push_back(std::move(layer));
    // Goes on at the closing code-0 pair itself, not behind it, because it may be the next LAYER
    // or ENDTAB.
    c = d;
    return true;
  });
}

bool TDXFTables::ReadFromLines(const TDXFLines& L, std::size_t& Pos) {
  return WalkContainer(L, Pos, "ENDSEC", "TABLE", [&](std::size_t& c) {
    auto table = std::make_unique<TDXFTable>();
    std::size_t p = c + 2;
    if (!table->ReadFromLines(L, p)) {
      Message("DXF-Konvertierungsfehler in Section Tables !");
      return false;
    }
    Tables.push_back(std::move(table));
    c = p + 2;
    return true;
  });
}

bool TDXFBlocks::ReadFromLines(const TDXFLines& L, std::size_t& Pos) {
  return WalkContainer(L, Pos, "ENDSEC", "BLOCK", [&](std::size_t& c) {
    auto block = std::make_unique<TDXFBlock>();
    std::size_t p = c + 2;
    bool ok = false, raised = false;
    try {
      ok = block->ReadFromLines(L, p);
    } catch (const EBlockFileRead&) {
      raised = true;
    }
    if (!ok) {
      // After an exception no message is given here, but the false result still makes the section
      // reader report the whole section.
      if (!raised) Message("DXF-Konvertierungsfehler in Section Blöcke !");
      return false;
    }
    Blocks.push_back(std::move(block));
    c = p + 2;
    return true;
  });
}

// Pos is taken by value, so the caller does not learn where reading stopped. After a failure, what
// was read before it stays in the object.
bool TDXFSections::ReadFromLines(const TDXFLines& L, std::size_t Pos) {
  for (std::size_t c = Pos; c + 1 < L.size();) {
    const int code = Code(L, c);
    const std::string_view value = Word(L, c + 1);
    if (code == 0 && value == "EOF") return true;
    if (code == 0 && value == "SECTION" && c + 3 < L.size() && Code(L, c + 2) == 2) {
      const std::string_view name = Word(L, c + 3);
      std::size_t p = c + 4;
      bool ok = true;
      if (name == "HEADER") {
        // The header has no reader: the loop walks its pairs one by one until the next section.
        c = p;
        continue;
      } else if (name == "BLOCKS") {
        // A second BLOCKS section adds to the blocks of the first instead of replacing them.
        if (!Blocks) Blocks = std::make_unique<TDXFBlocks>();
        if (!(ok = Blocks->ReadFromLines(L, p))) Message("DXF-Konvertierungsfehler in Sektion BLöcke!");
      } else if (name == "ENTITIES") {
        if (!(ok = Entities.ReadFromLines(L, p))) Message("DXF-Konvertierungsfehler in Sektion Entities!");
      } else if (name == "TABLES") {
        if (!(ok = Tables.ReadFromLines(L, p))) Message("DXF-Konvertierungsfehler in Sektion Tables!");
      } else {
        c += 2;
        continue;
      }
      if (!ok) return false;
      // The section reader stopped on ENDSEC, so this continues behind it.
      c = p + 2;
      continue;
    }
    // A rename entry of three pairs: the marker, the present name under code 1 and the new name
    // under code 2. It reaches only blocks read so far, so it has to follow the BLOCKS section;
    // the names in inserts stay as they are.
    if (code == 102 && value == "EXTNAMES" && c + 5 < L.size() && Code(L, c + 2) == 1 && Code(L, c + 4) == 2) {
      const std::string_view from = Word(L, c + 3), to = Word(L, c + 5);
      if (Blocks)
        for (auto& b : Blocks->Blocks)
          if (b->Name == from) b->Name = to;
      c += 6;
      continue;
    }
    c += 2;
  }
  // Running out of lines without EOF is accepted, so an empty text also succeeds.
  return true;
}

}  // namespace kelmoria
