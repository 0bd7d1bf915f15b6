/*
 * Carries out the actions of the 2D floor editor on the floor's walls, elements, rooms and
 * dimensions. A mouse action needs CursorPoint set first; Press then picks and highlights one
 * object, Drag moves it and Release closes the undo step opened by the first real movement. In
 * wall drawing a click finishes the helper's wall and starts the next helper from its end. Changes
 * covered by undo lie between a floor snapshot and an end or cancel. Selection pointers refer to
 * objects of the floor, so they are cleared before those are deleted or replaced by an undo.
 */
#include "FloorEditorCore.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "FloorUndo.h"
#include "GLBase.h"
#include "GLDimension.h"
#include "GLFloor.h"
#include "GLRoom.h"
#include "GLWall.h"
#include "GLWallDrawingHelper.h"
#include "GLWallElement.h"
#include "RoomSearch.h"
#include "Translation.h"

namespace kelmoria {

using gl::TAffineVector;
using gl::TGLBaseSceneObject;
using gl::TVector;
using gl::VectorAdd;

namespace {

const TVector kNodeColour{0.2f, 0.8f, 0.2f, 1};
const TVector kObjectColour{0.7f, 0.6f, 0.6f, 1};
const TVector kDimensionColour{1, 0, 0, 1};

// Halves to the even neighbour, as the grid snap rounds.
float RoundHalfEven(float V) { return std::nearbyint(V); }

// Projects the point onto the segment and clamps the foot to the segment's ends; a segment without
// length counts as its start point. For the point (3, 4) and the segment (0, 0) to (2, 0), t is
// 1.5, clamped to 1, and the distance is hypot(1, 4), about 4.12.
float SegmentDistance(float px, float pz, float ax, float az, float bx, float bz) {
  const float dx = bx - ax, dz = bz - az, len2 = dx * dx + dz * dz;
  float t = len2 > 0 ? ((px - ax) * dx + (pz - az) * dz) / len2 : 0;
  t = std::clamp(t, 0.0f, 1.0f);
  return std::hypot(px - (ax + t * dx), pz - (az + t * dz));
}

// Counts the edges crossed by a ray towards larger x; an odd count means inside. Comparing with >
// on both ends counts a corner the ray passes through only once and skips edges of constant z,
// which would divide by zero.
bool InPolygon(const std::vector<std::array<float, 2>>& P, float x, float z) {
  bool in = false;
  for (std::size_t i = 0, j = P.size() - 1; i < P.size(); j = i++)
    if ((P[i][1] > z) != (P[j][1] > z) && x < (P[j][0] - P[i][0]) * (z - P[i][1]) / (P[j][1] - P[i][1]) + P[i][0]) in = !in;
  return in;
}

using TPlanPolygon = std::vector<std::array<float, 2>>;

// Whether a convex polygon or a segment (x, z corners) meets the square of
// half side H around (cx, cz): no axis of the square or of an edge
// separates them.
bool ConvexMeetsSquare(const TPlanPolygon& P, float cx, float cz, float H) {
  if (P.empty()) return false;
  // Projects the corners, taken relative to the square's centre, onto the axis and compares them
  // with the square's half extent r there. Touching counts as meeting. The axis needs no unit
  // length, since both sides grow with it: for H = 0.1 and the axis (1, 1), r is 0.2.
  const auto separated = [&](float nx, float nz) {
    float lo = std::numeric_limits<float>::max(), hi = -lo;
    for (const auto& q : P) {
      const float d = (q[0] - cx) * nx + (q[1] - cz) * nz;
      lo = std::min(lo, d), hi = std::max(hi, d);
    }
    const float r = H * (std::abs(nx) + std::abs(nz));
    return lo > r || hi < -r;
  };
  if (separated(1, 0) || separated(0, 1)) return false;
  for (std::size_t i = 0, j = P.size() - 1; i < P.size(); j = i++) {
    const float ex = P[i][0] - P[j][0], ez = P[i][1] - P[j][1];
    // The normals of the edges complete the axes to test; an edge without length has none.
    if ((ex != 0 || ez != 0) && separated(-ez, ex)) return false;
  }
  return true;
}

// The same for any simple polygon (a room): its inside or an edge.
bool PolygonMeetsSquare(const TPlanPolygon& P, float cx, float cz, float H) {
  // With the centre outside, the edges are tested one by one as segments, because the
  // separating-axis test does not hold for a concave outline.
  if (InPolygon(P, cx, cz)) return true;
  for (std::size_t i = 0, j = P.size() - 1; i < P.size(); j = i++)
    if (ConvexMeetsSquare({P[j], P[i]}, cx, cz, H)) return true;
  return false;
}

// Takes every dimension that measures the object out of the floor.
void DetachDimensionsOf(TGLFloor& Floor, const TGLBaseSceneObject& Object) {
  if (!Floor.Dimensions) return;
  // Runs backwards, since a removal shifts the later children down.
  for (int i = Floor.Dimensions->Count() - 1; i >= 0; --i)
    if (auto* d = dynamic_cast<TGLDimensionLine*>(Floor.Dimensions->Children(i)); d && d->Measures(Object))
      Floor.Dimensions->Remove(d);
}

}  // namespace

TFloorEditorCore::TFloorEditorCore(TGLFloor& Floor, bool Inch) : floor_(Floor), inch_(Inch) {
  // An arrow key moves by 1 mm or 0.01 inch, and the grid has a step of 10 cm or 5 inches.
  KeyStep = Inch ? 0.000254f : 0.001f;
  GridStep = Inch ? 0.127f : 0.1f;
}

TFloorEditorCore::~TFloorEditorCore() = default;

// DragOffset is added before rounding, so the dragged element lands on the grid and not the spot
// where it was grabbed. With a step of 0.1, a cursor at 0.52 and an offset of 0.04 give 0.56,
// which snaps to 0.6.
TAffineVector TFloorEditorCore::SnapToGrid(const TAffineVector& P) const {
  const float x = P[0] + DragOffset[0], z = P[2] + DragOffset[2];
  return {RoundHalfEven(x / GridStep) * GridStep, 0, RoundHalfEven(z / GridStep) * GridStep};
}

// Snapping to objects comes first; the grid applies only when that is off or finds nothing.
void TFloorEditorCore::SetCursor(const TAffineVector& Raw) {
  TAffineVector p{Raw[0], 0, Raw[2]};
  if (ObjectSnap && SnapToSceneObjects(p)) {
    CursorPoint = p;
    return;
  }
  CursorPoint = GridSnap ? SnapToGrid(p) : p;
}

bool TFloorEditorCore::HasSelection() const {
  return SelectedMarker || SelectedWall || SelectedElement || SelectedRoom || SelectedDimension;
}

// Returns the hits in the order in which callers prefer them: markers from the nearest on, then
// wall elements, dimensions, rooms and walls. A wall is reported through its PlanDrawing, so
// callers reach the wall as the parent of the hit. Tolerance is half the side of the square around
// the point, in metres.
std::vector<TGLBaseSceneObject*> TFloorEditorCore::PickAt(const TAffineVector& W, float Tolerance) const {
  std::vector<TGLBaseSceneObject*> hits;
  const float px = W[0], pz = W[2], h = Tolerance;
  const auto xz = [](const TAffineVector& v) { return std::array<float, 2>{v[0], v[2]}; };
  // Markers are drawn as 8 cm squares.
  constexpr float marker = 0.04f;
  std::vector<std::pair<float, TGLBaseSceneObject*>> markers;
  for (TGLNodeMarker* m : floor_.NodeMarkers()) {
    if (!floor_.NodeList.Valid(m->Tag)) continue;
    const TAffineVector& n = floor_.NodeList[m->Tag];
    if (std::abs(n[0] - px) <= marker + h && std::abs(n[2] - pz) <= marker + h) markers.push_back({std::hypot(n[0] - px, n[2] - pz), m});
  }
  // The stable sort keeps markers at equal distance in the floor's order.
  std::stable_sort(markers.begin(), markers.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& m : markers) hits.push_back(m.second);
  const auto walls = floor_.Walls();
  for (TGLWall* w : walls) {
    if (!floor_.NodeList.Valid(w->point1) || !floor_.NodeList.Valid(w->point2)) continue;
    const TAffineVector a = floor_.NodeList[w->point1], b = floor_.NodeList[w->point2];
    const float len = std::hypot(b[0] - a[0], b[2] - a[2]);
    if (len <= 0) continue;
    const float ux = (b[0] - a[0]) / len, uz = (b[2] - a[2]) / len;
    for (TGLWallElementBase* base : w->Elements()) {
      auto* e = dynamic_cast<TGLWallElement*>(base);
      if (!e) continue;
      const TAffineVector c = e->GetWallPosition();
      const float along = e->Width / 2, across = w->thickness / 2;
      TPlanPolygon box;
      // From the element's centre, half its width along the wall's direction (ux, uz) and half the
      // wall's thickness along the normal (-uz, ux).
      for (const auto& [sa, sc] : {std::pair{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}})
        box.push_back({c[0] + sa * along * ux - sc * across * uz, c[2] + sa * along * uz + sc * across * ux});
      if (ConvexMeetsSquare(box, px, pz, h)) hits.push_back(e);
    }
  }
  if (floor_.Dimensions)
    for (int i = 0; i < floor_.Dimensions->Count(); ++i)
      if (auto* d = dynamic_cast<TGLDimensionLine*>(floor_.Dimensions->Children(i)); d && d->Visible) {
        const auto g = d->Geometry();
        if (!g.Empty && ConvexMeetsSquare({xz(g.A), xz(g.B)}, px, pz, h)) hits.push_back(d);
      }
  for (TGLRoom* r : floor_.RoomList()) {
    TPlanPolygon poly;
    for (int n : r->nodeindices)
      if (floor_.NodeList.Valid(n)) poly.push_back(xz(floor_.NodeList[n]));
    if (poly.size() >= 3 && PolygonMeetsSquare(poly, px, pz, h)) hits.push_back(r);
  }
  for (TGLWall* w : walls) {
    if (!w->PlanDrawing || !floor_.NodeList.Valid(w->point1) || !floor_.NodeList.Valid(w->point2)) continue;
    // The wall as drawn: its four corners and the joint triangles; before
    // its corners are laid out, the band along its axis.
    TPlanPolygon quad{xz(w->SecondEnd), xz(w->SecondStart), xz(w->FirstStart), xz(w->FirstEnd)};
    if (quad[0] == quad[1] && quad[1] == quad[2] && quad[2] == quad[3]) {
      const TAffineVector a = floor_.NodeList[w->point1], b = floor_.NodeList[w->point2];
      const float len = std::hypot(b[0] - a[0], b[2] - a[2]);
      // Half the thickness along the wall's normal; for a wall without length the offset is zero
      // and the band shrinks to a point.
      const float nx = len > 0 ? -(b[2] - a[2]) / len * w->thickness / 2 : 0, nz = len > 0 ? (b[0] - a[0]) / len * w->thickness / 2 : 0;
      quad = {{a[0] + nx, a[2] + nz}, {b[0] + nx, b[2] + nz}, {b[0] - nx, b[2] - nz}, {a[0] - nx, a[2] - nz}};
    }
    bool hit = ConvexMeetsSquare(quad, px, pz, h);
    if (!hit && w->JointTriangleAtStart()) hit = ConvexMeetsSquare({xz(w->FirstStart), xz(w->SecondStart), xz(w->JointStart)}, px, pz, h);
    if (!hit && w->JointTriangleAtEnd()) hit = ConvexMeetsSquare({xz(w->SecondEnd), xz(w->FirstEnd), xz(w->JointEnd)}, px, pz, h);
    if (hit) hits.push_back(w->PlanDrawing);
  }
  return hits;
}

// One savedColour_ is enough because only one object is selected at a time. Switching on does not
// save the colour again, so Press must have stored it before.
void TFloorEditorCore::Highlight(bool On) {
  const auto set = [&](TVector& Colour, const TVector& Mark) { Colour = On ? Mark : savedColour_; };
  if (SelectedMarker) set(SelectedMarker->Diffuse, kNodeColour);
  if (SelectedElement && SelectedElement->WallElement2D) set(SelectedElement->WallElement2D->Diffuse, kObjectColour);
  if (SelectedWall && SelectedWall->PlanDrawing) set(SelectedWall->PlanDrawing->Diffuse, kObjectColour);
  if (SelectedRoom) set(SelectedRoom->Material.FrontProperties.Diffuse, kObjectColour);
  if (SelectedDimension) set(SelectedDimension->Diffuse, kDimensionColour);
}

// The colours are restored while the pointers are still set, and only then are the pointers
// dropped. The same call takes back whatever else a selection switched on: the element's text, the
// wall's start mark, angle marks, lengths, the property page and the copy command.
void TFloorEditorCore::ClearSelection() {
  if (SelectedElement) {
    if (SelectedElement->WallElement2D) SelectedElement->WallElement2D->Diffuse = savedColour_;
    SelectedElement->ShowText = false;
  }
  if (SelectedWall) {
    if (SelectedWall->PlanDrawing) SelectedWall->PlanDrawing->Diffuse = savedColour_;
    SelectedWall->MarkStart = false;
  }
  if (SelectedMarker) SelectedMarker->Diffuse = savedColour_;
  if (SelectedRoom) SelectedRoom->Material.FrontProperties.Diffuse = SelectedRoom->Material2D.FrontProperties.Diffuse;
  if (SelectedDimension) SelectedDimension->Diffuse = savedColour_;
  SelectedElement = nullptr, SelectedWall = nullptr, SelectedMarker = nullptr, SelectedRoom = nullptr, SelectedDimension = nullptr;
  floor_.ClearAngleMarks();
  if (ShowPage) ShowPage(nullptr);
  floor_.SetShowLengths(false);
  if (SetCopyEnabled) SetCopyEnabled(false);
}

// The first loop takes the foremost marker, element, dimension or room. A room ends it without
// setting special, so the second loop can still replace the room by a wall. The offsets for
// dragging are measured from CursorPoint, which must therefore be up to date before this call.
void TFloorEditorCore::Press(int X, int Y, const TAffineVector& World, float Tolerance) {
  pressX_ = X, pressY_ = Y;
  dragStarted_ = false;
  DragOffset = {0, 0, 0};
  ClearSelection();
  const auto hits = PickAt(World, Tolerance);
  bool special = false;  // a node, element or dimension: no wall then
  for (TGLBaseSceneObject* o : hits) {
    if (auto* m = dynamic_cast<TGLNodeMarker*>(o)) {
      ClearSelection();
      SelectedMarker = m;
      NodeIndex = m->Tag;
      floor_.MarkAnglesAround(NodeIndex);
      savedColour_ = m->Diffuse;
      m->Diffuse = kNodeColour;
      dragCandidate_ = true;
      floor_.ShowLengthsAtNode(NodeIndex);
      if (ShowPage) ShowPage(m);
      special = true;
      break;
    }
    if (auto* e = dynamic_cast<TGLWallElement*>(o)) {
      ClearSelection();
      if (SetCopyEnabled) SetCopyEnabled(true);
      SelectedElement = e;
      if (e->WallElement2D) {
        savedColour_ = e->WallElement2D->Diffuse;
        e->WallElement2D->Diffuse = kObjectColour;
      }
      e->ShowText = true;
      const TAffineVector p = e->GetWallPosition();
      DragOffset = {p[0] - CursorPoint[0], 0, p[2] - CursorPoint[2]};
      dragCandidate_ = true;
      if (ShowPage) ShowPage(e);
      special = true;
      break;
    }
    if (auto* d = dynamic_cast<TGLDimensionLine*>(o)) {
      SelectedDimension = d;
      savedColour_ = d->Diffuse;
      d->Diffuse = kDimensionColour;
      if (ShowPage) ShowPage(d);
      special = true;
      break;
    }
    if (auto* r = dynamic_cast<TGLRoom*>(o)) {
      ClearSelection();
      SelectedRoom = r;
      r->Material.FrontProperties.Diffuse = kObjectColour;
      if (ShowPage) ShowPage(r);
      break;
    }
  }
  if (special) return;
  for (TGLBaseSceneObject* o : hits) {
    // An element's parent is a wall too, but a hit on an element has already returned above, so
    // this finds walls by their plan drawing.
    auto* w = o->Parent() ? dynamic_cast<TGLWall*>(o->Parent()) : nullptr;
    if (!w) continue;
    // A wall wins over the room it bounds.
    ClearSelection();
    SelectedWall = w;
    floor_.MarkAnglesAround(w->point1);
    floor_.MarkAnglesAround(w->point2);
    w->MarkStart = true;
    savedColour_ = w->PlanDrawing->Diffuse;
    w->PlanDrawing->Diffuse = kObjectColour;
    for (int k = 0; k < 2; ++k) {
      const TAffineVector n = floor_.NodeList[k == 0 ? w->point1 : w->point2];
      // Drag adds both offsets to the new cursor, so the two ends move alike and the wall keeps
      // its length and direction.
      wallOffsets_[static_cast<std::size_t>(k)] = {n[0] - CursorPoint[0], 0, n[2] - CursorPoint[2]};
    }
    dragCandidate_ = true;
    floor_.ShowLengthsAroundWall(w);
    if (ShowPage) ShowPage(w);
    break;
  }
}

// Moves the node in plan only and keeps its height; an invalid index is ignored.
void TFloorEditorCore::MoveNode(int Index, const TAffineVector& P) {
  if (floor_.NodeList.Valid(Index)) floor_.NodeList.SetPoint(Index, {P[0], floor_.NodeList[Index][1], P[2]});
}

// Nothing moves until the pointer is more than 10 away from the press in X or Y: pressed at 100,
// it still rests at 110 and starts at 111. From then on dragStarted_ stays set, so coming back
// near the press point goes on dragging.
bool TFloorEditorCore::Drag(int X, int Y) {
  if (!dragCandidate_) return false;
  if (!dragStarted_ && std::abs(X - pressX_) <= 10 && std::abs(Y - pressY_) <= 10) return false;
  dragStarted_ = true;
  if (SelectedMarker && floor_.NodeList.Valid(NodeIndex)) {
    // The step opens with the first movement and stays open until Release, which makes the whole
    // drag one undo step.
    if (!undo_.InTransaction()) BeginStep("Verschiebung");
    TAffineVector p = CursorPoint;
    if (GridSnap) {
      // A node off the grid moves in whole steps and keeps its offset.
      const TAffineVector n = floor_.NodeList[NodeIndex];
      const TAffineVector s = SnapToGrid(n);
      // With a step of 0.1, a node at 0.23 lies 0.03 beyond its grid point 0.2, so a cursor
      // snapped to 0.5 puts it at 0.53.
      p = {p[0] + n[0] - s[0], 0, p[2] + n[2] - s[2]};
    }
    MoveNode(NodeIndex, p);
  } else if (SelectedWall) {
    if (!undo_.InTransaction()) BeginStep("Verschiebung");
    MoveNode(SelectedWall->point1, VectorAdd(CursorPoint, wallOffsets_[0]));
    MoveNode(SelectedWall->point2, VectorAdd(CursorPoint, wallOffsets_[1]));
  } else if (SelectedElement) {
    if (!undo_.InTransaction()) BeginStep("Verschiebung");
    SelectedElement->MoveToPoint(CursorPoint);
  } else {
    return false;
  }
  if (UpdateProperties) UpdateProperties();
  return true;
}

void TFloorEditorCore::Release() {
  if (dragCandidate_) {
    dragCandidate_ = false;
    NodeIndex = -1;
    // A press without movement has opened no step, so there may be none to close.
    if (undo_.InTransaction()) EndStep();
  }
  DragOffset = {0, 0, 0};
  dragStarted_ = false;
}

void TFloorEditorCore::BeginStep(const char* Name) {
  // The snapshot keeps the normal colours, never the highlight.
  Highlight(false);
  // Press saves no colour for a room. Its normal colour comes from Material2D and replaces what
  // Highlight(false) has just put there.
  if (SelectedRoom) SelectedRoom->Material.FrontProperties.Diffuse = SelectedRoom->Material2D.FrontProperties.Diffuse;
  BeginFloorStep(undo_, floor_, _(Name));
  Highlight(true);
}

void TFloorEditorCore::EndStep() { undo_.EndTransaction(); }

// A marker goes before an element and an element before a wall. A key press that moves something
// is an undo step of its own; Shift makes the step ten times as long, 1 cm instead of 1 mm.
bool TFloorEditorCore::ArrowKey(int Dx, int Dz, bool Shift) {
  const float step = KeyStep * (Shift ? 10 : 1);
  const TAffineVector d{Dx * step, 0, Dz * step};
  const int node = SelectedMarker ? SelectedMarker->Tag : -1;
  if (node >= 0 && floor_.NodeList.Valid(node)) {
    BeginStep("Verschiebung");
    MoveNode(node, VectorAdd(floor_.NodeList[node], d));
  } else if (SelectedElement) {
    BeginStep("Verschiebung");
    SelectedElement->MoveToPoint(VectorAdd(SelectedElement->GetWallPosition(), d));
  } else if (SelectedWall) {
    BeginStep("Verschiebung");
    MoveNode(SelectedWall->point1, VectorAdd(floor_.NodeList[SelectedWall->point1], d));
    MoveNode(SelectedWall->point2, VectorAdd(floor_.NodeList[SelectedWall->point2], d));
  } else {
    return false;
  }
  EndStep();
  if (UpdateProperties) UpdateProperties();
  return true;
}

// The branches copy the pointer before the selection is cleared, then take the snapshot and remove
// the object. Dimensions measuring the object are detached first, while it still exists to be
// compared with.
void TFloorEditorCore::DeleteSelected() {
  // The selection is cleared first (keeping the object), so the snapshot
  // holds the normal colours.
  const auto keepAndClear = [&]() { ClearSelection(); };
  if (SelectedMarker) {
    const int node = SelectedMarker->Tag;
    TGLNodeMarker* marker = SelectedMarker;
    keepAndClear();
    BeginFloorStep(undo_, floor_, _("Löschen"));
    DetachDimensionsOf(floor_, *marker);
    // A node is deleted by deleting the walls that end in it. They are collected first and removed
    // in a second loop, so the search does not run while walls disappear.
    std::vector<TGLWall*> walls;
    for (TGLWall* w : floor_.Walls())
      if (w->point1 == node || w->point2 == node) walls.push_back(w);
    for (TGLWall* w : walls) {
      DetachDimensionsOf(floor_, *w);
      floor_.RemoveWall(w);
    }
    NodeIndex = -1;
    undo_.EndTransaction();
  } else if (SelectedWall) {
    TGLWall* w = SelectedWall;
    keepAndClear();
    BeginFloorStep(undo_, floor_, _("Löschen"));
    DetachDimensionsOf(floor_, *w);
    floor_.RemoveWall(w);
    undo_.EndTransaction();
  } else if (SelectedElement) {
    TGLWallElement* e = SelectedElement;
    keepAndClear();
    BeginFloorStep(undo_, floor_, _("Löschen"));
    DetachDimensionsOf(floor_, *e);
    // Remove hands back ownership, and dropping its result destroys the element, so the wall has
    // to be fetched beforehand. It is rebuilt afterwards without the element.
    TGLWall* wall = e->Wall();
    if (e->Parent()) e->Parent()->Remove(e);
    if (wall) wall->BuildMeshes();
    undo_.EndTransaction();
  } else if (SelectedRoom) {
    TGLRoom* r = SelectedRoom;
    keepAndClear();
    BeginFloorStep(undo_, floor_, _("Löschen"));
    DetachDimensionsOf(floor_, *r);
    if (r->Parent()) r->Parent()->Remove(r);
    undo_.EndTransaction();
  } else if (SelectedDimension) {
    TGLDimensionLine* d = SelectedDimension;
    keepAndClear();
    BeginFloorStep(undo_, floor_, _("Löschen"));
    if (d->Parent()) d->Parent()->Remove(d);
    undo_.EndTransaction();
  }
  dragCandidate_ = false;
  ClearSelection();
}

// Moves one end so that both share the same x (Links, Rechts) or the same z. Links and Oben take
// over the smaller value, the other directions the larger. With x at 1.0 and 1.3, Links moves the
// second node to 1.0 and Rechts the first to 1.3.
void TFloorEditorCore::Straighten(TStraighten Direction) {
  if (!SelectedWall) return;
  const int n1 = SelectedWall->point1, n2 = SelectedWall->point2;
  if (!floor_.NodeList.Valid(n1) || !floor_.NodeList.Valid(n2)) return;
  TAffineVector p1 = floor_.NodeList[n1], p2 = floor_.NodeList[n2];
  const std::size_t axis = Direction == TStraighten::Links || Direction == TStraighten::Rechts ? 0 : 2;
  const bool toSmaller = Direction == TStraighten::Links || Direction == TStraighten::Oben;
  if (toSmaller) {
    if (p1[axis] >= p2[axis]) p1[axis] = p2[axis], floor_.NodeList.SetPoint(n1, p1);
    else p2[axis] = p1[axis], floor_.NodeList.SetPoint(n2, p2);
  } else {
    if (p1[axis] > p2[axis]) p2[axis] = p1[axis], floor_.NodeList.SetPoint(n2, p2);
    else p1[axis] = p2[axis], floor_.NodeList.SetPoint(n1, p1);
  }
}

// Leaves the step open for the moves that follow, until EndLabelMove. It is refused while another
// step is open, since EndLabelMove would then close that one.
bool TFloorEditorCore::BeginLabelMove() {
  if (!SelectedRoom || undo_.InTransaction()) return false;
  BeginStep("Beschriftung verschieben");
  return true;
}

void TFloorEditorCore::EndLabelMove(bool Keep) {
  if (!undo_.InTransaction()) return;
  if (Keep)
    EndStep();
  else
    undo_.CancelTransaction();
}

void TFloorEditorCore::AlignToGrid() {
  const TAffineVector keep = DragOffset;
  // SnapToGrid adds DragOffset, but here the nodes must be rounded from their own positions.
  DragOffset = {0, 0, 0};
  if (SelectedMarker && floor_.NodeList.Valid(SelectedMarker->Tag)) {
    BeginStep("am Raster ausrichten");
    MoveNode(SelectedMarker->Tag, SnapToGrid(floor_.NodeList[SelectedMarker->Tag]));
    EndStep();
  } else if (SelectedWall) {
    // The two ends snap independently, so the wall's length and direction can change.
    BeginStep("am Raster ausrichten");
    MoveNode(SelectedWall->point1, SnapToGrid(floor_.NodeList[SelectedWall->point1]));
    MoveNode(SelectedWall->point2, SnapToGrid(floor_.NodeList[SelectedWall->point2]));
    EndStep();
  }
  DragOffset = keep;
  if (UpdateProperties) UpdateProperties();
}

// An unfinished dimension has an undo step open. Ending dimension mode cancels it, so Undo does
// not run inside an open step.
void TFloorEditorCore::UndoLast() {
  // The step puts back other wall objects; nothing may point at the old.
  EndDimensionMode();
  FreeHelper();
  PreviousWall = nullptr;
  ClearSelection();
  NodeIndex = -1;
  dragCandidate_ = false;
  try {
    undo_.Undo();
  } catch (...) {
    // The floor is shown in 2D again whatever the step did.
  }
  floor_.SetRender3DLines(false);
  floor_.SetRender3DMeshes(true);
  floor_.SetRender2D(true);
  // FreeHelper has already dropped the helper that helper_ knew. One found among the children
  // after the step has no pointer to it any more and is taken out here.
  for (int i = floor_.Count() - 1; i >= 0; --i)
    if (dynamic_cast<TGLWallDrawingHelper*>(floor_.Children(i))) {
      floor_.Remove(floor_.Children(i));
      break;
    }
}

// ---- wall drawing

namespace {

// The same projection as in SegmentDistance, but giving the foot point, at height 0.
TAffineVector NearestOnSegment(const TAffineVector& P, const TAffineVector& A, const TAffineVector& B) {
  const float dx = B[0] - A[0], dz = B[2] - A[2], len2 = dx * dx + dz * dz;
  const float t = len2 > 0 ? std::clamp(((P[0] - A[0]) * dx + (P[2] - A[2]) * dz) / len2, 0.0f, 1.0f) : 0;
  return {A[0] + t * dx, 0, A[2] + t * dz};
}

float PlanDistance(const TAffineVector& A, const TAffineVector& B) { return std::hypot(A[0] - B[0], A[2] - B[2]); }

}  // namespace

// Ending the mode first drops a helper and a previous wall left from an earlier chain.
void TFloorEditorCore::EnterWallMode(float Thickness) {
  EndWallMode();
  ClearSelection();
  WallMode = true;
  WallThickness = Thickness;
}

// ShowHelper is told before the removal, while the helper still exists. The floor owns the helper,
// so removing it there destroys it.
void TFloorEditorCore::FreeHelper() {
  if (!helper_) return;
  if (ShowHelper) ShowHelper(nullptr);
  if (helper_->Parent()) helper_->Parent()->Remove(helper_);
  helper_ = nullptr;
}

void TFloorEditorCore::EndWallMode() {
  FreeHelper();
  PreviousWall = nullptr;
  WallMode = false;
  ObjectSnap = false;
  SnapArrow.Shown = false;
}

// With Ctrl the wall keeps to the axis along which the cursor is further from the start: from (0,
// 0), a cursor at (2.0, 0.3) becomes (2.0, 0). A tie goes along x.
void TFloorEditorCore::WallMove(bool Ctrl) {
  if (!helper_) return;
  TAffineVector p = CursorPoint;
  if (Ctrl) {
    const TAffineVector& s = helper_->StartPoint();
    if (std::abs(p[0] - s[0]) >= std::abs(p[2] - s[2])) p[2] = s[2];
    else p[0] = s[0];
  }
  helper_->SetEndPoint(p);
  // Read back from the helper, so a click works with the end as it is drawn.
  CursorPoint = helper_->GetEndPoint();
  if (UpdateProperties) UpdateProperties();
}

void TFloorEditorCore::ToggleWallSide() {
  if (helper_) helper_->SetSide(!helper_->BodyOnFirstSide);
}

// Replaces Old by two walls that meet at P and shares out its elements and rooms. A false result
// means that no wall was added. Old goes last, because its nodes, heights and elements are needed
// until then.
bool TFloorEditorCore::SplitWall(TGLWall& Old, const TAffineVector& P, bool EndOnFirstHalf) {
  const TAffineVector q1 = floor_.NodeList[Old.point1], q2 = floor_.NodeList[Old.point2];
  // At one of its own nodes there is nothing to split; at the second one
  // the first half would double the wall.
  if (PlanDistance(P, q1) < 0.001f || PlanDistance(P, q2) < 0.001f) return false;
  // The split point gets the mean of the end heights: 2.5 and 3.0 give 2.75.
  const float h1 = Old.heightp1, h2 = Old.heightp2, hm = (h1 + h2) / 2, t = Old.thickness;
  TGLWall* w1 = floor_.AddWall(q1, P);
  if (!w1) return false;
  w1->heightp1 = h1, w1->heightp2 = hm;
  w1->SetThickness(t);
  // The wall being drawn then ends at the second end of the first half, which is the split point.
  if (helper_ && EndOnFirstHalf) {
    helper_->EndWall = w1;
    helper_->EndWallEnd = 2;
  }
  TGLWall* w2 = floor_.AddWall(P, q2);
  if (!w2) return true;
  w2->heightp1 = hm, w2->heightp2 = h2;
  w2->SetThickness(t);
  const TAffineVector a1 = floor_.NodeList[w1->point1], b1 = floor_.NodeList[w1->point2];
  const TAffineVector a2 = floor_.NodeList[w2->point1], b2 = floor_.NodeList[w2->point2];
  const float len1 = PlanDistance(a1, b1);
  const auto elements = Old.Elements();
  for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
    auto* e = dynamic_cast<TGLWallElement*>(*it);
    if (!e) continue;
    const TAffineVector c = e->GetWallPosition();
    // Read before the element changes walls, because the distance refers to the wall it sits in.
    const float left = e->GetAbstandLinks();
    const float d1 = SegmentDistance(c[0], c[2], a1[0], a1[2], b1[0], b1[2]);
    const float d2 = SegmentDistance(c[0], c[2], a2[0], a2[2], b2[0], b2[2]);
    // An element goes to the half nearer to its position, on a tie to the second. There its left
    // distance shrinks by the length of the first half: 3.2 in a wall split at 2.0 becomes 1.2.
    if (std::abs(d1) >= std::abs(d2)) {
      w2->AddChild(Old.Remove(e));
      e->SetAbstandLinks(left - len1);
    } else {
      w1->AddChild(Old.Remove(e));
      e->SetAbstandLinks(left);
    }
  }
  // Rooms bounded by the old wall get the split node between its two end nodes, so their outline
  // follows the new walls.
  floor_.InsertNodeIntoRooms(w1->point1, w2->point2, w1->point2);
  // Cleared before the removal, which would leave it pointing at a wall that is gone.
  if (PreviousWall == &Old) PreviousWall = nullptr;
  floor_.RemoveWall(&Old);
  floor_.UpdateNodeJoints(w1->point1, true);
  floor_.UpdateNodeJoints(w2->point2, true);
  return true;
}

// With a helper, the open end of W becomes the end of the wall being drawn. Without one, the chain
// starts there, and PreviousWall passes W on as the start wall of the next helper. End 1 stands
// for point1, end 2 for point2.
void TFloorEditorCore::WallSnapToFreeEnd(TWallClick& C, TGLWall& W, bool AtStart) {
  if (helper_) {
    helper_->EndWall = &W;
    helper_->EndWallEnd = AtStart ? 1 : 2;
    helper_->SetEndPoint(AtStart ? W.FirstStart : W.FirstEnd);
    C.Centred = true;
  } else {
    // the chain starts at the wall's face corner
    C.Cursor = AtStart ? W.SecondStart : W.FirstEnd;
    PreviousWall = &W;
    C.Side = false;
    C.StartWallEnd = AtStart ? 1 : 2;
    C.StartCorner = AtStart ? 3 : 2;
  }
  C.Found = true;
}

void TFloorEditorCore::WallSnapToJunction(TWallClick& C, int B) {
  // A junction (or a lone node): the wall is drawn on its axis to it.
  const TAffineVector nb = floor_.NodeList[B];
  if (helper_) {
    // The first wall found at the node serves as the end wall; at a lone node there is none.
    helper_->EndWall = nullptr;
    for (TGLWall* w : floor_.Walls())
      if (w->point1 == B || w->point2 == B) {
        helper_->EndWall = w;
        helper_->EndWallEnd = w->point1 == B ? 1 : 2;
        break;
      }
    helper_->SetEndPoint(nb);
  }
  C.Cursor = nb;
  C.Centred = true;
  C.Found = true;
}

void TFloorEditorCore::WallSnapToNode(TWallClick& C) {
  const auto walls = floor_.Walls();
  for (int b = 0; b < floor_.NodeList.Count(); ++b) {
    if (PlanDistance(floor_.NodeList[b], CursorPoint) >= WallSnapRadius) continue;
    // A node beyond the end of NodesUsed counts as unused. Exactly one use is an open wall end;
    // any other number is treated as a junction.
    const int uses = static_cast<std::size_t>(b) < floor_.NodesUsed.size() ? floor_.NodesUsed[static_cast<std::size_t>(b)] : 0;
    if (uses != 1) {
      WallSnapToJunction(C, b);
      continue;
    }
    for (TGLWall* w : walls)
      if (w->point1 == b || w->point2 == b) {
        WallSnapToFreeEnd(C, *w, w->point1 == b);
        break;
      }
  }
}

// Runs only when no node was near enough. The previous wall and the helper's start wall are passed
// over, as the chain has just left them and the cursor can still lie on them.
void TFloorEditorCore::WallSnapToWall(TWallClick& C, float Tolerance) {
  TGLWall* hit = nullptr;
  for (TGLBaseSceneObject* o : PickAt(CursorPoint, Tolerance)) {
    auto* w = o->Parent() ? dynamic_cast<TGLWall*>(o->Parent()) : nullptr;
    if (w && w != PreviousWall && (!helper_ || w != helper_->StartWall)) {
      hit = w;
      break;
    }
  }
  if (!hit || !floor_.NodeList.Valid(hit->point1) || !floor_.NodeList.Valid(hit->point2)) return;
  const TAffineVector q1 = floor_.NodeList[hit->point1], q2 = floor_.NodeList[hit->point2];
  bool crossing = false;
  if (helper_) {
    const TAffineVector a = helper_->GetAxisStart(), b = helper_->GetAxisEnd();
    C.Cursor = b;
    const float ux = q1[0] - q2[0], uz = q1[2] - q2[2], vx = a[0] - b[0], vz = a[2] - b[2];
    const float cross = ux * vz - uz * vx;
    // Parallel axes have no crossing. Scaling the limit by both lengths makes it a limit on the
    // sine of the angle, the same for short and long walls.
    if (std::abs(cross) > 1e-9f * std::hypot(ux, uz) * std::hypot(vx, vz) && std::hypot(vx, vz) > 0) {
      crossing = true;
      // Where the drawn axis meets the wall's axis.
      const float t = ((q1[0] - a[0]) * uz - (q1[2] - a[2]) * ux) / (vx * uz - vz * ux);
      // Both axes count as endless lines, so a wall drawn short of the other or past it still ends
      // on its axis. Drawn from (0, 0) to (2, 0) against a wall from (3, -1) to (3, 1), t is -1.5
      // and the point (3, 0).
      C.Cursor = {a[0] + t * vx, 0, a[2] + t * vz};
    }
  } else {
    C.Cursor = NearestOnSegment(CursorPoint, q1, q2);
  }
  C.Centred = true;
  // Keeps WallBuild from moving the cursor off this point to the helper's own end.
  C.KeepEnd = false;
  if (SplitWall(*hit, C.Cursor, crossing)) C.Changed = true;
}

// Turns the helper into a wall and settles where the next one starts. The first click of a chain
// has no helper and builds nothing. If no wall comes about, the previous wall is forgotten and the
// next one starts afresh.
void TFloorEditorCore::WallBuild(TWallClick& C) {
  if (!helper_) return;
  TGLWall* w = helper_->CreateWall(floor_);
  if (!w) {
    PreviousWall = nullptr;
    FreeHelper();
    C.StartWallEnd = 1;
    C.StartCorner = 1;
    C.Centred = false;
    C.Side = false;
    return;
  }
  C.Side = helper_->BodyOnFirstSide;
  // The later assignments win: first the helper's end, then the corner of the new wall when it is
  // drawn on its axis, and finally the node of the wall it ends on.
  if (C.KeepEnd) C.Cursor = helper_->GetEndPoint();
  WallThickness = helper_->Thickness;
  if (helper_->CentreMode && C.KeepEnd) C.Cursor = w->FirstEnd;
  if (TGLWall* end = helper_->EndWall) C.Cursor = floor_.NodeList[helper_->EndWallEnd == 1 ? end->point1 : end->point2];
  PreviousWall = w;
  FreeHelper();
  // The next wall starts at the second end of the one just built.
  C.StartWallEnd = 2;
  C.StartCorner = 2;
  C.Changed = true;
}

// Runs after a click that changed nothing as well, so a helper is there to follow the cursor. The
// floor owns it from AddChild on; helper_ only points to it until FreeHelper.
void TFloorEditorCore::WallStartNext(const TWallClick& C) {
  CursorPoint = C.Cursor;
  auto h = std::make_unique<TGLWallDrawingHelper>();
  helper_ = h.get();
  helper_->Thickness = WallThickness;
  helper_->CentreMode = C.Centred;
  helper_->StartWallEnd = C.StartWallEnd;
  helper_->StartCorner = C.StartCorner;
  helper_->StartWall = PreviousWall;
  helper_->SetSide(C.Side);
  floor_.AddChild(std::move(h));
  helper_->SetStartPoint(C.Cursor);
  if (ShowHelper) ShowHelper(helper_);
  if (SetStatus) SetStatus(_("Wandausrichtung über mittlere Maustaste änderbar"));
}

bool TFloorEditorCore::WallClick(float Tolerance) {
  if (!WallMode) return false;
  // The step is open before anything changes, so undo also takes back a
  // split of an existing wall (at the chain's start too). The snapshot is
  // taken without the helper.
  {
    std::unique_ptr<TGLBaseSceneObject> away;
    // away owns the helper during the snapshot, so helper_ stays valid and the same object goes
    // back in.
    if (helper_ && helper_->Parent()) away = helper_->Parent()->Remove(helper_);
    BeginFloorStep(undo_, floor_, _("Wand einfügen"));
    if (away) floor_.AddChild(std::move(away));
  }
  // Carries the findings of one click: the snapping fills it, WallBuild adjusts it and
  // WallStartNext reads it.
  TWallClick c;
  c.Cursor = CursorPoint;
  WallSnapToNode(c);
  if (!c.Found) WallSnapToWall(c, Tolerance);
  WallBuild(c);
  // Set by a split or a finished wall. The first click of a chain on free ground does neither, so
  // its step is cancelled and leaves no empty entry to undo.
  if (c.Changed) {
    floor_.RebuildChangedWalls();
    undo_.EndTransaction();
  } else {
    undo_.CancelTransaction();
  }
  // The next wall starts here.
  WallStartNext(c);
  return c.Changed;
}

// ---- element insertion

void TFloorEditorCore::EndElementMode() {
  // InsertElement uses the file when its name is set and the template otherwise, so both are
  // dropped.
  ElementFile.clear();
  CopyTemplate.reset();
}

bool TFloorEditorCore::InsertElement(float Tolerance) {
  if (!ElementMode()) return false;
  TGLWall* wall = nullptr;
  // A wall's plan drawing and an element in the wall both have the wall as parent, so a click on
  // either finds it.
  for (TGLBaseSceneObject* o : PickAt(CursorPoint, Tolerance))
    if (auto* w = o->Parent() ? dynamic_cast<TGLWall*>(o->Parent()) : nullptr) {
      wall = w;
      break;
    }
  if (!wall || !floor_.NodeList.Valid(wall->point1)) return false;
  BeginFloorStep(undo_, floor_, _("Wandelement einfügen"));
  TGLWallElement* e = nullptr;
  try {
    e = static_cast<TGLWallElement*>(wall->AddChild(std::make_unique<TGLWallElement>(wall)));
    if (!ElementFile.empty()) {
      e->LoadFromFile(ElementFile);
      // Windows and doors take the sizes set for new ones.
      const auto metres = [&](int V) { return inch_ ? static_cast<float>(V) / 100.0f / 39.370079f : static_cast<float>(V) / 1000.0f; };
      // The sizes are whole millimetres, or hundredths of an inch in inch mode: 1250 gives 1.25 m,
      // and 3937 stands for 39.37 inches, about 1 m.
      const TObjectDefaults& d = ObjectDefaults;
      if (e->Mode == 0 || e->Mode == 1) {
        const bool window = e->Mode == 0;
        e->SetHeight(metres(window ? d.WindowHeight : d.DoorHeight));
        e->SetWidth(metres(window ? d.WindowWidth : d.DoorWidth));
        e->SetBruestung(metres(window ? d.WindowParapet : d.DoorParapet));
        e->SetDrehenUm180(true);
      }
    } else {
      e->Assign(*CopyTemplate);
    }
    wall->RefitElements();
    const TAffineVector n = floor_.NodeList[wall->point1];
    // The distance of the click from the wall's first node places the element: with the node at
    // (1, 0) and the click at (3.5, 0) it is 2.5.
    e->SetAbstandP1(std::hypot(CursorPoint[0] - n[0], CursorPoint[2] - n[2]));
    e->FitToWallThickness();
    // Built last, when size, position and thickness are settled.
    wall->BuildMeshes();
  } catch (...) {
    // A half-made element must not stay in the wall.
    undo_.CancelTransaction();
    if (e && e->Parent()) e->Parent()->Remove(e);
    wall->RefitElements();
    wall->BuildMeshes();
    // The caller still learns the reason, with the wall already rebuilt without the element.
    throw;
  }
  undo_.EndTransaction();
  return true;
}

// ---- rooms

int TFloorEditorCore::CreateRoomAtCursor() {
  // Gives 1 for a new room, 0 when there is no wall or no loop of at least three nodes, and -1
  // when a room on these nodes exists already. The search for the loop starts at the first node of
  // the wall nearest to the cursor.
  const float x = CursorPoint[0], z = CursorPoint[2];
  TGLWall* nearest = nullptr;
  float best = 0;
  for (TGLWall* w : floor_.Walls()) {
    if (!floor_.NodeList.Valid(w->point1) || !floor_.NodeList.Valid(w->point2)) continue;
    const TAffineVector a = floor_.NodeList[w->point1], b = floor_.NodeList[w->point2];
    const float d = SegmentDistance(x, z, a[0], a[2], b[0], b[2]);
    // The first wall wins a tie.
    if (!nearest || d < best) nearest = w, best = d;
  }
  if (!nearest) return 0;
  TRaumsuche search;
  search.SetFloor(floor_);
  search.PointX = x, search.PointZ = z;
  search.StartNode->Index = nearest->point1;
  std::vector<int> loop;
  {
    TBestFirstSearch best(search);
    best.Run();
    if (search.ResultNode) loop = search.ResultNode->Path;
  }
  if (loop.size() < 3) return 0;
  if (floor_.FindRoomByNodes(loop)) return -1;
  BeginFloorStep(undo_, floor_, _("Raum anlegen"));
  try {
    floor_.AddRoom(loop);
  } catch (...) {
    undo_.CancelTransaction();
    throw;
  }
  undo_.EndTransaction();
  return 1;
}

// ---- dimensions

void TFloorEditorCore::EnterDimensionMode(int Kind, bool Auto) {
  // This also resets the kind and the automatic mode, so the new values have to be set after it.
  EndDimensionMode();
  ClearSelection();
  DimensionKind = Kind;
  DimensionAuto = Auto;
}

void TFloorEditorCore::EndDimensionMode() {
  // An unfinished dimension is taken out of the floor again, and the step its first click opened
  // is cancelled with it.
  if (DimensionInProgress) {
    if (DimensionInProgress->Parent()) DimensionInProgress->Parent()->Remove(DimensionInProgress);
    DimensionInProgress = nullptr;
    undo_.CancelTransaction();
  }
  DimensionKind = -1;
  DimensionAuto = false;
  SnapObject = nullptr;
  SnapCorner = -1;
  SnapArrow.Shown = false;
}

void TFloorEditorCore::DimensionMove(const TAffineVector& Raw, float Radius) {
  CursorPoint = {Raw[0], 0, Raw[2]};
  float best = 9999999;
  TGLBaseSceneObject* object = nullptr;
  int corner = -1;
  TAffineVector point{0, 0, 0};
  floor_.FindNearestWallCorner(CursorPoint, best, object, corner, point, Radius);
  TGLDimensionLine* d = DimensionInProgress;
  // A wall corner within Radius wins over the grid. Before the first click there is no dimension
  // yet, and only the arrow shows where the click would snap.
  if (object && best < Radius) {
    SnapObject = object, SnapCorner = corner, SnapPoint = point;
    SnapArrow = {true, CursorPoint, point};
    if (d) d->V2 = point;
  } else {
    SnapObject = nullptr, SnapCorner = -1;
    SnapArrow.Shown = false;
    if (d) {
      if (GridSnap) CursorPoint = SnapToGrid(CursorPoint);
      d->V2 = CursorPoint;
    }
  }
  // Measures along the larger extent: from (0, 0) to (3, 1) the mode is 0. A tie gives 1.
  if (d && DimensionAuto) d->SetMode(std::abs(d->V1[0] - d->V2[0]) > std::abs(d->V1[2] - d->V2[2]) ? 0 : 1);
}

bool TFloorEditorCore::DimensionClick() {
  if (DimensionKind < 0 || !floor_.Dimensions) return false;
  // The first click opens the undo step, creates the dimension and returns false; the step stays
  // open while DimensionMove drags the second end. The second click closes it and returns true if
  // the dimension is kept.
  const bool snapped = SnapObject && SnapCorner >= 0;
  if (!DimensionInProgress) {
    BeginFloorStep(undo_, floor_, _("Bemaßung einfügen"));
    auto* d = static_cast<TGLDimensionLine*>(floor_.Dimensions->AddChild(std::make_unique<TGLDimensionLine>(&floor_, floor_.SceneManager)));
    if (snapped) {
      d->SetObject1(SnapObject);
      d->Edge1 = SnapCorner;
      d->V1 = SnapPoint;
    } else {
      d->V1 = CursorPoint;
    }
    d->V2 = CursorPoint;
    d->SetDistance(DimensionOffset);
    d->SetMode(DimensionKind);
    DimensionInProgress = d;
    if (SetStatus) SetStatus(_("Maßausrichtung über mittlere Maustaste änderbar"));
    return false;
  }
  TGLDimensionLine* d = DimensionInProgress;
  DimensionInProgress = nullptr;
  if (snapped) {
    d->SetObject2(SnapObject);
    d->Edge2 = SnapCorner;
    d->V2 = SnapPoint;
  } else {
    d->V2 = CursorPoint;
  }
  // Kept for the next dimension, together with the sign that FlipDimension may have changed.
  DimensionOffset = d->Distance;
  // Both ends on the same corner of the same object measure nothing.
  if (d->Object1 && d->Object1 == d->Object2 && d->Edge1 == d->Edge2) {
    if (d->Parent()) d->Parent()->Remove(d);
    undo_.CancelTransaction();
    return false;
  }
  undo_.EndTransaction();
  return true;
}

void TFloorEditorCore::FlipDimension() {
  // The opposite sign puts the dimension line on the other side.
  if (DimensionInProgress) DimensionInProgress->SetDistance(-DimensionInProgress->Distance);
}

// ---- the top view

void SetEditor2DCamera(gl::TGLCamera& Camera) {
  // Looks straight down from a height of 50. With -z as the up direction, larger z lies further
  // down on the screen.
  Camera.CameraStyle = gl::TGLCameraStyle::csOrthogonal;
  Camera.SetPosition(4.5f, 50, -3);
  Camera.SetDirection({0, -1, 0});
  Camera.SetUp({0, 0, -1});
  Camera.SceneScale = 0.2f;
  Camera.DepthOfView = 200;
  Camera.FocalLength = 100;
  Camera.TargetObject = nullptr;
}

// Centres the camera over the box and scales until the tighter direction fits, less 1 % for a
// margin. If half the view is 10 by 5 and half the box 2 by 2, k is the smaller of 5 and 2.5, and
// the scale grows by 2.475.
void ZoomToBox(gl::TGLCamera& Camera, int Width, int Height, const TAffineVector& A, const TAffineVector& B) {
  const float w = static_cast<float>(std::max(Width, 1)), h = static_cast<float>(std::max(Height, 1));
  Camera.SetPosition((A[0] + B[0]) / 2, 50, (A[2] + B[2]) / 2);
  const float bx = std::abs(B[0] - A[0]) / 2, bz = std::abs(B[2] - A[2]) / 2;
  const float hh = Camera.OrthoHalfHeight(), hw = hh * w / h;
  float k = 1e30f;
  if (bx > 0) k = std::min(k, hw / bx);
  if (bz > 0) k = std::min(k, hh / bz);
  // A box without extent in x and z centres the camera but leaves its scale alone.
  if (k >= 1e30f) return;
  Camera.SceneScale = std::clamp(Camera.SceneScale * 0.99f * k, 0.005f, 15.0f);
}

// Gives the box to show as home view, with a margin of 0.5 around the drawn floor and a fixed box
// for fewer than two nodes. A takes the smaller x and larger z, B the opposite, so they are the
// lower left and upper right corners in the top view.
void HomeBox(TGLFloor& Floor, TAffineVector& A, TAffineVector& B) {
  TAffineVector lo, hi;
  if (Floor.NodeList.Count() < 2) {
    A = {-0.5f, 0, 0.5f}, B = {10, 100, -8};
    return;
  }
  // The walls are rebuilt and the plan drawing switched on before the bounds are taken, so these
  // match what will be shown. Without bounds, the nodes give the extent.
  Floor.RebuildWalls();
  Floor.SetRender2D(true);
  if (!Floor.LocalBounds(lo, hi)) {
    lo = hi = Floor.NodeList[0];
    for (const auto& n : Floor.NodeList.Items)
      for (std::size_t k = 0; k < 3; ++k) lo[k] = std::min(lo[k], n[k]), hi[k] = std::max(hi[k], n[k]);
  }
  A = {lo[0] - 0.5f, 0, hi[2] + 0.5f};
  B = {hi[0] + 0.5f, 100, lo[2] - 0.5f};
}

// A Delta of 120 scales by 1.08 and -120 by 0.92, so a step up and one down leave 0.9936 of the
// scale. Below -1500 the factor would turn negative, which the lower limit catches.
float WheelScale(float Scale, int Delta) {
  return std::clamp(Scale * (1 + static_cast<float>(Delta) / 1500.0f), 0.005f, 15.0f);
}

}  // namespace kelmoria
