/*
 * Measures the distance between two points of a plan and draws it as a dimension line with
 * extension lines, arrows and a label. Each end is a fixed point or is tied to a wall, wall
 * element or placed object; EndPoint works out its position, Geometry derives the whole figure
 * from both ends on each call, and DrawToCanvas puts that on paper. The ties are plain pointers
 * with an ID beside them, so ObjectRemoved has to run while a measured object still exists, and
 * ResolveObjects finds objects again by ID.
 */
#include "GLDimension.h"
#include "GLFloorFiles.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "DelphiTypes.h"
#include "GLFloor.h"
#include "GLObjectContainer.h"
#include "GLObjectGeometry.h"
#include "GLSceneManager.h"
#include "GLWallElement.h"
#include "GLXMLObjects.h"
#include "PlanDrawing.h"

namespace kelmoria {

using namespace gl;

// Returns 0 for anything that cannot be measured; saving and ResolveObjects both take 0 as "no
// ID".
int MeasuredObjectID(const TGLBaseSceneObject* Object) {
  if (auto* c = dynamic_cast<const TGLObjectContainer*>(Object)) return c->ID();
  if (auto* w = dynamic_cast<const TGLWall*>(Object)) return w->id;
  if (auto* e = dynamic_cast<const TGLWallElementBase*>(Object)) return e->ID;
  return 0;
}

// A floor supplies the manager when none is passed, and the manager's active layer becomes the
// line's layer.
TGLDimensionLine::TGLDimensionLine(TGLFloor* Floor_, TGLSceneManager* Manager) : Floor(Floor_), SceneManager(Manager) {
  if (Floor && !SceneManager) SceneManager = Floor->SceneManager;
  if (SceneManager && SceneManager->LayerManager) Layer = SceneManager->LayerManager->ActiveLayer;
  Distance = ObjectDefaults.Metres(ObjectDefaults.DimensionDistance);
}

TGLDimensionLine::~TGLDimensionLine() = default;

// Any source passes on its base properties, but only another dimension line passes on the rest.
// The object pointers are copied as they are, so both lines then depend on the same measured
// objects.
void TGLDimensionLine::Assign(const TGLBaseSceneObject& Source) {
  TGLBaseSceneObject::Assign(Source);
  const auto* s = dynamic_cast<const TGLDimensionLine*>(&Source);
  if (!s) return;
  Distance = s->Distance;
  Edge1 = s->Edge1, Edge2 = s->Edge2;
  Mode = s->Mode;
  Object1 = s->Object1, Object2 = s->Object2;
  ID1 = s->ID1, ID2 = s->ID2;
  V1 = s->V1, V2 = s->V2;
  Text = s->Text;
}

// Null or an object of another kind clears pointer and ID together, so an old ID cannot bring back
// a tie that was replaced.
void TGLDimensionLine::SetObject(TGLBaseSceneObject*& Slot, int& Id, TGLBaseSceneObject* Object) {
  const bool measurable = dynamic_cast<TGLObjectContainer*>(Object) || dynamic_cast<TGLWall*>(Object) ||
                          dynamic_cast<TGLWallElementBase*>(Object);
  Slot = measurable ? Object : nullptr;
  Id = measurable ? MeasuredObjectID(Object) : 0;
}

void TGLDimensionLine::SetObject1(TGLBaseSceneObject* Object) { SetObject(Object1, ID1, Object); }
void TGLDimensionLine::SetObject2(TGLBaseSceneObject* Object) { SetObject(Object2, ID2, Object); }

// May untie the end as a side effect: Object is a reference to the caller's pointer, and a wall
// with a negative edge sets it to null.
TAffineVector TGLDimensionLine::EndPoint(TGLBaseSceneObject*& Object, int Edge, const TAffineVector& V) const {
  if (!Object) return V;
  if (auto* w = dynamic_cast<TGLWall*>(Object)) {
    if (Edge < 0) {
      Object = nullptr;  // a point on a face, not a corner: it stays where it was taken
      return V;
    }
    const TAffineVector* corners[] = {&w->FirstStart, &w->FirstEnd, &w->SecondStart, &w->SecondEnd};
    // Edges count from 1 to 4 and are clamped: 0 gives FirstStart, 7 gives SecondEnd.
    const TAffineVector c = *corners[std::clamp(Edge, 1, 4) - 1];
    // On a floor the corners are used as stored; without one the wall's own matrix has to be
    // applied first.
    return Floor ? c : VectorTransform(c, w->AbsoluteMatrix());
  }
  if (auto* e = dynamic_cast<TGLWallElement*>(Object))
    return VectorTransform(e->GetCornerPoint(Edge), MatrixInvert(AbsoluteMatrix()));
  // For a placed object V is in that object's frame, so the end follows when the object is moved
  // or turned.
  return VectorTransform(V, Object->AbsoluteMatrix());
}

// Freezes each end tied to the object at its present position. The ID is kept, which lets
// ResolveObjects tie the end again if an object with that ID returns. Both ends are checked, as
// they may measure the same object.
void TGLDimensionLine::ObjectRemoved(const TGLBaseSceneObject& Object) {
  for (auto [obj, edge, v] : {std::tuple{&Object1, Edge1, &V1}, std::tuple{&Object2, Edge2, &V2}}) {
    if (*obj != &Object) continue;
    // EndPoint can null the pointer it is given, so it works on a copy.
    TGLBaseSceneObject* o = *obj;
    *v = EndPoint(o, edge, *v);
    *obj = nullptr;
  }
}

void TGLDimensionLine::ResolveObjects() {
  for (auto [obj, id, v] : {std::tuple{&Object1, &ID1, &V1}, std::tuple{&Object2, &ID2, &V2}}) {
    TGLBaseSceneObject* found = nullptr;
    // The floor is searched when there is one, otherwise the manager. An end that is still tied
    // keeps its V, which is already in the object's frame.
    if (*id != 0) found = Floor ? Floor->FindObjectByID(*id) : SceneManager ? SceneManager->FindObjectByID(*id) : nullptr;
    // A frozen world point goes back into the placed object's frame.
    if (found && !*obj && dynamic_cast<TGLObjectContainer*>(found)) *v = VectorTransform(*v, MatrixInvert(found->AbsoluteMatrix()));
    *obj = found;
    // Nothing has this ID any more, so the end becomes a fixed point and is not looked up again.
    if (!found) *id = 0;
  }
}

TGLDimensionLine::TGeometry TGLDimensionLine::Geometry() {
  TGeometry g;
  TAffineVector P1 = EndPoint(Object1, Edge1, V1), P2 = EndPoint(Object2, Edge2, V2);
  // Lengths are taken in the plan, so the second end is brought to the height of the first: (0, 0,
  // 0) and (3, 2.5, 4) are 5 apart.
  P2[1] = P1[1];
  // Coinciding ends have no direction to normalize; callers must test Empty before using the rest.
  if (P1 == P2) return g;
  g.Empty = false;
  const float d = Distance;
  TAffineVector A, B, o{0, 0, 0};
  if (Mode == dmHorizontal) {
    // The line lies beyond the outer end on the side given by the sign of d: with z values 1 and
    // 2, a d of 0.5 puts it at 2.5 and -0.5 at 0.5.
    const float z = (d >= 0 ? std::max(P1[2], P2[2]) : std::min(P1[2], P2[2])) + d;
    A = {P1[0], P1[1], z}, B = {P2[0], P2[1], z};
    o = {0, 0, 1};
  } else if (Mode == dmVertical) {
    const float x = (d >= 0 ? std::max(P1[0], P2[0]) : std::min(P1[0], P2[0])) + d;
    A = {x, P1[1], P1[2]}, B = {x, P2[1], P2[2]};
    o = {1, 0, 0};
  } else {
    const TAffineVector n = VectorNormalize(VectorSubtract(P2, P1));
    // Rounding can push n[0] slightly past 1, where acos would give NaN. For a direction of (1, 0,
    // 1), C becomes -45 degrees, o about (-0.71, 0, 0.71), at right angles to the line, and Angle
    // 45.
    float C = std::acos(std::clamp(n[0], -1.0f, 1.0f));
    if (n[2] > 0) C = -C;
    o = {std::sin(C), 0, std::cos(C)};
    A = VectorAdd(P1, VectorScale(o, d)), B = VectorAdd(P2, VectorScale(o, d));
    g.Angle = -C / cPIdiv180;
    // Whole degrees keep tiny rounding errors from flipping the label near 90. At exactly 90 it
    // counts as upside down only for d >= 0.
    const long K = std::lround(g.Angle);
    g.UpsideDown = d >= 0 ? (K >= 90 || K <= -90) : (K > 90 || K < -90);
  }
  // Takes the sign of d so that the extension lines run 0.05 past the dimension line, away from
  // the measured points.
  const float side = d >= 0 ? 0.05f : -0.05f;
  const TAffineVector lift{0, 0.01f, 0};
  const auto up = [&](const TAffineVector& p) { return VectorAdd(p, lift); };
  g.P1 = up(P1), g.P2 = up(P2), g.A = up(A), g.B = up(B);
  g.Extensions = {{{g.P1, VectorAdd(g.A, VectorScale(o, side))}, {g.P2, VectorAdd(g.B, VectorScale(o, side))}}};
  // Outward direction at A.
  TAffineVector outA;
  if (Mode == dmHorizontal) outA = {P1[0] >= P2[0] ? 1.0f : -1.0f, 0, 0};
  else if (Mode == dmVertical) outA = {0, 0, P1[2] > P2[2] ? 1.0f : -1.0f};
  else outA = VectorNormalize(VectorSubtract(A, B));
  const TAffineVector across{-outA[2], 0, outA[0]};
  const auto arrow = [&](const TAffineVector& tip, const TAffineVector& out) {
    const TAffineVector base = VectorSubtract(tip, VectorScale(out, 0.05f));
    return std::array<TAffineVector, 3>{tip, VectorAdd(base, VectorScale(across, 0.03f)), VectorSubtract(base, VectorScale(across, 0.03f))};
  };
  // The second arrow gets the opposite direction, so both tips point outwards.
  g.Arrows = {arrow(g.A, outA), arrow(g.B, VectorScale(outA, -1))};
  // A and B share one coordinate in the straight modes: for (0, 0, 0) and (3, 0, 4) the label
  // reads the length 3 when horizontal, 4 when vertical and 5 when diagonal.
  const float length = Mode == dmDiagonal ? VectorDistance(P1, P2) : VectorDistance(A, B);
  g.Label = Text.empty() ? FormatLength(length) : Text;
  return g;
}

// Without a layer manager the line is shown, and a visible layer 0 shows it whatever its own layer
// is.
bool TGLDimensionLine::LayerShown() const {
  const TGLLayerManager* lm = SceneManager ? SceneManager->LayerManager.get() : nullptr;
  return !lm || lm->IsLayerVisible(Layer) || lm->IsLayerVisible(0);
}

// On a floor the plan view ignores layers, while printing still obeys them.
bool TGLDimensionLine::VisibleInPlan() const { return Floor || LayerShown(); }
bool TGLDimensionLine::VisibleOnPrint() const { return LayerShown(); }

void TGLDimensionLine::DrawToCanvas(QPainter& Canvas) {
  if (!VisibleOnPrint()) return;
  const TGeometry g = Geometry();
  if (g.Empty) return;
  const TMatrix m = AbsoluteMatrix();
  const auto paper = [&](const TAffineVector& p) { return PaperPoint(p, m); };
  const TColor c = VectorToColor(Diffuse);
  // The colour value holds red in its lowest byte, then green, then blue.
  const QColor colour(c & 255, c >> 8 & 255, c >> 16 & 255);
  Canvas.save();
  Canvas.setPen(QPen(colour, 1, Qt::SolidLine));
  Canvas.drawLine(paper(g.A), paper(g.B));
  for (const auto& e : g.Extensions) Canvas.drawLine(paper(e[0]), paper(e[1]));
  Canvas.setBrush(QBrush(colour));
  for (const auto& a : g.Arrows) {
    const QPoint t[] = {paper(a[0]), paper(a[1]), paper(a[2])};
    Canvas.drawPolygon(t, 3);
  }
  // The text: 0.2 m of the plan high (h paper units; k of them a metre).
  const double N = std::max(1, PlanPrintSettings.Scale), screen = PlanPrintSettings.ScreenScale;
  // At scale 100 and a screen scale of 1, h is 200 and k is 1000. The minimum of 1 is there
  // because Qt takes only pixel sizes above zero.
  const int h = std::max(1, static_cast<int>(std::lround(screen * 20000 / N)));
  const double k = screen * 100000 / N;
  QFont font = Canvas.font();
  font.setPixelSize(h);
  Canvas.setFont(font);
  // Measured after setFont, since the metrics belong to the painter's current font.
  const double w = Canvas.fontMetrics().horizontalAdvance(QString::fromStdString(g.Label));
  const float d = Distance;
  TAffineVector anchor = VectorScale(VectorAdd(g.A, g.B), 0.5f);
  int angle = 0;
  QPoint shift(0, 0);
  if (Mode == dmHorizontal) {
    shift = QPoint(-static_cast<int>(std::lround(w / 2)), d > 0 ? h : 0);
  } else if (Mode == dmVertical) {
    angle = d >= 0 ? -90 : 90;
    // Moves the start of the turned text back by half its width, converted from paper units to
    // metres because the anchor is still a plan point.
    anchor[2] += static_cast<float>((d >= 0 ? -1 : 1) * w / 2 / k);
  } else {
    double K = g.Angle;
    const double c = std::cos(K * cPIdiv180), sn = std::sin(K * cPIdiv180), wk = w / 2 / k, hk = h / k;
    double dx, dz;
    // The four cases centre the text along the line and set it off across it. With Angle 0 and d >
    // 0, it starts half a width before the middle and one text height out. Upside-down labels
    // start from the other end and turn by 180 degrees, so they stay readable.
    if (d >= 0 && !g.UpsideDown) dx = -wk * c - hk * sn, dz = -wk * sn + hk * c;
    else if (d >= 0) dx = wk * c - hk / 2 * sn, dz = wk * sn + hk / 2 * c, K -= 180;
    else if (!g.UpsideDown) dx = -wk * c + hk / 2 * sn, dz = -wk * sn - hk / 2 * c;
    else dx = wk * c + hk * sn, dz = wk * sn - hk * c, K -= 180;
    anchor[0] += static_cast<float>(dx), anchor[2] += static_cast<float>(dz);
    angle = static_cast<int>(std::lround(-K));
  }
  const QPoint at = paper(anchor) + shift;
  Canvas.setPen(QPen(colour));
  DrawRotatedText(Canvas, at.x(), at.y(), g.Label, angle);
  Canvas.restore();
}

namespace {

std::string VectorText(const TAffineVector& v) { return Vector3ToXMLStr({v[0], v[1], v[2]}); }

int RequiredInt(pugi::xml_node Node, const char* Name) {
  const std::string t = RequiredXMLValue(Node, Name);
  int v = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  // The whole text must be a number that fits: "12" passes, while "12a", " 12" or an overflowing
  // value throws.
  if (ec != std::errc() || end != t.data() + t.size()) throw EConvertError("'" + t + "' ist kein gültiger Integerwert");
  return v;
}

float RequiredFloat(pugi::xml_node Node, const char* Name) {
  const std::string t = RequiredXMLValue(Node, Name);
  float v = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  // from_chars also accepts "inf" and "nan", hence the extra test.
  if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(v))
    throw EConvertError("'" + t + "' ist kein gültiger Gleitkommawert");
  return v;
}

}  // namespace

void TGLDimensionLine::SaveToXMLNode(pugi::xml_node Parent) const {
  pugi::xml_node n = AddObjectElement(Parent, "TGLDimension", Name);
  AddXMLValue(n, "layer", std::to_string(Layer));
  AddXMLValue(n, "edge1", std::to_string(Edge1));
  AddXMLValue(n, "edge2", std::to_string(Edge2));
  for (auto [obj, k] : {std::pair{Object1, '1'}, std::pair{Object2, '2'}}) {
    if (!obj) continue;
    AddXMLValue(n, (std::string("obj_class") + k).c_str(), obj->ClassName());
    // An object with ID 0 is saved by class only; loading skips an end that has no ID element.
    if (const int id = MeasuredObjectID(obj)) AddXMLValue(n, (std::string("obj_id") + k).c_str(), std::to_string(id));
  }
  AddXMLValue(n, "v1", VectorText(V1));
  AddXMLValue(n, "v2", VectorText(V2));
  AddXMLValue(n, "distance", FloatToXMLStr(Distance));
  AddXMLValue(n, "mode", std::to_string(Mode));
  AddXMLValue(n, "text", Text);
  AddXMLValue(n, "color_diffuse", Vector4ToXMLStr({Diffuse[0], Diffuse[1], Diffuse[2], Diffuse[3]}));
  AddXMLValue(n, "materialname", MaterialName);
  SaveTransformToXML(n, *this);
}

void TGLDimensionLine::LoadFromXMLNode(pugi::xml_node Node) {
  // Everything numeric is read before anything changes.
  const int e1 = RequiredInt(Node, "edge1"), e2 = RequiredInt(Node, "edge2");
  const float distance = RequiredFloat(Node, "distance");
  const int mode = RequiredInt(Node, "mode");
  Edge1 = e1, Edge2 = e2;
  // The layer is optional: if it is missing or not a number, the present one stays.
  if (Node.child("layer")) try {
      Layer = RequiredInt(Node, "layer");
    } catch (const EConvertError&) {
    }
  static const char* classes[] = {"TGLWall", "TGLWallElement", "TGLObjectContainer", "TMyGLGraphic", "TGLGraphic"};
  for (auto [k, set] : {std::pair{'1', &TGLDimensionLine::SetObject1}, std::pair{'2', &TGLDimensionLine::SetObject2}}) {
    const std::string idName = std::string("obj_id") + k, className = std::string("obj_class") + k;
    if (!Node.child(idName.c_str())) continue;
    std::string cls = Node.child(className.c_str()).text().get();
    // An ID without a class is taken to mean a wall; an unlisted class leaves the end as it is.
    if (cls.empty()) cls = "TGLWall";
    if (std::find(std::begin(classes), std::end(classes), cls) == std::end(classes)) continue;
    const int id = RequiredInt(Node, idName.c_str());
    // The measured objects must already be loaded. If the ID is not found, the setter clears the
    // tie and the end stays at its saved point.
    TGLBaseSceneObject* found = Floor ? Floor->FindObjectByID(id) : SceneManager ? SceneManager->FindObjectByID(id) : nullptr;
    (this->*set)(found);
  }
  TXMLVector3 v{};
  if (auto c = Node.child("v1")) XMLStrToVector3(c.text().get(), v), V1 = {v[0], v[1], v[2]};
  if (auto c = Node.child("v2")) XMLStrToVector3(c.text().get(), v), V2 = {v[0], v[1], v[2]};
  Distance = distance;
  Mode = mode;
  // A missing element gives an empty text, and Geometry then shows the measured length.
  Text = Node.child("text").text().get();
  if (auto c = Node.child("color_diffuse")) {
    TXMLVector4 col{};
    XMLStrToVector4(c.text().get(), col);
    Diffuse = {col[0], col[1], col[2], col[3]};
  }
  MaterialName = Node.child("materialname").text().get();
  LoadTransformFromXML(Node, *this);
}

void RegisterBuildingClasses() {
  // Lines created here have no floor, so they find their objects through the manager.
  RegisterDimensionClass([](TGLSceneManager& m) { return std::make_unique<TGLDimensionLine>(nullptr, &m); });
  RegisterFloorFiles();
}

}  // namespace kelmoria
