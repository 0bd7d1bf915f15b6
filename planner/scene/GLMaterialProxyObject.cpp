/*
 * Implements the scene node that shows a shared block, or a group of child nodes, with a material
 * of its own, and carries it through editing, the scene file, 2D drawing and the POV-Ray and X3D
 * exports. Transparent and multitexture display share one private library copy: oldMaterialName_
 * keeps the name to return to, and the copy lives until both flags are off. Code that replaces the
 * material therefore has to switch both flags off while LibMaterialName still names the copy.
 * Drawing and the exports swap the material name for a moment and put it back at the end.
 */
#include "GLMaterialProxyObject.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "GLMaterialManager.h"
#include "GLObjectContainer.h"
#include "GLPrimitives.h"
#include "GLSceneManager.h"
#include "GLXMLObjects.h"
#include "PlanDrawing.h"
#include "POVRayText.h"
#include "X3DEncodings.h"

namespace kelmoria {

using namespace gl;

// Both switches must be true before SetMultiTexture adds texture layers. With either one false it
// still sets the flag and makes the private copy, so the state is saved and restored alike on
// machines without support.
bool UseMultiTexture = true;
bool MultiTextureSupported = false;

// Builds the table on the first call and hands out the same object afterwards. A pattern is 32
// rows of 4 bytes; row r takes entry r modulo the list length and repeats that byte across the
// row. For pattern 2 and row 9 this is entry 1, 0x40, written to bytes 36 to 39.
const std::array<TStipplePattern, 8>& StipplePatterns() {
  static const auto table = [] {
    std::array<TStipplePattern, 8> t{};
    // The lists have 1, 4 or 8 entries. These lengths divide 32, so a pattern ends on a whole
    // repeat and tiles without a seam; a new list should keep to such a length.
    const std::vector<std::vector<std::uint8_t>> rows = {
        {0xFF}, {0x00}, {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}, {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},
        {0x88}, {0xFF, 0x00, 0x00, 0x00}, {0xFF, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80},
        {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}};
    for (std::size_t p = 0; p < 8; ++p)
      for (std::size_t r = 0; r < 32; ++r)
        for (std::size_t b = 0; b < 4; ++b) t[p][r * 4 + b] = rows[p][r % rows[p].size()];
    return t;
  }();
  return table;
}

TGLMaterialProxyObject::TGLMaterialProxyObject(TGLSceneManager* Manager) : manager_(Manager) {
  for (auto* f : {&Material.FrontProperties, &Material.BackProperties}) {
    f->Specular = {1, 1, 1, 1};
    f->Shininess = 40;
  }
  // Without a manager the library pointer stays as it is, and Library() looks for one through the
  // scene when it is needed.
  if (manager_ && manager_->MaterialManager) Material.MaterialLibrary = &manager_->MaterialManager->MaterialLibrary;
}

TGLMaterialProxyObject::~TGLMaterialProxyObject() {
  // The private copy goes with the proxy, the block's use is given back.
  if (multiTexture_ || transparent_) {
    // The flags are reset directly instead of through the setters, which would also walk the child
    // proxies and could change the copy just before it is deleted.
    multiTexture_ = transparent_ = false;
    if (Library()) RestoreLibraryMaterial();
  }
  if (TGLBlock* b = Block()) {
    // Gives back the use that SetMasterObject took. The pointer is cleared first, so the proxy no
    // longer refers to a block whose use it has given up.
    MasterObject = nullptr;
    b->ReleaseUse();
  }
}

std::unique_ptr<TGLBaseSceneObject> TGLMaterialProxyObject::CopyWithoutChildren() const {
  // An exact type test: a derived class gets a null pointer here instead of a copy that has lost
  // its own members, so callers must be ready for null.
  if (typeid(*this) != typeid(TGLMaterialProxyObject)) return nullptr;
  auto p = std::make_unique<TGLMaterialProxyObject>(manager_);
  p->Name = Name;
  p->AssignTransform(*this);
  p->Material = Material;
  // The copy starts from the library material, not from this one's
  // private copy or the edit marking.
  p->Material.LibMaterialName = multiTexture_ || transparent_ ? oldMaterialName_
                                : EditMaterialActive          ? EditSavedMaterialName
                                                              : Material.LibMaterialName;
  p->TexturRotation = TexturRotation;
  p->TextureVector = TextureVector;
  p->TextureRepeat = TextureRepeat;
  p->RenderWhite = RenderWhite;
  p->ProxyNr = ProxyNr;
  p->ProxyRef = ProxyRef;
  p->Style2DMaterialName = Style2DMaterialName;
  p->Style2DColor = Style2DColor;
  p->Style2DActive = Style2DActive;
  p->LineWidth = LineWidth;
  p->LineColor = LineColor;
  p->Rauto = Rauto;
  p->patternIndex_ = patternIndex_;
  // Goes through the setter so that the copy counts as a further user of the block; assigning the
  // pointer alone would unbalance the release in the destructor.
  p->SetMasterObject(MasterObject);
  // The flags are replayed through the setters, which gives the new proxy a library copy under its
  // own name. Were the name of this proxy's copy shared, deleting one proxy would take the
  // material from the other.
  if (transparent_) p->SetTransparent(true);
  if (multiTexture_) p->SetMultiTexture(true);
  return p;
}

// Takes the outline of the first TGLFreeForm in the block and ignores later ones. Without a block
// or a mesh the result is empty.
std::optional<TGLSilhouette> TGLMaterialProxyObject::GenerateSilhouette(const TGLSilhouetteParameters& Parameters) const {
  const TGLBlock* b = Block();
  if (!b) return std::nullopt;
  for (int i = 0; i < b->Count(); ++i) {
    auto* mesh = dynamic_cast<const TGLFreeForm*>(b->Children(i));
    if (!mesh) continue;
    TGLSilhouette s = MeshSilhouette(*mesh, Parameters);
    for (auto& v : s.Vertices)
      for (std::size_t k = 0; k < 3; ++k) v[k] = v[k] * mesh->Scale()[k] + mesh->Position()[k];
    // An odd number of negative scale factors mirrors the shape: (-1, 1, 1) gives a product of -1,
    // while (-1, -1, 1) gives 1 and counts as not mirrored.
    const bool mirrored = Scale()[0] * Scale()[1] * Scale()[2] < 0;
    auto* parent = dynamic_cast<const TGLObjectContainer*>(Parent());
    const bool negated = parent && parent->NegateNormals;
    // Mirroring and the container's NegateNormals each reverse the edge direction, so both
    // together cancel out. Indices come in pairs, one per edge, and swapping the two ends turns
    // the edge round.
    if (mirrored != negated)
      for (std::size_t k = 0; k + 1 < s.Indices.size(); k += 2) std::swap(s.Indices[k], s.Indices[k + 1]);
    return s;
  }
  return std::nullopt;
}

// The manager given explicitly wins; otherwise the scene itself is tried. The result is null for a
// proxy that has neither, and callers test for that.
TGLSceneManager* TGLMaterialProxyObject::SceneManager() const {
  if (manager_) return manager_;
  return dynamic_cast<TGLSceneManager*>(Scene());
}

void TGLMaterialProxyObject::SetSceneManager(TGLSceneManager* Manager) {
  manager_ = Manager;
  ForChildProxies([&](TGLMaterialProxyObject& p) { p.SetSceneManager(Manager); });
}

// The material's own library comes first, then that of the scene's manager. The result may be null
// while a proxy is not yet attached.
TGLMaterialLibrary* TGLMaterialProxyObject::Library() const {
  if (Material.MaterialLibrary) return Material.MaterialLibrary;
  TGLSceneManager* m = SceneManager();
  return m && m->MaterialManager ? &m->MaterialManager->MaterialLibrary : nullptr;
}

// Binds the proxy to a block and keeps the use counts level. Setting the same master again changes
// nothing, and null only releases the old block. The new block's use is taken before the old one's
// is given back.
void TGLMaterialProxyObject::SetMasterObject(TGLBaseSceneObject* Master) {
  if (Master == MasterObject) return;
  TGLBlock* old = Block();
  MasterObject = Master;
  if (auto* b = Block()) b->AddUse();
  // The block bound before is no longer used by this proxy.
  if (old) old->ReleaseUse();
}

// SaveToXML writes this name, so a scene file refers to the library material and not to a
// generated copy name that exists only while the proxy does.
std::string TGLMaterialProxyObject::UsedMaterialName() const {
  return multiTexture_ || transparent_ ? oldMaterialName_ : Material.LibMaterialName;
}

// Both setters run first because they delete the private copy through the current LibMaterialName,
// which the assignment overwrites. The library is also read beforehand, since Library() looks into
// Material; a value without a library keeps the one used so far.
void TGLMaterialProxyObject::SetMaterial(const TGLMaterial& Value) {
  SetMultiTexture(false);
  SetTransparent(false);
  oldMaterialName_.clear();
  TGLMaterialLibrary* lib = Library();
  Material = Value;
  if (!Material.MaterialLibrary) Material.MaterialLibrary = lib;
}

// Counts up from 0 to the first name that is free in the library. If "wood_copy_0" is taken by
// another proxy, the base "wood_copy_" gives "wood_copy_1". Without a library the number 0 is used
// unchecked.
std::string TGLMaterialProxyObject::CopyName(const std::string& Base) const {
  TGLMaterialLibrary* lib = Library();
  for (int n = 0;; ++n) {
    std::string name = Base + std::to_string(n);
    if (!lib || !lib->LibMaterialByName(name)) return name;
  }
}

// Adds a private library entry and points this proxy at it. The entry starts from the named
// library material or, for a plain colour or an unknown name, from the proxy's own Material. The
// former name goes to oldMaterialName_, where an empty name means a return to the plain colour.
// Returns null without a library, leaving the names untouched.
TGLLibMaterial* TGLMaterialProxyObject::MakeCopy(bool FromColour) {
  TGLMaterialLibrary* lib = Library();
  if (!lib) return nullptr;
  Material.MaterialLibrary = lib;
  TGLLibMaterial* source = FromColour ? nullptr : lib->LibMaterialByName(Material.LibMaterialName);
  oldMaterialName_ = Material.LibMaterialName;
  const std::string name = FromColour ? CopyName("temp_color_mat_copy_") : CopyName(oldMaterialName_ + "_copy_");
  TGLLibMaterial copy;
  if (source) {
    copy = *source;
  } else {
    copy.Material = Material;
    // The entry must hold its values itself, so the name is removed; otherwise it would in turn
    // refer to a library material.
    copy.Material.LibMaterialName.clear();
  }
  TGLLibMaterial* added = lib->Add(name);
  *added = copy;
  // The assignment before this also overwrote the entry's name with that of the source, so the
  // unique name has to be set again for lookups to find it.
  added->Name = name;
  Material.LibMaterialName = name;
  return added;
}

// Builds the reflection layer from the image of the library material "chrome"; if there is none,
// the layer is returned without an image. The caller sets TextureIndex, since the position depends
// on the layers already present.
TGLTextureExItem TGLMaterialProxyObject::ChromeLayer() const {
  TGLTextureExItem item;
  item.Texture.Disabled = false;
  if (TGLMaterialLibrary* lib = Library())
    if (TGLLibMaterial* chrome = lib->LibMaterialByName("chrome")) item.Texture.Image = chrome->Material.Texture.Image;
  item.MappingMode = TGLTextureMappingMode::tmmCubeMapReflection;
  item.Texture.TextureMode = TGLTextureMode::tmBlend;
  item.EnvColor = {1, 1, 1, 1};
  return item;
}

namespace {
bool PlainColour(const TGLMaterial& m) { return !m.MaterialLibrary || m.LibMaterialName.empty(); }
}  // namespace

// Switching on makes the private copy, or changes the one multitexture already made. Switching off
// deletes the copy unless multitexture still needs it. The edit marking is removed first because
// it hides the copy's name behind "EditMaterial". The child proxies are told even when this
// proxy's own state does not change.
void TGLMaterialProxyObject::SetTransparent(bool On) {
  SetEditMaterial(false);
  if (On && !transparent_) {
    transparent_ = true;
    TGLLibMaterial* copy = nullptr;
    // With multitexture on, LibMaterialName already names the private copy. A second MakeCopy
    // would overwrite oldMaterialName_ with the copy's name and lose the way back to the library
    // material.
    if (multiTexture_ && Library()) copy = Library()->LibMaterialByName(Material.LibMaterialName);
    else copy = MakeCopy(PlainColour(Material) || !Library() || !Library()->LibMaterialByName(Material.LibMaterialName));
    if (copy) {
      copy->Material.BlendingMode = TGLBlendingMode::bmTransparency;
      copy->Material.FrontProperties.Diffuse[3] = 0.5f;
      copy->Material.BackProperties.Diffuse[3] = 0.5f;
    }
  } else if (!On && transparent_) {
    transparent_ = false;
    TGLLibMaterial* copy = Library() ? Library()->LibMaterialByName(Material.LibMaterialName) : nullptr;
    // The copy is still in use for the reflection, so only blending and alpha are set back and the
    // entry stays.
    if (multiTexture_ && copy) {
      copy->Material.BlendingMode = TGLBlendingMode::bmOpaque;
      copy->Material.FrontProperties.Diffuse[3] = 1;
      copy->Material.BackProperties.Diffuse[3] = 1;
    } else {
      RestoreLibraryMaterial();
    }
  }
  ForChildProxies([&](TGLMaterialProxyObject& p) { p.SetTransparent(On); });
}

// The counterpart of SetTransparent, with the same sharing of one private copy and the same
// removal of the edit marking. The texture layers are written only when support is present and
// switched on, but the flag and the copy do not depend on that.
void TGLMaterialProxyObject::SetMultiTexture(bool On) {
  SetEditMaterial(false);
  const bool layer = MultiTextureSupported && UseMultiTexture;
  if (On && !multiTexture_) {
    multiTexture_ = true;
    TGLLibMaterial* copy = nullptr;
    if (transparent_ && Library()) {
      copy = Library()->LibMaterialByName(Material.LibMaterialName);
      if (copy && layer) {
        copy->Material.TextureEx.clear();
        // The base picture becomes layer 0 and the reflection follows it, its index being the list
        // size minus 1. With a base texture the reflection gets index 1, without one index 0.
        if (!copy->Material.Texture.Disabled) copy->Material.TextureEx.push_back({0, copy->Material.Texture});
        copy->Material.TextureEx.push_back(ChromeLayer());
        copy->Material.TextureEx.back().TextureIndex = static_cast<int>(copy->Material.TextureEx.size()) - 1;
      }
    } else {
      const bool colour = PlainColour(Material) || !Library() || !Library()->LibMaterialByName(Material.LibMaterialName);
      copy = MakeCopy(colour);
      if (copy && layer) {
        // The copy may have brought layers along from its source material; they are dropped so
        // that the numbering starts at 0.
        copy->Material.TextureEx.clear();
        if (!colour) copy->Material.TextureEx.push_back({0, copy->Material.Texture});
        copy->Material.TextureEx.push_back(ChromeLayer());
        copy->Material.TextureEx.back().TextureIndex = static_cast<int>(copy->Material.TextureEx.size()) - 1;
      }
    }
  } else if (!On && multiTexture_) {
    multiTexture_ = false;
    TGLLibMaterial* copy = Library() ? Library()->LibMaterialByName(Material.LibMaterialName) : nullptr;
    // Transparency still needs the copy, so only its layers go; otherwise the copy is deleted and
    // the old name returns.
    if (transparent_ && copy) copy->Material.TextureEx.clear();
    else RestoreLibraryMaterial();
  }
  ForChildProxies([&](TGLMaterialProxyObject& p) { p.SetMultiTexture(On); });
}

// Deletes the entry under the current name and returns to oldMaterialName_. The current name must
// be that of the private copy, because a library material used by other proxies would be deleted
// just the same. The saved name is cleared so that it cannot be restored twice.
void TGLMaterialProxyObject::RestoreLibraryMaterial() {
  TGLMaterialLibrary* lib = Library();
  if (lib && !Material.LibMaterialName.empty()) lib->Delete(Material.LibMaterialName);
  Material.MaterialLibrary = lib;
  Material.LibMaterialName = oldMaterialName_;
  oldMaterialName_.clear();
}

// Replaces the name by "EditMaterial" for the time of editing and brings it back afterwards. The
// test for an unchanged state matters: a second call with true would save "EditMaterial" as the
// name to return to.
void TGLMaterialProxyObject::SetEditMaterial(bool On) {
  if (On == EditMaterialActive) return;
  if (On) {
    EditSavedMaterialName = Material.LibMaterialName;
    Material.LibMaterialName = "EditMaterial";
  } else {
    Material.LibMaterialName = EditSavedMaterialName;
  }
  EditMaterialActive = On;
  ForChildProxies([&](TGLMaterialProxyObject& p) { p.SetEditMaterial(On); });
}

// Makes this proxy and its child proxies a plain colour. The flags go off before the name is
// cleared, since without the name the private copy could no longer be found and would stay in the
// library.
void TGLMaterialProxyObject::SetColor(const TVector& Color) {
  SetMultiTexture(false);
  SetTransparent(false);
  Material.LibMaterialName.clear();
  Material.FrontProperties.Diffuse = Color;
  ForChildProxies([&](TGLMaterialProxyObject& p) { p.SetColor(Color); });
}

// As in SetColor, the private copy must be gone before its name is overwritten. A name that is not
// in the library is accepted here; LoadFromXML checks it before assigning.
void TGLMaterialProxyObject::SetMaterialName(const std::string& Name) {
  SetMultiTexture(false);
  SetTransparent(false);
  Material.LibMaterialName = Name;
  if (!Material.MaterialLibrary) Material.MaterialLibrary = Library();
  ForChildProxies([&](TGLMaterialProxyObject& p) { p.SetMaterialName(Name); });
}

// Stores 0 as -1 and other values as they are. The child proxies receive the original value and
// convert it themselves.
void TGLMaterialProxyObject::SetPatternIndex(int Value) {
  patternIndex_ = Value == 0 ? -1 : Value;
  ForChildProxies([&](TGLMaterialProxyObject& p) { p.SetPatternIndex(Value); });
}

void TGLMaterialProxyObject::SetRenderWhite(bool Value) {
  RenderWhite = Value;
  ForChildProxies([&](TGLMaterialProxyObject& p) { p.SetRenderWhite(Value); });
}

// Only stores the substitute look; Render2D puts it in place of the material while Active is true.
// The pattern is stored as given, without the change from 0 to -1 made by SetPatternIndex.
void TGLMaterialProxyObject::SetStyle2D(bool Active, const std::string& MaterialName, TColor Color, int Pattern) {
  Style2DActive = Active;
  Style2DMaterialName = MaterialName;
  Style2DColor = Color;
  patternIndex_ = Pattern;
  ForChildProxies([&](TGLMaterialProxyObject& p) { p.SetStyle2D(Active, MaterialName, Color, Pattern); });
}

namespace {
// A cross cast: null for block children that do not carry a primitive style, so one loop can serve
// lines, meshes and primitives.
TPrimitiveStyle* StyleOf(TGLBaseSceneObject* o) { return dynamic_cast<TPrimitiveStyle*>(o); }
TVector ColorVector(TColor c) { return ColorToVector(c); }
}  // namespace

// Besides its own field it changes the lines inside the block, which other proxies of that block
// see too. The own field is what Render2D writes into the block again before each drawing.
void TGLMaterialProxyObject::SetLineWidth(int Width) {
  LineWidth = Width;
  if (TGLBlock* b = Block())
    for (int i = 0; i < b->Count(); ++i) {
      if (auto* l = dynamic_cast<TGLLinesEx*>(b->Children(i))) l->LineWidth = static_cast<float>(Width);
      if (auto* s = StyleOf(b->Children(i))) s->LineWidth = Width;
    }
  ForChildProxies([&](TGLMaterialProxyObject& p) { p.SetLineWidth(Width); });
}

void TGLMaterialProxyObject::SetContour(int Width, TColor Color) {
  LineWidth = Width;
  LineColor = Color;
  if (TGLBlock* b = Block())
    for (int i = 0; i < b->Count(); ++i) {
      if (auto* l = dynamic_cast<TGLLinesEx*>(b->Children(i))) {
        l->LineWidth = static_cast<float>(Width);
        l->LineColor = ColorVector(Color);
      }
      if (auto* s = StyleOf(b->Children(i))) s->LineWidth = Width, s->LineColor = Color;
    }
  ForChildProxies([&](TGLMaterialProxyObject& p) { p.SetContour(Width, Color); });
}

// Lines without ShowWithLines are left alone, so that lines with another purpose keep their
// visibility when the edges are switched.
void TGLMaterialProxyObject::SetShowLines(bool On) {
  if (TGLBlock* b = Block())
    for (int i = 0; i < b->Count(); ++i) {
      if (auto* l = dynamic_cast<TGLLinesEx*>(b->Children(i)); l && l->ShowWithLines) l->Visible = On;
      if (auto* s = StyleOf(b->Children(i))) s->RenderLines = On;
    }
  ForChildProxies([&](TGLMaterialProxyObject& p) { p.SetShowLines(On); });
}

void TGLMaterialProxyObject::SetShowFaces(bool On) {
  if (TGLBlock* b = Block())
    for (int i = 0; i < b->Count(); ++i) {
      if (auto* f = dynamic_cast<TGLFreeForm*>(b->Children(i))) f->Visible = On;
      if (auto* s = StyleOf(b->Children(i))) s->RenderMesh = On;
    }
  ForChildProxies([&](TGLMaterialProxyObject& p) { p.SetShowFaces(On); });
}

// Does the work of SetShowFaces, SetShowLines and SetRenderWhite in one walk over the block and
// the child proxies.
void TGLMaterialProxyObject::SetRenderMode(bool Faces, bool Lines, bool White) {
  RenderWhite = White;
  if (TGLBlock* b = Block())
    for (int i = 0; i < b->Count(); ++i) {
      if (auto* l = dynamic_cast<TGLLinesEx*>(b->Children(i)); l && l->ShowWithLines) l->Visible = Lines;
      if (auto* f = dynamic_cast<TGLFreeForm*>(b->Children(i))) f->Visible = Faces;
      if (auto* s = StyleOf(b->Children(i))) s->RenderLines = Lines, s->RenderMesh = Faces;
    }
  ForChildProxies([&](TGLMaterialProxyObject& p) { p.SetRenderMode(Faces, Lines, White); });
}

// An invisible proxy hides its whole subtree. A bound block counts as content without a look
// inside; otherwise one child proxy with content is enough.
bool TGLMaterialProxyObject::HasVisibleContent() const {
  if (!Visible) return false;
  if (Block()) return true;
  for (int i = 0; i < Count(); ++i)
    if (auto* p = dynamic_cast<const TGLMaterialProxyObject*>(Children(i)); p && p->HasVisibleContent()) return true;
  return false;
}

// Gives the box in the proxy's own coordinates, before its own scale and placement. It joins the
// block's box with those of the child proxies, each moved by the child's matrix. With nothing to
// measure it returns false and a zero box, so callers may use Min and Max without a test.
bool TGLMaterialProxyObject::ProxyBounds(TAffineVector& Min, TAffineVector& Max) const {
  bool any = false;
  const auto merge = [&](const TAffineVector& a, const TAffineVector& b) {
    // The first box replaces the contents of Min and Max, which the callers leave uninitialised.
    if (!any) Min = a, Max = b;
    for (std::size_t i = 0; i < 3; ++i) Min[i] = std::min(Min[i], a[i]), Max[i] = std::max(Max[i], b[i]);
    any = true;
  };
  TAffineVector a, b;
  if (const TGLBlock* blk = Block(); blk && SubtreeBounds(*blk, blk, a, b)) merge(a, b);
  for (int i = 0; i < Count(); ++i) {
    auto* p = dynamic_cast<const TGLMaterialProxyObject*>(Children(i));
    if (!p || !(p->Block() || p->Count() > 0) || !p->ProxyBounds(a, b)) continue;
    const TMatrix m = p->LocalMatrix();
    // A turned box has to be measured by its corners, as moving only Min and Max would give a
    // wrong extent. The bits of c choose the corner: c = 5 takes the upper x, the lower y and the
    // upper z.
    for (int c = 0; c < 8; ++c) {
      const TAffineVector corner{c & 1 ? b[0] : a[0], c & 2 ? b[1] : a[1], c & 4 ? b[2] : a[2]};
      const TAffineVector t = VectorTransform(corner, m);
      merge(t, t);
    }
  }
  if (!any) Min = Max = {0, 0, 0};
  return any;
}

// Extent times scale for each axis, without rotation. A mirrored axis gives a negative size, so
// callers that need lengths must take the absolute value.
TAffineVector TGLMaterialProxyObject::GetDimensions() const {
  TAffineVector a, b;
  ProxyBounds(a, b);
  return {(b[0] - a[0]) * Scale()[0], (b[1] - a[1]) * Scale()[1], (b[2] - a[2]) * Scale()[2]};
}

// Scales each axis by the ratio of target to current size. With a current size of 2 at scale 1.5,
// a target of 4 gives 4 / 2 * 1.5 = 3. Zero on either side is replaced by 0.001, which avoids a
// division by zero and a scale that collapses to 0.
void TGLMaterialProxyObject::SetDimensions(const TAffineVector& Target) {
  TAffineVector current = GetDimensions(), s = Scale();
  for (std::size_t i = 0; i < 3; ++i) {
    const float d = Target[i] == 0 ? 0.001f : Target[i];
    const float c = current[i] == 0 ? 0.001f : current[i];
    s[i] = d / c * s[i];
  }
  SetScale(s);
}

std::array<float, 2> TGLMaterialProxyObject::GetTextureScale(const TAffineVector& Size, double Rotation) const {
  const auto inv = [](float x) { return x == 0 ? 1.0f : 1 / x; };
  // The axis with the smallest extent is taken as the thickness, and the texture lies across the
  // other two. A size of (800, 20, 600) gives smallest 1, so first is x and second is z. On a tie
  // the earlier axis counts as the smallest.
  const int smallest = Size[0] <= Size[1] && Size[0] <= Size[2] ? 0 : Size[1] <= Size[0] && Size[1] <= Size[2] ? 1 : 2;
  const int first = smallest == 0 ? 1 : 0, second = smallest == 2 ? 1 : 2;
  float s = 1, t = 1;
  const auto sc = Scale();
  // Automatic scaling ignores the library scale and the rotation. When Size already contains the
  // scale, the factor cancels out: a size of 800 at scale 2 gives 2 / 800, one over the unscaled
  // 400.
  if (Rauto)
    return {inv(Size[static_cast<std::size_t>(first)]) * sc[static_cast<std::size_t>(first)],
            inv(Size[static_cast<std::size_t>(second)]) * sc[static_cast<std::size_t>(second)]};
  const TGLLibMaterial* lib = Library() ? Library()->LibMaterialByName(Material.LibMaterialName) : nullptr;
  if (lib) s = lib->TextureScale[0], t = lib->TextureScale[1];
  if (TextureRepeat && (Size[0] != 0 || Size[1] != 0 || Size[2] != 0)) {
    s = sc[static_cast<std::size_t>(first)];
    t = sc[static_cast<std::size_t>(second)];
    if (lib) s *= lib->TextureScale[0], t *= lib->TextureScale[1];
    // Mixes the two factors according to the angle. At 0 degrees they stay as they are; at 90
    // degrees they change places, so (2, 3) becomes about (3, 2).
    const double a = Rotation * cPIdiv180;
    const float s2 = static_cast<float>(s * std::cos(a) + t * std::sin(a)), t2 = static_cast<float>(s * std::sin(a) + t * std::cos(a));
    s = s2, t = t2;
  }
  // A factor of zero would leave the texture without an extent, so it falls back to 1.
  if (std::fabs(s) <= 1e-40) s = 1;
  if (std::fabs(t) <= 1e-40) t = 1;
  return {s, t};
}

// ---- scene file

void TGLMaterialProxyObject::SaveToXML(TXMLOut Parent, bool OmitGeometry) const {
  // A proxy with neither a block nor children leaves no element in the file.
  if (!Block() && Count() == 0) return;
  auto n = AddObjectElement(Parent, "TGLMaterialProxyObject", Name);
  const TGLBlock* b = Block();
  // The elements from here to "children" are written in the order of the name list in LoadFromXML,
  // which relies on it to find them in one walk. A new value must be added at the same place in
  // both.
  AddXMLValue(n, "blockname", b ? b->Nameqvo : "nil");
  AddXMLValue(n, "blockversion", b ? b->Version : "nil");
  AddXMLVector4(n, "color_diffuse", Material.FrontProperties.Diffuse);
  AddXMLValue(n, "materialname", UsedMaterialName());
  AddXMLValue(n, "sichtbar", BoolToXMLStr(Visible));
  AddXMLValue(n, "transparent", BoolToXMLStr(transparent_));
  AddXMLValue(n, "multitexture", BoolToXMLStr(multiTexture_));
  AddXMLValue(n, "texturerepeat", BoolToXMLStr(TextureRepeat));
  AddXMLValue(n, "texturrotation", FloatToXMLStr(TexturRotation));
  AddXMLValue(n, "rauto", BoolToXMLStr(Rauto));
  SaveTransformToXML(n, *this);
  auto children = n.append_child("children");
  for (int i = 0; i < Count(); ++i) {
    const auto* c = Children(i);
    if (auto* ff = dynamic_cast<const TGLFreeForm*>(c)) SaveMeshToXML(children, *ff, OmitGeometry);
    else if (auto* l = dynamic_cast<const TGLLinesEx*>(c)) SaveLinesToXML(children, *l, OmitGeometry);
    else if (auto* p = dynamic_cast<const TGLMaterialProxyObject*>(c)) p->SaveToXML(children, OmitGeometry);
  }
}

namespace {
// For optional values: a missing element or a text that fails to convert leaves the target as it
// was, so the caller sets a default beforehand where it wants one.
template <class F>
void Tolerant(pugi::xml_node c, F f) {
  if (!Present(c)) return;
  try {
    f(std::string(TextOf(c)));
  } catch (const std::exception&) {
  }
}
}  // namespace

// Reads a proxy with its children. With Reuse the existing children are matched by position and
// updated in place instead of being added. A missing "transparent" or "multitexture" element
// raises EConvertError; the block, colour and material name are already changed by then.
void TGLMaterialProxyObject::LoadFromXML(pugi::xml_node Node, bool Reuse) {
  // In the order they are written, so one walk finds them all.
  static constexpr std::array<std::string_view, 16> names{
      "blockname", "blockversion", "color_diffuse", "materialname", "sichtbar", "transparent", "multitexture", "texturerepeat",
      "texturrotation", "rauto", "position", "rotation", "up", "direction", "scale", "children"};
  // The numbers are indices into the name list above and must follow its order. kPosition is 10,
  // and 11 to 14 are rotation, up, direction and scale, which the call to LoadTransformFromXML
  // reaches by adding 1 to 4.
  enum { kBlock, kVersion, kColor, kMaterial, kVisible, kTransparent, kMultitexture, kRepeat, kRotation, kRauto, kPosition,
         kChildren = 15 };
  const auto found = FirstChildren(Node, names);
  const auto required = [&](int k) -> const char* {
    if (!Present(found[k])) throw EConvertError(std::string("Der Wert \"") + std::string(names[k]) + "\" fehlt");
    return TextOf(found[k]);
  };
  TGLSceneManager* m = SceneManager();
  const std::string blockName = TextOf(found[kBlock]), version = TextOf(found[kVersion]);
  TGLBlock* b = m && m->BlockPool && Present(found[kBlock]) ? m->BlockPool->FindBlock(blockName, version) : nullptr;
  SetMasterObject(b);
  if (m && m->MaterialManager) Material.MaterialLibrary = &m->MaterialManager->MaterialLibrary;
  // A proxy loaded again may still own a private copy. It must go before the name is overwritten
  // below; with a flag still set, the later call with true would also do nothing and the new
  // material would get no copy.
  if (Reuse) {
    SetTransparent(false);
    SetMultiTexture(false);
  }
  if (auto c = found[kColor]; Present(c)) {
    XMLStrToVector4(ChildValue(c), Material.FrontProperties.Diffuse);
    Material.BackProperties.Diffuse = Material.FrontProperties.Diffuse;
  }
  if (auto c = found[kMaterial]; Present(c)) {
    const std::string name = TextOf(c);
    // A material the library does not know gives an empty name, so the proxy shows the diffuse
    // colour read above.
    Material.LibMaterialName = Material.MaterialLibrary && Material.MaterialLibrary->LibMaterialByName(name) ? name : "";
  }
  // Visible and Rauto return to a fixed default when their element is missing or unreadable,
  // whereas TextureRepeat and TexturRotation keep their present value.
  bool visible = true;
  Tolerant(found[kVisible], [&](const std::string& t) { visible = XMLStrToBool(t); });
  Visible = visible;
  // The flags come after colour and material name, because switching them on copies the material
  // as it stands at that moment.
  SetTransparent(XMLStrToBool(required(kTransparent)));
  SetMultiTexture(XMLStrToBool(required(kMultitexture)));
  Tolerant(found[kRepeat], [&](const std::string& t) { TextureRepeat = XMLStrToBool(t); });
  Tolerant(found[kRotation], [&](const std::string& t) { TexturRotation = XMLStrToFloat(t); });
  Rauto = false;
  Tolerant(found[kRauto], [&](const std::string& t) { Rauto = XMLStrToBool(t); });
  LoadTransformFromXML({found[kPosition], found[kPosition + 1], found[kPosition + 2], found[kPosition + 3], found[kPosition + 4]},
                       *this);
  // Counts only objects of the three known types, so an unknown one in the file does not shift the
  // matching with existing children.
  int index = 0;
  for (auto o : NamedChildren(found[kChildren], "object")) {
    const std::string type = AttributeValue(o, "type");
    if (type != "TGLFreeForm" && type != "TGLLinesEx" && type != "TGLMaterialProxyObject") continue;
    TGLBaseSceneObject* child = Reuse && index < Count() ? Children(index) : nullptr;
    // A reused child read from a node without geometry (a scene's copy of
    // a part) keeps its mesh or line and takes only its values.
    const bool keepGeometry = child && !o.child("vertices");
    if (!child) {
      if (type == "TGLFreeForm") child = AddNewChild<TGLFreeForm>();
      else if (type == "TGLLinesEx") child = AddNewChild<TGLLinesEx>();
      else child = AddNewChild<TGLMaterialProxyObject>(manager_);
    }
    ++index;
    child->Name = AttributeValue(o, "name");
    // The cast and the type text must agree, so a reused child of another class is not filled with
    // values that belong to a different type.
    if (auto* ff = dynamic_cast<TGLFreeForm*>(child); ff && type == "TGLFreeForm") LoadMeshFromXML(o, *ff, keepGeometry);
    else if (auto* l = dynamic_cast<TGLLinesEx*>(child); l && type == "TGLLinesEx") LoadLinesFromXML(o, *l, keepGeometry);
    else if (auto* p = dynamic_cast<TGLMaterialProxyObject*>(child); p && type == "TGLMaterialProxyObject") p->LoadFromXML(o, Reuse);
  }
}

void TGLMaterialProxyObject::Render2D(QPainter& Canvas) {
  if (!Visible) return;
  if (TGLBlock* b = Block()) {
    for (int i = 0; i < b->Count(); ++i)
      if (auto* l = dynamic_cast<TGLLinesEx*>(b->Children(i))) {
        // The block is shared, and another proxy may have left its own width and colour in these
        // lines, so they are set again before each drawing.
        l->LineWidth = static_cast<float>(LineWidth);
        l->LineColor = ColorVector(LineColor);
      }
    // The 2D look is put into Material only for the call below and taken out again; the private
    // copy and the saved names are not touched.
    const std::string keptName = Material.LibMaterialName;
    const TVector keptColour = Material.FrontProperties.Diffuse;
    if (Style2DActive) {
      Material.LibMaterialName = Style2DMaterialName;
      Material.FrontProperties.Diffuse = ColorVector(Style2DColor);
    }
    // The block's parts in block coordinates, placed by the proxy.
    b->DrawToCanvas(Canvas, AbsoluteMatrix(), Material, patternIndex_);
    Material.LibMaterialName = keptName;
    Material.FrontProperties.Diffuse = keptColour;
  }
  std::vector<TGLMaterialProxyObject*> children;
  ForChildProxies([&](TGLMaterialProxyObject& p) { children.push_back(&p); });
  // QPainter paints later shapes over earlier ones, so the order by height decides what lies on
  // top. The proxy's own block has been drawn before its children.
  SortByAbsoluteY(children);
  for (auto* p : children) p->Render2D(Canvas);
}

// ---- ray tracer

void TGLMaterialProxyObject::ExportPOVRay(std::vector<std::string>& Lines) {
  if (!Visible || (!Block() && Count() == 0)) return;
  const std::string kept = Material.LibMaterialName;
  // The white material replaces the name only during the export; the last line of the method puts
  // the kept name back.
  if (RenderWhite) Material.LibMaterialName = "white_Material";
  const std::string matrix = "\t" + POVMatrixStr(LocalMatrix());
  // A mesh as first child is written out in full with texture scale 1. Otherwise the proxy refers
  // to its block by name or, without a block, acts as a group for its child proxies.
  auto* mesh = Count() > 0 ? dynamic_cast<TGLFreeForm*>(Children(0)) : nullptr;
  if (mesh && !mesh->MeshObjects.empty()) {
    Lines.push_back("object");
    Lines.push_back("{");
    ExportPOVMesh(*mesh, Lines, false);
    ExportPOVTexture(Material, Lines, true, multiTexture_, 0, 1, 1);
    Lines.push_back(matrix);
    Lines.push_back("}");
    Lines.push_back("");
  } else {
    TGLBlock* b = Block();
    // For a group, two or more children need a "union", while a single child can stand in an
    // "object".
    Lines.push_back((b && Count() > 0) || (!b && Count() > 1) ? "union" : "object");
    Lines.push_back("{");
    if (b) {
      TAffineVector size = GetDimensions();
      // GetDimensions gives negative values for mirrored axes, which would upset the search for
      // the smallest extent in GetTextureScale.
      for (float& c : size) c = std::fabs(c);
      const auto st = GetTextureScale(size, TexturRotation);
      // POV-Ray knows an identifier only after its declaration, so the block's own declaration has
      // to come earlier in the scene text.
      Lines.push_back("\t" + b->Name);
      ExportPOVTexture(Material, Lines, true, multiTexture_, TexturRotation, st[0], st[1]);
    } else {
      ForChildProxies([&](TGLMaterialProxyObject& p) { p.ExportPOVRay(Lines); });
    }
    Lines.push_back(matrix);
    Lines.push_back("}");
    Lines.push_back("");
  }
  Material.LibMaterialName = kept;
}

// ---- X3D

namespace {
std::string ColourText(float r, float g, float b) { return FloatToXMLStr(r) + " " + FloatToXMLStr(g) + " " + FloatToXMLStr(b); }
}  // namespace

void TGLMaterialProxyObject::ExportX3D(pugi::xml_node Parent, bool WriteTextures, const std::string& ExportFolder) {
  if (!Visible || (!Block() && Count() == 0)) return;
  const std::string kept = Material.LibMaterialName;
  if (RenderWhite) Material.LibMaterialName = "white_Material";
  auto transform = Parent.append_child("Transform");
  ExportX3DTransform(transform, *this);
  if (Count() > 0) {
    if (auto* ff = dynamic_cast<TGLFreeForm*>(Children(0)); ff && !ff->MeshObjects.empty()) {
      ExportX3DMesh(*ff, transform, false);
      // The early return needs its own restore, or the proxy would keep the white material after
      // the export.
      Material.LibMaterialName = kept;
      return;
    }
  }
  if (TGLBlock* b = Block()) {
    // The geometry is not repeated here: the instance names the block's prototype and supplies
    // only colour, alpha and texture.
    auto proto = transform.append_child("ProtoInstance");
    proto.append_attribute("name") = b->Name.c_str();
    const TGLMaterial& effective = EffectiveMaterial(Material);
    const std::optional<QImage> picture = MaterialToBitmap(&Material);
    const bool hasPicture = picture && !picture->isNull();
    if (!hasPicture) NoteX3DMissingTexture(Material);
    std::string colour;
    // The colour has three cases: black when the picture itself is written, the picture's average
    // colour when textures are left out, and the diffuse colour when there is no picture.
    if (hasPicture && WriteTextures) {
      colour = "0 0 0";
    } else if (hasPicture) {
      const TColor c = BitmapAverageColor(&*picture);
      // A TColor holds red in the lowest byte, then green and blue. 0x0000FF gives "1 0 0".
      colour = ColourText((c & 255) / 255.0f, (c >> 8 & 255) / 255.0f, (c >> 16 & 255) / 255.0f);
    } else {
      const auto& d = Material.FrontProperties.Diffuse;
      colour = ColourText(d[0], d[1], d[2]);
    }
    auto field = proto.append_child("fieldValue");
    field.append_attribute("name") = "color";
    field.append_attribute("value") = colour.c_str();
    // The field feeds X3D's transparency, where 0 is opaque.
    const double transparency =
        effective.BlendingMode == TGLBlendingMode::bmTransparency ? 1.0 - effective.FrontProperties.Diffuse[3] : 0.0;
    // Alpha counts only for a blending material: a diffuse alpha of 0.8 gives a transparency of
    // about 0.2. Without blending the value is 0 whatever the alpha says.
    auto a = proto.append_child("fieldValue");
    a.append_attribute("name") = "alpha";
    a.append_attribute("value") = FloatToXMLStr(transparency).c_str();
    if (WriteTextures) {
      std::string name;
      // An exception while the texture is written does not end the export; the field below then
      // gets the name as far as it was set, which may be empty.
      try {
        // A picture from below the texture folder keeps its place there;
        // others and plain colours are named by their content.
        const TGLLibMaterial* lib = Library() ? Library()->LibMaterialByName(Material.LibMaterialName) : nullptr;
        const std::string below = lib ? X3DTextureName(lib->Material.Texture.FileName) : std::string();
        if (hasPicture && !below.empty()) {
          name = below;
          QDir().mkpath(QFileInfo(QString::fromStdString(ExportFolder + "/" + below)).absolutePath());
          picture->save(QString::fromStdString(ExportFolder + "/" + below), "JPEG");
        } else if (hasPicture) {
          name = "texture\\" + Material.LibMaterialName + ".jpg";
          QDir().mkpath(QString::fromStdString(ExportFolder + "/texture"));
          picture->save(QString::fromStdString(ExportFolder + "/texture/" + Material.LibMaterialName + ".jpg"), "JPEG");
        } else {
          const auto& d = Material.FrontProperties.Diffuse;
          // Clamps before rounding, so values outside 0 to 1 still give a byte. The colour (1,
          // 0.5, 0) becomes 255, 128 and 0 and the file "255_128_0.jpg"; proxies of the same
          // colour thus share one file.
          const auto byte = [](float v) { return static_cast<int>(std::nearbyint(std::clamp(v, 0.0f, 1.0f) * 255)); };
          const std::string file = std::to_string(byte(d[0])) + "_" + std::to_string(byte(d[1])) + "_" + std::to_string(byte(d[2])) + ".jpg";
          name = "texture\\" + file;
          QImage solid(2, 2, QImage::Format_RGB888);
          solid.fill(QColor(byte(d[0]), byte(d[1]), byte(d[2])));
          QDir().mkpath(QString::fromStdString(ExportFolder + "/texture"));
          solid.save(QString::fromStdString(ExportFolder + "/texture/" + file), "JPEG");
        }
      } catch (const std::exception&) {
      }
      // The names are built with backslashes, but X3D takes the texture as a URL, which needs
      // forward slashes.
      std::replace(name.begin(), name.end(), '\\', '/');
      auto t = proto.append_child("fieldValue");
      t.append_attribute("name") = "texture";
      t.append_attribute("value") = name.c_str();
    }
  } else {
    // The children are written inside this Transform, so their placement stays relative to this
    // proxy.
    ForChildProxies([&](TGLMaterialProxyObject& p) { p.ExportX3D(transform, WriteTextures, ExportFolder); });
  }
  Material.LibMaterialName = kept;
}

}  // namespace kelmoria
