/*
 * Implements the planner scene's layers, lights, cameras, grid, drawing overlay and undo records.
 * The layer manager keeps the sorted list of visible layers, from which each light works out
 * whether it shines. The camera manager swaps the viewer's camera and hangs one head light on
 * whichever camera is shown. Layers, lights and cameras are read from XML or from the older
 * begin/end text blocks, and lights and cameras also go out as POV-Ray and X3D. Undo records hold
 * a copy or the removed object itself, and point the history's earlier records at whatever object
 * now stands for the old one.
 */
#include "GLBase.h"

#include <algorithm>

#include <cmath>

#include <QPainter>

#include "GLMaterialProxyObject.h"
#include "GLSceneManager.h"
#include "GLXMLObjects.h"
#include "POVRayText.h"
#include "X3DEncodings.h"
#include "filesloadsave.h"
#include "Translation.h"
#include "zqUtils.h"

namespace kelmoria {

TObjectDefaults ObjectDefaults;
TPlannerDefaults PlannerDefaults;
float PaperWidth = 0.297f;
float PaperHeight = 0.21f;

// ---- layers

TGLLayerManager::TGLLayerManager() {
  // The index in both lists is the layer number, so entry 0, which stands for showing everything,
  // has to stay in front. Only Checked is set here; VisibleLayers is derived from it by
  // ReadVisibleLayers.
  LayerNames.reserve(100);
  LayerNames.push_back(_("alles anzeigen"));
  LayerNames.push_back("[1]: " + _("Standardebene"));
  for (int i = 2; i < 100; ++i) LayerNames.push_back("[" + std::to_string(i) + "]:");
  Checked.assign(100, false);
  Checked[0] = true;
}

// Rebuilds VisibleLayers from the check marks in ascending order, which the binary search in
// IsLayerVisible relies on. Call it after changing Checked directly, or lights go on using the old
// list.
void TGLLayerManager::ReadVisibleLayers() {
  VisibleLayers.clear();
  for (std::size_t i = 0; i < Checked.size() && i < 100; ++i)
    if (Checked[i]) VisibleLayers.push_back(static_cast<int>(i));
  if (OnVisibleLayersChanged) OnVisibleLayersChanged();
}

// Returns the part after "]: ". For "[1]: Wand" the mark is found at 2 and the name starts at 5;
// "[2]:" has only 4 characters, so an unnamed layer gives an empty string, as does a number
// outside the list.
std::string TGLLayerManager::LayerName(int Layer) const {
  if (Layer < 0 || Layer >= static_cast<int>(LayerNames.size())) return {};
  const std::string& e = LayerNames[static_cast<std::size_t>(Layer)];
  const auto p = e.find("]:");
  return p == std::string::npos || p + 3 > e.size() ? std::string() : e.substr(p + 3);
}

void TGLLayerManager::Rename(int Layer, const std::string& Name) {
  if (Layer < 1 || Layer >= static_cast<int>(LayerNames.size())) return;
  LayerNames[static_cast<std::size_t>(Layer)] = "[" + std::to_string(Layer) + "]: " + Name;
}

// Layer 0 is refused because it is the show-everything switch and nothing can be drawn on it as a
// layer. The new active layer is also checked, so that what is added to it can be seen.
void TGLLayerManager::SetActiveLayer(int Layer) {
  if (Layer < 1 || Layer >= static_cast<int>(Checked.size())) return;
  ActiveLayer = Layer;
  Checked[static_cast<std::size_t>(Layer)] = true;
  ReadVisibleLayers();
}

namespace {
bool NeedsEscape(const std::string& s) { return s.find_first_of(";\"") != std::string::npos; }

// The percent sign is encoded along with the two separators, as otherwise a name that already
// contains "%3B" would come back as ";". Example: a;b% becomes a%3Bb%25.
std::string PercentEncoded(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '%') out += "%25";
    else if (c == ';') out += "%3B";
    else if (c == '"') out += "%22";
    else out += c;
  }
  return out;
}

// Decodes in a single pass and does not look at its own output again: "%253B" gives "%" and then
// the plain characters "3B", so the name "%3B" survives. Any other use of "%" is kept as it
// stands.
std::string PercentDecoded(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() + 0 && s.compare(i, 3, "%25") == 0) out += '%', i += 2;
    else if (s[i] == '%' && s.compare(i, 3, "%3B") == 0) out += ';', i += 2;
    else if (s[i] == '%' && s.compare(i, 3, "%22") == 0) out += '"', i += 2;
    else out += s[i];
  }
  return out;
}
}  // namespace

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
  // The plain list splits such names at the ";": older readers keep that,
  // this reader takes the encoded list.
  if (std::any_of(LayerNames.begin(), LayerNames.end(), NeedsEscape)) {
    std::string escaped;
    for (const auto& n : LayerNames) escaped += "\"" + PercentEncoded(n) + "\";";
    AddXMLValue(s, "layer_names_escaped", escaped);
  }
}

// Prefers the encoded name list and falls back to the plain one. The names replace the present
// list as a whole, so it may end up with fewer than 100 entries.
void TGLLayerManager::LoadFromXML(pugi::xml_node Section) {
  std::vector<std::string> names;
  if (auto escaped = Section.child("layer_names_escaped")) {
    ExtractStringsUnquoted(";", "", escaped.text().get(), names);
    for (auto& n : names) n = PercentDecoded(n);
  } else {
    ExtractStringsUnquoted(";", "", Section.child("layer_names").text().get(), names);
  }
  LayerNames = std::move(names);
  std::vector<int> visible;
  XMLStrToIntList(RequiredXMLValue(Section, "visible_layers"), visible);
  // The file's order is not relied on: the list is sorted and freed of duplicates because
  // IsLayerVisible searches it by bisection. Checked is then rebuilt from it, ignoring numbers
  // outside 0 to 99.
  std::sort(visible.begin(), visible.end());
  visible.erase(std::unique(visible.begin(), visible.end()), visible.end());
  VisibleLayers = std::move(visible);
  Checked.assign(100, false);
  for (int v : VisibleLayers)
    if (v >= 0 && v < 100) Checked[static_cast<std::size_t>(v)] = true;
  if (auto a = Section.child("active")) ActiveLayer = XMLStrToInt(a.text().get());
}

// Reads the older text form and returns false as soon as a value cannot be read. Layers read
// before that keep their new names. Only Checked is updated, so VisibleLayers follows with the
// next ReadVisibleLayers.
bool TGLLayerManager::LoadLegacy(const std::vector<std::string>& Lines) {
  std::vector<std::string> block;
  for (int i = 0; i < static_cast<int>(Lines.size()); ++i) {
    if (LegacyLower(Lines[static_cast<std::size_t>(i)]) != "begin tebene") continue;
    if (!ExtractBeginEndBlock(Lines, block, "tebene", i)) break;
    for (const auto& l : block) {
      if (LegacyKeyIs(l, "ebene=")) {
        int n = 0;
        bool on = false;
        std::string name;
        if (!GetValueIntBool(l, n, name, on)) return false;
        // Numbers that do not fit the 100 check marks are skipped without failing the load. The
        // name list is filled up with numbered entries as far as needed, since an XML load may
        // have left it shorter.
        if (n < 0 || n >= 100) continue;
        while (LayerNames.size() <= static_cast<std::size_t>(n)) LayerNames.push_back("[" + std::to_string(LayerNames.size()) + "]:");
        LayerNames[static_cast<std::size_t>(n)] = "[" + std::to_string(n) + "]: " + name;
        if (on) Checked[static_cast<std::size_t>(n)] = true;
      } else if (LegacyKeyIs(l, "aktivebene=")) {
        if (!ReadLegacyIntValue(l, ActiveLayer)) return false;
      }
    }
  }
  return true;
}

// ---- lights

TGLLight::TGLLight(TGLLayerManager* LayerManager) {
  Specular = {1, 1, 1, 1};
  Ambient = {0, 0, 0, 1};
  Diffuse = {0.7f, 0.7f, 0.7f, 1};
  LightStyle = TLightStyle::lsOmni;
  this->LayerManager = LayerManager;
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

// A light shines if it is the head light (layer -2), has no layer manager, or if either layer 0 or
// its own layer is visible. The bulb additionally needs ShowLight, so a light can shine with its
// bulb hidden.
void TGLLight::UpdateShining() {
  const bool on = Layer == -2 || !LayerManager || LayerManager->IsLayerVisible(0) || LayerManager->IsLayerVisible(Layer);
  Shining = on;
  for (int i = 0; i < Count(); ++i) Children(i)->Visible = on && ShowLight;
}

// Copies the light's settings and the look of the first bulb, but neither name nor rotation. The
// layer manager is shared, not duplicated. A source that is not a light leaves this object
// unchanged.
void TGLLight::Assign(const TGLBaseSceneObject& Source) {
  auto* l = dynamic_cast<const TGLLight*>(&Source);
  if (!l) return;
  CastShadow = l->CastShadow;
  Layer = l->Layer;
  LayerManager = l->LayerManager;
  ShowLight = l->ShowLight;
  SpotDirection = l->SpotDirection;
  SpotExponent = l->SpotExponent;
  SpotCutOff = l->SpotCutOff;
  ConstAttenuation = l->ConstAttenuation;
  LinearAttenuation = l->LinearAttenuation;
  QuadraticAttenuation = l->QuadraticAttenuation;
  Ambient = l->Ambient;
  Diffuse = l->Diffuse;
  Specular = l->Specular;
  LightStyle = l->LightStyle;
  Shining = l->Shining;
  SetPosition(l->Position());
  auto* bulb = Count() > 0 ? dynamic_cast<TGLSphere*>(Children(0)) : nullptr;
  auto* from = l->Count() > 0 ? dynamic_cast<const TGLSphere*>(l->Children(0)) : nullptr;
  if (bulb && from) {
    bulb->Material = from->Material;
    bulb->Visible = from->Visible;
  }
}

TGLLight* TGLLightManager::AddLight() {
  // Seven lights are the limit here, because the head light on the viewer's camera is an eighth.
  // That one is a child of the camera and so is not in this count. Callers have to expect a null
  // result.
  if (Count() > 6) {
    if (const auto& message = PlannerSceneSlots().SceneErrorMessage) message(_("Maximale Anzahl von 7(8) Lichtquellen ereicht!"));
    return nullptr;
  }
  auto* light = AddNewChild<TGLLight>(owner_ ? owner_->LayerManager.get() : nullptr);
  light->UpdateShining();
  return light;
}

void TGLLightManager::SetDefaultPosition(TGLLight* Light) {
  if (Light) Light->SetPosition(5, -1, 4);
}

// Shares a total brightness of 1 among the lights: four lights get 0.25 each, while a single one
// gets 0.7. Bulbs take the same colour so that they match their light.
void TGLLightManager::BalanceIntensity() {
  const float a = Count() >= 2 ? 1.0f / static_cast<float>(Count()) : 0.7f;
  for (int i = 0; i < Count(); ++i)
    if (auto* l = dynamic_cast<TGLLight*>(Children(i))) {
      l->Diffuse = {a, a, a, 1};
      for (int k = 0; k < l->Count(); ++k)
        if (auto* bulb = dynamic_cast<TGLCustomSceneObject*>(l->Children(k)))
          bulb->Material.FrontProperties.Diffuse = bulb->Material.FrontProperties.Emission = l->Diffuse;
    }
}

bool TGLLightManager::LoadLegacy(const std::vector<std::string>& Lines) {
  std::vector<std::string> block;
  bool ok = true;
  for (int i = 0; ok && i < static_cast<int>(Lines.size()); ++i) {
    if (LegacyLower(Lines[static_cast<std::size_t>(i)]) != "begin tlicht") continue;
    if (!ExtractBeginEndBlock(Lines, block, "tlicht", i)) break;
    // Declared inside the loop, so a block without one of these keys gets the defaults: layer 1,
    // the origin and switched on.
    int layer = 1;
    std::array<float, 3> t{0, 0, 0};
    bool active = true;
    for (const auto& l : block) {
      if (LegacyKeyIs(l, "qvo_ebene=")) ok = ReadLegacyIntValue(l, layer);
      else if (l.rfind("qvo_transl=", 0) == 0) ok = GetValueVector(l, t);
      else if (l.rfind("3hlf_aktiv=", 0) == 0) ok = GetValueBoolean(l, active);
      if (!ok) break;
    }
    // Blocks beyond the seventh light are still parsed, so a bad value in them makes the load
    // fail, but they create no light and raise no message.
    if (!ok || Count() >= 7) continue;
    if (TGLLight* light = AddLight()) {
      // The second and third coordinates change places and all are divided by 1000: 1000, 2000,
      // 3000 becomes 1, 3, 2.
      light->SetPosition(t[0] / 1000, t[2] / 1000, t[1] / 1000);
      light->Visible = active;
      light->Layer = layer;
    }
  }
  // A scene without any light would be dark, so one is created at the default position, even when
  // reading failed.
  if (Count() == 0) SetDefaultPosition(AddLight());
  for (int i = 0; i < Count(); ++i)
    if (auto* l = dynamic_cast<TGLLight*>(Children(i))) l->UpdateShining();
  return ok;
}

void TGLLightManager::ExportPOVRay(std::vector<std::string>& Lines, bool AreaShadows, int Steps) const {
  Lines.push_back("//Lichter");
  const bool area = AreaShadows;
  const int steps = Steps;
  for (int i = 0; i < Count(); ++i) {
    auto* l = dynamic_cast<TGLLight*>(Children(i));
    if (!l) continue;
    const TAffineVector& p = l->Position();
    Lines.push_back("light_source");
    Lines.push_back("{");
    // Lights are stored with their height in the third coordinate, while the exported scene has it
    // in the second. The default position 5, -1, 4 is therefore written as 5, 4, 1. ExportX3D
    // turns lights the same way.
    Lines.push_back("\t" + POVVectorStr({p[0], p[2], -p[1]}));
    Lines.push_back("\t" + POVVectorStr({l->Diffuse[0], l->Diffuse[1], l->Diffuse[2]}));
    // Three cases: a soft shadow needs both the light's own switch and AreaShadows, a light that
    // casts none is marked shadowless, and the remaining lights keep the renderer's ordinary hard
    // shadow.
    if (l->CastShadow && area) {
      const std::string n = std::to_string(steps);
      Lines.push_back("\tarea_light <0.2, 0, 0>, <0, 0, 0.2>, " + n + ", " + n);
      Lines.push_back("\tadaptive " + n);
      Lines.push_back("\tjitter");
      Lines.push_back("\tcircular");
      Lines.push_back("\torient");
    } else if (!l->CastShadow) {
      Lines.push_back("\tshadowless");
    }
    Lines.push_back("}");
    Lines.push_back("");
    Lines.push_back("");
  }
  Lines.push_back("");
}

void TGLLightManager::ExportX3D(pugi::xml_node Parent) const {
  for (int i = 0; i < Count(); ++i) {
    auto* l = dynamic_cast<TGLLight*>(Children(i));
    if (!l) continue;
    const TAffineVector& p = l->Position();
    auto e = Parent.append_child("PointLight");
    e.append_attribute("location") = X3DPointText({p[0], p[2], -p[1]}).c_str();
    e.append_attribute("color") = X3DPointText({l->Diffuse[0], l->Diffuse[1], l->Diffuse[2]}).c_str();
  }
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

// Adds the stored lights to those already present; AddLight turns down any beyond seven and these
// are skipped. Only what SaveToXML writes is restored, so the specular colour and the bulb's
// colours are taken from the diffuse colour.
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
  // This makes the bulbs of all lights visible or not without regard to layers. UpdateShining has
  // to run after it, to hide the bulbs of lights on hidden layers again.
  SetShowLights(XMLStrToBool(RequiredXMLValue(Section, "show_lights")));
  for (int i = 0; i < Count(); ++i)
    if (auto* l = dynamic_cast<TGLLight*>(Children(i))) l->UpdateShining();
}

// ---- cameras

TGLCamera* TGLCameraManager::AddCamera(const std::string& Name) {
  auto* c = AddNewChild<TGLCamera>();
  c->Name = Name;
  // The two built-in cameras stay out of CameraList. Other names go in once, at their sorted
  // place.
  if (Name != Std2DCameraName && Name != StandardCameraName &&
      std::find(CameraList.begin(), CameraList.end(), Name) == CameraList.end()) {
    CameraList.insert(std::upper_bound(CameraList.begin(), CameraList.end(), Name), Name);
  }
  return c;
}

// Takes the lowest free number, so gaps are filled: with numbers 1 and 3 in use the result ends in
// _2.
std::string TGLCameraManager::NextCameraName() const {
  for (int n = 1;; ++n) {
    const std::string name = _("Kamera") + "_" + std::to_string(n);
    if (!FindCamera(name)) return name;
  }
}

TGLCamera* TGLCameraManager::AddCameraFromWindow() {
  const std::string name = NextCameraName();
  TGLCamera* c = AddCamera(name);
  ResetCamera(name);
  ActivateCamera(name);
  return c;
}

// Deletes the camera named in SelectedCamera. The built-in ones are refused, since other methods
// fall back on them. Without an OnConfirm handler it deletes without asking.
void TGLCameraManager::DeleteCamera() {
  const std::string name = SelectedCamera;
  if (name.empty() || name == StandardCameraName || name == Std2DCameraName) return;
  TGLCamera* c = FindCamera(name);
  if (!c) return;
  if (OnConfirm && !OnConfirm(_("Ausgewählte Kamera wirklich löschen?"), _("löschen?"))) return;
  // The viewer must be moved to another camera before this one is removed, or it would be left
  // pointing at a destroyed object.
  if (ViewerCamera() == c) ActivateCamera(StandardCameraName);
  Remove(c);
  CameraList.erase(std::remove(CameraList.begin(), CameraList.end(), name), CameraList.end());
  SelectedCamera.clear();
}

bool TGLCameraManager::LoadLegacy(const std::vector<std::string>& Lines) {
  std::vector<std::string> block;
  std::array<float, 3> rot{0, 0, 0}, transl{0, 0, 0};
  int angle = 0;
  bool ok = true;
  for (int i = 0; ok && i < static_cast<int>(Lines.size()); ++i) {
    if (LegacyLower(Lines[static_cast<std::size_t>(i)]) != "begin tkamera") continue;
    if (!ExtractBeginEndBlock(Lines, block, "tkamera", i)) break;
    bool active = false;
    for (const auto& l : block) {
      if (LegacyKeyIs(l, "qvo_rotat=")) ok = GetValueVector(l, rot);
      else if (l.rfind("qvo_transl=", 0) == 0) ok = GetValueVector(l, transl);
      else if (l.rfind("3hlf_aktiv=", 0) == 0) ok = GetValueBoolean(l, active);
      else if (l.rfind("3cam_v_angel=", 0) == 0) ok = ReadLegacyIntValue(l, angle);
      if (!ok) break;
    }
    if (!ok) break;
    // The number comes from the cameras present: with the two built-in ones the first block gives
    // _1. If that name is already taken the block is skipped.
    const std::string name = _("Kamera") + "_" + std::to_string(Count() - 1);
    if (FindCamera(name)) continue;
    TGLCamera* c = AddCamera(name);
    constexpr double toDegrees = 180 / M_PI;
    c->FocalLength = static_cast<float>(180 - angle);
    c->SetPosition(transl[0] / 1000, transl[1] / 1000, -transl[2] / 1000);
    c->ResetRotations();
    // The stored angles are radians and are converted to degrees, with the turn counted from the
    // opposite direction: a stored turn of pi/2 gives 180 - 90 = 90. Pitch and roll only change
    // sign.
    c->SetTurnAngle(static_cast<float>(180 - rot[1] * toDegrees));
    c->SetRollAngle(static_cast<float>(-(rot[2] * toDegrees)));
    c->SetUp({0, 1, 0});
    c->SetPitchAngle(static_cast<float>(-(rot[0] * toDegrees)));
    if (active) CheckedCamera = name;
  }
  // The empty name selects CheckedCamera, which is the last block marked active, or else the 3D
  // camera used before.
  ActivateCamera("");
  return ok;
}

// Writes the viewer's camera, or nothing if there is none. The camera is aimed while it sits at
// the origin and is moved afterwards, so look_at takes a direction and not a point in the scene.
void TGLCameraManager::ExportPOVRay(std::vector<std::string>& Lines) const {
  TGLCamera* c = ViewerCamera();
  if (!c) return;
  TAffineVector d = c->Direction();
  // With a target the view direction is the difference from camera to target; the camera's own
  // Direction is not used then.
  if (c->TargetObject) {
    const TAffineVector t = c->TargetObject->AbsolutePosition(), p = c->AbsolutePosition();
    d = {t[0] - p[0], t[1] - p[1], t[2] - p[2]};
  }
  Lines.insert(Lines.end(), {"//Aktive Kamera", "camera", "{", "\tlocation <0,0,0>", "\tdirection <0,0,-1>",
                             "\tright x*image_width/image_height"});
  // The frame above is right-handed like the scene's, so the view
  // direction goes over unchanged (a mirrored x looked past the scene).
  Lines.push_back("\tlook_at " + POVVectorStr(d));
  Lines.push_back("\ttranslate " + POVVectorStr(c->Position()));
  Lines.push_back("}");
  Lines.push_back("");
  // Takes the part of the head light, which is not among the light manager's children and so is
  // missing from its export: a grey light at the camera, without shadows.
  Lines.push_back("light_source");
  Lines.push_back("{");
  Lines.push_back("\t" + POVVectorStr(c->Position()));
  Lines.push_back("\t" + POVVectorStr({0.5f, 0.5f, 0.5f}));
  Lines.push_back("\tshadowless");
  Lines.push_back("}");
  Lines.push_back("");
}

void TGLCameraManager::ExportX3D(pugi::xml_node Parent) const {
  auto v = Parent.append_child("Viewpoint");
  v.append_attribute("description") = StandardCameraName;
  // The viewpoint depends on the floor's size and not on any camera: a floor scaled 8 by 6 gives
  // "4 1.8 6". Without a floor both lengths count as 0.
  const TGLPlane* floor = owner_ ? owner_->Floor : nullptr;
  const float w = floor ? floor->Scale()[0] : 0, h = floor ? floor->Scale()[1] : 0;
  v.append_attribute("position") = (POVFloatStr(w / 2) + " 1.8 " + POVFloatStr(h)).c_str();
}

TGLCamera* TGLCameraManager::FindCamera(const std::string& Name) const {
  for (int i = 0; i < Count(); ++i)
    if (Children(i)->Name == Name) return dynamic_cast<TGLCamera*>(Children(i));
  return nullptr;
}

TGLCamera* TGLCameraManager::ViewerCamera() const {
  return owner_ && owner_->Viewer() ? owner_->Viewer()->Camera() : nullptr;
}

// Puts a camera back to the standard 3D view; an empty name means the one the viewer shows. It
// also undoes what SetupCamera sets, such as the orthogonal style and the scene scale.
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
  // The callback returns fixed numbers, the same three that are set above as FocalLength,
  // NearPlaneBias and DepthOfView. Change them in both places to keep them in agreement.
  c->OnCustomPerspective = [](int, int) { return TGLCamera::TPerspective{50, 0.2f, 200}; };
}

// Sets up the plan view: an orthogonal camera high above the scene, looking straight down.
void TGLCameraManager::SetupCamera(const std::string& Name) {
  TGLCamera* c = FindCamera(Name);
  if (!c) return;
  c->DepthOfView = 200;
  c->FocalLength = 100;
  c->SetPosition(3, 50, -3);
  c->SetDirection({0, -1, 0});
  // The view runs along the y axis, so y cannot serve as the up vector as it does for the 3D
  // cameras; -z becomes the top of the picture.
  c->SetUp({0, 0, -1});
  c->TargetObject = nullptr;
  c->CameraStyle = TGLCameraStyle::csOrthogonal;
  c->SceneScale = 0.1f;
}

// Makes a camera the viewer's and moves the head light to it. Nothing changes without a viewer or
// if the name is unknown. All children of the camera shown before are deleted, so nothing lasting
// may be attached to a camera.
void TGLCameraManager::ActivateCamera(const std::string& Name) {
  if (!owner_ || !owner_->Viewer()) return;
  std::string name = Name;
  if (name.empty()) name = FindCamera(CheckedCamera) ? CheckedCamera : Old3DCamera;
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
  // Layer -2 marks the head light: UpdateShining keeps it on whatever layers are visible, and the
  // loop above finds it by this number. Its bulb is hidden, as it would sit right at the eye.
  head->Layer = -2;
  head->SetShowLight(false);
  // The plan camera is not remembered, so activating the empty name leads back from the plan to
  // the last 3D view.
  if (name != Std2DCameraName) Old3DCamera = CheckedCamera = name;
}

// Removes all cameras but the two built-in ones. The standard camera is activated first so that
// the viewer does not hold one of those being removed; the check in the loop covers the case that
// this did not succeed. Counting down keeps the remaining indices valid.
void TGLCameraManager::ClearCameras() {
  ActivateCamera(StandardCameraName);
  for (int i = Count() - 1; i >= 0; --i) {
    auto* c = Children(i);
    if (c->Name != StandardCameraName && c->Name != Std2DCameraName) {
      if (ViewerCamera() == c) owner_->Viewer()->SetCamera(FindCamera(StandardCameraName));
      CameraList.erase(std::remove(CameraList.begin(), CameraList.end(), c->Name), CameraList.end());
      Remove(c);
    }
  }
  Old3DCamera = CheckedCamera = StandardCameraName;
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
    // Compares with the last 3D camera rather than the viewer's present one, so a drawing saved in
    // plan view still records which 3D view to open.
    AddXMLValue(o, "active", BoolToXMLStr(c->Name == Old3DCamera));
  }
}

// Existing cameras are reused by name and others created. Each is reset first, so values missing
// in the file are the standard ones. If several are marked active the last one wins, and
// ActivatedOnLoad stays empty if none is.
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
      // Set before activating because ActivateCamera returns early without a viewer; the names are
      // then still known for later.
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
  // Slightly below height 0, so that the grid lines do not lie in one plane with surfaces drawn at
  // that height.
  SetPosition(0, -0.005f, 0);
  LineColor = {192 / 255.0f, 192 / 255.0f, 192 / 255.0f, 1};
  ShowAxes = true;
  Parts = static_cast<int>(TGLGridPart::gpX) | static_cast<int>(TGLGridPart::gpY);
  UseGrid = true;
}

// ---- drawing canvas

void TGLMyCanvas::SetAddBox(bool Value) {
  // Starting or ending a box forgets the typed sizes, so the mouse governs both axes again.
  // SetDrawLines does the same for lines and also drops the points collected.
  addBox_ = Value;
  WidthEntered = DepthEntered = false;
}

void TGLMyCanvas::SetDrawLines(bool Value) {
  drawLines_ = Value;
  PointList.clear();
  DeltaXEntered = DeltaYEntered = false;
}

// A typed width fixes the corner relative to StartPoint. The flag keeps DrawOverlay from
// overwriting this axis with the mouse position, while the other axis goes on following the mouse.
void TGLMyCanvas::SetBreite(float Value) {
  WidthEntered = true;
  CurrentPoint[0] = StartPoint[0] + Value;
}

void TGLMyCanvas::SetTiefe(float Value) {
  DepthEntered = true;
  CurrentPoint[1] = StartPoint[1] + Value;
}

// The vector from the last fixed point to the current one, on which the length and angle methods
// build. Without a point it is zero.
TAffineVector TGLMyCanvas::Segment() const {
  if (PointList.empty()) return {0, 0, 0};
  return VectorSubtract(CurrentPoint, PointList.back());
}

float TGLMyCanvas::DeltaX() const { return Segment()[0]; }
float TGLMyCanvas::DeltaY() const { return Segment()[1]; }
float TGLMyCanvas::Laenge() const { return VectorLength(Segment()); }

float TGLMyCanvas::Winkel() const {
  const auto v = Segment();
  const float length = VectorLength(v);
  // A segment of no length has no direction: 0.
  if (length <= 0) return 0;
  // The clamp catches rounding that takes the quotient just past 1 or -1, where acos has no
  // result. Angles count as negative towards positive y: the segment 0, 1 gives -90 and 0, -1
  // gives 90.
  const float a = static_cast<float>(std::acos(std::clamp(v[0] / length, -1.f, 1.f)) * 180 / M_PI);
  return v[1] > 0 ? -a : a;
}

void TGLMyCanvas::SetDeltaX(float Value) {
  if (PointList.empty()) return;
  DeltaXEntered = true;
  CurrentPoint[0] = PointList.back()[0] + Value;
}

void TGLMyCanvas::SetDeltaY(float Value) {
  if (PointList.empty()) return;
  DeltaYEntered = true;
  CurrentPoint[1] = PointList.back()[1] + Value;
}

// Scales the segment and keeps its direction: 3, 4 set to length 10 becomes 6, 8. A segment of no
// length has no direction to keep and is left alone. Both axes are marked as typed, or the next
// mouse position would undo the length.
void TGLMyCanvas::SetLaenge(float Value) {
  const auto v = Segment();
  const float length = VectorLength(v);
  if (PointList.empty() || length <= 0) return;
  DeltaXEntered = DeltaYEntered = true;
  CurrentPoint = VectorAdd(PointList.back(), VectorScale(v, Value / length));
}

void TGLMyCanvas::SetWinkel(float Value) {
  if (PointList.empty()) return;
  DeltaXEntered = DeltaYEntered = true;
  const auto v = Segment();
  // Turns by the difference between the wanted and the present angle, keeping the length and the
  // sign rule of Winkel: the segment 1, 0 set to 90 becomes 0, -1.
  const double d = (Value - Winkel()) * M_PI / 180;
  const TAffineVector r{static_cast<float>(v[0] * std::cos(d) + v[1] * std::sin(d)),
                        static_cast<float>(v[1] * std::cos(d) - v[0] * std::sin(d)), v[2]};
  CurrentPoint = VectorAdd(PointList.back(), r);
}

// Drawing also updates state: CurrentPoint is set here from the mouse and the listeners are told,
// so that entry fields follow the movement. The point has to be set before the last line or the
// box is drawn, or these would lag behind the mouse.
void TGLMyCanvas::DrawOverlay(QPainter& Canvas, const TOverlayView& View) {
  if (!IsDrawing() || !View.Project) return;
  Canvas.save();
  Canvas.setBrush(Qt::NoBrush);
  if (Crosshair) {
    Canvas.setPen(QPen(Qt::red, 1));
    Canvas.drawLine(QPointF(View.Mouse.x(), 0), QPointF(View.Mouse.x(), View.Height));
    Canvas.drawLine(QPointF(0, View.Mouse.y()), QPointF(View.Width, View.Mouse.y()));
  }
  // The mouse's plan point; typed values win on their axes.
  auto mousePoint = [&](bool TypedX, bool TypedY, const TAffineVector* AxisFrom) {
    TAffineVector p = View.ToPlan ? View.ToPlan(View.Mouse) : CurrentPoint;
    // With Ctrl the line is held to the axis of the larger movement: from the last point a move of
    // 3, 1 becomes 3, 0. Equal movements keep x fixed.
    if (AxisFrom) {
      if (std::abs(p[1] - (*AxisFrom)[1]) >= std::abs(p[0] - (*AxisFrom)[0])) p[0] = (*AxisFrom)[0];
      else p[1] = (*AxisFrom)[1];
    }
    if (!TypedX) CurrentPoint[0] = p[0];
    if (!TypedY) CurrentPoint[1] = p[1];
  };
  if (drawLines_ && !PointList.empty()) {
    Canvas.setPen(QPen(Qt::red, 1));
    for (std::size_t i = 1; i < PointList.size(); ++i) Canvas.drawLine(View.Project(PointList[i - 1]), View.Project(PointList[i]));
    mousePoint(DeltaXEntered, DeltaYEntered, View.Ctrl ? &PointList.back() : nullptr);
    Canvas.drawLine(View.Project(PointList.back()), View.Project(CurrentPoint));
    if (OnPropertiesChanged) OnPropertiesChanged();
  }
  // A selection box takes precedence over a box being drawn. It uses screen points only and leaves
  // CurrentPoint alone.
  if (BoxSelect) {
    Canvas.setPen(QPen(Qt::blue, 1));
    Canvas.drawRect(QRectF(QPointF(BoxScreenStart[0], BoxScreenStart[1]), View.Mouse).normalized());
  } else if (addBox_) {
    Canvas.setPen(QPen(Qt::red, 1));
    mousePoint(WidthEntered, DepthEntered, nullptr);
    const QPointF start = View.Project(StartPoint);
    // Projected anew at each drawing, so the first corner stays on its plan point when the view is
    // moved or zoomed.
    BoxScreenStart = {static_cast<float>(std::round(start.x())), static_cast<float>(std::round(start.y())), 0};
    Canvas.drawRect(QRectF(QPointF(BoxScreenStart[0], BoxScreenStart[1]), View.Project(CurrentPoint)).normalized());
    if (OnPropertiesChanged) OnPropertiesChanged();
  }
  Canvas.restore();
}

// ---- undo

namespace {
// Undo copies stand in for live objects: they keep ids, and blocks stay
// while proxies are re-bound.
struct TUndoCopySwitches {
  // The global switches are remembered before the constructor changes them and put back by the
  // destructor, so every way out of the scope restores them.
  bool newID = NewIDOnAssign, autoFree = AutoFreeUnusedBlocks;
  explicit TUndoCopySwitches(TGLSceneManager* m) : manager(m) {
    NewIDOnAssign = false;
    AutoFreeUnusedBlocks = false;
    if (manager && manager->Slots.SetCopySwitches) manager->Slots.SetCopySwitches(false);
  }
  ~TUndoCopySwitches() {
    NewIDOnAssign = newID;
    AutoFreeUnusedBlocks = autoFree;
    if (manager && manager->Slots.SetCopySwitches) manager->Slots.SetCopySwitches(true);
  }
  // A copy would put the switches back a second time when destroyed.
  TUndoCopySwitches(const TUndoCopySwitches&) = delete;
  TUndoCopySwitches& operator=(const TUndoCopySwitches&) = delete;
  TGLSceneManager* manager;
};

// Walks up from the object to the nearest container that knows its scene manager.
TGLSceneManager* ManagerOf(const TGLBaseSceneObject* Object) {
  for (; Object; Object = Object->Parent())
    if (auto* c = dynamic_cast<const TGLObjectContainer*>(Object); c && c->SceneManager()) return c->SceneManager();
  return nullptr;
}

// A snapshot or a removed object has no parents to walk up, so the search goes on from the place
// it belonged to, and at last asks that parent's scene.
TGLSceneManager* ManagerOf(const TGLBaseSceneObject* Object, const TGLBaseSceneObject* Parent) {
  if (auto* m = ManagerOf(Object)) return m;
  if (auto* m = ManagerOf(Parent)) return m;
  return Parent ? dynamic_cast<TGLSceneManager*>(Parent->Scene()) : nullptr;
}
}  // namespace

TGLUndoObject::TGLUndoObject(TGLBaseSceneObject* Object, TUndo* History, bool TakeSnapshot, bool GroupOp, bool Retarget)
    : Object(Object), history_(History), groupOp_(GroupOp) {
  if (!TakeSnapshot || !Object) return;
  parent_ = Object->Parent();
  // The copy must carry the same ids as the original, since group members are later found by id,
  // and making it must not free any blocks.
  TUndoCopySwitches off(ManagerOf(Object, parent_));
  snapshot_ = Object->Clone();
  if (!snapshot_) return;
  // The interactor's selection box and edit highlighting are not part of the state.
  for (int i = snapshot_->Count() - 1; i >= 0; --i)
    if (auto* l = dynamic_cast<TGLLines*>(snapshot_->Children(i)); l && l->Tag == 201) snapshot_->Remove(l);
  if (auto* p = dynamic_cast<TGLMaterialProxyObject*>(snapshot_.get())) p->SetEditMaterial(false);
  if (auto* c = dynamic_cast<TGLObjectContainer*>(snapshot_.get())) c->SetEditMaterial(false);
  // Spelled with "this" because the parameter of the same name hides the method. From here on the
  // snapshot stands in for the object in the history, which is needed when the original is about
  // to be destroyed.
  if (Retarget) this->Retarget(snapshot_.get());
}

TGLUndoObject::~TGLUndoObject() {
  // The snapshot's ids are the live objects' ids.
  const bool release = ReleaseIDOnDestroy;
  // Destroying the snapshot must not release its ids, as live objects still use them. The former
  // setting is put back straight afterwards.
  ReleaseIDOnDestroy = false;
  snapshot_.reset();
  ReleaseIDOnDestroy = release;
}

// Replaces this record's object by another one in all undo records that point at it, in finished
// transactions as well as the one being built. Otherwise undoing an earlier step would reach a
// destroyed object.
void TGLUndoObject::Retarget(TGLBaseSceneObject* To) {
  if (!history_) return;
  auto* from = Object;
  for (auto& t : history_->Transactions)
    for (auto& item : t->Items)
      if (auto* r = dynamic_cast<TGLUndoObject*>(item->Receiver); r && r->Object == from) r->Object = To;
  if (history_->CurrentTransaction)
    for (auto& item : history_->CurrentTransaction->Items)
      if (auto* r = dynamic_cast<TGLUndoObject*>(item->Receiver); r && r->Object == from) r->Object = To;
  Object = To;
}

void TGLUndoObject::Restored(TGLBaseSceneObject& Restored) {
  auto* m = ManagerOf(&Restored, Restored.Parent());
  if (!m) return;
  if (m->Slots.RestoredByUndo) m->Slots.RestoredByUndo(Restored);
  m->UpdateDimensions();
}

// Operation 2 restores the state from the snapshot, 1 takes back an insertion or a grouping, and 3
// brings back a deleted object or a dissolved group.
void TGLUndoObject::Undo(std::uint8_t Operation, int, TUndoData*) {
  if (Operation == 2 && Object && snapshot_) {
    {
      // The inner block ends the copy switches before Restored runs, so the slot called there
      // works with the normal settings.
      TUndoCopySwitches off(ManagerOf(Object, parent_));
      Object->Assign(*snapshot_);
    }
    Restored(*Object);
  } else if (Operation == 1 && Object && Object->Parent()) {
    auto* group = dynamic_cast<TGLObjectContainer*>(Object);
    auto* m = ManagerOf(Object);
    if (groupOp_ && group && m && m->Sceneqvo) m->Sceneqvo->UnGroup(group);
    else Object->Parent()->Remove(Object);  // the removed object goes here
    // The object may be destroyed by now; clearing the pointer makes another call do nothing.
    Object = nullptr;
  } else if (Operation == 3 && snapshot_ && parent_) {
    auto* m = ManagerOf(snapshot_.get(), parent_);
    auto* was = dynamic_cast<TGLObjectContainer*>(snapshot_.get());
    if (groupOp_ && was && m && m->Sceneqvo) {
      // The two lists run in parallel: each live member found by its id, and beside it the copy
      // that knows its place in the group. Members that no longer exist are left out of both.
      std::vector<TGLBaseSceneObject*> members;
      std::vector<const TGLBaseSceneObject*> places;
      for (int i = 0; i < was->Count(); ++i)
        if (auto* c = dynamic_cast<TGLObjectContainer*>(was->Children(i)))
          if (auto* live = m->Sceneqvo->FindContainerByID(c->ID())) {
            members.push_back(live);
            places.push_back(c);
          }
      if (auto* group = m->Sceneqvo->GroupObjects(members); group && members.size() > 1) {
        group->SetLayer(was->Layer);
        // The group's transform as it was, and the members where they were in
        // it: taking only its rotation and scale would move them once more.
        // The angles as they were, then the exact matrix.
        auto place = [](TGLBaseSceneObject& To, const TGLBaseSceneObject& From) {
          To.ResetRotations();
          To.SetPitchAngle(From.PitchAngle());
          To.SetTurnAngle(From.TurnAngle());
          To.SetRollAngle(From.RollAngle());
          To.SetLocalMatrix(From.LocalMatrix());
        };
        place(*group, *was);
        for (std::size_t i = 0; i < members.size(); ++i)
          if (members[i]->Parent() == group) place(*members[i], *places[i]);
        // Retarget looks for records that point at this record's Object, and the earlier ones were
        // directed at the snapshot. Object is therefore set to the snapshot first, and afterwards
        // all of them point at the new group.
        Object = was;
        Retarget(group);
      }
      return;
    }
    // The snapshot itself becomes the live object again and this record gives up its ownership.
    // Records directed at it when it was taken thus need no further change.
    auto* back = parent_->AddChild(std::move(snapshot_));
    if (auto* c = dynamic_cast<TGLObjectContainer*>(back)) c->RegisterIDs();
    Object = back;
    Restored(*back);
  }
}

// Takes the object itself out of the tree and owns it, instead of making a copy. The index is read
// before the removal, when it is still valid. An object without a parent stays untouched.
TGLDeleteUndoObject::TGLDeleteUndoObject(TGLBaseSceneObject& Object) : parent_(Object.Parent()), index_(Object.Index()) {
  if (parent_) object_ = parent_->Remove(&Object);
}

void TGLDeleteUndoObject::Undo(std::uint8_t Operation, int, TUndoData*) {
  if (Operation != 3 || !object_ || !parent_) return;
  // The place is limited to the present number of children, in case there are fewer by now: index
  // 5 among 3 children inserts at the end. The move leaves object_ empty, so a second call does
  // nothing.
  parent_->InsertChild(std::min(index_, parent_->Count()), std::move(object_));
}

}  // namespace kelmoria
