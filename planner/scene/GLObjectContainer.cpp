#include "GLObjectContainer.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <map>
#include <typeinfo>

#include "GLMaterialProxyObject.h"
#include "GLObjectGeometry.h"
#include "GLRoomManager.h"
#include "GLSceneManager.h"
#include "POVRayText.h"
#include "X3DEncodings.h"

namespace kelmoria {

bool ReleaseIDOnDestroy = true;
bool NewIDOnAssign = true;
bool PrintOnlySelected = false;

namespace {
std::map<std::string, TPlacedObjectCreator>& Creators() {
  static std::map<std::string, TPlacedObjectCreator> m;
  return m;
}

std::string TypeOf(pugi::xml_node n) {
  std::string t = n.attribute("type").value();
  return t == "TGLGraphic" ? "TMyGLGraphic" : t;
}

bool NameBelow(const TGLBaseSceneObject& o, const std::string& name) {
  for (int i = 0; i < o.Count(); ++i)
    if (o.Children(i)->Name == name || NameBelow(*o.Children(i), name)) return true;
  return false;
}
}  // namespace

void RegisterPlacedObjectClass(const std::string& Type, TPlacedObjectCreator Creator, bool Replace) {
  if (Replace || !Creators().count(Type)) Creators()[Type] = std::move(Creator);
}

std::unique_ptr<TGLObjectContainer> CreatePlacedObject(const std::string& Type, TGLSceneManager& Manager) {
  if (Type == "TGLObjectContainer") return std::make_unique<TGLObjectContainer>(&Manager);
  auto it = Creators().find(Type);
  if (it != Creators().end()) return it->second(Manager);
  NoteUnknownObjectType(Type);
  return std::make_unique<TGLKeptObject>(&Manager);
}

namespace {
TUnknownTypeScope* currentScope = nullptr;
}

TUnknownTypeScope::TUnknownTypeScope(bool Log) : log_(Log), outer_(currentScope) { currentScope = this; }
TUnknownTypeScope::~TUnknownTypeScope() { currentScope = outer_; }

void NoteUnknownObjectType(const std::string& Type) {
  if (currentScope) {
    if (!currentScope->log_ || std::find(currentScope->seen_.begin(), currentScope->seen_.end(), Type) != currentScope->seen_.end())
      return;
    currentScope->seen_.push_back(Type);
  }
  spdlog::warn("Objekttyp \"{}\" ist unbekannt: die Objekte werden unverändert übernommen", Type);
}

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

std::unique_ptr<TGLBaseSceneObject> TGLKeptObject::Clone() const {
  auto c = std::make_unique<TGLKeptObject>(SceneManager());
  c->Assign(*this);
  c->type_ = type_;
  c->kept_.reset(kept_);
  return c;
}

void TGLKeptObject::SaveToXML(pugi::xml_node Parent) const {
  auto n = Parent.append_copy(kept_.first_child());
  if (!n) return;
  n.attribute("name").set_value(Name.c_str());
  if (auto i = n.child("id")) i.text().set(std::to_string(ID()).c_str());
}

TGLObjectContainer::TGLObjectContainer(TGLSceneManager* Manager) : manager_(Manager) {
  CubeSize = 0.00001f;
  if (manager_) {
    if (manager_->LayerManager) Layer = manager_->LayerManager->ActiveLayer;
    id_ = manager_->GetFreeID();
  }
}

void RemoveDimensionsOf(TGLSceneManager& Manager, const TGLBaseSceneObject& Object) {
  if (!Manager.Dimensions || Manager.Dimensions->Count() == 0) return;
  for (int i = 0; i < Manager.Dimensions->Count(); ++i)
    if (auto* d = dynamic_cast<TGLDimension*>(Manager.Dimensions->Children(i))) d->ObjectRemoved(Object);
  for (int i = 0; i < Object.Count(); ++i) RemoveDimensionsOf(Manager, *Object.Children(i));
}

TGLObjectContainer::~TGLObjectContainer() {
  // A graphic's proxy holders are measured with their graphic.
  if (Parent() && std::string(Parent()->ClassName()) != "TMyGLGraphic" && manager_ && manager_->Sceneqvo)
    RemoveDimensionsOf(*manager_, *this);
  if (ReleaseIDOnDestroy && manager_ && id_ != 0) manager_->ReleaseID(id_);
}

std::unique_ptr<TGLBaseSceneObject> TGLObjectContainer::Clone() const {
  if (typeid(*this) != typeid(TGLObjectContainer)) return nullptr;
  auto c = std::make_unique<TGLObjectContainer>(manager_);
  c->Name = Name;
  c->Assign(*this);
  return c;
}

void TGLObjectContainer::Assign(const TGLBaseSceneObject& Source) {
  TGLDummyCube::Assign(Source);
  const auto* s = dynamic_cast<const TGLObjectContainer*>(&Source);
  if (!s || s == this) return;
  Layer = s->Layer;
  if (s->id_ != 0 && NewIDOnAssign) {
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

void TGLObjectContainer::SetID(int Value) {
  oldId_ = Value;
  if (!manager_) {
    id_ = Value > 0 ? Value : 0;
    return;
  }
  if (id_ != 0) manager_->ReleaseID(id_);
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

void TGLObjectContainer::SetLayer(int Value) {
  Layer = Value;
  if (!IsGroup) return;
  for (int i = 0; i < Count(); ++i)
    if (auto* c = dynamic_cast<TGLObjectContainer*>(Children(i))) c->SetLayer(Value);
}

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

pugi::xml_node TGLObjectContainer::SaveContainerKeys(pugi::xml_node Parent, const char* Type) const {
  auto n = AddObjectElement(Parent, Type, Name);
  AddXMLValue(n, "id", std::to_string(id_));
  AddXMLValue(n, "layer", std::to_string(Layer));
  AddXMLValue(n, "isgroup", BoolToXMLStr(IsGroup));
  SaveTransformToXML(n, *this);
  return n;
}

void TGLObjectContainer::SaveToXML(pugi::xml_node Parent) const {
  if (Count() == 0) return;  // an empty container is not stored
  auto n = SaveContainerKeys(Parent, "TGLObjectContainer");
  auto children = n.append_child("children");
  for (int i = 0; i < Count(); ++i)
    if (auto* c = dynamic_cast<const TGLObjectContainer*>(Children(i))) c->SaveToXML(children);
}

void TGLObjectContainer::LoadContainerKeys(pugi::xml_node Node) {
  SetID(XMLStrToInt(RequiredXMLValue(Node, "id")));
  Layer = XMLStrToInt(RequiredXMLValue(Node, "layer"));
  IsGroup = XMLStrToBool(RequiredXMLValue(Node, "isgroup"));
  LoadTransformFromXML(Node, *this);
}

void TGLObjectContainer::LoadChildObjects(pugi::xml_node Node) {
  if (!manager_) return;
  for (auto o : Node.child("children").children("object")) {
    auto child = CreatePlacedObject(TypeOf(o), *manager_);
    if (!child) continue;
    auto* c = static_cast<TGLObjectContainer*>(AddChild(std::move(child)));
    const std::string name = o.attribute("name").value();
    c->Name = name.empty() || !manager_->Sceneqvo ? name : manager_->Sceneqvo->UniqueName(name);
    c->LoadFromXML(o);
    if (IsGroup) c->IsGrouped = true;
  }
}

void TGLObjectContainer::LoadFromXML(pugi::xml_node Node) {
  LoadContainerKeys(Node);
  LoadChildObjects(Node);
}

std::function<bool(const TGLObjectContainer&)> IsGroupBeingEdited;
std::function<bool(const TGLObjectContainer&)> IsObjectSelected;

bool TGLObjectContainer::UpdateVisibility() {
  const bool mirrors = IsMirrored(Scale());
  auto* parent = dynamic_cast<TGLObjectContainer*>(Parent());
  NegateNormals = (parent && parent->NegateNormals) != mirrors;
  if (IsGroup) {
    const TGLLayerManager* layers = manager_ ? manager_->LayerManager.get() : nullptr;
    const bool show = !layers || layers->IsLayerVisible(0) || layers->IsLayerVisible(Layer) || IsGrouped ||
                      (IsGroupBeingEdited && IsGroupBeingEdited(*this));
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
  for (int c = 0; c < 8; ++c) {
    const TAffineVector p = VectorTransform({c & 1 ? b[0] : a[0], c & 2 ? b[1] : a[1], c & 4 ? b[2] : a[2]}, m);
    if (!any) min = max = p;
    for (std::size_t i = 0; i < 3; ++i) min[i] = std::min(min[i], p[i]), max[i] = std::max(max[i], p[i]);
    any = true;
  }
}
}  // namespace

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

TAffineVector TGLObjectContainer::GetDimensions() const {
  TAffineVector a, b;
  ContainerBounds(a, b);
  return {(b[0] - a[0]) * Scale()[0], (b[1] - a[1]) * Scale()[1], (b[2] - a[2]) * Scale()[2]};
}

void TGLObjectContainer::SetDimensions(TAffineVector Target) {
  TAffineVector current = GetDimensions(), s = Scale();
  for (std::size_t i = 0; i < 3; ++i) {
    if (Target[i] == 0) Target[i] = 0.001f;
    if (current[i] == 0) current[i] = 0.001f;
    s[i] = Target[i] / current[i] * s[i];
  }
  SetScale(s);
}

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
  const TGLLayerManager* layers = manager_ ? manager_->LayerManager.get() : nullptr;
  if (IsGroup && layers && !layers->IsLayerVisible(Layer) && !layers->IsLayerVisible(0) && !IsGrouped) return;
  if (IsGroup && PrintOnlySelected && !(IsObjectSelected && IsObjectSelected(*this))) return;
  std::vector<TGLBaseSceneObject*> list;
  for (int i = 0; i < Count(); ++i) list.push_back(Children(i));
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
  const bool single = Count() == 1 && (dynamic_cast<TGLMaterialProxyObject*>(Children(0)) || ExportedContainer(Children(0)));
  Lines.push_back(single ? "object" : "union");
  Lines.push_back("{");
  for (int i = 0; i < Count(); ++i) {
    if (auto* c = ExportedContainer(Children(i))) c->ExportPOVRay(Lines);
    else if (auto* p = dynamic_cast<TGLMaterialProxyObject*>(Children(i))) p->ExportPOVRay(Lines);
  }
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

TGLObjectContainer* TGLqvoScene::AddGroup(TGLBaseSceneObject* Parent) {
  auto* g = static_cast<TGLObjectContainer*>((Parent ? Parent : this)->AddChild(std::make_unique<TGLObjectContainer>(manager_)));
  g->IsGroup = true;
  return g;
}

void TNameIndex::Begin(const TGLBaseSceneObject& Root) {
  if (depth_++ > 0) return;
  names_.clear();
  for (int i = 0; i < Root.Count(); ++i) AddSubtree(*Root.Children(i));
}

void TNameIndex::End() {
  if (depth_ > 0 && --depth_ == 0) names_.clear();
}

void TNameIndex::AddSubtree(const TGLBaseSceneObject& Object) {
  names_.insert(Object.Name);
  for (int i = 0; i < Object.Count(); ++i) AddSubtree(*Object.Children(i));
}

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

TGLObjectContainer* TGLqvoScene::FindByID(int ID) const { return ID == 0 ? nullptr : FindBelow(*this, ID); }

void TGLqvoScene::SaveToXML(pugi::xml_node Node) const {
  auto children = Node.append_child("sceneqvo").append_child("children");
  for (int i = 0; i < Count(); ++i)
    if (auto* c = dynamic_cast<const TGLObjectContainer*>(Children(i))) c->SaveToXML(children);
}

void TGLqvoScene::LoadFromXML(pugi::xml_node Section) {
  ClearObjects();
  if (!manager_) return;
  TIndexedLoad indexed(*this);
  for (auto o : Section.child("children").children("object")) {
    auto obj = CreatePlacedObject(TypeOf(o), *manager_);
    if (!obj) continue;
    auto* c = static_cast<TGLObjectContainer*>(AddChild(std::move(obj)));
    c->Name = o.attribute("name").value();
    Names.Add(c->Name);
    c->LoadFromXML(o);
    // Parts a class read itself (proxies and the like) count as well.
    Names.AddSubtree(*c);
  }
}

void TGLqvoScene::SaveBlockXML(const std::vector<TGLObjectContainer*>& Objects, pugi::xml_node Node) const {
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
    c->SetID(0);
    c->LoadFromXML(o);
    Names.AddSubtree(*c);
    Renumber(*c, OldIDs, NewIDs);
    loaded.push_back(c);
  }
  if (loaded.empty()) return nullptr;
  if (loaded.size() == 1) return loaded.front();
  TGLObjectContainer* group = AddGroup(this);
  for (auto* c : loaded) {
    c->MoveTo(group);
    c->IsGrouped = true;
  }
  return group;
}

void TGLqvoScene::SetSceneManager(TGLSceneManager* Manager) {
  manager_ = Manager;
  for (int i = 0; i < Count(); ++i)
    if (auto* c = dynamic_cast<TGLObjectContainer*>(Children(i))) c->SetSceneManager(Manager);
}

}  // namespace kelmoria
