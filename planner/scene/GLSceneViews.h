#pragma once
// What the views of a planning show beside the placed objects: the layer
// of dimension lines (it also measures the rulers), the object labels,
// the snap markers, and the off-screen render the view fits use.

#include <functional>
#include <string>
#include <vector>

#include "GLObjects.h"

namespace kelmoria {

class TGLSceneManager;

// Zero and scale of the plan's rulers for the active camera.
struct TRulers {
  float TopZero = 0;   // pixels from the left of the view
  float LeftZero = 0;  // pixels from the top of the view
  int Scale = 1;
  bool TopInverted = false;
};

// The dimension lines' layer; before they draw, the renderer hands it the
// view's matrices for the rulers.
class TGLDimensionLayer : public gl::TGLDirectOpenGL {
 public:
  explicit TGLDimensionLayer(TGLSceneManager* Manager) : Manager(Manager) {}
  const char* ClassName() const override { return "TGLDirectOpenGL"; }
  TGLSceneManager* Manager;
};

// The layer the object texts are drawn on while the plan shows.
class TGLLabelLayer : public gl::TGLDirectOpenGL {
 public:
  explicit TGLLabelLayer(TGLSceneManager* Manager) : Manager(Manager) {}
  const char* ClassName() const override { return "TGLDirectOpenGL"; }
  TGLSceneManager* Manager;
};

// One temporary marker of the snap-marker layer: a round point, or the
// twelve edges of a box (Tag 201), belonging to an object.
class TGLSnapMarker : public gl::TGLBaseSceneObject {
 public:
  const char* ClassName() const override { return "TGLSnapMarker"; }
  gl::TVector Colour{0, 0, 1, 1};
  float Size = 6;
  gl::TAffineVector Point{0, 0, 0};
  std::vector<gl::TAffineVector> Segments;  // pairs of points; empty for a point
  gl::TGLBaseSceneObject* Owner = nullptr;
};

// An object text where it shows: in world coordinates.
struct TObjectLabel {
  gl::TAffineVector Point;
  std::string Text;
  const gl::TGLBaseSceneObject* Object;
};

// Renders the camera's scene into pictures of that size on a memory
// viewer made for the call, handing each picture's matrices to Next,
// until Next answers false; false when no picture could be made. Set by
// the renderer's registration; empty without off-screen rendering (the
// fits then do nothing).
using TOffscreenRender = std::function<bool(gl::TGLCamera& Camera, int Width, int Height,
                                            const std::function<bool(const gl::TMatrix& Projection, const gl::TMatrix& ModelView)>& Next)>;
extern TOffscreenRender OffscreenRender;

// Window position (y up, as OpenGL gives it) of a world point under the
// matrices; false behind the camera.
bool ProjectPoint(const gl::TAffineVector& P, const gl::TMatrix& Projection, const gl::TMatrix& ModelView, int Width, int Height,
                  float& X, float& Y);

}  // namespace kelmoria
