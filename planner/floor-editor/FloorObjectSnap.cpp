// The floor editor's object snap: the cursor catches the snap points of
// the planning's placed objects drawn behind the floor.
#include "FloorEditorCore.h"

#include "GLObjectContainer.h"
#include "GLObjectGeometry.h"
#include "MyGLGraphic.h"

namespace kelmoria {

using namespace gl;

namespace {

struct TBest {
  float Distance;
  TGLBaseSceneObject* Object = nullptr;
  TAffineVector Point{0, 0, 0};
};

void Search(TGLBaseSceneObject& O, const TAffineVector& Q, float Radius, TBest& Best) {
  if (!O.Visible) return;
  if (dynamic_cast<TMyGLGraphic*>(&O)) {
    TGLMaterialProxyObject* proxy = nullptr;
    TAffineVector p{9999999, 9999999, 9999999};
    FindSnapPoint(Q, &O, proxy, Radius, p, 0);  // the floor is edited from above
    p[1] = 0;
    const float d = VectorDistance(Q, p);
    if (d < Best.Distance) Best = {d, &O, p};
  } else if (dynamic_cast<TGLObjectContainer*>(&O)) {
    // A group's members, each as a graphic of its own.
    TBest inner{99999};
    for (int i = 0; i < O.Count(); ++i) Search(*O.Children(i), Q, Radius, inner);
    if (inner.Object && inner.Distance < Best.Distance) Best = inner;
  }
}

}  // namespace

TGLBaseSceneObject* TFloorEditorCore::SnapToSceneObjects(TAffineVector& Point) {
  SnapArrow.Shown = false;
  if (!SnapScene) return nullptr;
  const float r = ObjectSnapRadius;
  // The cursor in the planning's coordinates.
  const TAffineVector q{Point[0] + FloorPosition[0], 0, Point[2] - FloorPosition[1]};
  TBest best{999999};
  for (int i = 0; i < SnapScene->Count(); ++i) Search(*SnapScene->Children(i), q, r, best);
  if (!best.Object || best.Distance >= r) return nullptr;
  const TAffineVector p{best.Point[0] - FloorPosition[0], 0, best.Point[2] + FloorPosition[1]};
  SnapArrow = {true, Point, p};
  Point = p;
  return best.Object;
}

}  // namespace kelmoria
