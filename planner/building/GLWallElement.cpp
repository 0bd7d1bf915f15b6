/*
 * Builds, edits, loads and saves a window or door set into a wall. The element hangs under its
 * wall; its Holder child carries the parts, the cut body and the plan symbol. Position is split
 * over two levels: the Holder's x is the place along the wall and its half turn the orientation,
 * while the element's own y is the height. Size changes run through StretchParts, which reshapes
 * the meshes and their edge lines, and the place is then set again from the edge that was kept.
 * Loading checks the entry before it is taken over, and a library file is first read into a
 * throwaway element.
 */
#include "GLWallElement.h"

#include <QPainter>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>
#include <typeinfo>

#include "BZip2Streams.h"
#include "CompressedXML.h"
#include "GLFloor.h"
#include "GLSceneManager.h"
#include "GLXMLObjects.h"
#include "PlanDrawing.h"
#include "POVRayText.h"
#include "Streams.h"
#include "Translation.h"
#include "X3DEncodings.h"
#include "XMLValueEncodings.h"

namespace kelmoria {

using namespace gl;

namespace {

// Written by SaveToBytes and compared by LoadFromBytes. If the text changes, files saved before
// are no longer recognised and loading them returns false.
constexpr const char* cFileType = "Kelmoria wallelement";

// The search starts at o itself, so the owner may be the wall or anything below it. A null owner
// gives nullptr.
TGLWall* WallAbove(TGLBaseSceneObject* o) {
  for (; o; o = o->Parent())
    if (auto* w = dynamic_cast<TGLWall*>(o)) return w;
  return nullptr;
}

// A part's children are found by place: the mesh is child 0, the edge lines child 1. Both helpers
// give nullptr when the child is absent or of another type, so callers test the result.
TGLFreeForm* PartMesh(const TGLMaterialProxyObject& p) { return p.Count() > 0 ? dynamic_cast<TGLFreeForm*>(p.Children(0)) : nullptr; }
TGLLinesEx* PartLines(const TGLMaterialProxyObject& p) { return p.Count() > 1 ? dynamic_cast<TGLLinesEx*>(p.Children(1)) : nullptr; }

// Five decimals, so that a line node and a mesh vertex that differ only by float noise count as
// the same point: 0.123456 and 0.123458 both become 0.12346.
float Round5(float v) { return std::round(v * 1e5f) / 1e5f; }

bool SameRounded(const TAffineVector& a, const TAffineVector& b) {
  return Round5(a[0]) == Round5(b[0]) && Round5(a[1]) == Round5(b[1]) && Round5(a[2]) == Round5(b[2]);
}

// Writes x and keeps the y and z scale. A null object is skipped, because parts may be missing
// after Relink.
void SetScaleX(TGLBaseSceneObject* o, float x) {
  if (!o) return;
  TAffineVector s = o->Scale();
  s[0] = x;
  o->SetScale(s);
}

TColor ColorOf(const TGLMaterialProxyObject* p) { return p ? VectorToColor(p->Material.FrontProperties.Diffuse) : 0xFFFFFF; }

// Front and back get the same colour, so the part looks alike from both sides; ColorOf reads the
// front only. LibMaterialName is left as it is.
void SetProxyColor(TGLMaterialProxyObject* p, TColor c) {
  if (!p) return;
  p->Material.FrontProperties.Diffuse = ColorToVector(c);
  p->Material.BackProperties.Diffuse = ColorToVector(c);
}

// Being noreturn matters: RequiredInt and LoadFromFile end with this call instead of a return, and
// the failing switch cases in LoadFromBytes need no break.
[[noreturn]] void Fail(const std::string& Reason) { throw EWallElementFileError(Reason); }

// A part's meshes bound a sound geometry: finite vertices and indices
// that name existing vertices.
void CheckMesh(const TGLFreeForm& ff) {
  for (const auto& mo : ff.MeshObjects) {
    for (const auto& v : mo->Vertices)
      if (!std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(v[2]))
        Fail(Translate("Das Wandelement enthält ungültige Koordinaten."));
    for (const auto& fg : mo->FaceGroups) {
      // Triangles are read three indices at a time, so 7 indices would leave one over. Groups of
      // other modes are not held to a multiple of 3.
      if (fg->Mode == TFaceGroupMeshMode::fgmmTriangles && fg->VertexIndices.size() % 3 != 0)
        Fail(Translate("Das Netz des Wandelements ist beschädigt."));
      for (int i : fg->VertexIndices)
        if (i < 0 || static_cast<std::size_t>(i) >= mo->Vertices.size()) Fail(Translate("Das Netz des Wandelements ist beschädigt."));
    }
  }
}

pugi::xml_node RequiredChild(pugi::xml_node Node, const char* Name) {
  pugi::xml_node c = Node.child(Name);
  if (!c) Fail(Translate("Der Wandelement-Eintrag ist unvollständig: ") + Name);
  return c;
}

// from_chars ignores the locale, so "1.5" reads the same on a system with a decimal comma. The
// whole text must be used up: "1.5m", " 1.5" and an empty text fail. It also accepts "inf" and
// "nan", which is why isfinite is asked as well.
float RequiredFloat(pugi::xml_node Node, const char* Name) {
  const std::string text = RequiredXMLValue(Node, Name);
  float v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) Fail(Translate("Der Wandelement-Eintrag enthält keine Zahl: ") + Name);
  return v;
}

int RequiredInt(pugi::xml_node Node, const char* Name) {
  const std::string text = RequiredXMLValue(Node, Name);
  try {
    std::size_t used = 0;
    const int v = std::stoi(text, &used);
    // stoi stops at the first character that does not fit: "12a" gives 12 with used == 2, which
    // differs from the size 3 and so ends in Fail below. Text without a number or beyond int
    // throws, and the empty catch leads to the same Fail.
    if (used == text.size()) return v;
  } catch (const std::exception&) {
  }
  Fail(Translate("Der Wandelement-Eintrag enthält keine Zahl: ") + Name);
}

// A part's node. From a scene the node carries no geometry: the part keeps
// the template's meshes and lines and reads only its own values.
void LoadPart(TGLMaterialProxyObject* Part, pugi::xml_node Container, bool FromScene) {
  // An empty container is valid: without an object node, or without the part, nothing is changed.
  pugi::xml_node o = Container.child("object");
  if (o && Part) Part->LoadFromXML(o, FromScene);
}

}  // namespace

// ---- the plan symbol's shape

TWallElementSymbolShape WallElementSymbolShape(int Mode, float w, float t) {
  // Outline in the element's own plane, centred on the origin: x along the wall, the second
  // coordinate across it. The four sides and the fill are made for each mode; windows and doors
  // add to them.
  TWallElementSymbolShape s;
  const float hw = w / 2, ht = t / 2;
  s.Lines = {{{{-hw, ht}, {-hw, -ht}}}, {{{hw, ht}, {hw, -ht}}}, {{{hw, ht}, {-hw, ht}}}, {{{hw, -ht}, {-hw, -ht}}}};
  s.Fill = {{{-hw, ht}, {hw, ht}, {hw, -ht}, {-hw, -ht}}};
  if (Mode == weWindow || Mode == weWindowPlain) {
    s.Glass = true;
    // The pane lines lie at a fixed 0.05 either side of the axis, whatever the wall thickness t.
    s.Lines.push_back({{{hw, 0.05f}, {-hw, 0.05f}}});
    s.Lines.push_back({{{hw, -0.05f}, {-hw, -0.05f}}});
  }
  if (Mode == weWindow) {
    // A small hook near the right end that tells weWindow from weWindowPlain. For w = 1 it runs
    // from x = 0.42 to x = 0.30.
    s.Lines.push_back({{{hw - 0.08f, -0.05f}, {hw - 0.08f, -0.1f}}});
    s.Lines.push_back({{{hw - 0.08f, -0.1f}, {hw - 0.2f, -0.1f}}});
  }
  if (Mode == weDoor) {
    // The open leaf and its swing, a quarter circle of radius w about the corner (-hw, -ht). For w
    // = 1 and t = 0.24 the leaf ends at (-0.5, -1.12), where the arc starts at 270 degrees; at 360
    // degrees the arc reaches (0.5, -0.12), the other corner of the opening. Steps of 10 degrees
    // give ten points.
    s.Lines.push_back({{{-hw, -ht}, {-hw, -w - ht}}});
    for (int a = 270; a <= 360; a += 10) {
      const double r = a * M_PI / 180;
      s.Arc.push_back({static_cast<float>(w * std::cos(r) - hw), static_cast<float>(w * std::sin(r) - ht)});
    }
  }
  return s;
}

// ---- sash

TGLWE_Fluegel::TGLWE_Fluegel(TGLSceneManager* Manager) {
  Scheibe = AddNewChild<TGLMaterialProxyObject>(Manager);
  Scheibe->Name = "Scheibe";
  Scheibe->Visible = false;
  Fenster = AddNewChild<TGLMaterialProxyObject>(Manager);
  Fenster->Name = "Fenster";
  Griff = AddNewChild<TGLMaterialProxyObject>(Manager);
  Griff->Name = "Griff";
}

std::unique_ptr<TGLBaseSceneObject> TGLWE_Fluegel::CopyWithoutChildren() const {
  // A derived class that does not override this would be cut down to its base part by the copy
  // constructor; the type check returns nullptr instead.
  if (typeid(*this) != typeid(TGLWE_Fluegel)) return nullptr;
  return std::unique_ptr<TGLBaseSceneObject>(new TGLWE_Fluegel(*this));
}

// After a copy the three pointers must name this sash's own children. They are looked up at the
// place the source's parts have among its children, so both child trees must match in order when
// this is called.
void TGLWE_Fluegel::Relink(const TGLWE_Fluegel& Source) {
  Scheibe = ChildAtSamePlace<TGLMaterialProxyObject>(*this, Source.Scheibe);
  Fenster = ChildAtSamePlace<TGLMaterialProxyObject>(*this, Source.Fenster);
  Griff = ChildAtSamePlace<TGLMaterialProxyObject>(*this, Source.Griff);
}

std::unique_ptr<TGLBaseSceneObject> TGLWE_Fluegel::Clone() const {
  auto c = TGLBaseSceneObject::Clone();
  // Has to follow the base Clone, as the copied children exist only then. Without it the copy
  // would go on pointing at the source's parts.
  if (auto* f = dynamic_cast<TGLWE_Fluegel*>(c.get())) f->Relink(*this);
  return c;
}

void TGLWE_Fluegel::Assign(const TGLBaseSceneObject& Source) {
  TGLBaseSceneObject::Assign(Source);
  if (const auto* src = dynamic_cast<const TGLWE_Fluegel*>(&Source)) Relink(*src);
}

// ---- element

TGLWallElement::TGLWallElement(TGLBaseSceneObject* Owner) {
  // The manager is looked up through Owner and remembered for the parts made below. With a null
  // owner, as in LoadFromBytes, there is no manager and no id is drawn from a scene.
  TGLWall* wall = WallAbove(Owner);
  manager_ = wall ? wall->SceneManager() : nullptr;
  Holder = AddNewChild<TGLDummyCube>();
  // Parts, cut body and symbol hang under the Holder, so moving or turning the Holder takes them
  // along. Relink finds them again by their place there. Frame, sill and sashes start hidden and
  // the symbol does not, which is the plan view.
  Rahmen = Holder->AddNewChild<TGLMaterialProxyObject>(manager_);
  Rahmen->Name = "Rahmen";
  Rahmen->Visible = false;
  Schwelle = Holder->AddNewChild<TGLMaterialProxyObject>(manager_);
  Schwelle->Name = "Schwelle";
  Schwelle->Visible = false;
  Fluegel = Holder->AddNewChild<TGLDummyCube>();
  Fluegel->Name = "Fluegel";
  Fluegel->Visible = false;
  SchnittObjekt = Holder->AddNewChild<TGLFreeForm>();
  SchnittObjekt->Name = "SchnittObjekt";
  SchnittObjekt->Visible = false;
  WallElement2D = Holder->AddNewChild<TGLWallElementSymbol>();
  WallElement2D->Name = "WallElement2D";
  WallElement2D->SetPosition(0, 0.01f, 0);
  if (manager_) ID = manager_->GetFreeID();
}

// Copies values only. The pointers to Holder and its parts are left out, since they would name the
// source's children; Relink fills them in once the copy has children. The manager is left null too
// and is then found through the wall.
TGLWallElement::TGLWallElement(const TGLWallElement& Other)
    : TGLWallElementBase(Other),
      Width(Other.Width),
      Description(Other.Description),
      Height(Other.Height),
      Mode(Other.Mode),
      AnschlagWechseln(Other.AnschlagWechseln),
      DrehenUm180(Other.DrehenUm180),
      FittedThickness(Other.FittedThickness),
      Render2D(Other.Render2D),
      ShowText(Other.ShowText),
      FileName(Other.FileName),
      Render3DMeshes(Other.Render3DMeshes),
      Render3DLines(Other.Render3DLines),
      Render3DWhite(Other.Render3DWhite),
      manager_(nullptr) {
  ID = Other.ID;
  OldID = Other.OldID;
}

TGLWallElement::~TGLWallElement() {
  // The floor is told while the element can still reach it through its wall. The id is given back
  // only if ReleaseIDOnDestroy is set.
  TGLWall* w = Wall();
  if (TGLFloor* f = w ? w->Floor() : nullptr) f->ObjectRemoved(this);
  if (ReleaseIDOnDestroy) SetID(0);
}

std::unique_ptr<TGLBaseSceneObject> TGLWallElement::CopyWithoutChildren() const {
  if (typeid(*this) != typeid(TGLWallElement)) return nullptr;
  return std::unique_ptr<TGLBaseSceneObject>(new TGLWallElement(*this));
}

// Holder comes first because the other five are looked up among its children. Without a Holder
// they are all cleared, so that none keeps pointing into another element.
void TGLWallElement::Relink(const TGLWallElement& Source) {
  Holder = ChildAtSamePlace<TGLDummyCube>(*this, Source.Holder);
  if (!Holder) {
    Rahmen = Schwelle = nullptr;
    Fluegel = nullptr;
    SchnittObjekt = nullptr;
    WallElement2D = nullptr;
    return;
  }
  Rahmen = ChildAtSamePlace<TGLMaterialProxyObject>(*Holder, Source.Rahmen);
  Schwelle = ChildAtSamePlace<TGLMaterialProxyObject>(*Holder, Source.Schwelle);
  Fluegel = ChildAtSamePlace<TGLDummyCube>(*Holder, Source.Fluegel);
  SchnittObjekt = ChildAtSamePlace<TGLFreeForm>(*Holder, Source.SchnittObjekt);
  WallElement2D = ChildAtSamePlace<TGLWallElementSymbol>(*Holder, Source.WallElement2D);
}

std::unique_ptr<TGLBaseSceneObject> TGLWallElement::Clone() const {
  auto c = TGLBaseSceneObject::Clone();
  if (auto* e = dynamic_cast<TGLWallElement*>(c.get())) e->Relink(*this);
  return c;
}

void TGLWallElement::Assign(const TGLBaseSceneObject& Source) {
  // A source of another type gets only the base assignment; the element's own fields then stay as
  // they are.
  const auto* src = dynamic_cast<const TGLWallElement*>(&Source);
  TGLBaseSceneObject::Assign(Source);
  if (!src) return;
  // Must come before the setters below: they write visibility, mirror and turn through the part
  // pointers.
  Relink(*src);
  FileName = src->FileName;
  Mode = src->Mode;
  Description = src->Description;
  SetRender2D(src->Render2D);
  // The text flag survives only when CopyTextFlagsOnAssign is set; otherwise it is switched off,
  // whatever the source shows.
  ShowText = CopyTextFlagsOnAssign && src->ShowText;
  SetAnschlagWechseln(src->AnschlagWechseln);
  SetDrehenUm180(src->DrehenUm180);
  // Set directly and not through SetHeight and SetWidth, which would stretch the meshes from the
  // old size to the new one and move the element.
  Height = src->Height;
  Width = src->Width;
  FittedThickness = src->FittedThickness;
  SetRender3DLines(false);
  SetScale(src->Scale());
  SetUp(src->Up());
  SetDirection(src->Direction());
  SetRotation(src->Rotation());
  // Three cases. A source with id 7 and NewIDOnAssign set: the own id is given up and a free one
  // drawn. The same source without the flag: this element takes 7. A source with id 0: the own id
  // stays.
  const int s = src->ID;
  if (s != 0 && NewIDOnAssign) {
    SetID(0);
    if (TGLSceneManager* sm = SceneManager()) ID = sm->GetFreeID();
  } else if (s != ID && s != 0) {
    // A template has no id: the element keeps the one it got in its scene.
    SetID(0);
    ID = s;
  }
  // Remembers the source's id, even when this element got a new one, so a copy can be traced to
  // the element it came from.
  OldID = s;
}

TGLSceneManager* TGLWallElement::SceneManager() const {
  // The wall's scene first: a scene read into a trial manager and taken
  // over keeps its elements, whose remembered manager is gone by then.
  if (const TGLWall* w = Wall())
    if (TGLSceneManager* m = w->SceneManager()) return m;
  return manager_;
}

// Without a wall, the thickness the meshes were last fitted to stands in.
float TGLWallElement::WallThickness() const {
  const TGLWall* w = Wall();
  return w ? w->thickness : FittedThickness;
}

// Children of Fluegel that are not sashes are left out, so an index into this list need not be the
// index in Fluegel.
std::vector<TGLWE_Fluegel*> TGLWallElement::Sashes() const {
  std::vector<TGLWE_Fluegel*> out;
  if (Fluegel)
    for (int i = 0; i < Fluegel->Count(); ++i)
      if (auto* f = dynamic_cast<TGLWE_Fluegel*>(Fluegel->Children(i))) out.push_back(f);
  return out;
}

// Frame and sill first, then per sash Fenster, pane and Griff; missing parts are skipped, so the
// pointers in the list are not null. Cut body and plan symbol are not included and have to be
// handled apart, as SetAnschlagWechseln does.
std::vector<TGLMaterialProxyObject*> TGLWallElement::Parts() const {
  std::vector<TGLMaterialProxyObject*> out;
  for (auto* p : {Rahmen, Schwelle})
    if (p) out.push_back(p);
  for (auto* f : Sashes())
    for (auto* p : {f->Fenster, f->Scheibe, f->Griff})
      if (p) out.push_back(p);
  return out;
}

// ---- placement

float TGLWallElement::GetAbstandP1() const { return Holder ? Holder->Position()[0] : 0; }

// Value is the middle of the element along the wall, held so that both edges stay within it. With
// width 1 in a wall of length 4, 0.2 becomes 0.5 and 3.9 becomes 3.5. If the element is wider than
// the wall, the second limit wins and the right edge sits at the wall's end. Without a wall
// nothing moves.
void TGLWallElement::SetAbstandP1(float Value) {
  const TGLWall* w = Wall();
  if (!w || !Holder) return;
  const float L = w->GetLength();
  if (Width / 2 > Value) Value = Width / 2;
  if (L - Width / 2 < Value) Value = L - Width / 2;
  TAffineVector p = Holder->Position();
  p[0] = Value;
  Holder->SetPosition(p);
}

float TGLWallElement::GetBruestung() const { return Position()[1] - Height / 2; }

void TGLWallElement::SetBruestung(float Value) {
  TAffineVector p = Position();
  p[1] = Value + Height / 2;
  SetPosition(p);
}

// Distances from the ends of the wall's length to the element's edges. In a wall of length 4, a
// middle at 1.5 and width 1 give 1 on the left and 2 on the right. Both setters go through
// SetAbstandP1 and its limits.
float TGLWallElement::GetAbstandLinks() const { return GetAbstandP1() - Width / 2; }
void TGLWallElement::SetAbstandLinks(float Value) { SetAbstandP1(Value + Width / 2); }

float TGLWallElement::GetAbstandRechts() const {
  const TGLWall* w = Wall();
  return (w ? w->GetLength() : 0) - GetAbstandP1() - Width / 2;
}

void TGLWallElement::SetAbstandRechts(float Value) {
  const TGLWall* w = Wall();
  SetAbstandP1((w ? w->GetLength() : 0) - Value - Width / 2);
}

// The Holder's matrix applies first, then the element's. The order matters, as the Holder carries
// the place along the wall and the half turn.
TMatrix TGLWallElement::HolderToWall() const {
  return Holder ? MatrixMultiply(Holder->LocalMatrix(), LocalMatrix()) : LocalMatrix();
}

namespace {

TAffineVector Flat(TAffineVector v) {
  v[1] = 0;
  return v;
}

}  // namespace

// Distance along the wall's faces, whose corners can differ from the ends of its length. The left
// edge is measured on both faces and the shorter distance counts. Flat sets the height to 0 so
// that the element's own height does not enter the distance.
float TGLWallElement::GetAbstandWandLinks() const {
  const TGLWall* w = Wall();
  if (!w) return 0;
  const TMatrix M = HolderToWall();
  const float t = w->thickness, hw = Width / 2;
  TAffineVector A{-hw, 0, t / 2}, B{-hw, 0, -t / 2};
  // Undoes the Holder's half turn: (hw, -t/2) turned by 180 degrees lies at (-hw, t/2), so A and B
  // are the same wall points for a turned element as for an unturned one.
  if (DrehenUm180) A = {hw, 0, -t / 2}, B = {hw, 0, t / 2};
  A = Flat(VectorTransform(A, M));
  B = Flat(VectorTransform(B, M));
  return std::min(VectorDistance(A, w->FirstStart), VectorDistance(B, w->SecondStart));
}

float TGLWallElement::GetAbstandWandRechts() const {
  const TGLWall* w = Wall();
  if (!w) return 0;
  const TMatrix M = HolderToWall();
  const float t = w->thickness, hw = Width / 2;
  TAffineVector A{hw, 0, t / 2}, B{hw, 0, -t / 2};
  if (DrehenUm180) A = {-hw, 0, -t / 2}, B = {-hw, 0, t / 2};
  A = Flat(VectorTransform(A, M));
  B = Flat(VectorTransform(B, M));
  return std::min(VectorDistance(A, w->FirstEnd), VectorDistance(B, w->SecondEnd));
}

// Moving the element changes the face distance and the middle's position by the same amount, so
// their difference is a constant offset. With a face distance of 0.9 and the middle at 1.5, asking
// for 1.1 gives 1.1 - (0.9 - 1.5) = 1.7, a move of 0.2.
void TGLWallElement::SetAbstandWandLinks(float Value) { SetAbstandP1(Value - (GetAbstandWandLinks() - GetAbstandP1())); }

// The same offset method, with both distances measured towards the right end.
void TGLWallElement::SetAbstandWandRechts(float Value) {
  SetAbstandRechts(Value - (GetAbstandWandRechts() - GetAbstandRechts()));
}

// Moves the element along its wall only: a single x value is worked out, and SetAbstandP1 keeps it
// within the wall's ends. The sill height is not touched.
void TGLWallElement::MoveToPoint(const TAffineVector& Point) {
  TMatrix inv = MatrixInvert(AbsoluteMatrix());
  const TAffineVector p = VectorTransformDirection(Point, inv);
  // The direction part of the inverse carries the inverse scale; the
  // element is never scaled but on x by its mirror, which the parts carry.
  const double th = TurnAngle() * 0.017453292;
  const TAffineVector& o = Position();
  SetAbstandP1(static_cast<float>(p[0] - o[0] * std::cos(th) + o[2] * std::sin(th)));
}

TAffineVector TGLWallElement::GetWallPosition() const {
  return Holder ? VectorTransform(Holder->Position(), LocalMatrix()) : Position();
}

// ---- size

void TGLWallElement::StretchParts(int Axis, float New, float Old) {
  // Written as negated comparisons so that NaN is refused too. An old size of 0 gives no factor,
  // so the parts stay as they are.
  if (!(Old > 0) || !(New > 0) || New == Old) return;
  // Scales about the part's origin: from width 1 to 1.5, k is 1.5 and a vertex at x = 0.5 goes to
  // 0.75. In the mesh's own axes 0 is the width, 1 the thickness and 2 the height.
  const float k = New / Old;
  for (auto* part : Parts()) {
    TGLFreeForm* ff = PartMesh(*part);
    if (!ff || ff->MeshObjects.empty()) continue;
    TMeshObject& mo = *ff->MeshObjects.front();
    // The old positions are kept because the line nodes are matched against them after the
    // vertices have changed.
    const std::vector<TAffineVector> kept = mo.Vertices;
    const std::size_t a = static_cast<std::size_t>(Axis);
    // When the first skeleton frame holds a position per vertex, that frame is scaled and copied
    // to the vertices, so the two stay equal. Scaling the vertices alone would leave the frame at
    // the old size.
    if (!ff->Skeleton.Frames.empty() && ff->Skeleton.Frames.front().Position.size() == mo.Vertices.size()) {
      auto& frame = ff->Skeleton.Frames.front().Position;
      for (auto& v : frame) v[a] *= k;
      mo.Vertices = frame;
    } else {
      for (auto& v : mo.Vertices) v[a] *= k;
    }
    if (TGLLinesEx* lines = PartLines(*part)) {
      auto nodes = lines->Nodes;
      // Edge lines follow the mesh: a node that lay on an old vertex takes that vertex's new
      // position. A node that matches no vertex stays where it is.
      for (std::size_t i = 0; i < kept.size() && i < mo.Vertices.size(); ++i)
        for (auto& n : nodes)
          if (SameRounded(n.Point, kept[i])) {
            n.Point = mo.Vertices[i];
            break;
          }
      lines->Nodes = std::move(nodes);
    }
  }
}

void TGLWallElement::SetWidth(float Value) {
  if (!(Value > 0) || !std::isfinite(Value)) return;
  // An element wider than its wall would cut the wall apart.
  if (const TGLWall* w = Wall(); w && Value > w->GetLength()) return;
  // The left edge stays put and the element grows to the right. It is read before Width changes,
  // since it depends on Width: a middle at 1.5 and width 1 give 1.0, and width 2 then puts the
  // middle at 2.0. If the wall ends too soon, the limits in SetAbstandP1 shift the element left.
  const float left = GetAbstandLinks();
  const float old = Width;
  Width = Value;
  StretchParts(0, Value, old);
  SetAbstandLinks(left);
}

void TGLWallElement::SetHeight(float Value) {
  if (!(Value > 0) || !std::isfinite(Value)) return;
  // The sill stays and the top moves. With the sill at 0.9, going from height 1.2 to 1.4 raises
  // the middle from 1.5 to 1.6. The value is read before Height changes because GetBruestung uses
  // it.
  const float sill = GetBruestung();
  const float old = Height;
  Height = Value;
  StretchParts(2, Value, old);
  SetBruestung(sill);
}

void TGLWallElement::FitToWallThickness() {
  const TGLWall* w = Wall();
  if (!w || !(w->thickness > 0)) return;
  // Scales from the thickness of the last fit, so a second call for the same wall changes nothing.
  // If no positive thickness was recorded yet, the meshes stay as they are and the wall's
  // thickness becomes the base for the next fit.
  StretchParts(1, w->thickness, FittedThickness);
  FittedThickness = w->thickness;
}

void TGLWallElement::SetAnschlagWechseln(bool Value) {
  AnschlagWechseln = Value;
  // The scale is set, not multiplied, so calling this twice with the same value does not mirror
  // back; LoadFromXML relies on that. The mirror sits on the parts and not on the Holder, whose x
  // is the place along the wall.
  const float x = Value ? -1.0f : 1.0f;
  for (auto* p : Parts()) SetScaleX(p, x);
  SetScaleX(SchnittObjekt, x);
  SetScaleX(WallElement2D, x);
}

void TGLWallElement::SetDrehenUm180(bool Value) {
  DrehenUm180 = Value;
  if (Holder) Holder->SetTurnAngle(Value ? 180.0f : 0.0f);
}

// Symbol and solid parts take turns: one is shown, the other hidden. Hiding Fluegel is meant for
// the sashes below it. The cut body is not touched and stays hidden as the constructor left it.
void TGLWallElement::SetRender2D(bool Value) {
  Render2D = Value;
  if (WallElement2D) WallElement2D->Visible = Value;
  for (TGLBaseSceneObject* o : {static_cast<TGLBaseSceneObject*>(Rahmen), static_cast<TGLBaseSceneObject*>(Schwelle),
                                static_cast<TGLBaseSceneObject*>(Fluegel)})
    if (o) o->Visible = !Value;
}

void TGLWallElement::SetRender3DMeshes(bool Value) {
  Render3DMeshes = Value;
  for (auto* p : Parts())
    if (p->Count() > 0) p->Children(0)->Visible = Value;
}

void TGLWallElement::SetRender3DLines(bool Value) {
  Render3DLines = Value;
  for (auto* p : Parts())
    if (p->Count() > 1) p->Children(1)->Visible = Value;
}

void TGLWallElement::SetLineColor(TColor Color) {
  for (auto* p : Parts())
    if (TGLLinesEx* l = PartLines(*p)) l->LineColor = ColorToVector(Color);
}

// The panes are left out here and in SetTransparent, so their transparency is governed by the pane
// setters alone.
void TGLWallElement::SetRender3DWhite(bool Value) {
  Render3DWhite = Value;
  for (auto* p : {Rahmen, Schwelle})
    if (p) p->SetRenderWhite(Value);
  for (auto* f : Sashes())
    for (auto* p : {f->Fenster, f->Griff})
      if (p) p->SetRenderWhite(Value);
}

void TGLWallElement::SetTransparent(bool Value) {
  for (auto* p : {Rahmen, Schwelle})
    if (p) p->SetTransparent(Value);
  for (auto* f : Sashes())
    for (auto* p : {f->Fenster, f->Griff})
      if (p) p->SetTransparent(Value);
}

// Asks the panes only; a pane without children has nothing to draw and does not count. Frames made
// transparent by SetTransparent do not make this true.
bool TGLWallElement::Blended() const {
  for (auto* f : Sashes())
    if (f->Scheibe && f->Scheibe->Count() > 0 && f->Scheibe->Transparent()) return true;
  return false;
}

void TGLWallElement::SetID(int Value) { ID = ChangeObjectID(SceneManager(), ID, Value); }

// ---- sash colours and materials

namespace {

// The first sash speaks for the element, even if later ones differ. Without a sash or without the
// part the answer is white, and FirstSashMaterial gives an empty name.
template <class Get>
TColor FirstSashColor(const std::vector<TGLWE_Fluegel*>& s, Get get) {
  return s.empty() ? 0xFFFFFF : ColorOf(get(*s.front()));
}

template <class Get>
std::string FirstSashMaterial(const std::vector<TGLWE_Fluegel*>& s, Get get) {
  const TGLMaterialProxyObject* p = s.empty() ? nullptr : get(*s.front());
  return p ? p->Material.LibMaterialName : std::string();
}

auto FensterOf = [](const TGLWE_Fluegel& f) { return f.Fenster; };
auto ScheibeOf = [](const TGLWE_Fluegel& f) { return f.Scheibe; };
auto GriffOf = [](const TGLWE_Fluegel& f) { return f.Griff; };

}  // namespace

TColor TGLWallElement::GetFensterColor() const { return FirstSashColor(Sashes(), FensterOf); }
TColor TGLWallElement::GetScheibeColor() const { return FirstSashColor(Sashes(), ScheibeOf); }
TColor TGLWallElement::GetGriffColor() const { return FirstSashColor(Sashes(), GriffOf); }
std::string TGLWallElement::GetFensterMaterial() const { return FirstSashMaterial(Sashes(), FensterOf); }
std::string TGLWallElement::GetScheibeMaterial() const { return FirstSashMaterial(Sashes(), ScheibeOf); }
std::string TGLWallElement::GetGriffMaterial() const { return FirstSashMaterial(Sashes(), GriffOf); }

void TGLWallElement::SetFensterColor(TColor Color) {
  for (auto* f : Sashes()) SetProxyColor(f->Fenster, Color);
}
void TGLWallElement::SetGriffColor(TColor Color) {
  for (auto* f : Sashes()) SetProxyColor(f->Griff, Color);
}
void TGLWallElement::SetFensterMaterial(const std::string& Name) {
  for (auto* f : Sashes())
    if (f->Fenster) f->Fenster->Material.LibMaterialName = Name;
}
void TGLWallElement::SetGriffMaterial(const std::string& Name) {
  for (auto* f : Sashes())
    if (f->Griff) f->Griff->Material.LibMaterialName = Name;
}

namespace {

// The pane's own copies of its material are made while it is opaque.
template <class F>
void WithOpaquePanes(const std::vector<TGLWE_Fluegel*>& Sashes, F f) {
  for (auto* s : Sashes) {
    if (!s->Scheibe) continue;
    // Multitexture and transparency are switched off before the change and on again afterwards in
    // reverse order. The pane ends up transparent with multitexture on, whatever it was before, so
    // material changes should go through this helper.
    s->Scheibe->SetMultiTexture(false);
    s->Scheibe->SetTransparent(false);
    f(*s->Scheibe);
    s->Scheibe->SetTransparent(true);
    s->Scheibe->SetMultiTexture(true);
  }
}

}  // namespace

void TGLWallElement::SetScheibeColor(TColor Color) {
  WithOpaquePanes(Sashes(), [&](TGLMaterialProxyObject& p) { SetProxyColor(&p, Color); });
}
void TGLWallElement::SetScheibeMaterial(const std::string& Name) {
  WithOpaquePanes(Sashes(), [&](TGLMaterialProxyObject& p) { p.Material.LibMaterialName = Name; });
}

// ---- geometry

TAffineVector TGLWallElement::GetCornerPoint(int Corner) const {
  // Corners run round the footprint: 1 is (-hw, -ht), 2 (-hw, ht), 3 (hw, ht), 4 (hw, -ht); any
  // other number gives corner 1. Width 1 and thickness 0.24 put corner 3 at (0.5, 0.12) before the
  // transform. The result is in world coordinates with the height set to 0.
  const float hw = Width / 2, ht = WallThickness() / 2;
  TAffineVector c{-hw, 0, -ht};
  if (Corner == 2) c = {-hw, 0, ht};
  if (Corner == 3) c = {hw, 0, ht};
  if (Corner == 4) c = {hw, 0, -ht};
  const TMatrix m = Holder ? MatrixMultiply(Holder->LocalMatrix(), AbsoluteMatrix()) : AbsoluteMatrix();
  return Flat(VectorTransform(c, m));
}

void TGLWallElement::FindNearestCorner(const TAffineVector& P, float& Best, TGLBaseSceneObject*& BestObject, int& Corner,
                                       TAffineVector& BestPoint) {
  const TAffineVector p = Flat(P);
  for (int k = 1; k <= 4; ++k) {
    const TAffineVector c = GetCornerPoint(k);
    const float d = VectorDistance(c, p);
    // Best goes in as the limit and comes out as the distance found, so one search can run over
    // many objects. On a tie the earlier corner stays, and if none is nearer the outputs keep the
    // caller's values.
    if (d < Best) {
      Best = d;
      BestObject = this;
      Corner = k;
      BestPoint = c;
    }
  }
}

// The mesh still belongs to SchnittObjekt; nullptr means there is no body to cut with.
const TMeshObject* TGLWallElement::CutBody() const {
  return SchnittObjekt && !SchnittObjekt->MeshObjects.empty() ? SchnittObjekt->MeshObjects.front().get() : nullptr;
}

// Takes the cut body's points through the Holder and the element into the wall's system, so the
// element's place, half turn and height all act on the opening.
TMatrix TGLWallElement::GetCutMatrix() const {
  const TMatrix body = SchnittObjekt ? SchnittObjekt->LocalMatrix() : IdentityMatrix();
  return MatrixMultiply(body, HolderToWall());
}

// ---- XML

void TGLWallElement::SaveToXML(pugi::xml_node Parent, bool OmitGeometry) const {
  pugi::xml_node n = AddObjectElement(Parent, "TGLWallElement", Name);
  AddXMLValue(n, "id", std::to_string(ID));
  AddXMLValue(n, "file", FileName);
  AddXMLValue(n, "description", Description);
  AddXMLValue(n, "mode", std::to_string(Mode));
  AddXMLValue(n, "width", FloatToXMLStr(Width));
  AddXMLValue(n, "height", FloatToXMLStr(Height));
  AddXMLValue(n, "abstandp1", FloatToXMLStr(GetAbstandP1()));
  AddXMLValue(n, "anschlagwechseln", BoolToXMLStr(AnschlagWechseln));
  AddXMLValue(n, "drehenum180", BoolToXMLStr(DrehenUm180));
  SaveTransformToXML(n, *this);
  // The containers are written even when a part is missing, because LoadFromXML refuses an entry
  // without them.
  pugi::xml_node cut = n.append_child("schnittobjekt");
  if (SchnittObjekt) SaveMeshToXML(cut, *SchnittObjekt, OmitGeometry);
  pugi::xml_node frame = n.append_child("rahmen");
  if (Rahmen) Rahmen->SaveToXML(frame, OmitGeometry);
  pugi::xml_node sill = n.append_child("schwelle");
  if (Schwelle) Schwelle->SaveToXML(sill, OmitGeometry);
  pugi::xml_node children = n.append_child("children");
  for (auto* f : Sashes()) {
    pugi::xml_node s = AddObjectElement(children, "TGLWE_Fluegel", f->Name);
    SaveTransformToXML(s, *this);
    for (auto [name, part] : {std::pair{"fenster", f->Fenster}, std::pair{"scheibe", f->Scheibe}, std::pair{"griff", f->Griff}}) {
      pugi::xml_node c = s.append_child(name);
      if (part) part->SaveToXML(c, OmitGeometry);
    }
  }
}

void TGLWallElement::LoadFromXML(pugi::xml_node Node, bool FromScene) {
  // Every container and number is checked before anything is taken over.
  const pugi::xml_node cut = RequiredChild(Node, "schnittobjekt");
  const pugi::xml_node frame = RequiredChild(Node, "rahmen");
  const pugi::xml_node sill = RequiredChild(Node, "schwelle");
  const pugi::xml_node children = RequiredChild(Node, "children");
  const int mode = RequiredInt(Node, "mode");
  const float width = RequiredFloat(Node, "width"), height = RequiredFloat(Node, "height");
  const float p1 = RequiredFloat(Node, "abstandp1");
  // The negated comparison refuses 0 and negative sizes before any field is written.
  if (!(width > 0) || !(height > 0)) Fail(Translate("Breite und Höhe des Wandelements müssen größer als 0 sein."));
  bool swapped = false, turned = false;
  try {
    swapped = XMLStrToBool(RequiredXMLValue(Node, "anschlagwechseln"));
    turned = XMLStrToBool(RequiredXMLValue(Node, "drehenum180"));
  } catch (const std::exception&) {
    Fail(Translate("Der Wandelement-Eintrag ist unvollständig: ") + "anschlagwechseln");
  }
  for (auto s : children.children("object"))
    if (std::string_view(s.attribute("type").value()) == "TGLWE_Fluegel")
      for (const char* c : {"fenster", "scheibe", "griff"}) RequiredChild(s, c);

  // A file's id belongs to the scene it was made in; only a scene's own
  // elements take theirs.
  if (Node.child("id") && FromScene) SetID(RequiredInt(Node, "id"));
  FileName = Node.child_value("file");
  Description = Node.child_value("description");
  Mode = mode;
  if (FromScene) {
    // A scene's entry brings no geometry, so the template's meshes have to be stretched to the
    // stored size: a template 1.0 wide and a stored 1.2 give the factor 1.2. A library file brings
    // meshes of its own size, and stretching would distort them.
    SetWidth(width);
    SetHeight(height);
  } else {
    Width = width;
    Height = height;
  }
  // Must follow the width, which sets the limits for the place. An element without a wall, like
  // the one LoadFromBytes reads first, ignores the value.
  SetAbstandP1(p1);
  SetAnschlagWechseln(swapped);
  SetDrehenUm180(turned);
  LoadTransformFromXML(Node, *this);
  if (auto o = cut.child("object"); o && SchnittObjekt) LoadMeshFromXML(o, *SchnittObjekt, FromScene);
  LoadPart(Rahmen, frame, FromScene);
  LoadPart(Schwelle, sill, FromScene);
  int i = 0;
  // The counter i advances over skipped nodes as well, so it stays the node's place among the
  // children, which is matched to the same place in Fluegel.
  for (auto s = children.first_child(); s; s = s.next_sibling(), ++i) {
    if (std::string_view(s.name()) != "object" || std::string_view(s.attribute("type").value()) != "TGLWE_Fluegel") continue;
    TGLWE_Fluegel* f = nullptr;
    if (FromScene) {
      // A scene only fills sashes the template already has; where none stands at that place, the
      // entry's part values are skipped. A library file creates its sashes instead.
      f = Fluegel && i < Fluegel->Count() ? dynamic_cast<TGLWE_Fluegel*>(Fluegel->Children(i)) : nullptr;
    } else if (Fluegel) {
      f = Fluegel->AddNewChild<TGLWE_Fluegel>(SceneManager());
      f->Name = s.attribute("name").value();
    }
    LoadTransformFromXML(s, *this);
    if (!f) continue;
    LoadPart(f->Fenster, s.child("fenster"), FromScene);
    LoadPart(f->Scheibe, s.child("scheibe"), FromScene);
    LoadPart(f->Griff, s.child("griff"), FromScene);
    if (f->Scheibe) f->Scheibe->SetMultiTexture(true);
  }
  // The mirror reaches parts read after it was set.
  SetAnschlagWechseln(swapped);
  // A loaded element starts in plan view with its edge lines off, whatever was shown before.
  SetRender3DLines(false);
  SetRender2D(true);
}

namespace {

// Goes over the cut body and the meshes under the frame, sill and sash parts. Missing parts are
// null in the list and are skipped.
void CheckParts(const TGLWallElement& e) {
  if (e.SchnittObjekt) CheckMesh(*e.SchnittObjekt);
  std::vector<TGLMaterialProxyObject*> parts{e.Rahmen, e.Schwelle};
  for (auto* f : e.Sashes()) parts.insert(parts.end(), {f->Fenster, f->Scheibe, f->Griff});
  for (auto* p : parts)
    if (p)
      for (int i = 0; i < p->Count(); ++i)
        if (auto* ff = dynamic_cast<TGLFreeForm*>(p->Children(i))) CheckMesh(*ff);
}

}  // namespace

bool TGLWallElement::LoadFromBytes(const std::string& Compressed) {
  pugi::xml_document doc;
  switch (ParseCompressedXML(Compressed, doc)) {
    case TCompressedXMLRead::NotDecompressed:
      Fail(Translate("Die Wandelement-Datei ist nicht lesbar (keine gültige Kompression)."));
    case TCompressedXMLRead::NotXML:
      Fail(Translate("Die Wandelement-Datei enthält kein gültiges XML."));
    case TCompressedXMLRead::Ok:
      break;
  }
  pugi::xml_node root = doc.document_element();
  // False means readable XML of another kind, so the caller can tell a foreign file from a damaged
  // one, which throws.
  if (std::string_view(root.attribute("type").value()) != cFileType) return false;
  // Read into a template first, so that a broken file leaves this element
  // as it was.
  TGLWallElement probe(nullptr);
  try {
    // Errors of this file's own kind keep their exact message; other standard exceptions become
    // the general one for a damaged file. The probe has no owner, so this trial run touches no
    // wall and no scene id.
    probe.LoadFromXML(root.first_child(), false);
  } catch (const EWallElementFileError&) {
    throw;
  } catch (const std::exception&) {
    Fail(Translate("Die Wandelement-Datei ist beschädigt."));
  }
  // Indices and coordinates are checked on the probe, before the same entry is read into this
  // element. Doing it after the second read would be too late to keep the old state.
  CheckParts(probe);
  LoadFromXML(root.first_child(), false);
  return true;
}

bool TGLWallElement::LoadFromFile(const std::string& Path) {
  std::string bytes;
  if (!ReadWholeFile(Path, bytes)) Fail(Translate("Die Wandelement-Datei kann nicht geöffnet werden: ") + Path);
  try {
    // A false result for a file of another kind passes through unchanged; only the element's own
    // errors get the path put in front.
    return LoadFromBytes(bytes);
  } catch (const EWallElementFileError& e) {
    // The user has to know which file of the library is damaged.
    Fail(Path + ": " + e.what());
  }
}

std::string TGLWallElement::SaveToBytes() const {
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("wallelement");
  root.append_attribute("type") = cFileType;
  // Geometry is written in full, because a library file has no template from which the meshes
  // could come.
  SaveToXML(root, false);
  return CompressXML(doc);
}

}  // namespace kelmoria
