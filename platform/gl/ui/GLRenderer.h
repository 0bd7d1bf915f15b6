#pragma once
// Draws a scene with OpenGL 1.x and GLU into the current context (a
// compatibility-profile context: fixed-function pipeline). One renderer
// per context: it keeps the context's textures.

#include <QSurfaceFormat>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "GLViewer.h"

class QOffscreenSurface;
class QOpenGLContext;

namespace kelmoria::gl {

// OpenGL 2.1 compatibility profile with depth and stencil buffers.
QSurfaceFormat CompatibilityFormat();

// Creates the off-screen surface and its context on first use (Ready says
// whether that happened) and makes the context current; throws with a German
// message when either fails.
void MakeOffscreenCurrent(QOffscreenSurface& Surface, QOpenGLContext& Context, bool& Ready);

// Whether the platform gives an OpenGL context of that format (asked once
// per process; false before the QGuiApplication exists).
bool OpenGLAvailable();
// What a window shows in place of its 3D view where that is false.
std::string NoOpenGLMessage();

// The node markers of a polyline (axes, wire cubes or dodecahedra of the
// node size in the node colours), blended, without texturing.
void DrawLineNodes(const TGLLines& Lines);

// The state lines are drawn in: no lighting or texture, the object's line
// width (at least 1) and colour, blended where the colour is translucent.
// Pushes the attributes it changes (and aExtraAttributes) for EndLines.
void BeginLines(const TGLLines& Lines, unsigned aExtraAttributes = 0);
void EndLines();

// A part of the whole picture in normalised coordinates (-1..1, y up).
struct TGLRenderTile {
  float X0 = -1, Y0 = -1, X1 = 1, Y1 = 1;
};

class TGLRenderer : public TGLRenderContext {
 public:
  TGLRenderer();
  ~TGLRenderer() override;

  // Renders the camera's scene into the viewport; with a tile only that
  // part of the whole picture.
  void Render(TGLScene& scene, TGLCamera* camera, const TGLSceneBuffer& buffer, int width, int height,
              const TGLRenderTile& tile = TGLRenderTile());
  // Frees the textures and the compiled geometry; the context must be current.
  void ReleaseTextures();

  void ClearDepthBuffer() override;
  int ViewportWidth() const override { return width_; }
  int ViewportHeight() const override { return height_; }
  void RenderObject(TGLBaseSceneObject& object) override;
  bool ViewMatrices(TMatrix& Projection, TMatrix& ModelView) const override;

  // Drawing of further object classes (placed graphics and the like),
  // looked up by exact class before the built-in ones.
  using TDrawer = std::function<void(TGLRenderer&, TGLBaseSceneObject&)>;
  static void RegisterDrawer(std::type_index type, TDrawer drawer);

  // For drawers: applies a material (lighting, blending, texture).
  void ApplyMaterial(const TGLMaterial& material);
  void UnApplyMaterial();
  // For drawers that restore the lighting state themselves (glPopAttrib):
  // the next material is set in full.
  void ForgetMaterial() { materialKnown_ = false; }
  bool LightingOn() const { return lighting_; }
  // For drawers: geometry that is the same for every draw with the same key
  // (the shape's parameters) is compiled once into a display list, which the
  // driver keeps in vertex buffers, and called from then on; Emit gives only
  // vertices, normals, texture coordinates, colours and matrix steps that it
  // undoes, no other state.
  void DrawCached(const std::string& Key, const std::function<void()>& Emit);
  // Off: every draw emits its geometry and sets its material again (the
  // measure of what sharing them saves).
  static bool CompiledGeometry;
  // Off: drawers draw what lies outside the view too (the same measure).
  static bool ViewCulling;
  // For drawers: a placed copy of a block is drawn. The driver's threads
  // rasterise only what was handed to them: every HandOverEvery copies the
  // drawn part is, so it rasterises while the rest is still drawn
  // (0: the picture is handed over whole at its end, as before).
  void CopyDrawn();
  static int HandOverEvery;
  // A line of text from the origin along +x, baseline on y = 0, one unit
  // the font height, flat in x-y, unlit in the colour; the glyphs come
  // from the font's atlas (Latin-1 and the euro sign, others as "?").
  void DrawTextLine(const std::string& Text, const std::string& FontName, const TVector& Colour);

 private:
  void RenderSelf(TGLBaseSceneObject& object);
  void DrawGrid(TGLXYZGrid& grid);
  void RenderTree(TGLBaseSceneObject& object);
  void SetupLights(TGLScene& scene, bool enabled);
  void CollectLights(TGLBaseSceneObject& o, std::vector<TGLLightSource*>& out);
  struct TClassFacts;
  const TClassFacts& Facts(TGLBaseSceneObject& object);
  std::vector<TClassFacts> classes_;
  int classesVersion_ = -1;
  unsigned TextureFor(const QImage& image);
  // The picture on all six faces of a cube map (reflection layers).
  unsigned CubeMapFor(const QImage& image);
  void ApplyTextureLayers(const TGLMaterial& material);
  int width_ = 0, height_ = 0;
  bool viewSet_ = false;
  TMatrix projection_{}, modelView_{};
  int maxTextureUnits_ = 0;
  bool lighting_ = false;
  bool textured_ = false, blended_ = false;
  bool materialKnown_ = false;
  int copiesDrawn_ = 0;
  TGLFaceProperties front_, back_;
  std::map<qint64, unsigned> textures_;
  std::map<qint64, unsigned> cubeMaps_;
  std::unordered_map<std::string, unsigned> lists_;
  struct TLayer {
    int unit;
    bool cube;
  };
  std::vector<TLayer> layers_;
  void* quadric_ = nullptr;
  struct TGridCache;
  std::unique_ptr<TGridCache> grid_;
};

}  // namespace kelmoria::gl
