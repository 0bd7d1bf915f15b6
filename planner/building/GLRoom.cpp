/*
 * Keeps a room as a loop of floor node indices and works out the rest from it when asked:
 * positions come from the floor's node list, bounding walls from matching node pairs, and from
 * these the area, the texts, the triangles and the exports. Moving a node therefore needs no
 * change here, but the texts follow only after UpdateArea has run again. Material is the live
 * material, overwritten from Material2D or Material3D when the display mode changes. PrepareRender
 * and FinishRender enclose a draw, since the first may swap a material name that the second puts
 * back.
 */
#include "GLRoom.h"

#include <GL/glu.h>

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <deque>
#include <typeinfo>

#include "GLFloor.h"
#include "GLSceneManager.h"
#include "GLXMLObjects.h"
#include "PlanDrawing.h"
#include "PlannerGeometry.h"
#include "Translation.h"
#include "UnitBase64.h"

namespace kelmoria {

using namespace gl;

namespace {
// Zero means no override, so the locale decides; another value is the character code to use. The
// variable is shared by the whole process, not kept per thread.
int decimalOverride = 0;
}

char AreaDecimalSeparator() {
  if (decimalOverride) return static_cast<char>(decimalOverride);
  const QString p = QLocale().decimalPoint();
  // The result has to fit one char, so an empty separator or one outside ASCII falls back to '.'.
  // A German locale gives ',', while the Arabic separator U+066B gives '.'.
  return !p.isEmpty() && p.at(0).unicode() < 128 ? static_cast<char>(p.at(0).unicode()) : '.';
}

// The earlier value is kept rather than reset to zero, so scopes can nest: when an inner one ends,
// '.' still holds for the outer one.
TDecimalPointScope::TDecimalPointScope() : previous_(decimalOverride) { decimalOverride = '.'; }
TDecimalPointScope::~TDecimalPointScope() { decimalOverride = previous_; }

// Going round the loop the other way flips the sign of the moments and of s alike, so the
// quotients stay the same. The unit square (0,0), (1,0), (1,1), (0,1) gives s = -1 and cx = cz =
// -0.5, hence the centre (0.5, 0.5).
std::array<double, 2> PolygonCentroid(const std::vector<std::array<double, 2>>& Points) {
  const double k = 1.0 / 6.0;
  double cx = 0, cz = 0, s = 0;
  const std::size_t m = Points.size();
  for (std::size_t i = 0; i < m; ++i) {
    const double a = Points[i][0], c = Points[i][1];
    const double b = Points[(i + 1) % m][0], d = Points[(i + 1) % m][1];
    cx -= (a - b) * k * (2 * a * c + a * d + b * c + 2 * b * d);
    cz += (c - d) * k * (2 * a * c + b * c + a * d + 2 * b * d);
    s -= (a - b) * (c + d) * 0.5;
  }
  // An empty list also ends here, because the loop has added nothing to s.
  if (s == 0) return {0, 0};
  return {cx / s, cz / s};
}

bool PointInPolygon(const std::vector<std::array<double, 2>>& Polygon, double X, double Z) {
  bool inside = false;
  const std::size_t n = Polygon.size();
  // With no points j wraps round, but the loop condition fails before it is used and the answer is
  // false.
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    const auto& p = Polygon[i];
    const auto& q = Polygon[j];
    // An edge with both ends on the same side of Z is skipped, horizontal edges included, so the
    // division never meets q[1] == p[1]. For the square from 0 to 2 and the point (1, 1), the edge
    // at x = 2 toggles and the edge at x = 0 does not: one crossing, inside.
    if ((p[1] > Z) != (q[1] > Z) && X < (q[0] - p[0]) * (Z - p[1]) / (q[1] - p[1]) + p[0]) inside = !inside;
  }
  return inside;
}

// Trailing zeros do not appear, since to_chars writes the shortest form: 12.5 becomes "12.5 m²"
// and not "12.50 m²". With Inch set, 10 square metres become 107.6391 and then "107.64 sq.ft.".
std::string AreaText(double SquareMetres, bool Inch) {
  const double value = Inch ? SquareMetres * 10.76391 : SquareMetres;
  // nearbyint rounds halves to even in the default rounding mode.
  const double rounded = std::nearbyint(value * 100) / 100;
  char buffer[64];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, rounded);
  std::string text(buffer, r.ptr);
  const char sep = AreaDecimalSeparator();
  // to_chars ignores the locale and writes '.', so the separator is put in afterwards.
  std::replace(text.begin(), text.end(), '.', sep);
  return text + (Inch ? " sq.ft." : " m²");
}

// ---- tessellation

namespace {

// The tessellator is given the address of xyz as coordinates and the address of the whole struct
// as vertex data; index is the vertex's place in the result's Vertices.
struct TTessVertex {
  double xyz[3];
  int index;
};

// Travels through GLU as the polygon data pointer, which lets the callbacks reach the result
// without globals. It has to outlive gluTessEndPolygon, where the output is produced.
struct TTessState {
  TRoomTessellation* out;
  // Grows with every combined vertex; entries never move.
  std::deque<TTessVertex> pool;
  std::vector<int> primitive;
};

void TessBegin(GLenum, void* data) { static_cast<TTessState*>(data)->primitive.clear(); }

void TessVertex(void* vertex, void* data) {
  static_cast<TTessState*>(data)->primitive.push_back(static_cast<TTessVertex*>(vertex)->index);
}

// Appends whole triples only, so seven collected indices would add two triangles and drop the last
// index.
void TessEnd(void* data) {
  auto* s = static_cast<TTessState*>(data);
  // With the edge-flag callback set, the tessellator gives triangles only.
  const std::size_t n = s->primitive.size() / 3 * 3;
  s->out->Triangles.insert(s->out->Triangles.end(), s->primitive.begin(), s->primitive.begin() + static_cast<std::ptrdiff_t>(n));
}

// The body may stay empty because registering the callback is what counts: it keeps GLU from
// sending fans and strips, which TessEnd would misread as triples.
void TessEdgeFlag(GLboolean, void*) {}
void TessError(GLenum, void*) {}

// GLU calls this where edges cross and expects a vertex pointer back, which it later hands to
// TessVertex like an outline vertex.
void TessCombine(GLdouble coords[3], void*[4], GLfloat[4], void** outData, void* data) {
  auto* s = static_cast<TTessState*>(data);
  // The index is read before the vertex is appended, so it is the new vertex's own place: after
  // four outline points the first combined vertex gets 4.
  TTessVertex v{{coords[0], coords[1], coords[2]}, static_cast<int>(s->out->Vertices.size())};
  s->out->Vertices.push_back({static_cast<float>(coords[0]), static_cast<float>(coords[1]), static_cast<float>(coords[2])});
  ++s->out->Combined;
  s->pool.push_back(v);
  *outData = &s->pool.back();
}

using TessCallback = _GLUfuncptr;

}  // namespace

TRoomTessellation TessellateOutline(const std::vector<TAffineVector>& Outline, bool Up) {
  TRoomTessellation result;
  // Too few points give a result with no vertices, which Tessellation relies on when it judges its
  // cache.
  if (Outline.size() < 3) return result;
  GLUtesselator* tess = gluNewTess();
  if (!tess) return result;
  TTessState state{&result, {}, {}};
  gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<TessCallback>(&TessBegin));
  gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<TessCallback>(&TessVertex));
  gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<TessCallback>(&TessEnd));
  gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<TessCallback>(&TessEdgeFlag));
  gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<TessCallback>(&TessError));
  gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<TessCallback>(&TessCombine));
  const double ny = Up ? 1 : -1;
  gluTessNormal(tess, 0, ny, 0);
  std::vector<TAffineVector> points = Outline;
  // Reversing the points makes the loop run the right way round for the downward normal. Vertices
  // follows the reversed order, so for four nodes index 0 of the downward result is outline node
  // 3.
  if (!Up) std::reverse(points.begin(), points.end());
  for (const auto& p : points) {
    result.Vertices.push_back(p);
    state.pool.push_back({{p[0], p[1], p[2]}, static_cast<int>(result.Vertices.size()) - 1});
  }
  gluTessBeginPolygon(tess, &state);
  gluTessBeginContour(tess);
  // GLU keeps these addresses until the polygon ends. Combining adds to the pool meanwhile, which
  // a deque allows without moving its entries; a vector could reallocate and leave GLU with stale
  // pointers.
  for (std::size_t i = 0; i < points.size(); ++i) gluTessVertex(tess, state.pool[i].xyz, &state.pool[i]);
  gluTessEndContour(tess);
  gluTessEndPolygon(tess);
  gluDeleteTess(tess);
  return result;
}

// ---- the room

TGLRoom::TGLRoom(TGLFloor* Owner) : owner_(Owner) {
  SetPosition(0, -0.0005f, 0);
  patternindex = BuildingDefaults.RoomPattern2D;
  Material2D.FrontProperties.Diffuse = Material2D.BackProperties.Diffuse = ColorToVector(BuildingDefaults.RoomColor2D);
  Material3D.FrontProperties.Diffuse = Material3D.BackProperties.Diffuse = ColorToVector(BuildingDefaults.RoomColor3D);
  for (auto* f : {&Material3D.FrontProperties, &Material3D.BackProperties}) {
    f->Shininess = 40;
    f->Specular = {1, 1, 1, 1};
  }
  // Render2D starts as true, so the live material has to start as the plan material.
  Material = Material2D;
  // The loop runs over the addresses of the two members, so it both creates the child texts and
  // stores the pointers to them.
  for (auto** t : {&AreaTextObject, &NameText}) {
    auto* text = AddNewChild<TGLSpaceText>();
    text->FontName = "Arial";
    text->AllowedDeviation = 0.02f;
    text->Extrusion = 0.004f;
    text->Material.FrontProperties.Diffuse = {0, 0, 0, 1};
    text->SetPitchAngle(90);
    text->SetPosition(0, 0.01f, 0);
    text->SetScale({0.2f, 0.2f, 0.2f});
    *t = text;
  }
  // There is no parent yet, so Floor falls back to owner_, which has to be set before this call.
  BindMaterials();
}

// The text pointers, owner_ and the tessellation cache are left out and keep their defaults. The
// texts belong to the source's children, so Clone has to find the copy's own.
TGLRoom::TGLRoom(const TGLRoom& Other)
    : TGLCustomSceneObject(Other),
      nodeindices(Other.nodeindices),
      description(Other.description),
      Material2D(Other.Material2D),
      Material3D(Other.Material3D),
      iwallcolor(Other.iwallcolor),
      iwallmaterial(Other.iwallmaterial),
      patternindex(Other.patternindex),
      textdeltapos(Other.textdeltapos),
      showtextin3d(Other.showtextin3d),
      Render2D(Other.Render2D),
      RenderWhite(Other.RenderWhite) {}

std::unique_ptr<TGLBaseSceneObject> TGLRoom::CopyWithoutChildren() const {
  // The exact type is compared so that a derived class without its own override yields null
  // instead of being cut down to a plain room.
  if (typeid(*this) != typeid(TGLRoom)) return nullptr;
  return std::unique_ptr<TGLBaseSceneObject>(new TGLRoom(*this));
}

std::unique_ptr<TGLBaseSceneObject> TGLRoom::Clone() const {
  auto c = TGLBaseSceneObject::Clone();
  if (auto* r = dynamic_cast<TGLRoom*>(c.get())) r->RelinkTexts(*this);
  return c;
}

// Searches this room's own children for the ones at the places the texts hold in Source. Copying
// the pointers instead would make this room write into Source's texts. ShowArea is switched on
// whatever Source has.
void TGLRoom::RelinkTexts(const TGLRoom& Source) {
  AreaTextObject = ChildAtSamePlace<TGLSpaceText>(*this, Source.AreaTextObject);
  NameText = ChildAtSamePlace<TGLSpaceText>(*this, Source.NameText);
  ShowArea = true;
}

void TGLRoom::Assign(const TGLBaseSceneObject& Source) {
  const auto* src = dynamic_cast<const TGLRoom*>(&Source);
  if (!src) {
    TGLBaseSceneObject::Assign(Source);
    return;
  }
  if (src == this) return;
  RenderWhite = src->RenderWhite;
  Material2D = src->Material2D;
  Material3D = src->Material3D;
  nodeindices = src->nodeindices;
  description = src->description;
  iwallcolor = src->iwallcolor;
  iwallmaterial = src->iwallmaterial;
  patternindex = src->patternindex;
  textdeltapos = src->textdeltapos;
  TGLBaseSceneObject::Assign(Source);
  // Has to follow the base assignment, as it looks among the children this room has by then.
  RelinkTexts(*src);
  Render2D = !src->Render2D;  // so that the setter applies
  SetRender2D(src->Render2D);
  showtextin3d = src->showtextin3d;
  // The copied materials carry the library pointer of the source's floor, so they are bound again
  // to this room's own floor.
  BindMaterials();
}

// Climbs through all ancestors to the nearest floor. owner_ counts only while there is no parent:
// a room under a parent chain without a floor gets null, even if it was built with an owner.
TGLFloor* TGLRoom::Floor() const {
  for (TGLBaseSceneObject* p = Parent(); p; p = p->Parent())
    if (auto* f = dynamic_cast<TGLFloor*>(p)) return f;
  return Parent() ? nullptr : owner_;
}

// Stores the library pointer in all three materials, or null without a floor, so it has to run
// again when the room changes floor.
void TGLRoom::BindMaterials() {
  TGLFloor* f = Floor();
  TGLMaterialLibrary* lib = f ? f->MaterialLibrary() : nullptr;
  for (auto* m : {&Material, &Material2D, &Material3D}) m->MaterialLibrary = lib;
}

// The result can be shorter than nodeindices, so position i need not belong to nodeindices[i].
std::vector<TAffineVector> TGLRoom::NodePositions() const {
  std::vector<TAffineVector> out;
  const TGLFloor* f = Floor();
  if (!f) return out;
  for (int n : nodeindices)
    if (f->NodeList.Valid(n)) out.push_back(f->NodeList[n]);
  return out;
}

std::vector<TGLWall*> TGLRoom::GetBoundingWalls() const {
  std::vector<TGLWall*> out;
  const TGLFloor* f = Floor();
  if (!f || nodeindices.empty()) return out;
  const auto walls = f->Walls();
  // Matches a wall in either direction. The loop 3, 5, 8 is asked for 3-5 and 5-8 and then for the
  // closing pair 3-8; a pair without a wall adds nothing and parallel walls on one pair are all
  // added.
  const auto edge = [&](int a, int b) {
    for (auto* w : walls)
      if ((w->point1 == a && w->point2 == b) || (w->point1 == b && w->point2 == a)) out.push_back(w);
  };
  for (std::size_t i = 1; i < nodeindices.size(); ++i) edge(nodeindices[i - 1], nodeindices[i]);
  edge(nodeindices.front(), nodeindices.back());
  return out;
}

namespace {
std::vector<std::array<double, 2>> XZPolygon(const std::vector<TAffineVector>& Points) {
  std::vector<std::array<double, 2>> out;
  out.reserve(Points.size());
  for (const auto& p : Points) out.push_back({p[0], p[2]});
  return out;
}
}  // namespace

// The node loop runs along the wall axes, so the corners inside it are those of the inner faces. A
// loop of 4 by 3 with mitred walls 0.24 thick gives 3.76 by 2.76, an area of 10.3776 shown as
// "10.38 m²".
std::vector<std::array<double, 2>> TGLRoom::AreaPolygon() const {
  const auto walls = GetBoundingWalls();
  const auto nodes = XZPolygon(NodePositions());
  std::vector<std::array<double, 2>> corners;
  if (nodes.size() < 3) return corners;
  const auto inside = [&](const TAffineVector& p) { return PointInPolygon(nodes, p[0], p[2]); };
  // The break ends the walk over the walls, so a node adds at most one corner although two or more
  // walls may meet there, and a node without a bounding wall adds none.
  for (int n : nodeindices)
    for (auto* w : walls) {
      if (w->point1 == n) {
        const TAffineVector& c = inside(w->FirstStart) ? w->FirstStart : w->SecondStart;
        corners.push_back({c[0], c[2]});
        break;
      }
      if (w->point2 == n) {
        const TAffineVector& c = inside(w->FirstEnd) ? w->FirstEnd : w->SecondEnd;
        corners.push_back({c[0], c[2]});
        break;
      }
    }
  return corners;
}

double TGLRoom::UpdateArea() {
  const auto corners = AreaPolygon();
  if (corners.size() < 3) {
    if (AreaTextObject) AreaTextObject->Text.clear();
    if (NameText) NameText->Text.clear();
    return 0;
  }
  std::vector<TPoint2D> poly;
  poly.reserve(corners.size());
  for (const auto& c : corners) poly.push_back({static_cast<float>(c[0]), static_cast<float>(c[1])});
  // The sign depends on the direction of the loop, so only the size is kept.
  const double area = std::fabs(PolygonArea(poly));
  const auto centre = PolygonCentroid(corners);
  if (AreaTextObject) {
    AreaTextObject->Text = AreaText(area, ObjectDefaults.Inch);
    // PrepareRender decides the visibility afresh before drawing.
    AreaTextObject->Visible = false;
    const auto& p = AreaTextObject->Position();
    AreaTextObject->SetPosition(static_cast<float>(centre[0]) + textdeltapos[0], p[1], static_cast<float>(centre[1]) + textdeltapos[2]);
    if (NameText) {
      const auto& q = AreaTextObject->Position();
      // The name is placed from the shifted area text, so it follows textdeltapos too. With the
      // centre (2, 1.5) and a shift of 0.5 in x, the area text goes to (2.5, 1.5) and the name to
      // (2.5, 1.25); both keep their own height.
      NameText->SetPosition(q[0], NameText->Position()[1], q[2] - 0.25f);
    }
  }
  return area;
}

void TGLRoom::SetInnerWallMaterial(const std::string& Name) {
  iwallmaterial = Name;
  const auto nodes = XZPolygon(NodePositions());
  for (auto* w : GetBoundingWalls()) {
    // The face whose start corner lies inside the node loop looks into this room. A wall between
    // two rooms thus gets a different face from either side.
    auto* face = PointInPolygon(nodes, w->FirstStart[0], w->FirstStart[2]) ? w->FirstFace : w->SecondFace;
    if (face) face->Material.LibMaterialName = Name;
  }
}

// Chooses faces as SetInnerWallMaterial does and leaves their LibMaterialName as it is.
void TGLRoom::SetInnerWallColor(TColor Color) {
  iwallcolor = Color;
  const auto nodes = XZPolygon(NodePositions());
  for (auto* w : GetBoundingWalls()) {
    auto* face = PointInPolygon(nodes, w->FirstStart[0], w->FirstStart[2]) ? w->FirstFace : w->SecondFace;
    if (face) face->Material.FrontProperties.Diffuse = face->Material.BackProperties.Diffuse = ColorToVector(Color);
  }
}

void TGLRoom::SetRender2D(bool Value) {
  if (Value == Render2D) return;
  Render2D = Value;
  // The assignments below overwrite the whole live material, library pointer included, so the
  // pointer is carried across. Lasting changes belong in Material2D or Material3D, as edits made
  // to Material alone are lost here.
  TGLMaterialLibrary* lib = Material.MaterialLibrary;
  if (Value) {
    Material = Material2D;
    RenderWhite = false;
  } else {
    Material = Material3D;
  }
  Material.MaterialLibrary = lib;
  if (auto* s = Scene()) s->NotifyChange();
}

// Splits the edge A-B, in either direction, by C. The loop 1, 2, 3, 4 with A = 2, B = 3 and C = 9
// becomes 1, 2, 9, 3, 4; for the closing edge 4-1 the new node goes to the end. Loops of fewer
// than two nodes stay as they are.
void TGLRoom::InsertNode(int A, int B, int C) {
  const std::size_t count = nodeindices.size();
  const auto pair = [&](int x, int y) { return (x == A && y == B) || (x == B && y == A); };
  // Positions shift as C goes in, so the pass walks a copy.
  const std::vector<int> before = nodeindices;
  int inserted = 0;
  for (std::size_t i = 1; i < count; ++i) {
    if (pair(before[i - 1], before[i])) {
      nodeindices.insert(nodeindices.begin() + static_cast<std::ptrdiff_t>(i) + inserted, C);
      ++inserted;
    }
    if (i == count - 1 && pair(before.front(), before.back())) nodeindices.push_back(C);
  }
}

// Each call needs its FinishRender before the next one: a second call in between would save the
// white name as the original.
void TGLRoom::PrepareRender() {
  swapped_ = false;
  if (RenderWhite && !Render2D) {
    swappedName_ = Material.LibMaterialName;
    Material.LibMaterialName = "white_Material";
    swapped_ = true;
  }
  // Plan display, or 3D with texts: the name, and the area when shown.
  const bool show = Render2D || showtextin3d;
  if (NameText) NameText->Visible = show;
  if (AreaTextObject) AreaTextObject->Visible = show && ShowArea;
}

void TGLRoom::FinishRender() {
  if (swapped_) Material.LibMaterialName = swappedName_;
  swapped_ = false;
}

const TRoomTessellation& TGLRoom::Tessellation(bool Up) const {
  const auto positions = NodePositions();
  // The second test catches an empty result for a valid outline, as when gluNewTess failed, and
  // tries again. Both directions are rebuilt together so that they match, and the returned
  // reference shows the new contents after a rebuild.
  if (positions != tessKey_ || tess_[0].Vertices.empty() != (positions.size() < 3)) {
    tessKey_ = positions;
    tess_[0] = TessellateOutline(positions, true);
    tess_[1] = TessellateOutline(positions, false);
  }
  return tess_[Up ? 0 : 1];
}

void TGLRoom::DrawFillToCanvas(QPainter& Canvas) const {
  if (!PlanPrintSettings.PrintHatches || patternindex == 1) return;
  const auto nodes = NodePositions();
  if (nodes.size() < 3) return;
  const TMatrix m = AbsoluteMatrix();
  QPolygon poly;
  for (const auto& p : nodes) {
    const TAffineVector w = VectorTransform({p[0], 0, p[2]}, m);
    int x = 0, y = 0;
    WorldToPaper({w[0], w[1], w[2], 1}, x, y);
    poly << QPoint(x, y);
  }
  const TColor c = VectorToColor(Material2D.FrontProperties.Diffuse);
  Canvas.save();
  Canvas.setPen(Qt::NoPen);
  // Red is the low byte of a TColor and blue the third: 0xFF8000 gives red 0, green 128, blue 255.
  // The shifts bind tighter than the masks, so no brackets are needed.
  Canvas.setBrush(QBrush(QColor(c & 255, c >> 8 & 255, c >> 16 & 255), HatchBrushStyle(patternindex)));
  Canvas.setBackground(Qt::white);
  Canvas.setBackgroundMode(Qt::TransparentMode);
  Canvas.drawPolygon(poly);
  Canvas.setBackgroundMode(Qt::OpaqueMode);
  Canvas.restore();
}

void TGLRoom::DrawTextsToCanvas(QPainter& Canvas) const {
  if (NameText) DrawSpaceText(*NameText, Canvas, {1, 1, 1});
  if (ShowArea && AreaTextObject) DrawSpaceText(*AreaTextObject, Canvas, {1, 1, 1});
}

// The area text is not written, as UpdateArea derives it from the nodes. The element names have to
// match those LoadFromXML asks for.
void TGLRoom::SaveToXML(pugi::xml_node Parent) const {
  auto o = AddObjectElement(Parent, "TGLRoom", Name);
  AddXMLValue(o, "roomname", NameText ? NameText->Text : std::string());
  AddXMLValue(o, "description", Base64Encode(description));
  AddXMLValue(o, "nodeindices", IntListToXMLStr(nodeindices));
  AddXMLValue(o, "showtextin3d", BoolToXMLStr(showtextin3d));
  AddXMLValue(o, "color_diffuse_2d", Vector4ToXMLStr(Material2D.FrontProperties.Diffuse));
  AddXMLValue(o, "materialname_2d", Material2D.LibMaterialName);
  AddXMLValue(o, "color_diffuse", Vector4ToXMLStr(Material3D.FrontProperties.Diffuse));
  AddXMLValue(o, "materialname", Material3D.LibMaterialName);
  AddXMLValue(o, "iwallcolor", std::to_string(iwallcolor));
  AddXMLValue(o, "iwallmaterial", iwallmaterial);
  AddXMLValue(o, "patternindex", std::to_string(patternindex));
  AddXMLValue(o, "textdeltapos", Vector3ToXMLStr(textdeltapos));
  SaveTransformToXML(o, *this);
}

void TGLRoom::LoadFromXML(pugi::xml_node Node) {
  TDecimalPointScope reading;
  if (NameText) NameText->Text = Node.child("roomname").text().get();
  description = Base64Decode(Node.child("description").text().get());
  nodeindices.clear();
  try {
    XMLStrToIntList(Node.child("nodeindices").text().get(), nodeindices);
  } catch (const std::exception&) {
    // A damaged list reads as no nodes: the room has no area and draws nothing.
    nodeindices.clear();
  }
  if (auto n = Node.child("showtextin3d")) showtextin3d = XMLStrToBool(n.text().get());
  // The libraries have to be bound before the material names are read, because a name is kept only
  // if its library knows it.
  BindMaterials();
  const auto colour = [&](const char* key, TGLMaterial& m) {
    TXMLVector4 v{};
    XMLStrToVector4(Node.child(key).text().get(), v);
    m.FrontProperties.Diffuse = m.BackProperties.Diffuse = v;
  };
  const auto material = [&](const char* key, TGLMaterial& m) {
    std::string name = Node.child(key).text().get();
    if (!m.MaterialLibrary || !m.MaterialLibrary->LibMaterialByName(name)) name.clear();
    m.LibMaterialName = name;
  };
  colour("color_diffuse_2d", Material2D);
  material("materialname_2d", Material2D);
  colour("color_diffuse", Material3D);
  material("materialname", Material3D);
  try {
    iwallcolor = static_cast<TColor>(XMLStrToInt(Node.child("iwallcolor").text().get()));
  } catch (const std::exception&) {
    iwallcolor = 0xFFFFFF;
  }
  iwallmaterial = Node.child("iwallmaterial").text().get();
  if (auto n = Node.child("patternindex")) {
    try {
      // An index outside the patterns moves to the nearest valid one, and text that throws on
      // parsing leaves patternindex unchanged.
      patternindex = std::clamp(XMLStrToInt(n.text().get()), 0, HatchPatternCount - 1);
    } catch (const std::exception&) {
    }
  }
  if (auto n = Node.child("textdeltapos")) XMLStrToVector3(n.text().get(), textdeltapos);
  TGLMaterialLibrary* lib = Material.MaterialLibrary;
  Material = Material2D;
  Material.MaterialLibrary = lib;
  LoadTransformFromXML(Node, *this);
  ShowArea = true;
}

void TGLRoom::ExportPOVRay(TPOVLines& Lines) const {
  const auto nodes = NodePositions();
  Lines.push_back("polygon");
  Lines.push_back("{");
  Lines.push_back("\t" + std::to_string(nodes.size()) + ",");
  std::string points;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (i) points += ",";
    // The polygon is written in the x-y plane with z as its second coordinate, and the rotation by
    // 90 degrees about x lays it down: a node at x = 2, z = 3 is written as (2, 3, 0) and ends at
    // (2, 0, 3). Node heights are dropped.
    points += POVVectorStr({nodes[i][0], nodes[i][2], 0});
  }
  Lines.push_back(points);
  ExportPOVTexture(Material, Lines, false, false, 0, 1, 1);
  Lines.push_back("\trotate<90,0,0>");
  Lines.push_back("}");
  Lines.push_back("");
}

}  // namespace kelmoria
