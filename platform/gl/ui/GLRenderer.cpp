/*
 * Draws a tree of scene objects with fixed-function OpenGL. Render clears the buffers, sets the
 * projection and the camera, gathers the lights and walks the tree: RenderTree puts each object's
 * matrix on the stack, and RenderSelf picks a registered drawer or a built-in shape. ApplyMaterial
 * and UnApplyMaterial work as a pair, sharing flags that tell what has to be switched off again.
 * Textures, cube maps and display lists are kept by key for reuse and need the context they were
 * made in. Free functions beside the class create off-screen contexts, test for OpenGL and draw
 * the markers of line nodes.
 */
#include "GLRenderer.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "Translation.h"

namespace kelmoria::gl {

namespace {
// The twenty corners of a dodecahedron of circumradius 1 and its twelve
// faces, found as the five corners nearest to each face normal (the
// corners of an icosahedron), ordered around it.
struct TDodecahedron {
  std::vector<TAffineVector> Corners;
  // Each entry holds indices into Corners; Faces and Normals grow together, so entry f of one
  // belongs to entry f of the other.
  std::vector<std::array<int, 5>> Faces;
  std::vector<TAffineVector> Normals;
  TDodecahedron() {
    // p is the golden ratio, about 1.618, and q about 0.618. As p * p + q * q = 3, dividing by r
    // brings all corners to distance 1 from the centre.
    const float p = (1 + std::sqrt(5.0f)) / 2, q = 1 / p, r = std::sqrt(3.0f);
    for (float a : {-1.f, 1.f})
      for (float b : {-1.f, 1.f}) {
        // Each of the four sign pairs adds five corners, two here and one in each of the next
        // three lines, which makes the twenty that the search below counts on.
        for (float c : {-1.f, 1.f}) Corners.push_back({a / r, b / r, c / r});
        Corners.push_back({0, a * q / r, b * p / r});
        Corners.push_back({a * q / r, b * p / r, 0});
        Corners.push_back({a * p / r, 0, b * q / r});
      }
    for (float a : {-1.f, 1.f})
      for (float b : {-1.f, 1.f})
        for (const TAffineVector& n : {TAffineVector{0, a, b * p}, {a, b * p, 0}, {a * p, 0, b}}) {
          const TAffineVector u = VectorNormalize(n);
          std::vector<std::pair<float, int>> near;
          // The dot product is negated so that the ascending sort puts the corners with the
          // largest one first; equal values are ordered by index.
          for (int i = 0; i < 20; ++i) near.push_back({-VectorDotProduct(u, Corners[static_cast<std::size_t>(i)]), i});
          std::sort(near.begin(), near.end());
          // Around the normal: angle in the face plane.
          const TAffineVector e1 = VectorNormalize(VectorCrossProduct(u, std::fabs(u[0]) < 0.9f ? TAffineVector{1, 0, 0} : TAffineVector{0, 1, 0}));
          // u and e1 are perpendicular unit vectors, so e2 needs no normalizing. For e1 the x axis
          // is crossed with u unless u lies close to it, where the product would be too short to
          // normalize well.
          const TAffineVector e2 = VectorCrossProduct(u, e1);
          std::array<std::pair<float, int>, 5> ring;
          for (std::size_t k = 0; k < 5; ++k) {
            const TAffineVector& c = Corners[static_cast<std::size_t>(near[k].second)];
            ring[k] = {std::atan2(VectorDotProduct(c, e2), VectorDotProduct(c, e1)), near[k].second};
          }
          std::sort(ring.begin(), ring.end());
          std::array<int, 5> face;
          for (std::size_t k = 0; k < 5; ++k) face[k] = ring[k].second;
          Faces.push_back(face);
          Normals.push_back(u);
        }
  }
};
}  // namespace

// Draws a marker at every node, NodeSize across for axes and cubes. The early return comes before
// glPushAttrib, so pushes and pops stay balanced.
void DrawLineNodes(const TGLLines& Lines) {
  if (Lines.NodesAspect == TLineNodesAspect::lnaInvisible || Lines.Nodes.empty()) return;
  // The enable group covers the blending switch but not the blend function, which belongs to the
  // colour buffer group; both are changed here.
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT | GL_COLOR_BUFFER_BIT);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_TEXTURE_CUBE_MAP);
  glDisable(GL_LIGHTING);
  const float h = Lines.NodeSize * 0.5f;
  // Built once, at the first call that gets this far, and shared by all later ones.
  static const TDodecahedron dodecahedron;
  for (const auto& node : Lines.Nodes) {
    const TAffineVector& c = node.Point;
    switch (Lines.NodesAspect) {
      case TLineNodesAspect::lnaAxes:
        // x red, y green, z blue, through the node.
        glLineWidth(1);
        glBegin(GL_LINES);
        for (std::size_t a = 0; a < 3; ++a) {
          glColor4f(a == 0, a == 1, a == 2, 1);
          TAffineVector from = c, to = c;
          from[a] -= h;
          to[a] += h;
          glVertex3fv(from.data());
          glVertex3fv(to.data());
        }
        glEnd();
        break;
      case TLineNodesAspect::lnaCube:
        glColor4fv(node.Color.data());
        glBegin(GL_LINES);
        // The bits of i choose the side of the corner on x, y and z. An edge runs from a corner
        // with a bit clear to the one with it set, so each of the twelve edges comes once: i = 1
        // with bit 2 gives j = 3, the edge from (h, -h, -h) to (h, h, -h).
        for (int i = 0; i < 8; ++i)
          for (int bit : {1, 2, 4}) {
            if (i & bit) continue;
            const int j = i | bit;
            glVertex3f(c[0] + (i & 1 ? h : -h), c[1] + (i & 2 ? h : -h), c[2] + (i & 4 ? h : -h));
            glVertex3f(c[0] + (j & 1 ? h : -h), c[1] + (j & 2 ? h : -h), c[2] + (j & 4 ? h : -h));
          }
        glEnd();
        break;
      case TLineNodesAspect::lnaDodecahedron:
        glColor4fv(node.Color.data());
        for (std::size_t f = 0; f < dodecahedron.Faces.size(); ++f) {
          glBegin(GL_POLYGON);
          glNormal3fv(dodecahedron.Normals[f].data());
          for (int k : dodecahedron.Faces[f]) {
            const TAffineVector& v = dodecahedron.Corners[static_cast<std::size_t>(k)];
            glVertex3f(c[0] + v[0] * h, c[1] + v[1] * h, c[2] + v[2] * h);
          }
          glEnd();
        }
        break;
      case TLineNodesAspect::lnaInvisible:
        break;
    }
  }
  glPopAttrib();
}

// Saves the state and sets up unlit, untextured drawing in the line's colour. Each call needs a
// matching EndLines; aExtraAttributes names further state groups to save when the caller changes
// more in between.
void BeginLines(const TGLLines& Lines, unsigned aExtraAttributes) {
  glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_CURRENT_BIT | aExtraAttributes);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  // glLineWidth rejects widths of zero or less and would leave the previous width in force, so
  // these become 1.
  glLineWidth(Lines.LineWidth > 0 ? Lines.LineWidth : 1);
  if (Lines.LineColor[3] < 1) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
  glColor4fv(Lines.LineColor.data());
}

// Pops what BeginLines pushed; without that call it would take someone else's entry off the
// attribute stack.
void EndLines() { glPopAttrib(); }

// The renderer lives on glBegin, the matrix stacks and display lists, which a core profile does
// not have. The depth and stencil sizes are requests; the context may come out with others.
QSurfaceFormat CompatibilityFormat() {
  QSurfaceFormat f;
  f.setRenderableType(QSurfaceFormat::OpenGL);
  f.setVersion(2, 1);
  f.setProfile(QSurfaceFormat::CompatibilityProfile);
  f.setDepthBufferSize(24);
  f.setStencilBufferSize(8);
  return f;
}

// Creates surface and context at the first call and only activates them later. Ready is set after
// the creation has succeeded, so a failed attempt throws and the next call tries again.
void MakeOffscreenCurrent(QOffscreenSurface& Surface, QOpenGLContext& Context, bool& Ready) {
  if (!Ready) {
    Surface.setFormat(CompatibilityFormat());
    Surface.create();
    Context.setFormat(CompatibilityFormat());
    // Sharing has to be set before create() to take effect. Without a global share context this
    // passes null and the context stands alone.
    Context.setShareContext(QOpenGLContext::globalShareContext());
    if (!Context.create()) throw std::runtime_error(_("OpenGL-Kontext konnte nicht erstellt werden"));
    Ready = true;
  }
  if (!Context.makeCurrent(&Surface)) throw std::runtime_error(_("OpenGL-Kontext konnte nicht aktiviert werden"));
}

// The test runs once and its answer is kept for the whole process. The check for the application
// stands before it, so that a call made too early returns false without fixing that answer.
bool OpenGLAvailable() {
  if (!qGuiApp) return false;
  static const bool available = [] {
    QOpenGLContext context;
    context.setFormat(CompatibilityFormat());
    if (!context.create()) return false;
    QOffscreenSurface surface;
    // The surface takes the format the context really got, which may differ from the one asked
    // for, so that the two fit together.
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface)) return false;
    // The surface is declared last and so destroyed first; the context lets go of it before that
    // happens.
    context.doneCurrent();
    return true;
  }();
  return available;
}

std::string NoOpenGLMessage() {
  return _("OpenGL ist auf dieser Anzeige nicht verfügbar, die 3D-Ansicht kann nicht gezeigt werden.");
}

namespace {
// A static inside a function is built at first use, so drawers can be registered from static
// initializers in any order. Entries of an unordered_map keep their address when it grows, which
// lets TClassFacts hold pointers into it.
std::unordered_map<std::type_index, TGLRenderer::TDrawer>& Drawers() {
  static std::unordered_map<std::type_index, TGLRenderer::TDrawer> d;
  return d;
}

// Counts the registrations: renderers look their drawers up again after one.
int drawersVersion = 0;

// Emits one quad and must be called between glBegin(GL_QUADS) and glEnd. The corners in v run
// around the face starting at the texture's origin, matching the order of tc.
void Face(float nx, float ny, float nz, const float (*v)[3]) {
  glNormal3f(nx, ny, nz);
  static const float tc[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int i = 0; i < 4; ++i) {
    glTexCoord2fv(tc[i]);
    glVertex3fv(v[i]);
  }
}
}  // namespace

// What is known of a class of objects, found once per class: a cast or a
// lookup by name for each of the thousands of objects of a picture costs
// about a millisecond.
struct TGLRenderer::TClassFacts {
  const std::type_info* Type;
  bool Light;
  // Points into Drawers(), or is null when the class has no registered drawer.
  const TDrawer* Drawer;
};

// Returns the facts for the object's exact class, adding them at first sight. Callers take the
// field they need at once, as a later call may add an entry or clear the list.
const TGLRenderer::TClassFacts& TGLRenderer::Facts(TGLBaseSceneObject& object) {
  // A registration since the last look may have given a known class a drawer, so everything found
  // before is dropped.
  if (classesVersion_ != drawersVersion) classes_.clear(), classesVersion_ = drawersVersion;
  const std::type_info& type = typeid(object);
  for (const auto& c : classes_)
    if (c.Type == &type) return c;
  const auto it = Drawers().find(type);
  // The entry keeps the address of the type_info, so the search above costs one pointer comparison
  // per known class.
  classes_.push_back({&type, dynamic_cast<TGLLightSource*>(&object) != nullptr, it == Drawers().end() ? nullptr : &it->second});
  return classes_.back();
}

// Gathers shining lights depth first, a parent before its children. An invisible object hides the
// lights below it as well. The order matters, because SetupLights uses only the first eight.
void TGLRenderer::CollectLights(TGLBaseSceneObject& o, std::vector<TGLLightSource*>& out) {
  if (!o.Visible) return;
  if (Facts(o).Light)
    if (auto* l = dynamic_cast<TGLLightSource*>(&o); l && l->Shining) out.push_back(l);
  for (int i = 0; i < o.Count(); ++i) CollectLights(*o.Children(i), out);
}

TGLRenderer::TGLRenderer() = default;

TGLRenderer::~TGLRenderer() {
  grid_.reset();
  if (quadric_) gluDeleteQuadric(static_cast<GLUquadric*>(quadric_));
}

// A drawer serves exactly the given class, not classes derived from it, and replaces an earlier
// one. Raising the version makes each renderer look its drawers up again in Facts.
void TGLRenderer::RegisterDrawer(std::type_index type, TDrawer drawer) {
  Drawers()[type] = std::move(drawer);
  ++drawersVersion;
}

// When false, DrawCached emits the geometry directly each time and ApplyMaterial sends the
// material properties even if they have not changed.
bool TGLRenderer::CompiledGeometry = true;
bool TGLRenderer::ViewCulling = true;
// Number of copies between two flushes in CopyDrawn; zero or less turns the flushes off.
int TGLRenderer::HandOverEvery = 500;

// With 500 the flush comes at copy 500, 1000 and so on, counted from the start of the picture. It
// hands the commands gathered so far to the driver, so that drawing can begin while further copies
// are still being issued.
void TGLRenderer::CopyDrawn() {
  if (HandOverEvery > 0 && ++copiesDrawn_ % HandOverEvery == 0) glFlush();
}

// Draws what Emit issues, recording it in a display list the first time and replaying it
// afterwards without calling Emit. Key must therefore name everything the output depends on. Emit
// must not start a list of its own, since OpenGL does not nest them.
void TGLRenderer::DrawCached(const std::string& Key, const std::function<void()>& Emit) {
  if (!CompiledGeometry) return Emit();
  if (auto it = lists_.find(Key); it != lists_.end()) return glCallList(it->second);
  // shapes edited again and again leave lists behind: start afresh now and then
  constexpr std::size_t most = 4096;
  // With 4096 lists held, the next new key deletes them all; shapes still in use are compiled
  // again when they are next drawn.
  if (lists_.size() >= most) {
    for (auto& [key, id] : lists_) glDeleteLists(id, 1);
    lists_.clear();
  }
  const GLuint id = glGenLists(1);
  // glGenLists returns 0 when it has no name to give; the shape is then drawn directly and nothing
  // is kept.
  if (id == 0) return Emit();
  // GL_COMPILE records without drawing, so the glCallList at the end is what shows the shape the
  // first time.
  glNewList(id, GL_COMPILE);
  Emit();
  glEndList();
  lists_.emplace(Key, id);
  glCallList(id);
}

// Deletes the display lists as well as both kinds of textures, so the context they belong to must
// be current. The maps are emptied too, and whatever is drawn next makes its objects anew.
void TGLRenderer::ReleaseTextures() {
  for (auto& [key, id] : lists_) glDeleteLists(id, 1);
  lists_.clear();
  for (auto& [key, id] : textures_) glDeleteTextures(1, &id);
  for (auto& [key, id] : cubeMaps_) glDeleteTextures(1, &id);
  textures_.clear();
  cubeMaps_.clear();
}

// Puts the same image on all six faces; OpenGL takes only square ones, so its width must equal its
// height. The cache key of a QImage changes when its pixels are changed, so an edited image gets a
// new texture while the old one stays until ReleaseTextures.
unsigned TGLRenderer::CubeMapFor(const QImage& image) {
  auto it = cubeMaps_.find(image.cacheKey());
  if (it != cubeMaps_.end()) return it->second;
  const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_CUBE_MAP, id);
  // The default minifying filter wants mipmaps; as none are made here, the texture would count as
  // incomplete and not be applied.
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // The six face targets are consecutive constants, so adding the face number to the first reaches
  // each of them.
  for (int face = 0; face < 6; ++face)
    glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(face), 0, GL_RGBA, rgba.width(), rgba.height(), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, rgba.constBits());
  cubeMaps_[image.cacheKey()] = id;
  return id;
}

namespace {
GLint TexEnvMode(TGLTextureMode mode) {
  switch (mode) {
    case TGLTextureMode::tmDecal: return GL_DECAL;
    case TGLTextureMode::tmModulate: return GL_MODULATE;
    case TGLTextureMode::tmBlend: return GL_BLEND;
    case TGLTextureMode::tmReplace: return GL_REPLACE;
  }
  return GL_MODULATE;
}
}  // namespace

// Sets up the extra textures of a material, each on its own unit, and notes them in layers_ for
// UnApplyMaterial to switch off.
void TGLRenderer::ApplyTextureLayers(const TGLMaterial& m) {
  layers_.clear();
  if (m.TextureEx.empty()) return;
  // fixed for a context: asked once, not per object and frame
  if (maxTextureUnits_ == 0) glGetIntegerv(GL_MAX_TEXTURE_UNITS, &maxTextureUnits_);
  const GLint units = std::max<GLint>(maxTextureUnits_, 1);
  for (const auto& item : m.TextureEx) {
    if (item.Texture.Disabled || item.Texture.Image.isNull()) continue;
    // Indices beyond the available units land on the last one: with 4 units, 7 becomes 3 and -1
    // becomes 0. An item on unit 0 takes the place of the base texture that ApplyMaterial has
    // bound there.
    const int unit = std::clamp(item.TextureIndex, 0, std::max(units - 1, 0));
    // The unit is chosen before the texture is looked up, because CubeMapFor and TextureFor bind a
    // new texture to whichever unit is active.
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    const bool cube = item.MappingMode == TGLTextureMappingMode::tmmCubeMapReflection;
    if (cube) {
      glEnable(GL_TEXTURE_CUBE_MAP);
      glBindTexture(GL_TEXTURE_CUBE_MAP, CubeMapFor(item.Texture.Image));
      // The coordinates come from the reflected view direction at each vertex, so the geometry
      // must supply normals, but needs no texture coordinates for this unit.
      for (GLenum c : {GL_S, GL_T, GL_R}) glTexGeni(c, GL_TEXTURE_GEN_MODE, GL_REFLECTION_MAP);
      glEnable(GL_TEXTURE_GEN_S);
      glEnable(GL_TEXTURE_GEN_T);
      glEnable(GL_TEXTURE_GEN_R);
    } else {
      glEnable(GL_TEXTURE_2D);
      glBindTexture(GL_TEXTURE_2D, TextureFor(item.Texture.Image));
    }
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, TexEnvMode(item.Texture.TextureMode));
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, item.EnvColor.data());
    layers_.push_back({unit, cube});
  }
  // The rest of the renderer binds its textures without choosing a unit and so relies on unit 0
  // being active.
  glActiveTexture(GL_TEXTURE0);
}

// What is drawn after this covers everything drawn before, whatever its depth.
void TGLRenderer::ClearDepthBuffer() { glClear(GL_DEPTH_BUFFER_BIT); }

// Returns false and leaves both arguments alone when the last Render had no camera.
bool TGLRenderer::ViewMatrices(TMatrix& Projection, TMatrix& ModelView) const {
  if (!viewSet_) return false;
  Projection = projection_;
  ModelView = modelView_;
  return true;
}

// Draws one picture, or one tile of a larger one, into the current framebuffer. width and height
// are the size of the tile in pixels; tile is its part of the whole picture, which spans -1 to 1
// in both directions.
void TGLRenderer::Render(TGLScene& scene, TGLCamera* camera, const TGLSceneBuffer& buffer, int width, int height,
                         const TGLRenderTile& tile) {
  // At least one pixel each way keeps the aspect below from dividing by zero.
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
  glViewport(0, 0, width_, height_);
  const auto& bg = buffer.BackgroundColor;
  glClearColor(bg[0], bg[1], bg[2], bg[3]);
  glClearStencil(0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  ForgetMaterial();
  copiesDrawn_ = 0;
  glEnable(GL_DEPTH_TEST);
  // A surface at the same depth as an earlier one is drawn over it instead of being dropped.
  glDepthFunc(GL_LEQUAL);
  // Object matrices may scale, which would change the length of the normals and with it the
  // brightness.
  glEnable(GL_NORMALIZE);
  glShadeModel(GL_SMOOTH);
  if (buffer.FogEnable) {
    glEnable(GL_FOG);
    glFogfv(GL_FOG_COLOR, bg.data());
  } else {
    glDisable(GL_FOG);
  }

  // The whole picture's aspect: a tile keeps the projection of the whole.
  const float tw = (tile.X1 - tile.X0) / 2, th = (tile.Y1 - tile.Y0) / 2;
  // Dividing by the tile's share gives back the size of the whole: a tile of 400 x 600 pixels
  // covering X from -1 to 0 has tw = 0.5 and th = 1, so the aspect is 800 / 600.
  const float aspect = (static_cast<float>(width_) / tw) / (static_cast<float>(height_) / th);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // Set before the camera's projection, these act after it and stretch the tile over the full
  // viewport. For X from -1 to 0 the shift is +0.5 and the scale 2, which takes -1 to -1 and 0 to
  // 1.
  glScalef(1 / tw, 1 / th, 1);
  glTranslatef(-(tile.X0 + tile.X1) / 2, -(tile.Y0 + tile.Y1) / 2, 0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  viewSet_ = false;
  // Without a camera the picture is just the background, and ViewMatrices reports that there is no
  // view.
  if (!camera) return;

  glMatrixMode(GL_PROJECTION);
  const float depth = camera->DepthOfView > 0 ? camera->DepthOfView : 100;
  if (camera->CameraStyle == TGLCameraStyle::csOrthogonal || camera->CameraStyle == TGLCameraStyle::cs2D) {
    const float hh = camera->OrthoHalfHeight();
    // The near plane lies at -depth, so an orthogonal view also shows what is behind the camera's
    // position.
    glOrtho(-hh * aspect, hh * aspect, -hh, hh, -depth, depth);
  } else if (camera->CameraStyle == TGLCameraStyle::csCustom && camera->OnCustomPerspective) {
    const auto p = camera->OnCustomPerspective(width_, height_);
    gluPerspective(p.FieldOfView, aspect, p.Near, p.Far);
  } else {
    gluPerspective(camera->FieldOfView(), aspect, 0.1 * camera->NearPlaneBias, depth);
  }
  glMatrixMode(GL_MODELVIEW);

  const TAffineVector eye = camera->AbsolutePosition();
  TAffineVector dir = camera->AbsoluteDirection();
  // A target overrides the camera's own direction. The length of dir does not matter to gluLookAt,
  // but it must not be zero or parallel to up.
  if (camera->TargetObject) dir = VectorSubtract(camera->TargetObject->AbsolutePosition(), eye);
  const TAffineVector up = camera->AbsoluteUp();
  gluLookAt(eye[0], eye[1], eye[2], eye[0] + dir[0], eye[1] + dir[1], eye[2] + dir[2], up[0], up[1], up[2]);
  // Read before the walk multiplies object matrices in, so the stored model view is that of the
  // camera alone. The projection includes the tile's stretch and shift.
  glGetFloatv(GL_PROJECTION_MATRIX, &projection_[0][0]);
  glGetFloatv(GL_MODELVIEW_MATRIX, &modelView_[0][0]);
  viewSet_ = true;

  // OpenGL transforms light positions by the model view matrix in force when they are set. The
  // lights give world positions, so this has to follow gluLookAt and precede the tree.
  SetupLights(scene, buffer.Lighting);
  RenderTree(scene.Objects());
  // Switches off what a drawer may have left applied, so that it does not reach into the next
  // picture.
  UnApplyMaterial();
  glDisable(GL_LIGHTING);
}

// Chooses the lights for the picture and sets lighting_, which decides whether ApplyMaterial sends
// material properties at all.
void TGLRenderer::SetupLights(TGLScene& scene, bool enabled) {
  std::vector<TGLLightSource*> lights;
  // An unlit picture (the plan views) needs no walk through the scene.
  const bool unlit = !enabled || (scene.Unlit && scene.Unlit());
  if (!unlit) CollectLights(scene.Objects(), lights);
  // Eight lights are what every fixed-function OpenGL offers. All are switched off first, as the
  // previous picture may have used more of them than this one.
  for (int i = 0; i < 8; ++i) glDisable(GL_LIGHT0 + i);
  lighting_ = !unlit && !lights.empty();
  if (!lighting_) {
    glDisable(GL_LIGHTING);
    return;
  }
  glEnable(GL_LIGHTING);
  // Back faces are lit with their normal reversed and with the back material, which is why
  // ApplyMaterial sets both sides.
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
  const float ambient[4] = {0.2f, 0.2f, 0.2f, 1};
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
  // Lights alike in all but their colours (the block viewer's two head
  // lights) light as one of their summed colours: the same picture, each
  // vertex lit once fewer.
  struct TSetting {
    float Position[4];
    TVector Ambient, Diffuse, Specular;
    float Attenuation[3];
    bool Spot;
    TAffineVector SpotDirection;
    float SpotCutOff, SpotExponent;
    // Compares everything but the colours, and exactly. The spot values count only if both are
    // spots, since they are filled in for other lights too.
    bool SameSpot(const TSetting& o) const {
      return std::equal(Position, Position + 4, o.Position) && std::equal(Attenuation, Attenuation + 3, o.Attenuation) &&
             Spot == o.Spot && (!Spot || (SpotDirection == o.SpotDirection && SpotCutOff == o.SpotCutOff &&
                                          SpotExponent == o.SpotExponent));
    }
  };
  std::vector<TSetting> settings;
  // The limit applies to the lights found, before any are merged.
  for (std::size_t i = 0; i < lights.size() && i < 8; ++i) {
    const auto* l = lights[i];
    TSetting s{};
    const TAffineVector p = l->AbsolutePosition();
    s.Position[0] = p[0], s.Position[1] = p[1], s.Position[2] = p[2], s.Position[3] = 1;
    if (l->LightStyle == TLightStyle::lsParallel) {
      const TAffineVector d = l->AbsoluteDirection();
      // With a fourth component of 0 the position is a direction towards the light, the reverse of
      // the way it shines: a light shining along (0, 0, -1) gets (0, 0, 1, 0).
      s.Position[0] = -d[0], s.Position[1] = -d[1], s.Position[2] = -d[2], s.Position[3] = 0;
    }
    s.Ambient = l->Ambient, s.Diffuse = l->Diffuse, s.Specular = l->Specular;
    s.Attenuation[0] = l->ConstAttenuation, s.Attenuation[1] = l->LinearAttenuation,
    s.Attenuation[2] = l->QuadraticAttenuation;
    s.Spot = l->LightStyle == TLightStyle::lsSpot && l->SpotCutOff < 180;
    s.SpotDirection = l->SpotDirection, s.SpotCutOff = l->SpotCutOff, s.SpotExponent = l->SpotExponent;
    auto same = std::find_if(settings.begin(), settings.end(), [&](const TSetting& o) { return o.SameSpot(s); });
    if (same == settings.end()) {
      settings.push_back(s);
      continue;
    }
    // alpha is no light: it stays that of the first
    for (std::size_t k = 0; k < 3; ++k) {
      // Two lights with a red diffuse part of 0.5 and 0.3, for example, become one with 0.8.
      same->Ambient[k] += s.Ambient[k];
      same->Diffuse[k] += s.Diffuse[k];
      same->Specular[k] += s.Specular[k];
    }
  }
  for (std::size_t i = 0; i < settings.size(); ++i) {
    const TSetting& s = settings[i];
    const GLenum id = GL_LIGHT0 + static_cast<GLenum>(i);
    glLightfv(id, GL_POSITION, s.Position);
    glLightfv(id, GL_AMBIENT, s.Ambient.data());
    glLightfv(id, GL_DIFFUSE, s.Diffuse.data());
    glLightfv(id, GL_SPECULAR, s.Specular.data());
    glLightf(id, GL_CONSTANT_ATTENUATION, s.Attenuation[0]);
    glLightf(id, GL_LINEAR_ATTENUATION, s.Attenuation[1]);
    glLightf(id, GL_QUADRATIC_ATTENUATION, s.Attenuation[2]);
    if (s.Spot) {
      glLightfv(id, GL_SPOT_DIRECTION, s.SpotDirection.data());
      glLightf(id, GL_SPOT_CUTOFF, s.SpotCutOff);
      glLightf(id, GL_SPOT_EXPONENT, s.SpotExponent);
    } else {
      // 180 means light in all directions; it must be set because this slot may have held a spot
      // in an earlier picture.
      glLightf(id, GL_SPOT_CUTOFF, 180);
    }
    glEnable(id);
  }
}

// Returns the texture for an image, made at first use and kept under the image's cache key. A new
// texture is left bound to the active unit, but a known one is not, so callers bind the result
// themselves.
unsigned TGLRenderer::TextureFor(const QImage& image) {
  auto it = textures_.find(image.cacheKey());
  if (it != textures_.end()) return it->second;
  // QImage stores its top row first, while OpenGL takes the first row as the bottom one.
  const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888).mirrored();
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  // Builds the smaller levels that the minifying filter above reads, and rescales images whose
  // sides are not powers of two.
  gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, rgba.width(), rgba.height(), GL_RGBA, GL_UNSIGNED_BYTE, rgba.constBits());
  textures_[image.cacheKey()] = id;
  return id;
}

// Sets colours, blending and textures for the geometry that follows. blended_, textured_ and
// layers_ record what was switched on; a second ApplyMaterial without UnApplyMaterial in between
// would overwrite them and leave state on.
void TGLRenderer::ApplyMaterial(const TGLMaterial& material) {
  const TGLMaterial& m = EffectiveMaterial(material);
  if (lighting_) {
    const auto set = [](GLenum face, const TGLFaceProperties& p) {
      glMaterialfv(face, GL_AMBIENT, p.Ambient.data());
      glMaterialfv(face, GL_DIFFUSE, p.Diffuse.data());
      glMaterialfv(face, GL_SPECULAR, p.Specular.data());
      glMaterialfv(face, GL_EMISSION, p.Emission.data());
      glMateriali(face, GL_SHININESS, std::clamp(p.Shininess, 0, 128));
    };
    // placed copies of a block mostly share their material: the same
    // properties again would only make the driver validate its lighting again
    const auto same = [](const TGLFaceProperties& a, const TGLFaceProperties& b) {
      return a.Ambient == b.Ambient && a.Diffuse == b.Diffuse && a.Specular == b.Specular && a.Emission == b.Emission &&
             std::clamp(a.Shininess, 0, 128) == std::clamp(b.Shininess, 0, 128);
    };
    // Shininess is compared as it is sent, so 200 and 128 count as the same. The remembered
    // properties are used only while materialKnown_ holds.
    if (!CompiledGeometry || !materialKnown_ || !same(front_, m.FrontProperties) || !same(back_, m.BackProperties)) {
      set(GL_FRONT, m.FrontProperties);
      set(GL_BACK, m.BackProperties);
      front_ = m.FrontProperties, back_ = m.BackProperties, materialKnown_ = true;
    }
  }
  // This is the colour seen when lighting is off; its alpha then drives the blending.
  glColor4fv(m.FrontProperties.Diffuse.data());
  blended_ = m.BlendingMode != TGLBlendingMode::bmOpaque;
  if (blended_) {
    glEnable(GL_BLEND);
    // Additive blending adds the colour, weighted by its alpha, to what is there; every other mode
    // but opaque mixes the two by alpha.
    glBlendFunc(GL_SRC_ALPHA, m.BlendingMode == TGLBlendingMode::bmAdditive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
  }
  textured_ = !m.Texture.Disabled && !m.Texture.Image.isNull();
  if (textured_) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, TextureFor(m.Texture.Image));
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, TexEnvMode(m.Texture.TextureMode));
  }
  ApplyTextureLayers(m);
}

// Switches off only what the last ApplyMaterial noted, then clears the notes, so a second call in
// a row changes nothing. The material properties stay set, which lets the next ApplyMaterial skip
// equal ones.
void TGLRenderer::UnApplyMaterial() {
  for (const auto& l : layers_) {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(l.unit));
    if (l.cube) {
      glDisable(GL_TEXTURE_CUBE_MAP);
      glDisable(GL_TEXTURE_GEN_S);
      glDisable(GL_TEXTURE_GEN_T);
      glDisable(GL_TEXTURE_GEN_R);
    } else {
      glDisable(GL_TEXTURE_2D);
    }
  }
  // The loop leaves the unit of the last layer active, but the base texture below is on unit 0.
  if (!layers_.empty()) glActiveTexture(GL_TEXTURE0);
  layers_.clear();
  if (textured_) glDisable(GL_TEXTURE_2D);
  if (blended_) glDisable(GL_BLEND);
  textured_ = blended_ = false;
}

// Draws an object and its subtree under the current matrix, without looking at its own visibility
// or matrix. RenderTree has dealt with both; for a proxy's master they are left out on purpose of
// the call in RenderSelf.
void TGLRenderer::RenderObject(TGLBaseSceneObject& object) {
  RenderSelf(object);
  for (int i = 0; i < object.Count(); ++i) RenderTree(*object.Children(i));
}

// Skips an invisible object with all its children. Otherwise its matrix is multiplied onto that of
// its parent, so children inherit it, and popped before the next sibling.
void TGLRenderer::RenderTree(TGLBaseSceneObject& object) {
  if (!object.Visible) return;
  glPushMatrix();
  const TMatrix m = object.LocalMatrix();
  glMultMatrixf(&m[0][0]);
  RenderObject(object);
  glPopMatrix();
}

namespace {
// Window position of a local point under the current matrices.
struct TProjector {
  GLdouble model[16], projection[16];
  GLint viewport[4];
  // Reads the matrices once, because asking OpenGL for them at every point of the grid would be
  // slow. It must be made while the object's own matrix is in force.
  TProjector() {
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
  }
  bool Project(float x, float y, double& wx, double& wy) const {
    double wz;
    // False for points behind the eye or outside the depth range; points beside the viewport still
    // count.
    return gluProject(x, y, 0, model, projection, viewport, &wx, &wy, &wz) == GL_TRUE && wz >= 0 && wz <= 1;
  }
};
}  // namespace

// The grid's lines as last laid out, with what they were laid out for:
// the layout (a projection per piece of every line) is made again only
// when the view or the grid changes, not with every picture.
struct TGLRenderer::TGridCache {
  std::array<GLdouble, 16> Model{}, Projection{};
  std::array<GLint, 4> Viewport{};
  std::array<float, 6> Scales{};
  int Parts = 0;
  TVector Colour{};
  // False until the first layout, so the zeroed values above are never taken for a match.
  bool Valid = false;
  // Three floats per vertex and four per colour, two vertices to a segment; opaque and faded
  // pieces are kept apart because they are drawn with different depth writing.
  std::vector<float> OpaqueVertices, OpaqueColours, FadedVertices, FadedColours;
};

// Lays the lines out when something they depend on has changed, then draws the stored arrays,
// opaque ones first. The matrices compared include the grid's own, so moving the grid also renews
// the layout.
void TGLRenderer::DrawGrid(TGLXYZGrid& g) {
  glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glLineWidth(1);
  // Lines that fall closer together than two pixels would beat against
  // the pixel raster (moire): they are faded by their spacing and vanish
  // below half a pixel. Faded pieces write no depth, so what lies below
  // the grid (the floor) still shows through them.
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  const TProjector projector;
  const auto& xs = g.XSamplingScale;
  const auto& ys = g.YSamplingScale;
  if (!grid_) grid_ = std::make_unique<TGridCache>();
  TGridCache& c = *grid_;
  const std::array<float, 6> scales{xs.Min, xs.Max, xs.Step, ys.Min, ys.Max, ys.Step};
  const bool same = c.Valid && std::equal(std::begin(projector.model), std::end(projector.model), c.Model.begin()) &&
                    std::equal(std::begin(projector.projection), std::end(projector.projection), c.Projection.begin()) &&
                    std::equal(std::begin(projector.viewport), std::end(projector.viewport), c.Viewport.begin()) &&
                    scales == c.Scales && g.Parts == c.Parts && g.LineColor == c.Colour;
  if (!same) {
    std::copy(std::begin(projector.model), std::end(projector.model), c.Model.begin());
    std::copy(std::begin(projector.projection), std::end(projector.projection), c.Projection.begin());
    std::copy(std::begin(projector.viewport), std::end(projector.viewport), c.Viewport.begin());
    c.Scales = scales, c.Parts = g.Parts, c.Colour = g.LineColor, c.Valid = true;
    c.OpaqueVertices.clear(), c.OpaqueColours.clear(), c.FadedVertices.clear(), c.FadedColours.clear();
    // The small addition keeps rounding from losing the last line: a quotient of 9.9999 still
    // counts as 10 steps. A step of zero or less gives 0 instead of a division.
    const auto steps = [](const TGLSamplingScale& s) { return s.Step > 0 ? static_cast<int>((s.Max - s.Min) / s.Step + 1e-3f) : 0; };
    // Pixel distance between neighbouring lines at a point of the grid.
    const auto spacing = [&](float x0, float y0, float x1, float y1) {
      double ax, ay, bx, by;
      // Where no distance can be measured, the huge value makes the piece count as fully visible.
      if (!projector.Project(x0, y0, ax, ay) || !projector.Project(x1, y1, bx, by)) return 1e9;
      return std::hypot(bx - ax, by - ay);
    };
    // In perspective the spacing changes along a line: each line is drawn
    // in pieces, each faded by the spacing at its middle; neighbouring
    // pieces of the same fade are one segment.
    constexpr int pieces = 16;
    // Adds one line from (x0, y0) to (x1, y1) to the arrays; (nx, ny) is the offset to its
    // neighbour, used to measure the spacing.
    const auto line = [&](float x0, float y0, float x1, float y1, float nx, float ny) {
      float lastAlpha = -1;
      std::vector<float>* lastList = nullptr;
      for (int k = 0; k < pieces; ++k) {
        const float t0 = static_cast<float>(k) / pieces, t1 = static_cast<float>(k + 1) / pieces, tm = (t0 + t1) / 2;
        const float mx = x0 + (x1 - x0) * tm, my = y0 + (y1 - y0) * tm;
        // Two pixels or more give 1, half a pixel or less gives 0, and 1.25 pixels give 0.5.
        const double fade = std::clamp((spacing(mx, my, mx + nx, my + ny) - 0.5) / 1.5, 0.0, 1.0);
        if (fade <= 0) {
          // Forgetting the list makes the next visible piece start a new segment; otherwise it
          // would be joined across the gap.
          lastList = nullptr;
          continue;
        }
        const float alpha = g.LineColor[3] * static_cast<float>(fade);
        auto& vertices = fade >= 1 ? c.OpaqueVertices : c.FadedVertices;
        auto& colours = fade >= 1 ? c.OpaqueColours : c.FadedColours;
        const float ex = x0 + (x1 - x0) * t1, ey = y0 + (y1 - y0) * t1;
        if (lastList == &vertices && alpha == lastAlpha) {
          // Moves the end of the last segment instead of adding another. Its x and y are the third
          // and second values from the back, so a line fully visible throughout ends up as one
          // segment rather than 16.
          vertices[vertices.size() - 3] = ex, vertices[vertices.size() - 2] = ey;
          continue;
        }
        vertices.insert(vertices.end(), {x0 + (x1 - x0) * t0, y0 + (y1 - y0) * t0, 0, ex, ey, 0});
        for (int n = 0; n < 2; ++n) colours.insert(colours.end(), {g.LineColor[0], g.LineColor[1], g.LineColor[2], alpha});
        lastList = &vertices, lastAlpha = alpha;
      }
    };
    if (g.Parts & static_cast<int>(TGLGridPart::gpX))
      for (int i = 0; i <= steps(ys); ++i) {
        // Worked out from i rather than by adding steps up, so rounding errors do not grow from
        // line to line.
        const float y = ys.Min + static_cast<float>(i) * ys.Step;
        line(xs.Min, y, xs.Max, y, 0, ys.Step);
      }
    if (g.Parts & static_cast<int>(TGLGridPart::gpY))
      for (int i = 0; i <= steps(xs); ++i) {
        const float x = xs.Min + static_cast<float>(i) * xs.Step;
        line(x, ys.Min, x, ys.Max, xs.Step, 0);
      }
  }
  const auto draw = [](const std::vector<float>& vertices, const std::vector<float>& colours) {
    if (vertices.empty()) return;
    // The address is taken as such only while no buffer object is bound to GL_ARRAY_BUFFER.
    // glDrawArrays reads the data before it returns.
    glVertexPointer(3, GL_FLOAT, 0, vertices.data());
    glColorPointer(4, GL_FLOAT, 0, colours.data());
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(vertices.size() / 3));
  };
  // Vertex array settings are client state, which glPushAttrib does not cover.
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  // Opaque lines need no blending: the same pixels without reading them.
  if (g.LineColor[3] >= 1) glDisable(GL_BLEND);
  draw(c.OpaqueVertices, c.OpaqueColours);
  glEnable(GL_BLEND);
  glDepthMask(GL_FALSE);
  draw(c.FadedVertices, c.FadedColours);
  // Depth writing is not in the groups saved above, so it is switched back on by hand; left off,
  // it would also stop glClear from clearing the depth buffer.
  glDepthMask(GL_TRUE);
  glPopClientAttrib();
  glPopAttrib();
}

// Draws the object without its children. A registered drawer for the exact class comes first; the
// casts after it also accept derived classes, so their order decides for a class that fits
// several.
void TGLRenderer::RenderSelf(TGLBaseSceneObject& object) {
  if (const TDrawer* d = Facts(object).Drawer) {
    (*d)(*this, object);
    return;
  }
  if (auto* d = dynamic_cast<TGLDirectOpenGL*>(&object)) {
    if (d->OnRender) d->OnRender(*this);
    return;
  }
  if (auto* p = dynamic_cast<TGLProxyObject*>(&object)) {
    // The master appears at the proxy's place, with its children but without its own matrix, and
    // even when it is hidden itself. It must not contain the proxy, or the drawing would never
    // end.
    if (p->MasterObject) RenderObject(*p->MasterObject);
    return;
  }
  if (auto* t = dynamic_cast<TGLSpaceText*>(&object)) {
    DrawTextLine(t->Text, t->FontName, EffectiveMaterial(t->Material).FrontProperties.Diffuse);
    return;
  }
  if (auto* plane = dynamic_cast<TGLPlane*>(&object)) {
    ApplyMaterial(plane->Material);
    // The plane is centred on its origin and faces +z. The image repeats XTiles times across: with
    // a width of 4 and XTiles of 2, once every 2 units.
    const float hw = plane->Width / 2, hh = plane->Height / 2;
    glBegin(GL_QUADS);
    glNormal3f(0, 0, 1);
    glTexCoord2f(0, 0), glVertex3f(-hw, -hh, 0);
    glTexCoord2f(plane->XTiles, 0), glVertex3f(hw, -hh, 0);
    glTexCoord2f(plane->XTiles, plane->YTiles), glVertex3f(hw, hh, 0);
    glTexCoord2f(0, plane->YTiles), glVertex3f(-hw, hh, 0);
    glEnd();
    UnApplyMaterial();
    return;
  }
  if (auto* c = dynamic_cast<TGLCube*>(&object)) {
    ApplyMaterial(c->Material);
    const float x = c->CubeWidth / 2, y = c->CubeHeight / 2, z = c->CubeDepth / 2;
    // Each face runs counter-clockwise seen from outside and stands at the same index as its
    // normal in n. Keep both when changing a corner, since two-sided lighting tells front from
    // back by the winding.
    const float f[6][4][3] = {
        {{-x, -y, z}, {x, -y, z}, {x, y, z}, {-x, y, z}},      {{x, -y, -z}, {-x, -y, -z}, {-x, y, -z}, {x, y, -z}},
        {{x, -y, z}, {x, -y, -z}, {x, y, -z}, {x, y, z}},      {{-x, -y, -z}, {-x, -y, z}, {-x, y, z}, {-x, y, -z}},
        {{-x, y, z}, {x, y, z}, {x, y, -z}, {-x, y, -z}},      {{-x, -y, -z}, {x, -y, -z}, {x, -y, z}, {-x, -y, z}}};
    const float n[6][3] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    glBegin(GL_QUADS);
    for (int i = 0; i < 6; ++i) Face(n[i][0], n[i][1], n[i][2], f[i]);
    glEnd();
    UnApplyMaterial();
    return;
  }
  if (auto* s = dynamic_cast<TGLSphere*>(&object)) {
    // Made for the first sphere and reused until the destructor deletes it.
    if (!quadric_) quadric_ = gluNewQuadric();
    auto* q = static_cast<GLUquadric*>(quadric_);
    ApplyMaterial(s->Material);
    gluQuadricNormals(q, GLU_SMOOTH);
    gluQuadricTexture(q, GL_TRUE);
    // Fewer than three slices or two stacks would enclose no volume.
    gluSphere(q, s->Radius, std::max(s->Slices, 3), std::max(s->Stacks, 2));
    UnApplyMaterial();
    return;
  }
  if (auto* l = dynamic_cast<TGLLines*>(&object)) {
    if (l->Nodes.empty()) return;
    BeginLines(*l);
    // Segments take the nodes in pairs, so four nodes give two lines; every other mode joins them
    // in a row and gives three.
    glBegin(l->SplineMode == TLineSplineMode::lsmSegments ? GL_LINES : GL_LINE_STRIP);
    for (const auto& node : l->Nodes) glVertex3fv(node.Point.data());
    glEnd();
    EndLines();
    // Comes after EndLines, so the markers start from the state before the line; DrawLineNodes
    // saves and restores its own.
    DrawLineNodes(*l);
    return;
  }
  if (auto* ff = dynamic_cast<TGLFreeForm*>(&object)) {
    ApplyMaterial(ff->Material);
    for (const auto& mo : ff->MeshObjects) {
      // Emits corner k of a face group; the three index lists run in parallel. A vertex index out
      // of range drops the corner, while a missing normal or texture coordinate leaves the
      // previous one in force.
      const auto vertex = [&](const TFGVertexNormalTexIndexList& fg, std::size_t k) {
        const int vi = fg.VertexIndices[k];
        if (vi < 0 || static_cast<std::size_t>(vi) >= mo->Vertices.size()) return;
        if (k < fg.NormalIndices.size()) {
          // A negative index turns into a huge unsigned number, so the one comparison below
          // rejects it too.
          const auto ni = static_cast<std::size_t>(fg.NormalIndices[k]);
          if (ni < mo->Normals.size()) glNormal3fv(mo->Normals[ni].data());
        }
        if (k < fg.TexCoordIndices.size()) {
          const auto ti = static_cast<std::size_t>(fg.TexCoordIndices[k]);
          if (ti < mo->TexCoords.size()) glTexCoord2fv(mo->TexCoords[ti].data());
        }
        glVertex3fv(mo->Vertices[static_cast<std::size_t>(vi)].data());
      };
      // Normals against the winding: the faces count the other way round,
      // so the side the normals point to is lit.
      GLint front = GL_CCW;
      if (mo->NormalsAgainstWinding) {
        // The setting in force is read and turned over rather than assumed, and put back after
        // this mesh object so the next one is not affected.
        glGetIntegerv(GL_FRONT_FACE, &front);
        glFrontFace(front == GL_CCW ? GL_CW : GL_CCW);
      }
      for (const auto& fg : mo->FaceGroups) {
        // Any mode not named below is drawn as separate triangles.
        GLenum mode = GL_TRIANGLES;
        if (fg->Mode == TFaceGroupMeshMode::fgmmTriangleStrip) mode = GL_TRIANGLE_STRIP;
        if (fg->Mode == TFaceGroupMeshMode::fgmmTriangleFan) mode = GL_TRIANGLE_FAN;
        if (fg->Mode == TFaceGroupMeshMode::fgmmQuads) mode = GL_QUADS;
        glBegin(mode);
        for (std::size_t k = 0; k < fg->VertexIndices.size(); ++k) vertex(*fg, k);
        glEnd();
      }
      if (mo->NormalsAgainstWinding) glFrontFace(static_cast<GLenum>(front));
    }
    UnApplyMaterial();
    return;
  }
  if (auto* g = dynamic_cast<TGLXYZGrid*>(&object)) {
    DrawGrid(*g);
    return;
  }
  // Dummy cubes, cameras, lights and the sky draw nothing themselves.
}

}  // namespace kelmoria::gl
