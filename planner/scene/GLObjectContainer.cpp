/*
 * Builds and maintains the tree of placed objects: creates them from their stored type names,
 * groups and ungroups them, and walks the tree to draw, measure, save and export it. Containers
 * hold a pointer to the scene manager, which keeps the id list, the layers and the slots for
 * selection. Loading attaches a new object to its parent first, then reads its keys and then its
 * children, because the children need the group flag and the stored id. Clashing names get a
 * suffix, looked up in an index during a load and by a tree search otherwise.
 */
#include "GLObjectContainer.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <map>
#include <typeinfo>

#include "GLMaterialProxyObject.h"
#include "GLObjectGeometry.h"
#include "GLRoomManager.h"
#include "GLSceneManager.h"
#include "GLText.h"
#include "MyGLGraphic.h"
#include "POVRayText.h"
#include "Translation.h"
#include "X3DEncodings.h"

namespace kelmoria {

// While this is false a destroyed container leaves its id registered. Assign can make two objects
// share an id, and destroying one of them would otherwise give the id back while the other still
// carries it.
bool ReleaseIDOnDestroy = true;
// While this is false, Assign takes over the source's id instead of drawing a free one.
bool NewIDOnAssign = true;
bool PrintOnlySelected = false;
// nullptr exports each top-level object that its layer lets through. The vector is only pointed
// to, so it has to outlive the export.
const std::vector<TGLBaseSceneObject*>* POVExportSelection = nullptr;

namespace {
// The map is a local static, so it exists at the first registration even when that runs during
// static initialisation of another unit. std::less<> lets find take a string_view without building
// a string.
std::map<std::string, TPlacedObjectCreator, std::less<>>& Creators() {
  static std::map<std::string, TPlacedObjectCreator, std::less<>> m;
  return m;
}

// Elements stored as TGLGraphic are created by whatever is registered as TMyGLGraphic, so both
// spellings load the same class.
std::string_view TypeOf(pugi::xml_node n) {
  const std::string_view t = AttributeValue(n, "type");
  return t == "TGLGraphic" ? "TMyGLGraphic" : t;
}

// Compares the descendants only; the name of the starting object itself does not count.
bool NameBelow(const TGLBaseSceneObject& o, const std::string& name) {
  for (int i = 0; i < o.Count(); ++i)
    if (o.Children(i)->Name == name || NameBelow(*o.Children(i), name)) return true;
  return false;
}
}  // namespace

// Without Replace the first registration of a type stays and later ones are ignored.
void RegisterPlacedObjectClass(const std::string& Type, TPlacedObjectCreator Creator, bool Replace) {
  if (Replace || !Creators().count(Type)) Creators()[Type] = std::move(Creator);
}

// An unknown type yields a kept object rather than nullptr, so its element survives loading and
// saving. TGLObjectContainer is answered before the map is asked, so registering that name has no
// effect here. A registered creator may still return nullptr, which the loaders skip.
std::unique_ptr<TGLObjectContainer> CreatePlacedObject(std::string_view Type, TGLSceneManager& Manager) {
  if (Type == "TGLObjectContainer") return std::make_unique<TGLObjectContainer>(&Manager);
  auto it = Creators().find(Type);
  if (it != Creators().end()) return it->second(Manager);
  NoteUnknownObjectType(std::string(Type));
  return std::make_unique<TGLKeptObject>(&Manager);
}

namespace {
TUnknownTypeScope* currentScope = nullptr;
}

// Scopes nest: each remembers the one around it and restores it on destruction, so they must end
// in reverse order of their creation, as local variables do.
TUnknownTypeScope::TUnknownTypeScope(bool Log) : log_(Log), outer_(currentScope) { currentScope = this; }
TUnknownTypeScope::~TUnknownTypeScope() { currentScope = outer_; }

void NoteUnknownObjectType(const std::string& Type) {
  if (currentScope) {
    // Inside a scope each unknown type is logged once, or not at all when the scope was opened
    // without logging. Outside of any scope each call logs.
    if (!currentScope->log_ || std::find(currentScope->seen_.begin(), currentScope->seen_.end(), Type) != currentScope->seen_.end())
      return;
    currentScope->seen_.push_back(Type);
  }
  spdlog::warn("Objekttyp \"{}\" ist unbekannt: die Objekte werden unverändert übernommen", Type);
}

// Copies the whole element and reads only type and id from it. Nothing below it becomes an object
// of the scene, so the data goes back out on saving as it came in.
void TGLKeptObject::LoadFromXML(pugi::xml_node Node) {
  type_ = Node.attribute("type").value();
  kept_.reset();
  kept_.append_copy(Node);
  // Its id stays taken, so no other object gets it.
  int id = 0;
  try {
    if (auto i = Node.child("id")) id = XMLStrToInt(i.text().get());
  } catch (const std::exception&) {
    id = 0;
  }
  SetID(id);
}

// The kept element has to be copied separately, since Assign knows only the container's fields.
// Assign also decides about the id of the copy, and SaveToXML then writes that id into the copied
// element.
std::unique_ptr<TGLBaseSceneObject> TGLKeptObject::Clone() const {
  auto c = std::make_unique<TGLKeptObject>(SceneManager());
  c->Assign(*this);
  c->type_ = type_;
  c->kept_.reset(kept_);
  return c;
}

void TGLKeptObject::SaveToXML(TXMLOut Parent) const {
  Parent.Tree([&](pugi::xml_node p) {
    auto n = p.append_copy(kept_.first_child());
    if (!n) return;
    // Name and id may have changed since loading, through renaming or renumbering, so the current
    // values replace those in the copied element. An attribute or id element that was absent stays
    // absent.
    n.attribute("name").set_value(Name.c_str());
    if (auto i = n.child("id")) i.text().set(std::to_string(ID()).c_str());
  });
}

TGLObjectContainer::TGLObjectContainer(TGLSceneManager* Manager) : manager_(Manager) {
  CubeSize = 0.00001f;
  if (manager_) {
    // A new object lands on the layer that is active now; loading or assigning overwrites this
    // later.
    if (manager_->LayerManager) Layer = manager_->LayerManager->ActiveLayer;
    id_ = manager_->GetFreeID();
  }
}

// Tells each dimension about the object and then about all its descendants, because a dimension
// may be attached to a part deep inside the removed subtree.
void RemoveDimensionsOf(TGLSceneManager& Manager, const TGLBaseSceneObject& Object) {
  if (!Manager.Dimensions || Manager.Dimensions->Count() == 0) return;
  for (int i = 0; i < Manager.Dimensions->Count(); ++i)
    if (auto* d = dynamic_cast<TGLDimension*>(Manager.Dimensions->Children(i))) d->ObjectRemoved(Object);
  for (int i = 0; i < Object.Count(); ++i) RemoveDimensionsOf(Manager, *Object.Children(i));
}

TGLObjectContainer::~TGLObjectContainer() {
  // A graphic's proxy holders are measured with their graphic.
  if (Parent() && std::string_view(Parent()->ClassName()) != "TMyGLGraphic" && manager_ && manager_->Sceneqvo)
    RemoveDimensionsOf(*manager_, *this);
  if (ReleaseIDOnDestroy && manager_ && id_ != 0) manager_->ReleaseID(id_);
}

std::unique_ptr<TGLBaseSceneObject> TGLObjectContainer::Clone() const {
  // A derived class that does not override Clone gets nullptr here instead of a plain container
  // that has lost the derived data.
  if (typeid(*this) != typeid(TGLObjectContainer)) return nullptr;
  auto c = std::make_unique<TGLObjectContainer>(manager_);
  c->Name = Name;
  c->Assign(*this);
  return c;
}

// Copies the container's own fields and settles the id. With NewIDOnAssign a source with id 7
// leaves this object with a fresh id and orgId_ 7, so the origin can still be found; without it
// both carry 7. A source that is no container passes on only what the base class copies.
void TGLObjectContainer::Assign(const TGLBaseSceneObject& Source) {
  TGLDummyCube::Assign(Source);
  const auto* s = dynamic_cast<const TGLObjectContainer*>(&Source);
  if (!s || s == this) return;
  Layer = s->Layer;
  if (s->id_ != 0 && NewIDOnAssign) {
    // Gives the present id back first; overwriting id_ alone would leave the old one registered
    // with no owner.
    SetID(0);
    id_ = manager_ ? manager_->GetFreeID() : 0;
  } else if (s->id_ != id_) {
    // The copy stands in for the source (undo): the id is not registered twice.
    SetID(0);
    id_ = s->id_;
  }
  orgId_ = s->id_;
  IsGroup = s->IsGroup;
  IsGrouped = s->IsGrouped;
  NegateNormals = s->NegateNormals;
}

// Replaces the id and keeps the manager's list in step. oldId_ takes the requested value even if
// another id is assigned in the end; LoadChildObjects and Renumber depend on it to know the id
// stored in the document. Zero or less gives the id back and leaves the object without one.
void TGLObjectContainer::SetID(int Value) {
  oldId_ = Value;
  if (!manager_) {
    id_ = Value > 0 ? Value : 0;
    return;
  }
  // An object read into a fresh scene mostly has its stored id already:
  // held once, giving it back and taking it again changes nothing.
  if (Value > 0 && Value == id_) {
    const auto& ids = manager_->IDList;
    const auto it = std::lower_bound(ids.begin(), ids.end(), Value);
    // The list is sorted, so a second entry of the same id follows directly: with 3, 7, 7 the
    // shortcut is not taken for 7, and one of the two entries is released below.
    if (it != ids.end() && *it == Value && (it + 1 == ids.end() || it[1] != Value)) return;
  }
  if (id_ != 0) manager_->ReleaseID(id_);
  // A refused id is replaced by one past the last in the list: with 1, 2 and 5 taken the object
  // gets 6, and with an empty list 1.
  if (Value > 0 && manager_->RegisterID(Value, true) < 0) {
    Value = manager_->IDList.empty() ? 1 : manager_->IDList.back() + 1;
    manager_->RegisterID(Value, true);
  }
  id_ = Value > 0 ? Value : 0;
}

void TGLObjectContainer::RenewID() {
  if (!manager_) return;
  id_ = manager_->RenewID(id_);
}

// Members follow a group to its layer, nested groups included. A container that is no group keeps
// its children's layers as they are.
void TGLObjectContainer::SetLayer(int Value) {
  Layer = Value;
  if (!IsGroup) return;
  for (int i = 0; i < Count(); ++i)
    if (auto* c = dynamic_cast<TGLObjectContainer*>(Children(i))) c->SetLayer(Value);
}

// Changes the pointers only. The ids are not entered in the new manager's list here; RegisterIDs
// does that in a separate pass.
void TGLObjectContainer::SetSceneManager(TGLSceneManager* Manager) {
  manager_ = Manager;
  for (int i = 0; i < Count(); ++i)
    if (auto* c = dynamic_cast<TGLObjectContainer*>(Children(i))) c->SetSceneManager(Manager);
}

void TGLObjectContainer::RegisterIDs() {
  if (manager_ && id_ != 0) manager_->RegisterID(id_, false);
  for (int i = 0; i < Count(); ++i)
    if (auto* c = dynamic_cast<TGLObjectContainer*>(Children(i))) c->RegisterIDs();
}

// Writes the part that containers have in common and returns the new element, so that a caller can
// append its own children to it.
TXMLOut TGLObjectContainer::SaveContainerKeys(TXMLOut Parent, const char* Type) const {
  auto n = AddObjectElement(Parent, Type, Name);
  AddXMLValue(n, "id", std::to_string(id_));
  AddXMLValue(n, "layer", std::to_string(Layer));
  AddXMLValue(n, "isgroup", BoolToXMLStr(IsGroup));
  SaveTransformToXML(n, *this);
  return n;
}

void TGLObjectContainer::SaveToXML(TXMLOut Parent) const {
  if (Count() == 0) return;  // an empty container is not stored
  auto n = SaveContainerKeys(Parent, "TGLObjectContainer");
  auto children = n.append_child("children");
  for (int i = 0; i < Count(); ++i)
    if (auto* c = dynamic_cast<const TGLObjectContainer*>(Children(i))) c->SaveToXML(children);
}

void TGLObjectContainer::LoadContainerKeys(pugi::xml_node Node) { ReadContainerKeys(FirstChildren(Node, ContainerKeyNames)); }

// The positions in Found follow ContainerKeyNames: 0 to 2 are id, layer and group flag, 3 to 7 the
// transform. The first three must be present or the load fails with the missing key's name.
// Changing the order of the names means changing these indices as well.
void TGLObjectContainer::ReadContainerKeys(const std::array<pugi::xml_node, ContainerKeyNames.size()>& Found) {
  const auto required = [&](std::size_t k) -> const char* {
    if (!Present(Found[k])) throw EConvertError(std::string("Der Wert \"") + std::string(ContainerKeyNames[k]) + "\" fehlt");
    return ChildValue(Found[k]);
  };
  SetID(XMLStrToInt(required(0)));
  Layer = XMLStrToInt(required(1));
  IsGroup = XMLStrToBool(required(2));
  LoadTransformFromXML({Found[3], Found[4], Found[5], Found[6], Found[7]}, *this);
}

namespace {
// Groups deeper than this are refused: no document of the planner nests
// that far, and the readers recurse.
constexpr int MaxGroupDepth = 64;

// The ids of the groups being read, outermost first.
std::vector<int>& OpenGroups() {
  static std::vector<int> open;
  return open;
}

// Keeps the list of open groups right even when a member's reader throws, because the destructor
// takes the id off again during unwinding.
struct TOpenGroup {
  explicit TOpenGroup(int id) { OpenGroups().push_back(id); }
  ~TOpenGroup() { OpenGroups().pop_back(); }
  TOpenGroup(const TOpenGroup&) = delete;
  TOpenGroup& operator=(const TOpenGroup&) = delete;
};

// A member stored with the id of a group around it would be that group
// inside itself.
void CheckMember(pugi::xml_node Member) {
  if (OpenGroups().size() >= MaxGroupDepth) throw Tqvo_exception(_("Die Gruppen sind zu tief verschachtelt."));
  int id = 0;
  try {
    if (auto i = Member.child("id")) id = XMLStrToInt(i.text().get());
  } catch (const std::exception&) {
    return;  // the member's own reader reports it
  }
  const auto& open = OpenGroups();
  if (id != 0 && std::find(open.begin(), open.end(), id) != open.end())
    throw Tqvo_exception(_("Die Gruppe ") + std::to_string(id) + _(" enthält sich selbst."));
}
}  // namespace

void TGLObjectContainer::LoadChildObjects(pugi::xml_node Node) {
  if (!manager_) return;
  // Uses the stored id, not ID(): on a clash SetID may have assigned another number, and the
  // members' elements can only repeat the stored one.
  const TOpenGroup open(oldId_);
  for (auto o : NamedChildren(Node.child("children"), "object")) {
    CheckMember(o);
    auto child = CreatePlacedObject(TypeOf(o), *manager_);
    if (!child) continue;
    // The child is attached before it is read, so its own reader can already reach the parent. If
    // reading throws, the child stays in the tree with what it has read so far.
    auto* c = static_cast<TGLObjectContainer*>(AddChild(std::move(child)));
    const std::string name = AttributeValue(o, "name");
    // The child is already in the tree but still without this name. Setting the name before asking
    // UniqueName would let the tree search find the child itself and add a needless suffix.
    c->Name = name.empty() || !manager_->Sceneqvo ? name : manager_->Sceneqvo->UniqueName(name);
    c->LoadFromXML(o);
    if (IsGroup) c->IsGrouped = true;
  }
}

void TGLObjectContainer::LoadFromXML(pugi::xml_node Node) {
  LoadContainerKeys(Node);
  LoadChildObjects(Node);
}

bool IsObjectSelected(const TGLObjectContainer& Object) {
  const TGLSceneManager* scene = Object.SceneManager();
  return scene && scene->Slots.IsObjectSelected && scene->Slots.IsObjectSelected(Object);
}

// Layer 0 overrides the others: while it is visible nothing counts as hidden. A grouped member is
// not hidden by its own layer, since its group decides for it.
bool TGLObjectContainer::HiddenByLayer() const {
  const TGLLayerManager* layers = manager_ ? manager_->LayerManager.get() : nullptr;
  return layers && !layers->IsLayerVisible(Layer) && !layers->IsLayerVisible(0) && !IsGrouped;
}

// Returns whether this object's own scale mirrors, while NegateNormals takes the ancestors into
// account. It reads the parent's stored flag, so parents have to be updated before their children.
bool TGLObjectContainer::UpdateVisibility() {
  const bool mirrors = IsMirrored(Scale());
  auto* parent = dynamic_cast<TGLObjectContainer*>(Parent());
  // Two mirrorings cancel out: a mirrored object in a mirrored parent gives true != true, so its
  // normals are not negated, while mirroring on just one of the two levels negates them.
  NegateNormals = (parent && parent->NegateNormals) != mirrors;
  if (IsGroup) {
    const TGLLayerManager* layers = manager_ ? manager_->LayerManager.get() : nullptr;
    const bool show = !layers || layers->IsLayerVisible(0) || layers->IsLayerVisible(Layer) || IsGrouped ||
                      (manager_ && manager_->Slots.IsGroupBeingEdited && manager_->Slots.IsGroupBeingEdited(*this));
    for (int i = 0; i < Count(); ++i) Children(i)->Visible = show;
  }
  return mirrors;
}

void TGLObjectContainer::SetEditMaterial(bool On) {
  for (int i = 0; i < Count(); ++i) {
    if (auto* p = dynamic_cast<TGLMaterialProxyObject*>(Children(i))) p->SetEditMaterial(On);
    else if (auto* c = dynamic_cast<TGLObjectContainer*>(Children(i))) c->SetEditMaterial(On);
  }
}

namespace {
void Merge(bool& any, TAffineVector& min, TAffineVector& max, const TAffineVector& a, const TAffineVector& b, const TMatrix& m) {
  if (a[0] > b[0] || a[1] > b[1] || a[2] > b[2]) return;  // an empty text's inverted box
  // Each bit of c picks the low or high end of one axis: c = 5 takes high x, low y and high z. All
  // eight corners are transformed because a rotation can make any of them the new extreme.
  for (int c = 0; c < 8; ++c) {
    const TAffineVector p = VectorTransform({c & 1 ? b[0] : a[0], c & 2 ? b[1] : a[1], c & 4 ? b[2] : a[2]}, m);
    if (!any) min = max = p;
    for (std::size_t i = 0; i < 3; ++i) min[i] = std::min(min[i], p[i]), max[i] = std::max(max[i], p[i]);
    any = true;
  }
}
}  // namespace

// Measures the children in the container's own frame; the container's scale is not applied, which
// BoundingBox and GetDimensions do afterwards. With nothing to measure both corners are zero.
void TGLObjectContainer::ContainerBounds(TAffineVector& Min, TAffineVector& Max) const {
  bool any = false;
  for (int i = 0; i < Count(); ++i) {
    const auto* c = Children(i);
    TAffineVector a, b;
    if (auto* p = dynamic_cast<const TGLMaterialProxyObject*>(c)) {
      if (p->Block() && p->Block()->Count() == 0) continue;  // an empty block counts as nothing
      if (p->ProxyBounds(a, b)) Merge(any, Min, Max, a, b, p->LocalMatrix());
    } else if (auto* k = dynamic_cast<const TGLObjectContainer*>(c)) {
      k->ContainerBounds(a, b);
      Merge(any, Min, Max, a, b, k->LocalMatrix());
    }
  }
  if (!any) Min = Max = {0, 0, 0};
}

std::array<TAffineVector, 8> TGLObjectContainer::BoundingBox() const {
  TAffineVector a, b;
  ContainerBounds(a, b);
  const TAffineVector& s = Scale();
  std::array<TAffineVector, 8> corners;
  // The corner order follows the bits of k: bit 0 is x, bit 1 y, bit 2 z, so corner 0 has the low
  // ends and corner 7 the high ends. A negative scale swaps the sides on its axis.
  for (int k = 0; k < 8; ++k)
    corners[static_cast<std::size_t>(k)] = {(k & 1 ? b[0] : a[0]) * s[0], (k & 2 ? b[1] : a[1]) * s[1], (k & 4 ? b[2] : a[2]) * s[2]};
  return corners;
}

TAffineVector TGLObjectContainer::GetDimensions() const {
  TAffineVector a, b;
  ContainerBounds(a, b);
  return {(b[0] - a[0]) * Scale()[0], (b[1] - a[1]) * Scale()[1], (b[2] - a[2]) * Scale()[2]};
}

void TGLObjectContainer::SetDimensions(TAffineVector Target) {
  TAffineVector current = GetDimensions(), s = Scale();
  for (std::size_t i = 0; i < 3; ++i) {
    // A zero extent on either side is replaced so that the division stays defined and the scale
    // never becomes zero. A flat object asked to stay flat gets 0.001 / 0.001 and keeps its scale;
    // one of size 2 at scale 1 asked for 3 gets 1.5.
    if (Target[i] == 0) Target[i] = 0.001f;
    if (current[i] == 0) current[i] = 0.001f;
    s[i] = Target[i] / current[i] * s[i];
  }
  SetScale(s);
}

// Gives the world height of the box centre. The corners start at zero, so an object of another
// kind, or a proxy without a box, is judged by its own origin.
float AbsoluteCentreY(const TGLBaseSceneObject* o) {
  TAffineVector a{0, 0, 0}, b{0, 0, 0};
  if (auto* c = dynamic_cast<const TGLObjectContainer*>(o)) c->ContainerBounds(a, b);
  else if (auto* p = dynamic_cast<const TGLMaterialProxyObject*>(o)) p->ProxyBounds(a, b);
  return VectorTransform(VectorScale(VectorAdd(a, b), 0.5f), o->AbsoluteMatrix())[1];
}

int CompareByAbsoluteY(const TGLBaseSceneObject* A, const TGLBaseSceneObject* B) {
  if (A == B) return 0;
  const float ya = AbsoluteCentreY(A), yb = AbsoluteCentreY(B);
  return yb > ya ? -1 : yb == ya ? 0 : 1;
}

void TGLObjectContainer::Draw2D(QPainter& Canvas) {
  if (IsGroup && HiddenByLayer()) return;
  if (IsGroup && PrintOnlySelected && !IsObjectSelected(*this)) return;
  std::vector<TGLBaseSceneObject*> list;
  for (int i = 0; i < Count(); ++i) list.push_back(Children(i));
  // Lower objects are drawn first, so that higher ones are painted over them in the plan.
  SortByAbsoluteY(list);
  for (auto* c : list) {
    if (auto* k = dynamic_cast<TGLObjectContainer*>(c)) k->Draw2D(Canvas);
    else if (auto* p = dynamic_cast<TGLMaterialProxyObject*>(c)) p->Render2D(Canvas);
  }
}

namespace {
bool IsText(const TGLBaseSceneObject& o) { return std::string(o.ClassName()) == "TGLText"; }

// A container other than a text whose layer or layer 0 is visible.
TGLObjectContainer* ExportedContainer(TGLBaseSceneObject* o) {
  auto* c = dynamic_cast<TGLObjectContainer*>(o);
  if (!c || IsText(*c)) return nullptr;
  const TGLLayerManager* layers = c->SceneManager() ? c->SceneManager()->LayerManager.get() : nullptr;
  return !layers || layers->IsLayerVisible(0) || layers->IsLayerVisible(c->Layer) ? c : nullptr;
}
}  // namespace

void TGLObjectContainer::ExportPOVRay(std::vector<std::string>& Lines) {
  if (Count() == 0) return;
  // A lone child that will really be written is wrapped in an object block, anything else in a
  // union. A single child that is a text or on a hidden layer does not count, which is why the
  // same filter is asked here as in the loop.
  const bool single = Count() == 1 && (dynamic_cast<TGLMaterialProxyObject*>(Children(0)) || ExportedContainer(Children(0)));
  Lines.push_back(single ? "object" : "union");
  Lines.push_back("{");
  for (int i = 0; i < Count(); ++i) {
    if (auto* c = ExportedContainer(Children(i))) c->ExportPOVRay(Lines);
    else if (auto* p = dynamic_cast<TGLMaterialProxyObject*>(Children(i))) p->ExportPOVRay(Lines);
  }
  // The matrix comes after the children because in this syntax a transform applies to everything
  // listed before it in the block.
  Lines.push_back("\t" + POVMatrixStr(LocalMatrix()));
  Lines.push_back("}");
  Lines.push_back("");
}

void TGLObjectContainer::ExportX3D(pugi::xml_node Parent, bool WriteTextures, const std::string& ExportFolder) {
  if (Count() == 0) return;
  auto transform = Parent.append_child("Transform");
  ExportX3DTransform(transform, *this);  // now the innermost one
  for (int i = 0; i < Count(); ++i) {
    auto* o = Children(i);
    if (auto* c = dynamic_cast<TGLObjectContainer*>(o)) {
      if (!IsText(*c)) c->ExportX3D(transform, WriteTextures, ExportFolder);
    } else if (auto* p = dynamic_cast<TGLMaterialProxyObject*>(o)) {
      p->ExportX3D(transform, WriteTextures, ExportFolder);
    }
  }
}

// ---- root of placed objects

TGLqvoScene::TGLqvoScene(TGLSceneManager* Manager) : manager_(Manager) {
  CubeSize = 0.00001f;
  VisibleAtRunTime = false;
}

TMyGLGraphic* TGLqvoScene::AddGraphic(TGLBaseSceneObject* Parent) {
  return static_cast<TMyGLGraphic*>((Parent ? Parent : this)->AddChild(std::make_unique<TMyGLGraphic>(manager_)));
}

TGLObjectContainer* TGLqvoScene::AddGroup(TGLBaseSceneObject* Parent) {
  auto* g = static_cast<TGLObjectContainer*>((Parent ? Parent : this)->AddChild(std::make_unique<TGLObjectContainer>(manager_)));
  g->IsGroup = true;
  return g;
}

int TGLqvoScene::GetFreeID() { return manager_ ? manager_->GetFreeID() : 0; }

TGLText* TGLqvoScene::AddText(const std::vector<std::string>& Lines) {
  std::string text;
  for (const auto& l : Lines) text += l + "\r\n";
  // Each line gets a line break, so even empty input is not an empty string; text made only of
  // breaks and blanks places nothing.
  if (text.find_first_not_of("\r\n ") == std::string::npos) return nullptr;
  auto label = std::make_unique<TGLText>(manager_);
  label->SetText(text);  // too many lines raise before the label is placed
  auto* t = static_cast<TGLText*>(AddChild(std::move(label)));
  const TSceneSlots* hooks = manager_ ? &manager_->Slots : nullptr;
  const TGLCamera* camera = manager_ && manager_->Viewer() ? manager_->Viewer()->Camera() : nullptr;
  // The new text is selected at once only under an orthogonal camera. It is reported as loaded
  // before the old selection is cleared and the text takes its place.
  if (hooks && camera && camera->CameraStyle == TGLCameraStyle::csOrthogonal) {
    if (hooks->SetObjectLoaded) hooks->SetObjectLoaded(t);
    if (hooks->ClearSelection) hooks->ClearSelection();
    if (hooks->SelectObject) hooks->SelectObject(t);
  }
  return t;
}

// Puts the group's transform onto a member so that the group can be dissolved or reset. The
// member's scale is taken out while the matrices are combined and then multiplied in per axis:
// member scale 2 in a group of scale 3 ends at 6.
void TakeGroupTransform(const TGLBaseSceneObject& Group, TGLBaseSceneObject& Member) {
  const TAffineVector s = Member.Scale(), g = Group.Scale();
  Member.SetScale({1, 1, 1});
  Member.SetLocalMatrix(MatrixMultiply(Member.LocalMatrix(), Group.LocalMatrix()));
  Member.SetScale({s[0] * g[0], s[1] * g[1], s[2] * g[2]});
}

// This changes the child: the parent's transform is composed into it and the result is returned,
// so a second call would apply it again. For anything but a direct child the identity is returned
// and nothing is changed.
TMatrix GetRelativeMatrix(TGLBaseSceneObject* Parent, TGLBaseSceneObject* Child) {
  if (!Parent || !Child || Child->Parent() != Parent) return IdentityMatrix();
  TakeGroupTransform(*Parent, *Child);
  return Child->LocalMatrix();
}

// Plan rendering is switched off while the origin is moved and then put back to what it was
// before, which may already have been off.
void TGLqvoScene::AlignWithoutPlan(TGLObjectContainer& Group) {
  const bool kept = Render2D;
  Render2D = false;
  AlignContainerOrigin(Group);
  Render2D = kept;
}

TGLObjectContainer* TGLqvoScene::NewGroupOf(const std::vector<TGLBaseSceneObject*>& List) {
  TGLObjectContainer* group = AddGroup(this);
  for (auto* o : List) {
    if (!o || o == group) continue;
    o->MoveTo(group);
    if (auto* c = dynamic_cast<TGLObjectContainer*>(o)) c->IsGrouped = true;
  }
  AlignWithoutPlan(*group);
  return group;
}

// A temporary group held by the selection is turned into a lasting one in place: it is forgotten
// as temporary, selected as a normal object and given an id if it has none. Otherwise the
// selection decides: two or more objects form a new group, a single one is returned as it is.
TGLObjectContainer* TGLqvoScene::GroupSelected() {
  const TSceneSlots* hooks = manager_ ? &manager_->Slots : nullptr;
  if (!hooks) return nullptr;
  if (TGLObjectContainer* temp = hooks->GroupedObjects ? hooks->GroupedObjects() : nullptr) {
    if (hooks->ClearGroupSelectionBoxes) hooks->ClearGroupSelectionBoxes();
    if (hooks->ForgetGroupedObjects) hooks->ForgetGroupedObjects();
    if (hooks->ClearSelection) hooks->ClearSelection();
    if (hooks->SelectObject) hooks->SelectObject(temp);
    if (hooks->SetCursor) hooks->SetCursor(0);
    if (temp->ID() == 0) temp->RenewID();
    for (int i = 0; i < temp->Count(); ++i)
      if (auto* c = dynamic_cast<TGLObjectContainer*>(temp->Children(i))) c->IsGrouped = true;
    return temp;
  }
  // The list is fetched before the selection is cleared, since the group is built from it
  // afterwards.
  std::vector<TGLBaseSceneObject*> selected = hooks->SelectedObjects ? hooks->SelectedObjects() : std::vector<TGLBaseSceneObject*>{};
  if (selected.size() < 2) return selected.empty() ? nullptr : dynamic_cast<TGLObjectContainer*>(selected.front());
  if (hooks->ClearSelection) hooks->ClearSelection();
  return NewGroupOf(selected);
}

TGLObjectContainer* TGLqvoScene::GroupObjects(const std::vector<TGLBaseSceneObject*>& List) {
  if (List.size() < 2) return List.empty() ? nullptr : dynamic_cast<TGLObjectContainer*>(List.front());
  if (manager_ && !manager_->BlockViewer && manager_->Slots.ClearSelection) manager_->Slots.ClearSelection();
  return NewGroupOf(List);
}

// Without an argument the only selected object is dissolved if it is a group and no temporary
// group exists. Returns false when there is nothing to dissolve or the group has no parent to take
// the members.
bool TGLqvoScene::UnGroup(TGLObjectContainer* Group) {
  const TSceneSlots* hooks = manager_ ? &manager_->Slots : nullptr;
  TGLObjectContainer* temp = hooks && hooks->GroupedObjects ? hooks->GroupedObjects() : nullptr;
  if (!Group && hooks && hooks->SelectedObjects && !temp) {
    const auto selected = hooks->SelectedObjects();
    auto* c = selected.size() == 1 ? dynamic_cast<TGLObjectContainer*>(selected.front()) : nullptr;
    if (c && c->IsGroup) {
      Group = c;
      if (hooks->ClearSelection) hooks->ClearSelection();
    }
  } else if (Group && hooks && hooks->UnselectObject) {
    hooks->UnselectObject(Group);
  }
  if (!Group || !Group->Parent()) return false;
  if (Group == temp && hooks->ClearGroupSelectionBoxes) hooks->ClearGroupSelectionBoxes();
  TGLBaseSceneObject* parent = Group->Parent();
  // Moving a member out shortens the list, so index 0 is the next member each time. The group must
  // still have its transform here, as each member takes it over.
  while (Group->Count() > 0) {
    TGLBaseSceneObject* member = Group->Children(0);
    member->MoveTo(parent);
    TakeGroupTransform(*Group, *member);
    if (auto* c = dynamic_cast<TGLObjectContainer*>(member)) c->IsGrouped = false;
  }
  parent->Remove(Group);  // the group's id goes with it
  return true;
}

void TGLqvoScene::MoveIntoGroup(TGLObjectContainer* Group, TGLBaseSceneObject* Object, bool Recentre) {
  if (!Group || !Object) return;
  // Recentring first moves the group's transform into its members and resets the group to the
  // identity. The group then adds no transform of its own when the object joins, and the alignment
  // finds a new origin for all of them together.
  if (Recentre) {
    for (int i = 0; i < Group->Count(); ++i) TakeGroupTransform(*Group, *Group->Children(i));
    Group->SetLocalMatrix(IdentityMatrix());
  }
  Object->MoveTo(Group);
  const TSceneSlots* hooks = manager_ ? &manager_->Slots : nullptr;
  const bool temporary = hooks && hooks->GroupedObjects && hooks->GroupedObjects() == Group;
  if (auto* c = dynamic_cast<TGLObjectContainer*>(Object); c && !temporary) c->IsGrouped = true;
  if (Recentre) AlignWithoutPlan(*Group);
}

// The transforms go onto the members before the object leaves, so it takes the group's share of
// its position along. The group is then aligned anew around those that remain.
void TGLqvoScene::MoveToParent(TGLObjectContainer* Group, TGLBaseSceneObject* Object) {
  if (!Group || !Object || !Group->Parent()) return;
  for (int i = 0; i < Group->Count(); ++i) {
    TakeGroupTransform(*Group, *Group->Children(i));
    if (auto* c = dynamic_cast<TGLObjectContainer*>(Group->Children(i))) c->IsGrouped = false;
  }
  Group->SetLocalMatrix(IdentityMatrix());
  Object->MoveTo(Group->Parent());
  AlignWithoutPlan(*Group);
}

namespace {
// Runs backwards because removal shifts the later indices. Child proxies are pruned first, so a
// proxy that only grouped now empty ones is removed in the same pass. Returns whether the holder
// is empty.
bool PruneProxies(TGLBaseSceneObject& holder) {
  for (int i = holder.Count() - 1; i >= 0; --i) {
    auto* p = dynamic_cast<TGLMaterialProxyObject*>(holder.Children(i));
    if (!p) continue;
    PruneProxies(*p);
    if (!p->MasterObject && p->Count() == 0) holder.Remove(p);
  }
  return holder.Count() == 0;
}
}  // namespace

bool TGLqvoScene::ReleaseGraphicBlocks(TMyGLGraphic& Graphic) {
  // Both results are stored before they are combined; joining the calls directly with && would
  // skip the 3D proxies whenever plan proxies remain.
  const bool plan = PruneProxies(*Graphic.Proxys2D());
  const bool body = PruneProxies(*Graphic.Proxys3D());
  return plan && body;
}

template <class F>
void TGLqvoScene::ForAllGraphics(F f) {
  // Walks the tree with its own stack instead of recursion. A graphic is handed to f and not
  // entered, so containers below a graphic are not visited.
  std::vector<TGLBaseSceneObject*> open{this};
  while (!open.empty()) {
    TGLBaseSceneObject* o = open.back();
    open.pop_back();
    for (int i = 0; i < o->Count(); ++i) {
      auto* c = dynamic_cast<TGLObjectContainer*>(o->Children(i));
      if (!c) continue;
      if (auto* g = dynamic_cast<TMyGLGraphic*>(c)) f(*g);
      else open.push_back(c);
    }
  }
}

void TGLqvoScene::SetAllRender3DLines(bool Value) {
  ForAllGraphics([&](TMyGLGraphic& g) { g.SetRender3DLines(Value); });
}
void TGLqvoScene::SetAllRender3DMeshes(bool Value) {
  ForAllGraphics([&](TMyGLGraphic& g) { g.SetRender3DMeshes(Value); });
}
void TGLqvoScene::SetAllRender3DWhite(bool Value) {
  ForAllGraphics([&](TMyGLGraphic& g) { g.SetRender3DWhite(Value); });
}
void TGLqvoScene::SetLines3DWidth(int Width) {
  Lines3DWidth = Width;
  ForAllGraphics([&](TMyGLGraphic& g) { g.SetLineWidth3D(Width); });
}
void TGLqvoScene::SetRenderMode2D(int Width, TColor Colour) {
  ForAllGraphics([&](TMyGLGraphic& g) { g.SetLineStyle3D(Width, Colour); });
}

bool TGLqvoScene::ObjectBounds(TAffineVector& Min, TAffineVector& Max) const {
  bool any = false;
  for (int i = 0; i < Count(); ++i)
    if (auto* c = dynamic_cast<const TGLObjectContainer*>(Children(i))) {
      TAffineVector a, b;
      c->ContainerBounds(a, b);
      // An empty container reports a zero box, which would stretch the result to its position, so
      // it is left out.
      if (c->Count() == 0) continue;
      Merge(any, Min, Max, a, b, c->LocalMatrix());
    }
  if (!any) Min = Max = {0, 0, 0};
  return any;
}

void TGLqvoScene::ExportPOVRay(std::vector<std::string>& Lines) {
  if (Count() == 0) return;
  Lines.push_back("union");
  Lines.push_back("{");
  for (int i = 0; i < Count(); ++i) {
    TGLBaseSceneObject* o = Children(i);
    if (POVExportSelection && std::find(POVExportSelection->begin(), POVExportSelection->end(), o) == POVExportSelection->end())
      continue;
    std::vector<std::string> part;
    if (auto* c = ExportedContainer(o)) c->ExportPOVRay(part);
    AppendStrings(Lines, part);
  }
  Lines.push_back("\t" + POVMatrixStr(LocalMatrix()));
  Lines.push_back("}");
  Lines.push_back("");
}

void TGLqvoScene::ExportX3D(pugi::xml_node Parent, bool WriteTextures, const std::string& ExportFolder) {
  if (Count() == 0) return;
  auto transform = Parent.append_child("Transform");
  ExportX3DTransform(transform, *this);
  for (int i = 0; i < Count(); ++i)
    if (auto* c = ExportedContainer(Children(i))) c->ExportX3D(transform, WriteTextures, ExportFolder);
}

void TGLqvoScene::Draw2D(QPainter& Canvas) {
  std::vector<TGLObjectContainer*> list;
  for (int i = 0; i < Count(); ++i)
    if (auto* c = dynamic_cast<TGLObjectContainer*>(Children(i))) list.push_back(c);
  SortByAbsoluteY(list);
  for (auto* c : list) c->Draw2D(Canvas);
}

// Loads may nest; only the outermost Begin builds the index and only the matching End clears it.
// Names already in the scene are entered at once, those of objects read later are put off until
// Enter.
void TNameIndex::Begin(const TGLBaseSceneObject& Root) {
  if (depth_++ > 0) return;
  names_.clear();
  entered_ = false;
  for (int i = 0; i < Root.Count(); ++i) AddSubtree(*Root.Children(i));
}

void TNameIndex::End() {
  if (depth_ > 0 && --depth_ == 0) {
    names_.clear();
    read_.clear();
    renamed_.clear();
    isReading_ = false;
    entered_ = true;
  }
}

void TNameIndex::AddSubtree(const TGLBaseSceneObject& Object) {
  names_.insert(Object.Name);
  for (int i = 0; i < Object.Count(); ++i) AddSubtree(*Object.Children(i));
}

// Announces the stored name before the object is read, so that Enter can count it as taken even in
// the middle of that read. Each call belongs with a Read for the same object.
void TNameIndex::Reading(const std::string& Name) {
  reading_ = Name;
  isReading_ = true;
  if (entered_) names_.insert(Name);
}

void TNameIndex::Read(const TGLBaseSceneObject& Object) {
  isReading_ = false;
  if (!entered_) {
    // Only the pointer is noted, so the object has to stay alive until Enter or End. If reading
    // changed its name, the stored name is noted too and both count as taken.
    read_.push_back(&Object);
    if (Object.Name != reading_) renamed_.push_back(reading_);
    return;
  }
  // Parts a class read itself (proxies and the like) count as well.
  if (Object.Name != reading_) names_.insert(Object.Name);
  for (int i = 0; i < Object.Count(); ++i) AddSubtree(*Object.Children(i));
}

// What the index holds had every object been entered when it was read.
void TNameIndex::Enter() {
  if (entered_) return;
  for (const auto* o : read_) AddSubtree(*o);
  for (const auto& n : renamed_) names_.insert(n);
  if (isReading_) names_.insert(reading_);
  read_.clear();
  renamed_.clear();
  entered_ = true;
}

// Suffixes pile up on the candidate: if Table and Table_1 are taken, the next try is Table_1_2.
// With the index active the result is entered straight away, so a second request for the same name
// gets a different one.
std::string TGLqvoScene::UniqueName(const std::string& Name) {
  std::string candidate = Name;
  if (Names.Active()) {
    for (int counter = 1; Names.Contains(candidate); ++counter) candidate += "_" + std::to_string(counter);
    Names.Add(candidate);
    return candidate;
  }
  for (int counter = 1; NameBelow(*this, candidate); ++counter) candidate += "_" + std::to_string(counter);
  return candidate;
}

namespace {
// A group counts as one plus its members, another container as one without looking inside: a group
// of two graphics makes 3.
int CountBelow(const TGLBaseSceneObject& o) {
  int n = 0;
  for (int i = 0; i < o.Count(); ++i)
    if (auto* c = dynamic_cast<const TGLObjectContainer*>(o.Children(i))) n += 1 + (c->IsGroup ? CountBelow(*c) : 0);
  return n;
}

TGLObjectContainer* FindBelow(const TGLBaseSceneObject& o, int id) {
  for (int i = 0; i < o.Count(); ++i) {
    auto* c = dynamic_cast<TGLObjectContainer*>(o.Children(i));
    if (!c) continue;
    if (c->ID() == id) return c;
    if (auto* f = FindBelow(*c, id)) return f;
  }
  return nullptr;
}
}  // namespace

int TGLqvoScene::CountObjects() const { return CountBelow(*this); }

// 0 stands for no id and may occur on several containers, so it finds nothing.
TGLObjectContainer* TGLqvoScene::FindByID(int ID) const { return ID == 0 ? nullptr : FindBelow(*this, ID); }

void TGLqvoScene::SaveToXML(TXMLOut Node) const {
  auto children = Node.append_child("sceneqvo").append_child("children");
  for (int i = 0; i < Count(); ++i)
    if (auto* c = dynamic_cast<const TGLObjectContainer*>(Children(i))) c->SaveToXML(children);
}

void TGLqvoScene::LoadFromXML(pugi::xml_node Section) {
  // The old objects go first, so the ids and names they held do not clash with those in the
  // document. This happens even when there is no manager to load with.
  ClearObjects();
  if (!manager_) return;
  TIndexedLoad indexed(*this);
  for (auto o : NamedChildren(Section.child("children"), "object")) {
    auto obj = CreatePlacedObject(TypeOf(o), *manager_);
    if (!obj) continue;
    auto* c = static_cast<TGLObjectContainer*>(AddChild(std::move(obj)));
    c->Name = AttributeValue(o, "name");
    Names.Reading(c->Name);
    c->LoadFromXML(o);
    Names.Read(*c);
  }
}

void TGLqvoScene::SaveBlockXML(const std::vector<TGLObjectContainer*>& Objects, TXMLOut Node) const {
  auto children = Node.append_child("sceneqvo").append_child("children");
  for (auto* c : Objects) {
    if (!c) continue;
    auto* group = dynamic_cast<TGLObjectContainer*>(c->Parent());
    if (group && std::string(c->ClassName()) == "TMyGLGraphic") {
      // A member graphic goes with the group's transform composed in.
      const TMatrix saved = c->LocalMatrix();
      c->SetLocalMatrix(MatrixMultiply(saved, group->LocalMatrix()));
      c->SaveToXML(children);
      c->SetLocalMatrix(saved);
    } else {
      c->SaveToXML(children);
    }
  }
}

namespace {
// Fills both lists in step, so that entry i of one belongs to entry i of the other: an object
// stored as 7 and renumbered to 41 adds 7 and 41. The stored id is used because SetID may already
// have replaced it on a clash. Only groups are followed downwards.
void Renumber(TGLObjectContainer& c, std::vector<int>& OldIDs, std::vector<int>& NewIDs) {
  OldIDs.push_back(c.OldID());
  c.RenewID();
  NewIDs.push_back(c.ID());
  if (!c.IsGroup) return;
  for (int i = 0; i < c.Count(); ++i)
    if (auto* k = dynamic_cast<TGLObjectContainer*>(c.Children(i))) Renumber(*k, OldIDs, NewIDs);
}
}  // namespace

TGLObjectContainer* TGLqvoScene::LoadBlockXML(pugi::xml_node Section, std::vector<int>& OldIDs, std::vector<int>& NewIDs) {
  OldIDs.clear();
  NewIDs.clear();
  if (!manager_) return nullptr;
  TIndexedLoad indexed(*this);
  std::vector<TGLObjectContainer*> loaded;
  for (auto o : Section.child("children").children("object")) {
    auto obj = CreatePlacedObject(TypeOf(o), *manager_);
    if (!obj) continue;
    const std::string name = o.attribute("name").value();
    auto* c = static_cast<TGLObjectContainer*>(AddChild(std::move(obj)));
    c->Name = name.empty() ? name : UniqueName(name);
    // Gives back the id drawn in the constructor, so that it does not stay taken while the stored
    // one is read.
    c->SetID(0);
    c->LoadFromXML(o);
    // Enters the names found inside the object as well, so that later objects of the same section
    // avoid them.
    Names.AddSubtree(*c);
    Renumber(*c, OldIDs, NewIDs);
    loaded.push_back(c);
  }
  if (loaded.empty()) return nullptr;
  // Several objects come back as one new group, a single one as itself without a group around it.
  return GroupObjects(std::vector<TGLBaseSceneObject*>(loaded.begin(), loaded.end()));
}

void TGLqvoScene::SetSceneManager(TGLSceneManager* Manager) {
  manager_ = Manager;
  for (int i = 0; i < Count(); ++i)
    if (auto* c = dynamic_cast<TGLObjectContainer*>(Children(i))) c->SetSceneManager(Manager);
}

}  // namespace kelmoria
