/*
 * Keeps a graphic's style in its own fields and passes it on to the material proxies under two
 * child holders, one for the body and one for the plan symbol. Setters store a value and push it
 * at once to the proxies that exist then, so a proxy added later has not received it.
 * UpdateVisibility picks the holder to show from the root's switches and pushes the matching
 * render mode and style again. Bounds, plan drawing and exports choose between the same two
 * holders, and loading fills them from the element that saving writes.
 */
#include "MyGLGraphic.h"

#include <mutex>

#include "GLSceneManager.h"
#include "GLText.h"
#include "POVRayText.h"
#include "X3DEncodings.h"
#include "XMLValueEncodings.h"

namespace kelmoria {

using namespace gl;

namespace {
// The owner takes the new holder over as its child; the returned pointer is only a borrowed
// shortcut to it.
TGLObjectContainer* NewHolder(TGLBaseSceneObject& Owner, TGLSceneManager* Manager) {
  auto* h = static_cast<TGLObjectContainer*>(Owner.AddChild(std::make_unique<TGLObjectContainer>(Manager)));
  h->SetID(0);
  return h;
}
}  // namespace

TMyGLGraphic::TMyGLGraphic(TGLSceneManager* Manager)
    : TGLObjectContainer(Manager),
      color2D_(PlannerDefaults.Color2D),
      patternIndex_(PlannerDefaults.Pattern2D) {
  LineColor2D = PlannerDefaults.ContourColor;
  LineWidth2D = PlannerDefaults.ContourWidth;
  // The body holder is added before the plan holder, which fixes their places among the children;
  // the document lists them the other way round.
  proxys3D_ = NewHolder(*this, Manager);
  proxys2D_ = NewHolder(*this, Manager);
}

std::unique_ptr<TGLBaseSceneObject> TMyGLGraphic::Clone() const {
  // A derived class gets null here instead of a copy cut down to this base class.
  if (typeid(*this) != typeid(TMyGLGraphic)) return nullptr;
  auto c = std::make_unique<TMyGLGraphic>(SceneManager());
  c->Name = Name;
  c->Assign(*this);
  return c;
}

void TMyGLGraphic::Assign(const TGLBaseSceneObject& Source) {
  TGLObjectContainer::Assign(Source);
  const auto* s = dynamic_cast<const TMyGLGraphic*>(&Source);
  if (!s || s == this) return;
  color2D_ = s->color2D_;
  texture2D_ = s->texture2D_;
  LineWidth2D = s->LineWidth2D;
  LineColor2D = s->LineColor2D;
  patternIndex_ = s->patternIndex_;
  // The switches are copied field by field and not through the setters, which would push to the
  // proxies and could overwrite the Old copies.
  render3DLines_ = s->render3DLines_, render3DMeshes_ = s->render3DMeshes_, render3DWhite_ = s->render3DWhite_;
  oldLines_ = s->oldLines_, oldMeshes_ = s->oldMeshes_, oldWhite_ = s->oldWhite_;
  SetOldRenderMode = s->SetOldRenderMode;
  Transparent = s->Transparent;
  Multitexture = s->Multitexture;
  ObjectText = s->ObjectText;
  ObjectTextOffset = s->ObjectTextOffset;
  // The source's holder pointers belong to the source's children, so only their index is taken
  // over and looked up among the own children. A missing holder or an index out of range gives
  // null.
  const auto at = [&](const TGLObjectContainer* holder) {
    const int i = holder ? holder->Index() : -1;
    return i >= 0 && i < Count() ? dynamic_cast<TGLObjectContainer*>(Children(i)) : nullptr;
  };
  proxys3D_ = at(s->proxys3D_);
  proxys2D_ = at(s->proxys2D_);
}

TGLMaterialProxyObject* TMyGLGraphic::AddProxy2D() { return proxys2D_->AddNewChild<TGLMaterialProxyObject>(SceneManager()); }
TGLMaterialProxyObject* TMyGLGraphic::AddProxy3D() { return proxys3D_->AddNewChild<TGLMaterialProxyObject>(SceneManager()); }

// Reaches the plan proxies only; the body proxies get the colour from UpdateVisibility through
// Set2DStyle.
void TMyGLGraphic::SetColor2D(TColor Value) {
  color2D_ = Value;
  ForProxies(proxys2D_, [&](TGLMaterialProxyObject& p) { p.SetColor(ColorToVector(Value)); });
}

void TMyGLGraphic::SetTexture2D(const std::string& Value) {
  texture2D_ = Value;
  ForProxies(proxys2D_, [&](TGLMaterialProxyObject& p) { p.SetMaterialName(Value); });
}

void TMyGLGraphic::SetPatternIndex(int Value) {
  patternIndex_ = Value;
  ForProxies(proxys2D_, [&](TGLMaterialProxyObject& p) { p.SetPatternIndex(Value); });
}

void TMyGLGraphic::SetRender3DLines(bool Value) {
  render3DLines_ = Value;
  // The Old copy is what UpdateVisibility restores for the 3D view. It follows the setter only
  // while SetOldRenderMode is on, so changes made while the body stands in for a plan symbol do
  // not reach it.
  if (SetOldRenderMode) oldLines_ = Value;
  ForProxies(proxys3D_, [&](TGLMaterialProxyObject& p) { p.SetShowLines(Value); });
}

void TMyGLGraphic::SetRender3DMeshes(bool Value) {
  render3DMeshes_ = Value;
  if (SetOldRenderMode) oldMeshes_ = Value;
  ForProxies(proxys3D_, [&](TGLMaterialProxyObject& p) { p.SetShowFaces(Value); });
}

void TMyGLGraphic::SetRender3DWhite(bool Value) {
  render3DWhite_ = Value;
  if (SetOldRenderMode) oldWhite_ = Value;
  ForProxies(proxys3D_, [&](TGLMaterialProxyObject& p) { p.SetRenderWhite(Value); });
}

// Leaves the render3D fields as they are, so their getters still report what the single setters
// stored last.
void TMyGLGraphic::SetRenderMode3D(bool Meshes, bool Lines, bool White) {
  if (SetOldRenderMode) oldMeshes_ = Meshes, oldLines_ = Lines, oldWhite_ = White;
  ForProxies(proxys3D_, [&](TGLMaterialProxyObject& p) { p.SetRenderMode(Meshes, Lines, White); });
}

// Despite the 2D in its name this goes to the body holder; the proxy call takes the colour before
// the pattern.
void TMyGLGraphic::Set2DStyle(bool Fill, const std::string& MaterialName, int Pattern, TColor Colour) {
  ForProxies(proxys3D_, [&](TGLMaterialProxyObject& p) { p.SetStyle2D(Fill, MaterialName, Colour, Pattern); });
}

void TMyGLGraphic::SetLineStyle2D(int Width, TColor Colour) {
  ForProxies(proxys2D_, [&](TGLMaterialProxyObject& p) { p.SetContour(Width, Colour); });
}

void TMyGLGraphic::SetLineStyle3D(int Width, TColor Colour) {
  ForProxies(proxys3D_, [&](TGLMaterialProxyObject& p) { p.SetContour(Width, Colour); });
}

void TMyGLGraphic::SetLineWidth3D(int Width) {
  ForProxies(proxys3D_, [&](TGLMaterialProxyObject& p) { p.SetLineWidth(Width); });
}

bool TMyGLGraphic::HasVisibleProxies() const {
  if (!Visible) return false;
  bool any = false;
  // ForProxies cannot stop early, but once a visible proxy is found the short circuit spares the
  // remaining checks.
  for (auto* h : {proxys2D_, proxys3D_}) ForProxies(h, [&](TGLMaterialProxyObject& p) { any = any || p.HasVisibleContent(); });
  return any;
}

// Asks the body proxies alone; the Transparent field and the plan symbol play no part.
bool TMyGLGraphic::IsBlended() const {
  bool any = false;
  ForProxies(proxys3D_, [&](TGLMaterialProxyObject& p) { any = any || p.Transparent(); });
  return any;
}

TGLqvoScene* TMyGLGraphic::Root() const { return SceneManager() ? SceneManager()->Sceneqvo : nullptr; }

// Must run after a change of the root's switches, since the holders' visibility and the body's
// render mode are set here. Without a root the 3D branch applies, with the plan symbol hidden.
bool TMyGLGraphic::UpdateVisibility() {
  if (Parent() && Parent()->Tag == ObjectModellerRootTag) return IsMirrored(Scale());
  const TGLqvoScene* root = Root();
  const bool plan = root && root->Render2D;
  if (HiddenByLayer()) {
    proxys2D_->Visible = proxys3D_->Visible = false;
  } else if (!plan) {
    proxys2D_->Visible = root && root->Render2Din3D;
    proxys3D_->Visible = true;
    // The flag goes on before the mode is applied, so the Old values are written back unchanged
    // and later setter calls are remembered again.
    SetOldRenderMode = true;
    SetRenderMode3D(oldMeshes_, oldLines_, oldWhite_);
    Set2DStyle(false, texture2D_, -1, color2D_);
  } else if (proxys2D_->Count() > 0) {
    // The symbol's proxies carry their own colour, texture and pattern from the setters, so only
    // the contour is pushed here.
    proxys2D_->Visible = true;
    proxys3D_->Visible = false;
    SetLineStyle2D(LineWidth2D, LineColor2D);
  } else {
    // The body seen from above in the plan style, outlined a pixel wider.
    proxys2D_->Visible = false;
    proxys3D_->Visible = true;
    // Has to come before SetRenderMode3D, or the forced plan mode would replace the remembered
    // one. With Old values of meshes on and lines off, the plan shows both, and the next 3D pass
    // brings back meshes without lines.
    SetOldRenderMode = false;
    SetRenderMode3D(true, true, false);
    Set2DStyle(true, texture2D_, patternIndex_, color2D_);
    SetLineStyle3D(LineWidth2D + 1, LineColor2D);
  }
  return TGLObjectContainer::UpdateVisibility();
}

void TMyGLGraphic::SetEditMaterial(bool On) {
  proxys2D_->SetEditMaterial(On);
  proxys3D_->SetEditMaterial(On);
}

void TMyGLGraphic::ContainerBounds(TAffineVector& Min, TAffineVector& Max) const {
  const TGLqvoScene* root = Root();
  const TGLObjectContainer* holder = root && root->Render2D && proxys2D_->Count() > 0 ? proxys2D_ : proxys3D_;
  Min = Max = {0, 0, 0};
  if (holder->Count() == 0) return;
  TAffineVector a, b;
  holder->ContainerBounds(a, b);
  // The holder reports its box in its own space; its local matrix brings that into this object's
  // space.
  TransformBox(a, b, holder->LocalMatrix(), Min, Max);
}

TAffineVector TMyGLGraphic::GetDimensions() const {
  TGLqvoScene* root = Root();
  // Without a body there is nothing to measure as in 3D, so the switch stays and a symbol can
  // supply the size in plan view.
  if (!root || proxys3D_->Count() == 0) return TGLObjectContainer::GetDimensions();
  const bool kept = root->Render2D;
  // ContainerBounds chooses the holder by this switch, so it is off while measuring. The root is
  // shared with the rest of the scene, so the former value has to be back before returning.
  root->Render2D = false;
  const TAffineVector d = TGLObjectContainer::GetDimensions();
  root->Render2D = kept;
  return d;
}

void TMyGLGraphic::Draw2D(QPainter& Canvas) {
  if (HiddenByLayer()) return;
  if (PrintOnlySelected && !IsObjectSelected(*this)) return;
  (proxys2D_->Count() > 0 ? proxys2D_ : proxys3D_)->Draw2D(Canvas);
}

// A graphic with no proxies in either holder leaves no element at all. The order of the values
// matches the names table in LoadFromXML, so a new value belongs at the same place in both.
void TMyGLGraphic::SaveToXML(TXMLOut Parent) const {
  if (proxys2D_->Count() == 0 && proxys3D_->Count() == 0) return;
  auto n = AddObjectElement(Parent, "TMyGLGraphic", Name);
  AddXMLValue(n, "id", std::to_string(ID()));
  AddXMLValue(n, "layer", std::to_string(Layer));
  AddXMLValue(n, "color2d", std::to_string(color2D_));
  AddXMLValue(n, "texture2d", texture2D_);
  AddXMLValue(n, "line_color", std::to_string(LineColor2D));
  AddXMLValue(n, "line_width", std::to_string(LineWidth2D));
  AddXMLValue(n, "transparent", BoolToXMLStr(Transparent));
  AddXMLValue(n, "multitexture", BoolToXMLStr(Multitexture));
  AddXMLValue(n, "patternindex", std::to_string(patternIndex_));
  AddXMLVector3(n, "objtext_deltapos", ObjectTextOffset);
  SaveTransformToXML(n, *this);
  for (const auto& [holder, name] : {std::pair{proxys2D_, "proxys2d"}, std::pair{proxys3D_, "proxys3d"}}) {
    // The list element is written even for an empty holder, because loading throws when either one
    // is missing.
    auto list = n.append_child(name);
    ForProxies(holder, [&](TGLMaterialProxyObject& p) { p.SaveToXML(list, false); });
  }
}

void TMyGLGraphic::LoadFromXML(pugi::xml_node Node) {
  // In the order they are written, so one walk finds them all.
  static constexpr std::array<std::string_view, 17> names{
      "id",           "layer",      "color2d",  "texture2d", "line_color", "line_width", "transparent", "multitexture",
      "patternindex", "objtext_deltapos", "position", "rotation", "up", "direction", "scale", "proxys2d", "proxys3d"};
  // These are positions in the names table: kPosition is 10, and rotation, up, direction and scale
  // take 11 to 14 without names of their own, hence the explicit 15.
  enum { kId, kLayer, kColor, kTexture, kLineColor, kLineWidth, kTransparent, kMultitexture, kPattern, kTextOffset, kPosition,
         kProxys2D = 15, kProxys3D };
  const auto found = FirstChildren(Node, names);
  // For values the element must have: a missing one throws EConvertError with its name. Colour,
  // line colour, pattern and text offset are tested first and keep their current values when
  // absent, but a line colour makes the line width required.
  const auto required = [&](int k) -> const char* {
    if (!Present(found[k])) throw EConvertError(std::string("Der Wert \"") + std::string(names[k]) + "\" fehlt");
    return TextOf(found[k]);
  };
  SetID(XMLStrToInt(required(kId)));
  Layer = XMLStrToInt(required(kLayer));
  if (Present(found[kColor])) {
    color2D_ = static_cast<TColor>(XMLStrToInt(required(kColor)));
    texture2D_ = TextOf(found[kTexture]);
  }
  if (Present(found[kLineColor])) {
    LineColor2D = static_cast<TColor>(XMLStrToInt(required(kLineColor)));
    LineWidth2D = XMLStrToInt(required(kLineWidth));
  }
  Transparent = XMLStrToBool(required(kTransparent));
  Multitexture = XMLStrToBool(required(kMultitexture));
  LoadTransformFromXML({found[kPosition], found[kPosition + 1], found[kPosition + 2], found[kPosition + 3], found[kPosition + 4]},
                       *this);
  for (const auto& [holder, k] : {std::pair{proxys2D_, kProxys2D}, std::pair{proxys3D_, kProxys3D}}) {
    auto list = found[k];
    if (!Present(list)) throw EConvertError(std::string("\"") + std::string(names[k]) + "\" fehlt");
    for (auto o : NamedChildren(list, "object")) {
      // Objects of other types are skipped; the accepted ones are added behind whatever the holder
      // already contains.
      if (std::string_view(AttributeValue(o, "type")) != "TGLMaterialProxyObject") continue;
      auto* p = holder == proxys2D_ ? AddProxy2D() : AddProxy3D();
      p->Name = AttributeValue(o, "name");
      p->LoadFromXML(o, false);
    }
  }
  // With a plan symbol present, its first proxy's diffuse colour wins over the color2d value read
  // above. The field is set directly, so the other proxies keep the colours they were loaded with.
  if (auto* first = proxys2D_->Count() > 0 ? dynamic_cast<TGLMaterialProxyObject*>(proxys2D_->Children(0)) : nullptr)
    color2D_ = VectorToColor(first->Material.FrontProperties.Diffuse);
  // Comes after the proxies are loaded, since the setter reaches only those already in the plan
  // holder.
  if (auto p = found[kPattern]; Present(p)) SetPatternIndex(XMLStrToInt(TextOf(p)));
  if (auto d = found[kTextOffset]; Present(d)) {
    TXMLVector3 v;
    XMLStrToVector3(TextOf(d), v);
    ObjectTextOffset = v;
  }
}

// Only the body is exported, so a graphic with just a plan symbol writes nothing. The matrix
// follows the holder's content because POV-Ray applies a transformation to what stands before it
// in the object block.
void TMyGLGraphic::ExportPOVRay(std::vector<std::string>& Lines) {
  if (proxys3D_->Count() == 0) return;
  Lines.push_back("object");
  Lines.push_back("{");
  proxys3D_->ExportPOVRay(Lines);
  Lines.push_back("\t" + POVMatrixStr(LocalMatrix()));
  Lines.push_back("}");
  Lines.push_back("");
}

void TMyGLGraphic::ExportX3D(pugi::xml_node Parent, bool WriteTextures, const std::string& ExportFolder) {
  if (proxys3D_->Count() == 0) return;
  auto transform = Parent.append_child("Transform");
  // The placement goes on the enclosing Transform, so the body's nodes are written beneath it.
  ExportX3DTransform(transform, *this);
  proxys3D_->ExportX3D(transform, WriteTextures, ExportFolder);
}

// May be called repeatedly and from several threads: the registration runs once, and concurrent
// callers wait until it is done.
void RegisterPlacedClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterPlacedObjectClass("TMyGLGraphic", [](TGLSceneManager& m) { return std::make_unique<TMyGLGraphic>(&m); }, false);
    RegisterPlacedObjectClass("TGLText", [](TGLSceneManager& m) { return std::make_unique<TGLText>(&m); }, false);
  });
}

}  // namespace kelmoria
