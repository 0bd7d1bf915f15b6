#pragma once
// What the views of a planning show beside the placed objects: the layer
// of dimension lines (it also measures the rulers), the object labels,
// the snap markers, and the off-screen render the view fits use.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GLObjectGeometry.h"
#include "GLObjects.h"

namespace kelmoria {

class TGLSceneManager;
class TGLGrid;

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

namespace kelmoria {

// ---- the window's views of the scene

// The 3D views along an axis and from a corner of the scene's box.
enum class TStandardView { Top, Front, Back, Right, Left };
enum class TDiagonalView { FrontLeft, FrontRight, BackLeft, BackRight };
// The plan's side elevations; the value is the camera's view tag.
enum class TElevation { Front = 1, Back = 2, Right = 3, Left = 4 };

// The viewer's camera reset to its 3D home and then looking along the
// view's direction at the centre of the scene's box, moved back until the
// box fills the view. Nothing without a viewer camera.
void ApplyStandardView(TGLSceneManager& Manager, TStandardView View);
// As above from a corner of a cube of the box's mean edge, so a flat
// scene is still seen from above.
void ApplyDiagonalView(TGLSceneManager& Manager, TDiagonalView View);
// The plan camera turned to look at the drawing area from that side. Kept
// takes a copy of the camera when it looked down at the plan (a second
// elevation keeps the first copy).
void ApplyElevation(TGLSceneManager& Manager, TElevation Side, std::unique_ptr<gl::TGLCamera>* Kept = nullptr);
// The plan camera looking down: as it was kept before the elevations
// (the copy is used up), else fitted to the whole drawing area.
void ApplyPlanView(TGLSceneManager& Manager, std::unique_ptr<gl::TGLCamera>* Kept = nullptr);

// Zoom of the plan: doubled up to 15, halved down to 0.005.
float ZoomedSceneScale(float Scale, bool In);

// The grid shows only at a step of 0.1 m or more: a finer one would fill
// the plan. Every place that shows or hides the grid goes through this.
bool GridStepShown(float Step);
// Shows the grid when Wanted and its step allows; the grid's visibility.
bool ShowGrid(TGLGrid& Grid, bool Wanted);

// How the 3D world draws its graphics and floors.
enum class TRenderMode { Textured, Contours, Both, White };
struct TRenderModeRow {
  int LineWidth;
  bool Lines, Meshes, White;
};
// The switches of a mode, the same for the graphics and the floors.
TRenderModeRow RenderModeRow(TRenderMode Mode);
// The mode's switches and contour width on every placed graphic.
void ApplyRenderMode(TGLSceneManager& Manager, TRenderMode Mode);
// The contour mode of the plan drawing for a 3D mode: 2 when textures and
// contours both show, else 1.
int ContourMode(TRenderMode Mode);
// Grey contours when weak, else black.
inline TColor ContourColour(bool Weak) { return Weak ? 0x808080 : 0; }

}  // namespace kelmoria
