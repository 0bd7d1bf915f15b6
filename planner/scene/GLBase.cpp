#include "GLBase.h"

#include <algorithm>

#include "GLSceneManager.h"
#include "GLXMLObjects.h"
#include "Translation.h"
#include "zqUtils.h"

namespace kelmoria {

TObjectDefaults ObjectDefaults;
float PaperWidth = 0.297f;
float PaperHeight = 0.21f;

// ---- layers

TGLLayerManager::TGLLayerManager() {
  LayerNames.reserve(100);
  LayerNames.push_back(_("alles anzeigen"));
  LayerNames.push_back("[1]: " + _("Standardebene"));
  for (int i = 2; i < 100; ++i) LayerNames.push_back("[" + std::to_string(i) + "]:");
}

bool TGLLayerManager::IsLayerVisible(int Layer) const {
  return std::binary_search(VisibleLayers.begin(), VisibleLayers.end(), Layer);
}

void TGLLayerManager::SaveToXML(pugi::xml_node Node) const {
  auto s = Node.append_child("layermanager");
  std::string names;
  for (const auto& n : LayerNames) names += "\"" + n + "\";";
  AddXMLValue(s, "layer_names", names);
  AddXMLValue(s, "visible_layers", IntListToXMLStr(VisibleLayers));
  AddXMLValue(s, "active", std::to_string(ActiveLayer));
}

void TGLLayerManager::LoadFromXML(pugi::xml_node Section) {
  std::vector<std::string> names;
  ExtractStringsUnquoted(";", "", Section.child("layer_names").text().get(), names);
  LayerNames = std::move(names);
  std::vector<int> visible;
  XMLStrToIntList(RequiredXMLValue(Section, "visible_layers"), visible);
  std::sort(visible.begin(), visible.end());
  visible.erase(std::unique(visible.begin(), visible.end()), visible.end());
  VisibleLayers = std::move(visible);
  if (auto a = Section.child("active")) ActiveLayer = XMLStrToInt(a.text().get());
}

// ---- lights

TGLLight::TGLLight(TGLLayerManager* LayerManager) {
  Specular = {1, 1, 1, 1};
  Ambient = {0, 0, 0, 1};
  Diffuse = {0.7f, 0.7f, 0.7f, 1};
  LightStyle = TLightStyle::lsOmni;
  if (LayerManager) Layer = LayerManager->ActiveLayer;
  auto* bulb = AddNewChild<TGLSphere>();
  bulb->SetScale({0.9f, 0.9f, 0.9f});
  bulb->Slices = 5;
  bulb->Stacks = 4;
  bulb->Radius = 0.125f;
  bulb->Material.FrontProperties.Diffuse = Diffuse;
  bulb->Material.FrontProperties.Emission = Diffuse;
  bulb->Tag = 1;
}

void TGLLight::SetShowLight(bool Value) {
  ShowLight = Value;
  for (int i = 0; i < Count(); ++i) Children(i)->Visible = Value;
}

TGLLight* TGLLightManager::AddLight() {
  if (Count() > 6) return nullptr;
  return AddNewChild<TGLLight>(owner_ ? owner_->LayerManager.get() : nullptr);
}

void TGLLightManager::SetShowLights(bool Value) {
  ShowLights = Value;
  for (int i = 0; i < Count(); ++i)
    if (auto* l = dynamic_cast<TGLLight*>(Children(i))) l->SetShowLight(Value);
}

void TGLLightManager::SaveToXML(pugi::xml_node Node) const {
  auto s = Node.append_child("lightmanager");
  AddXMLValue(s, "show_lights", BoolToXMLStr(ShowLights));
  auto children = s.append_child("children");
  for (int i = 0; i < Count(); ++i) {
    auto* l = dynamic_cast<TGLLight*>(Children(i));
    if (!l) continue;
    auto o = AddObjectElement(children, "TGLLight", l->Name);
    AddXMLValue(o, "cast_shadow", BoolToXMLStr(l->CastShadow));
    AddXMLValue(o, "layer", std::to_string(l->Layer));
    AddXMLValue(o, "color_diffuse", Vector4ToXMLStr(l->Diffuse));
    AddXMLValue(o, "position", Vector3ToXMLStr(l->Position()));
  }
}

void TGLLightManager::LoadFromXML(pugi::xml_node Section) {
  for (auto o : Section.child("children").children("object")) {
    if (std::string(o.attribute("type").value()) != "TGLLight") continue;
    TGLLight* l = AddLight();
    if (!l) continue;
    l->Name = o.attribute("name").value();
    l->CastShadow = XMLStrToBool(RequiredXMLValue(o, "cast_shadow"));
    l->Layer = XMLStrToInt(RequiredXMLValue(o, "layer"));
    if (auto c = o.child("color_diffuse")) XMLStrToVector4(c.text().get(), l->Diffuse);
    TAffineVector p = l->Position();
    if (auto c = o.child("position")) XMLStrToVector3(c.text().get(), p);
    l->SetPosition(p);
    l->Specular = l->Diffuse;
    for (int i = 0; i < l->Count(); ++i)
      if (auto* bulb = dynamic_cast<TGLCustomSceneObject*>(l->Children(i)))
        bulb->Material.FrontProperties.Diffuse = bulb->Material.FrontProperties.Emission = l->Diffuse;
  }
  SetShowLights(XMLStrToBool(RequiredXMLValue(Section, "show_lights")));
}

// ---- cameras

TGLCamera* TGLCameraManager::AddCamera(const std::string& Name) {
  auto* c = AddNewChild<TGLCamera>();
  c->Name = Name;
  return c;
}

TGLCamera* TGLCameraManager::FindCamera(const std::string& Name) const {
  for (int i = 0; i < Count(); ++i)
    if (Children(i)->Name == Name) return dynamic_cast<TGLCamera*>(Children(i));
  return nullptr;
}

TGLCamera* TGLCameraManager::ViewerCamera() const {
  return owner_ && owner_->Viewer() ? owner_->Viewer()->Camera() : nullptr;
}

void TGLCameraManager::ResetCamera(const std::string& Name) {
  TGLCamera* c = Name.empty() ? ViewerCamera() : FindCamera(Name);
  if (!c) return;
  c->SceneScale = 1;
  c->NearPlaneBias = 0.2f;
  c->DepthOfView = 200;
  c->FocalLength = 50;
  c->SetPosition(-3, 4, 5);
  c->ResetRotations();
  c->SetTurnAngle(145);
  c->SetRollAngle(0);
  c->SetPitchAngle(-15);
  c->TargetObject = nullptr;
  c->CameraStyle = TGLCameraStyle::csCustom;
  c->OnCustomPerspective = [](int, int) { return TGLCamera::TPerspective{50, 0.2f, 200}; };
}

void TGLCameraManager::SetupCamera(const std::string& Name) {
  TGLCamera* c = FindCamera(Name);
  if (!c) return;
  c->DepthOfView = 200;
  c->FocalLength = 100;
  c->SetPosition(3, 50, -3);
  c->SetDirection({0, -1, 0});
  c->SetUp({0, 0, -1});
  c->TargetObject = nullptr;
  c->CameraStyle = TGLCameraStyle::csOrthogonal;
  c->SceneScale = 0.1f;
}

void TGLCameraManager::ActivateCamera(const std::string& Name) {
  if (!owner_ || !owner_->Viewer()) return;
  const std::string name = Name.empty() ? Old3DCamera : Name;
  TGLCamera* c = FindCamera(name);
  if (!c) return;
  if (TGLCamera* old = ViewerCamera()) old->DeleteChildren();
  // A head light left on a camera the viewer no longer shows (the viewer
  // was changed meanwhile) goes too: the scene keeps exactly one.
  for (int i = 0; i < Count(); ++i) {
    auto* camera = Children(i);
    for (int k = camera->Count() - 1; k >= 0; --k)
      if (auto* l = dynamic_cast<TGLLight*>(camera->Children(k)); l && l->Layer == -2) camera->Remove(l);
  }
  owner_->Viewer()->SetCamera(c);
  auto* head = c->AddNewChild<TGLLight>(owner_->LayerManager.get());
  head->Layer = -2;
  head->SetShowLight(false);
  if (name != Std2DCameraName) Old3DCamera = name;
}

void TGLCameraManager::ClearCameras() {
  ActivateCamera(StandardCameraName);
  for (int i = Count() - 1; i >= 0; --i) {
    auto* c = Children(i);
    if (c->Name != StandardCameraName && c->Name != Std2DCameraName) {
      if (ViewerCamera() == c) owner_->Viewer()->SetCamera(FindCamera(StandardCameraName));
      Remove(c);
    }
  }
  Old3DCamera = StandardCameraName;
}

void TGLCameraManager::SaveToXML(pugi::xml_node Node) const {
  auto s = Node.append_child("cameramanager");
  auto children = s.append_child("children");
  for (int i = 0; i < Count(); ++i) {
    auto* c = dynamic_cast<TGLCamera*>(Children(i));
    if (!c || c->Name == Std2DCameraName) continue;
    auto o = AddObjectElement(children, "TGLCamera", c->Name);
    AddXMLValue(o, "position", Vector3ToXMLStr(c->Position()));
    AddXMLValue(o, "up", Vector3ToXMLStr(c->Up()));
    AddXMLValue(o, "direction", Vector3ToXMLStr(c->Direction()));
    AddXMLValue(o, "active", BoolToXMLStr(c->Name == Old3DCamera));
  }
}

void TGLCameraManager::LoadFromXML(pugi::xml_node Section) {
  ActivatedOnLoad.clear();
  for (auto o : Section.child("children").children("object")) {
    if (std::string(o.attribute("type").value()) != "TGLCamera") continue;
    const std::string name = o.attribute("name").value();
    if (name == Std2DCameraName) continue;
    TGLCamera* c = name == StandardCameraName ? FindCamera(name) : nullptr;
    if (!c) c = FindCamera(name) ? FindCamera(name) : AddCamera(name);
    ResetCamera(name);
    TAffineVector v;
    if (auto p = o.child("position")) XMLStrToVector3(p.text().get(), v), c->SetPosition(v);
    if (auto p = o.child("up")) XMLStrToVector3(p.text().get(), v), c->SetUp(v);
    if (auto p = o.child("direction")) XMLStrToVector3(p.text().get(), v), c->SetDirection(v);
    if (XMLStrToBool(RequiredXMLValue(o, "active"))) {
      Old3DCamera = ActivatedOnLoad = name;
      ActivateCamera(name);
    }
  }
}

// ---- grid

void TGLGrid::SetDefaults() {
  Name = "StdGrid";
  Visible = false;
  XSamplingScale = YSamplingScale = ZSamplingScale = {0, 30, 0.1f};
  SetPosition(0, -0.005f, 0);
  LineColor = {192 / 255.0f, 192 / 255.0f, 192 / 255.0f, 1};
  ShowAxes = true;
  Parts = static_cast<int>(TGLGridPart::gpX) | static_cast<int>(TGLGridPart::gpY);
  UseGrid = true;
}

// ---- undo

void TGLUndoObject::Undo(std::uint8_t Operation, int, TUndoData*) {
  if (Operation == 1 && Object && Object->Parent()) {
    Object->Parent()->Remove(Object);  // the removed object goes here
    Object = nullptr;
  }
}

}  // namespace kelmoria
