#pragma once
// An office plan of N cabinets in rows (each its own block, like drawn
// primitives), seen by the plan camera of a viewer of the given size.

#include <cmath>
#include <memory>

#include "GLSceneManager.h"
#include "MyGLGraphic.h"

namespace kelmoria::bench {

// Only the size: the pick needs no picture.
class TSizedViewer : public gl::TGLSceneViewer {
 public:
  TSizedViewer(int W, int H) : w_(W), h_(H) {}
  int Width() const override { return w_; }
  int Height() const override { return h_; }

 private:
  int w_, h_;
};

inline void FillOffice(TGLSceneManager& Scene, int Count) {
  const int perRow = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(Count))));
  for (int i = 0; i < Count; ++i) {
    const float x = static_cast<float>(i % perRow) * 1.0f, y = static_cast<float>(i / perRow) * 0.7f;
    Scene.Canvas->Hoehe = 0.5f + static_cast<float>(i % 5) * 0.3f;
    Scene.AddPrimitive("TGLCubeEx", {x, y, 0}, {x + 0.8f, y + 0.6f, 0});
  }
  if (Scene.Undo) Scene.Undo->Clear();
  // The whole office in the view.
  gl::TAffineVector min, max;
  Scene.GetSceneExtents(min, max);
  Scene.FitSideView(min, max, 0);
}

}  // namespace kelmoria::bench
