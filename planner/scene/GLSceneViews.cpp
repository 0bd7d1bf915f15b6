// The view questions of the planner's windows: the scene's extents, the
// camera and scene-scale fits, the rulers, the object labels, the snap
// markers and the status bar of the picked object.
#include "GLSceneViews.h"

#include <QLocale>

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

#include "GLFonts.h"
#include "GLSceneManager.h"
#include "MyGLGraphic.h"
#include "PlanDrawing.h"
#include "Translation.h"

namespace kelmoria {

using namespace gl;

// Empty until something assigns it. Calling an empty std::function throws, so both fits below test
// it first.
TOffscreenRender OffscreenRender;

namespace {
// Takes p as a row vector with w = 1, so the translation sits in m[3] and a product A * B applies
// A first. The w part is kept undivided for the caller.
TVector Transform4(const TAffineVector& p, const TMatrix& m) {
  TVector r{0, 0, 0, 0};
  for (std::size_t j = 0; j < 4; ++j) r[j] = p[0] * m[0][j] + p[1] * m[1][j] + p[2] * m[2][j] + m[3][j];
  return r;
}

// The box of an object's own measure, in world coordinates.
bool AbsoluteBox(const TGLObjectContainer& c, TAffineVector& Min, TAffineVector& Max) {
  TAffineVector a, b;
  c.ContainerBounds(a, b);
  if (a[0] > b[0]) return false;  // nothing measured
  std::array<TAffineVector, 8> corners = c.BoundingBox();
  // The absolute matrix scales again: the corners go in unscaled.
  const TAffineVector& s = c.Scale();
  // A scale of 0 cannot be divided out again, so such an object counts as not measured.
  if (s[0] == 0 || s[1] == 0 || s[2] == 0) return false;
  InverseScaleBox(corners, {s[0], s[1], s[2], 1});
  // Corners 0 and 7 are the opposite ends of the box. With scale 2, a box 1 wide has corners 2
  // apart; the division brings that back to 1 and the matrix makes it 2 again, not 4.
  TransformBox(corners[0], corners[7], c.AbsoluteMatrix(), Min, Max);
  return true;
}

// A visible layer 0 shows the objects of every layer, and without a layer manager nothing is
// hidden.
bool OnVisibleLayer(const TGLSceneManager& m, const TGLObjectContainer& c) {
  const TGLLayerManager* l = m.LayerManager.get();
  return !l || l->IsLayerVisible(0) || l->IsLayerVisible(c.Layer);
}
}  // namespace

bool ProjectPoint(const TAffineVector& P, const TMatrix& Projection, const TMatrix& ModelView, int Width, int Height, float& X,
                  float& Y) {
  // ModelView comes first in the product because points are row vectors here.
  const TVector c = Transform4(P, MatrixMultiply(ModelView, Projection));
  // With w = 0 there is no point to divide out, and X and Y keep the values they had. Behind the
  // camera they are still written, but the answer is false.
  if (c[3] == 0) return false;
  // After the division the view runs from -1 to 1. With x = 1, w = 2 and a width of 800 this gives
  // (0.5 + 1) / 2 * 800 = 600.
  X = (c[0] / c[3] + 1) / 2 * static_cast<float>(Width);
  Y = (c[1] / c[3] + 1) / 2 * static_cast<float>(Height);
  return c[3] > 0;
}

// Joins the world boxes of the placed objects and of the building. An empty planning gets a unit
// box reaching towards -z, the way the drawing area runs, so a view always has something to aim
// at.
void TGLSceneManager::GetSceneExtents(TAffineVector& Min, TAffineVector& Max) const {
  const bool building = RoomManager && RoomManager->Count() > 0;
  if (Sceneqvo->Count() == 0 && !building) {
    Min = {0, 0, 0};
    Max = {1, 1, -1};
    return;
  }
  bool any = false;
  const auto join = [&](const TAffineVector& a, const TAffineVector& b) {
    for (std::size_t i = 0; i < 3; ++i) {
      // The first box is copied, since Min and Max hold nothing usable on entry; later boxes only
      // widen it.
      Min[i] = any ? std::min(Min[i], a[i]) : a[i];
      Max[i] = any ? std::max(Max[i], b[i]) : b[i];
    }
    any = true;
  };
  TAffineVector a, b;
  if (Sceneqvo->ObjectBounds(a, b)) {
    TAffineVector lo, hi;
    // The objects' box is measured in the frame of their root, so it goes to world coordinates
    // before it is joined.
    TransformBox(a, b, Sceneqvo->AbsoluteMatrix(), lo, hi);
    join(lo, hi);
  }
  if (building && SubtreeBounds(*RoomManager, &Objects(), a, b)) join(a, b);
  // There are objects or rooms, but none has a measure: the box shrinks to the origin instead of
  // staying unset.
  if (!any) Min = Max = {0, 0, 0};
}

// Moves the camera along the line from the box's centre to where it stands now, so the side it
// looks from is kept. The viewing direction is not set here; a caller that wants another one sets
// it beforehand.
void TGLSceneManager::FitCameraToBox(const TAffineVector& Min, const TAffineVector& Max) {
  TGLCamera* camera = viewer_ ? viewer_->Camera() : nullptr;
  if (!camera) return;
  const int w = std::max(viewer_->Width(), 1), h = std::max(viewer_->Height(), 1);
  // Works out to 2.5 times the window height: 600 pixels give 1500, 1200 give 3000.
  camera->FocalLength = 1500 * std::sqrt(2.0f * h * h) / std::sqrt(720000.0f);
  // The distance follows the angles the picture is drawn with: a custom
  // camera's own projection, not the one its focal length would give.
  const bool custom = camera->CameraStyle == TGLCameraStyle::csCustom && camera->OnCustomPerspective;
  TGLCamera::TPerspective p{camera->FieldOfView(), 0.1f * camera->NearPlaneBias, camera->DepthOfView};
  if (custom) p = camera->OnCustomPerspective(w, h);
  // The clamp keeps the half angle above 0 and below 90 degrees, where the tangent and the
  // division by the sine below stay finite.
  const float halfV = std::clamp(p.FieldOfView, 1e-3f, 179.0f) * cPIdiv180 / 2;
  // The horizontal half angle follows from the window's proportions: 45 degrees upright in a
  // window twice as wide as high gives atan(2), about 63 degrees.
  const float halfH = std::atan(std::tan(halfV) * static_cast<float>(w) / static_cast<float>(h));
  const TAffineVector centre = VectorScale(VectorAdd(Min, Max), 0.5f);
  const float radius = VectorDistance(Min, Max) / 2;
  TAffineVector direction = VectorNormalize(VectorSubtract(camera->Position(), centre));
  // A camera standing on the centre has no side to keep, so it goes to the +z side.
  if (VectorLength(direction) == 0) direction = {0, 0, 1};
  // The box's sphere inside the narrower angle: the whole box is seen.
  const float distance = std::max(radius / std::sin(std::min(halfV, halfH)), 0.3f);
  camera->SetPosition(VectorAdd(centre, VectorScale(direction, distance)));
  // The far plane well behind the box's back, or the box is clipped away
  // (a diagonal view fits a cube that a long planning sticks out of).
  const float far = (distance + radius) * 1.5f;
  if (far > p.Far) {
    camera->DepthOfView = std::max(camera->DepthOfView, far);
    // A custom camera takes its far plane from the hook, so a larger DepthOfView alone would not
    // reach the picture. The new hook holds its own copy of the values, which therefore outlive
    // this call.
    if (custom) {
      const TGLCamera::TPerspective wide{p.FieldOfView, p.Near, far};
      camera->OnCustomPerspective = [wide](int, int) { return wide; };
    }
  }
  viewer_->Invalidate();
}

// Renders again and again off screen, adjusting SceneScale between pictures until the box sits
// just inside the side planes. Returns the number of pictures, 0 without a camera or off-screen
// rendering. Height comes before Width here, unlike in the other functions.
int TGLSceneManager::ZoomSceneScaleToBox(const TAffineVector& Min, const TAffineVector& Max, int Height, int Width) {
  TGLCamera* camera = viewer_ ? viewer_->Camera() : nullptr;
  if (!camera || !OffscreenRender) return 0;
  // The search starts from 1 whatever the zoom was, so the result does not depend on earlier
  // calls.
  camera->SceneScale = 1;
  int renders = 0;
  try {
    OffscreenRender(*camera, Width, Height, [&](const TMatrix& p, const TMatrix& mv) {
      ++renders;
      const TMatrix m = MatrixMultiply(mv, p);
      float smallest = std::numeric_limits<float>::max();
      for (const auto& [axis, sign] : {std::pair{0, 1.0f}, std::pair{1, -1.0f}, std::pair{0, -1.0f}, std::pair{1, 1.0f}}) {
        // left, top, right, bottom planes of the frustum
        float a[4];
        // A point is inside while -w <= x <= w, and likewise for y. Each plane is therefore the w
        // column plus or minus the axis column: w + x for the left, w - y for the top.
        for (std::size_t i = 0; i < 4; ++i) a[i] = m[i][3] + sign * m[i][static_cast<std::size_t>(axis)];
        // Dividing by the normal's length turns the plane value into a distance in world units,
        // which the limits below rely on.
        const float n = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
        if (n == 0) continue;
        for (int k = 0; k < 8; ++k) {
          // The three bits of k choose between Min and Max for each axis: k = 5 is the corner with
          // the largest x and z and the smallest y.
          const float x = k & 1 ? Max[0] : Min[0], y = k & 2 ? Max[1] : Min[1], z = k & 4 ? Max[2] : Min[2];
          // The smallest distance over all planes and corners decides; it is negative as soon as
          // one corner lies outside.
          smallest = std::min(smallest, (a[0] * x + a[1] * y + a[2] * z + a[3]) / n);
        }
      }
      // Close enough: the box is wholly inside and its nearest corner is 0.01 to 0.05 from an
      // edge. Answering false ends the rendering.
      if (smallest >= 0.01f && smallest <= 0.05f) return false;
      // A box cut by the view's edge is zoomed out by half: a step by its
      // overlap only creeps towards the edge and never lets it in.
      if (smallest < 0) camera->SceneScale /= 2;
      else camera->SceneScale += camera->SceneScale * smallest / 4;
      // Ends the search after 51 pictures even if the margin is never met.
      return renders < 51;
    });
  } catch (const std::exception&) {
    // the scale stays as far as it got
  }
  if (viewer_) viewer_->Invalidate();
  return renders;
}

// Scales the plan camera so the box fills the picture, from one small off-screen picture. ViewType
// is the camera's tag: 0 for the plan, 1 to 4 for the elevations. Min and Max are copies because
// two of the views swap them.
void TGLSceneManager::FitSideView(TAffineVector Min, TAffineVector Max, int ViewType) {
  TGLCamera* camera = viewer_ ? viewer_->Camera() : nullptr;
  if (!camera || !OffscreenRender) return;
  try {
    // Only the ratio of two pixel distances is used below, so a picture a tenth of the window's
    // size gives the same scale apart from rounding.
    const int w = std::max(static_cast<int>(std::lround(viewer_->Width() / 10.0)), 1);
    const int h = std::max(static_cast<int>(std::lround(viewer_->Height() / 10.0)), 1);
    TAffineVector position = VectorScale(VectorAdd(Min, Max), 0.5f);
    camera->SetPosition(position);
    // Each elevation moves the camera out to 50 or -50 on its viewing axis. Seen from the back or
    // the left the drawing area runs from right to left, so the swap makes Min the corner on the
    // picture's left again. The plan stays at the box's centre, which is y = 50 for the box of
    // height 100 that ApplyPlanView passes.
    switch (ViewType) {
      case 1: position[2] = 50; break;
      case 2: position[2] = -50, std::swap(Min, Max); break;
      case 3: position[0] = 50; break;
      case 4: position[0] = -50, std::swap(Min, Max); break;
      default: break;
    }
    camera->SetPosition(position);
    const TAffineVector centre = VectorScale(VectorAdd(Min, Max), 0.5f);
    float cx = 0, cy = 0, px = 0, py = 0;
    bool rendered = false;
    OffscreenRender(*camera, w, h, [&](const TMatrix& p, const TMatrix& mv) {
      ProjectPoint(centre, p, mv, w, h, cx, cy);
      ProjectPoint(Min, p, mv, w, h, px, py);
      rendered = true;
      // One picture's matrices are enough.
      return false;
    });
    // Without a picture the projected points are still their zeros, and no scale can be taken from
    // them.
    if (!rendered) return;
    // Measured from the top of the picture, as on a canvas.
    cy = static_cast<float>(h) - cy;
    py = static_cast<float>(h) - py;
    // g is the centre's distance from the left or top edge and l the corner's distance from the
    // centre along the same axis. The axis is the one where the corner has the smaller coordinate,
    // so nearest to that edge or furthest beyond it.
    float g, l;
    if (px >= 0 && py >= 0) {
      if (px <= py) g = cx, l = cx - px;
      else g = cy, l = cy - py;
    } else if (px <= py) {
      g = cx, l = cx + std::fabs(px);
    } else {
      g = cy, l = cy + std::fabs(py);
    }
    // A corner level with the centre gives no ratio; the scale then stays as it was.
    if (l == 0 || !std::isfinite(g / l)) return;
    // g / l brings the corner to the edge and 0.99 leaves a little margin. Centre at 40 and corner
    // at 10 give 40 / 30 * 0.99 = 1.32; a corner at -40 gives 40 / 80 * 0.99 = 0.495. The limits
    // are those of ZoomedSceneScale.
    camera->SceneScale = std::clamp(camera->SceneScale * std::fabs(g / l) * 0.99f, 0.005f, 15.0f);
  } catch (const std::exception&) {
  }
  viewer_->Invalidate();
}

// Projects two world points and reads zero and scale of the rulers off their pixels. It relies on
// the camera's Tag, which ApplyPlanView and ApplyElevation set; for any other tag the rulers
// return to their defaults.
void TGLSceneManager::UpdateRulers(const TMatrix& Projection, const TMatrix& ModelView, int Width, int Height) {
  const TGLCamera* camera = viewer_ ? viewer_->Camera() : nullptr;
  const int tag = camera ? camera->Tag : -1;
  if (tag < 0 || tag > 4) {
    Rulers = {};
    return;
  }
  // The pixel distance is divided by 100 below in both cases. At 50 pixels per world unit the
  // scale is therefore 50 with step 100 and 127 with step 254.
  const float step = ObjectDefaults.Inch ? 254 : 100;
  // The world origin and a point one step further along the view's
  // horizontal axis: x in the plan and the front views, z in the sides.
  TAffineVector origin{0, 0, 0}, further{step, 0, 0};
  if (tag == 0) origin[1] = further[1] = camera->Position()[1];  // at the camera's depth
  if (tag >= 3) further = {0, 0, step};
  float ox, oy, fx, fy;
  ProjectPoint(origin, Projection, ModelView, Width, Height, ox, oy);
  ProjectPoint(further, Projection, ModelView, Width, Height, fx, fy);
  Rulers.TopZero = ox;
  // ProjectPoint counts y from the bottom, the ruler from the top.
  Rulers.LeftZero = static_cast<float>(Height) - oy;
  Rulers.Scale = static_cast<int>(std::lround(std::fabs(std::hypot(fx - ox, fy - oy)) / 100));
  // The drawing area runs towards +x and -z, which in the views from the back and the left goes
  // from right to left.
  Rulers.TopInverted = tag == 2 || tag == 4;
}

// What is painted later covers what came before: room fills, objects, the building, dimension
// lines and last the object texts.
void TGLSceneManager::Render2D(QPainter& Canvas) {
  if (RoomManager) RoomManager->DrawRoomFillsToCanvas(Canvas);
  // The objects leave pen, brush and background mode as their last fill
  // had them; the building's texts are drawn without a box behind them.
  Canvas.save();
  Sceneqvo->Draw2D(Canvas);
  Canvas.restore();
  if (RoomManager) RoomManager->DrawToCanvas(Canvas);
  if (Dimensions && Dimensions->Visible)
    for (int i = 0; i < Dimensions->Count(); ++i)
      if (auto* d = dynamic_cast<TGLDimension*>(Dimensions->Children(i))) d->DrawToCanvas(Canvas);
  DrawObjectLabelsOnCanvas(Canvas);
}

// Walks the placed objects with a stack of its own and goes down only into groups, so the parts
// inside a graphic get no label. Within one parent the last child's label comes first.
std::vector<TObjectLabel> TGLSceneManager::ObjectLabels(bool OnlySelected) const {
  std::vector<TObjectLabel> labels;
  std::vector<const TGLBaseSceneObject*> open{Sceneqvo};
  while (!open.empty()) {
    const TGLBaseSceneObject* o = open.back();
    open.pop_back();
    for (int i = o->Count() - 1; i >= 0; --i) {
      auto* c = dynamic_cast<const TGLObjectContainer*>(o->Children(i));
      if (!c) continue;
      auto* g = dynamic_cast<const TMyGLGraphic*>(c);
      if (!g) {
        if (c->IsGroup) open.push_back(c);
        continue;
      }
      if (!g->Visible || g->ObjectText.empty() || !OnVisibleLayer(*this, *g)) continue;
      // Without a selection callback nothing counts as selected, so the list is empty.
      if (OnlySelected && !(Slots.IsObjectSelected && Slots.IsObjectSelected(*g))) continue;
      TAffineVector lo, hi;
      if (!AbsoluteBox(*g, lo, hi)) continue;
      const TMatrix m = g->AbsoluteMatrix();
      // The box's centre is taken into the object's own frame before the offset is added, so the
      // offset turns and scales with the object. On an object turned by 90 degrees about y, an
      // offset along x moves the text along world z.
      TAffineVector local = VectorTransform(VectorScale(VectorAdd(lo, hi), 0.5f), MatrixInvert(m));
      local[0] += g->ObjectTextOffset[0];
      local[2] += g->ObjectTextOffset[2];
      // The label only points to its object and does not own it, so it must not be kept longer
      // than the object.
      labels.push_back({VectorTransform(local, m), g->ObjectText, g});
    }
  }
  return labels;
}

void TGLSceneManager::DrawObjectLabelsOnCanvas(QPainter& Canvas) {
  if (!GraphicsText || !GraphicsText->Visible) return;
  QFont font = PlannerFont("Arial", 10);
  // The pixel size replaces the 10 points given above: 360 at a print scale of 50, 180 at 100. The
  // limits keep the divisor and the size at 1 or more, as setPixelSize needs a positive value.
  font.setPixelSize(std::max(static_cast<int>(std::lround(18000.0 / std::max(PlanPrintSettings.Scale, 1))), 1));
  Canvas.setFont(font);
  Canvas.setPen(QColor(0, 0, 128));
  Canvas.setBrush(Qt::NoBrush);
  Canvas.setBackgroundMode(Qt::TransparentMode);
  const QFontMetrics fm(font);
  for (const auto& l : ObjectLabels(PrintOnlySelected)) {
    int x, y;
    WorldToPaper({l.Point[0], l.Point[1], l.Point[2], 1}, x, y);
    const QString text = QString::fromStdString(l.Text);
    // drawText takes the left end of the baseline. With an ascent of 80 and a descent of 20 the
    // baseline goes 30 below the point, so the text reaches 50 above and 50 below it.
    Canvas.drawText(QPoint(x - fm.horizontalAdvance(text) / 2, y + (fm.ascent() - fm.descent()) / 2), text);
  }
}

// Fills the marker layer: blue for an object's position, red for its box corners, green for the
// snap points of its blocks. Without ClearFirst the new markers join those already there;
// ClearFirst without Show just empties the layer.
void TGLSceneManager::ShowSnapMarkers(bool Show, bool In3D, bool ClearFirst, TGLObjectContainer* Container, bool WithBox) {
  if (!SnapMarkers) return;
  if (ClearFirst) SnapMarkers->DeleteChildren();
  if (!Show) return;
  const auto point = [&](const TAffineVector& p, const TVector& colour, TGLBaseSceneObject* owner) {
    auto* mk = SnapMarkers->AddNewChild<TGLSnapMarker>();
    mk->Point = p;
    mk->Colour = colour;
    mk->Owner = owner;
  };
  std::vector<TGLObjectContainer*> list;
  // A given container is marked whatever its visibility or layer; only the search over all objects
  // tests these.
  if (Container) {
    list.push_back(Container);
  } else {
    for (int i = 0; i < Sceneqvo->Count(); ++i)
      if (auto* c = dynamic_cast<TGLObjectContainer*>(Sceneqvo->Children(i)); c && c->Visible && OnVisibleLayer(*this, *c))
        list.push_back(c);
  }
  for (auto* c : list) {
    TAffineVector lo, hi;
    if (In3D && WithBox && AbsoluteBox(*c, lo, hi)) {
      point(c->AbsolutePosition(), {0, 0, 1, 1}, c);
      const auto corner = [&](int k) { return TAffineVector{k & 1 ? hi[0] : lo[0], k & 2 ? hi[1] : lo[1], k & 4 ? hi[2] : lo[2]}; };
      for (int k = 0; k < 8; ++k) point(corner(k), {1, 0, 0, 1}, c);
      auto* box = SnapMarkers->AddNewChild<TGLSnapMarker>();
      box->Tag = 201;
      box->Colour = {0.5f, 0.5f, 1, 1};
      box->Owner = c;
      // Two corners share an edge when their numbers differ in one bit. Going only from a clear
      // bit to a set one takes each edge once: 0-1, 0-2, 0-4, 1-3 and so on, twelve pairs of
      // points.
      for (int a = 0; a < 8; ++a)
        for (int bit = 1; bit < 8; bit <<= 1)
          if (!(a & bit)) box->Segments.push_back(corner(a)), box->Segments.push_back(corner(a | bit));
    }
    auto* g = dynamic_cast<TMyGLGraphic*>(c);
    if (!g) continue;
    // Proxies may hold further proxies, so the tree is walked to the bottom; one without a block
    // adds no points but its children are still visited.
    std::vector<const TGLBaseSceneObject*> open{In3D ? g->Proxys3D() : g->Proxys2D()};
    while (!open.empty()) {
      const TGLBaseSceneObject* o = open.back();
      open.pop_back();
      for (int i = 0; i < o->Count(); ++i) {
        auto* p = dynamic_cast<const TGLMaterialProxyObject*>(o->Children(i));
        if (!p) continue;
        open.push_back(p);
        if (const TGLBlock* b = p->Block())
          for (const auto& s : b->SnapPoints) point(VectorTransform(s, p->AbsoluteMatrix()), {0, 1, 0, 1}, g);
      }
    }
  }
  NotifyChange();
}

namespace {
// Rounded to four decimals, without trailing zeros, with the interface's
// decimal mark ("1,3333" in German).
std::string Plain(float v) {
  const double r = std::round(static_cast<double>(v) * 10000) / 10000;
  std::ostringstream s;
  // The classic locale makes sure the mark is a point and no thousands separators appear, which
  // the trimming and the replacement below count on.
  s.imbue(std::locale::classic());
  s.setf(std::ios::fixed);
  s.precision(4);
  // A tiny negative value such as -0.00001 rounds to -0, which would be shown with its sign.
  s << (r == 0 ? 0.0 : r);
  std::string t = s.str();
  while (!t.empty() && t.back() == '0') t.pop_back();
  // The point stops the trimming of zeros, so 10 goes from "10.0000" over "10." to "10" and keeps
  // its own zero.
  if (!t.empty() && t.back() == '.') t.pop_back();
  const std::string mark = QLocale().decimalPoint().toStdString();
  if (const auto dot = t.find('.'); dot != std::string::npos && !mark.empty()) t.replace(dot, 1, mark);
  return t;
}

std::string Triple(const TAffineVector& v, std::string (*f)(float)) { return f(v[0]) + " ; " + f(v[1]) + " ; " + f(v[2]); }
}  // namespace

// Fields 0 to 2 show position, rotation and scale of the picked object. They are blanked when
// nothing is picked, so no values of an earlier object stay behind.
void TGLSceneManager::UpdateStatusBar() {
  if (!Slots.SetStatusText) return;
  const TGLBaseSceneObject* o = Slots.Pick ? Slots.Pick() : nullptr;
  if (!o) {
    for (int i = 0; i < 3; ++i) Slots.SetStatusText(i, "");
    return;
  }
  Slots.SetStatusText(0, _("Pos: ") + Triple(o->Position(), [](float v) { return FormatLength(v); }));
  Slots.SetStatusText(1, _("Rot: ") + Triple(o->Rotation(), Plain));
  Slots.SetStatusText(2, _("Skal: ") + Triple(o->Scale(), Plain));
}

}  // namespace kelmoria

// ---- the window's views

namespace kelmoria {

namespace {

// The drawing area's box at a height: the floor plane spans the paper.
void DrawingArea(const TGLSceneManager& M, float Height, TAffineVector& Min, TAffineVector& Max) {
  const float w = M.Floor ? M.Floor->Scale()[0] : 1, d = M.Floor ? M.Floor->Scale()[1] : 1;
  Min = {0, 0, 0};
  Max = {w, Height, -d};
}

// The viewer's camera at its 3D home without rotations, and the scene's
// box with its centre; nullptr without a camera.
TGLCamera* ResetFor3DView(TGLSceneManager& M, TAffineVector& Min, TAffineVector& Max, TAffineVector& Centre) {
  if (!M.CameraManager) return nullptr;
  M.CameraManager->ResetCamera("");
  TGLCamera* c = M.CameraManager->ViewerCamera();
  if (!c) return nullptr;
  M.GetSceneExtents(Min, Max);
  Centre = VectorScale(VectorAdd(Min, Max), 0.5f);
  c->ResetRotations();
  return c;
}

// The plan camera prepared and shown; the placed objects draw as a plan
// only when looked at from above. nullptr without a camera.
TGLCamera* ActivatePlanCamera(TGLSceneManager& M, bool FromAbove) {
  if (!M.CameraManager) return nullptr;
  M.CameraManager->SetupCamera(Std2DCameraName);
  M.CameraManager->ActivateCamera(Std2DCameraName);
  TGLCamera* c = M.CameraManager->ViewerCamera();
  if (c && M.Sceneqvo) M.Sceneqvo->Render2D = FromAbove;
  // The plan lays the walls flat; an elevation shows them standing.
  if (c && M.RoomManager) M.RoomManager->WallsIn2D = FromAbove;
  return c;
}

}  // namespace

void ApplyStandardView(TGLSceneManager& Manager, TStandardView View) {
  TAffineVector min, max, centre;
  TGLCamera* c = ResetFor3DView(Manager, min, max, centre);
  if (!c) return;
  TAffineVector d{0, 0, -1};
  switch (View) {
    case TStandardView::Top:
      c->Roll(180);
      // Not quite straight down: a direction parallel to an upright up vector would leave the
      // picture's sideways axis undefined.
      d = {0, -0.999f, 0.001f};
      break;
    case TStandardView::Front: d = {0, 0, -1}; break;
    case TStandardView::Back: d = {0, 0, 1}; break;
    case TStandardView::Right: d = {-1, 0, 0}; break;
    case TStandardView::Left: d = {1, 0, 0}; break;
  }
  c->SetDirection(d);
  // One unit back from the centre is only a starting point on the right side; the zoom that
  // follows sets the distance.
  c->SetPosition(VectorSubtract(centre, d));
  Manager.ZoomToBox(min, max);
}

void ApplyDiagonalView(TGLSceneManager& Manager, TDiagonalView View) {
  TAffineVector min, max, centre;
  TGLCamera* c = ResetFor3DView(Manager, min, max, centre);
  if (!c) return;
  MakeViewCube(min, max);
  const float g = (max[0] - min[0]) / 2;
  const bool left = View == TDiagonalView::FrontLeft || View == TDiagonalView::BackLeft;
  const bool front = View == TDiagonalView::FrontLeft || View == TDiagonalView::FrontRight;
  // An upper corner of the cube, front being +z. With the centre at the origin and an edge of 4,
  // FrontRight stands at (2, 2, 2) and BackLeft at (-2, 2, -2).
  const TAffineVector p{centre[0] + (left ? -g : g), centre[1] + g, centre[2] + (front ? g : -g)};
  c->SetPosition(p);
  c->SetDirection(VectorSubtract(centre, p));
  Manager.ZoomToBox(min, max);
}

void ApplyElevation(TGLSceneManager& Manager, TElevation Side, std::unique_ptr<TGLCamera>* Kept) {
  // The copy has to be taken before ActivatePlanCamera, which sets the plan camera up anew. Tag 0
  // marks the view from above.
  if (TGLCamera* current = Manager.CameraManager ? Manager.CameraManager->ViewerCamera() : nullptr; Kept && current && current->Tag == 0)
    Kept->reset(static_cast<TGLCamera*>(current->CopyWithoutChildren().release()));
  // The release hands the copy over to Kept, which then owns it.
  TGLCamera* c = ActivatePlanCamera(Manager, false);
  if (!c) return;
  TAffineVector d{0, 0, -1};
  switch (Side) {
    case TElevation::Front: d = {0, 0, -1}; break;
    case TElevation::Back: d = {0, 0, 1}; break;
    case TElevation::Right: d = {-1, 0, 0}; break;
    case TElevation::Left: d = {1, 0, 0}; break;
  }
  c->SetDirection(d);
  c->SetUp({0, 1, 0});
  // The tag tells FitSideView which side it looks from and UpdateRulers which axis to measure.
  c->Tag = static_cast<int>(Side);
  TAffineVector min, max;
  DrawingArea(Manager, 4, min, max);
  Manager.FitSideView(min, max, c->Tag);
}

void ApplyPlanView(TGLSceneManager& Manager, std::unique_ptr<TGLCamera>* Kept) {
  TGLCamera* c = ActivatePlanCamera(Manager, true);
  if (!c) return;
  c->Tag = 0;
  // The kept values are copied into the active plan camera rather than putting the kept object in
  // its place. Kept is emptied afterwards, so the next call without a new elevation fits the
  // drawing area.
  if (Kept && *Kept) {
    const TGLCamera& k = **Kept;
    c->SetPosition(k.Position());
    c->SetDirection(k.Direction());
    c->SetUp(k.Up());
    c->DepthOfView = k.DepthOfView;
    c->FocalLength = k.FocalLength;
    c->SceneScale = k.SceneScale;
    c->NearPlaneBias = k.NearPlaneBias;
    c->CameraStyle = k.CameraStyle;
    c->OnCustomPerspective = k.OnCustomPerspective;
    Kept->reset();
    return;
  }
  TAffineVector min, max;
  DrawingArea(Manager, 100, min, max);
  Manager.FitSideView(min, max, 0);
}

// At the limits a step is cut short: 10 doubles to 15, and halving that gives 7.5, not 10.
float ZoomedSceneScale(float Scale, bool In) { return In ? std::min(Scale * 2, 15.0f) : std::max(Scale / 2, 0.005f); }

bool GridStepShown(float Step) {
  // Steps are kept as floats: 0.1 typed is 0.1f, not a hair below it.
  return Step >= 0.1f - 1e-6f;
}

bool ShowGrid(TGLGrid& Grid, bool Wanted) {
  Grid.Visible = Wanted && GridStepShown(Grid.XSamplingScale.Step);
  return Grid.Visible;
}

TRenderModeRow RenderModeRow(TRenderMode Mode) {
  switch (Mode) {
    case TRenderMode::Textured: return {2, false, true, false};
    case TRenderMode::Contours: return {1, true, false, false};
    case TRenderMode::Both: return {2, true, true, false};
    case TRenderMode::White: return {2, true, true, true};
  }
  // Reached only by a value outside the enumeration, which is treated like Textured.
  return {2, false, true, false};
}

// Takes all four switches from one row, so no setting of the previous mode is left over.
void ApplyRenderMode(TGLSceneManager& Manager, TRenderMode Mode) {
  if (!Manager.Sceneqvo) return;
  const TRenderModeRow r = RenderModeRow(Mode);
  Manager.Sceneqvo->SetLines3DWidth(r.LineWidth);
  Manager.Sceneqvo->SetAllRender3DLines(r.Lines);
  Manager.Sceneqvo->SetAllRender3DMeshes(r.Meshes);
  Manager.Sceneqvo->SetAllRender3DWhite(r.White);
}

// Mode 2 covers just the modes whose row in RenderModeRow has both lines and meshes on.
int ContourMode(TRenderMode Mode) { return Mode == TRenderMode::Both || Mode == TRenderMode::White ? 2 : 1; }

}  // namespace kelmoria
