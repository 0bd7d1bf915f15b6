#pragma once
// What a scene's owner sees of a viewer without linking a widget: the
// buffer settings, the camera and the mouse events. The on-screen widget
// (ui/GLSceneViewerWidget.h) and the off-screen memory viewer fill it in.

#include <functional>

#include "GLObjects.h"

namespace kelmoria::gl {

enum TContextOption { roDoubleBuffer = 1, roStencilBuffer = 2, roRenderToWindow = 4 };

struct TGLSceneBuffer {
  TVector BackgroundColor{1, 1, 1, 1};
  bool FogEnable = false;
  int ContextOptions = roDoubleBuffer;
  // Off: the scene is drawn unlit, in its plain material colours.
  bool Lighting = true;
  // Multisampling of an on-screen view: 0 the platform's default, 1 none,
  // 2 two samples, 3 two of high quality, 4 four, 5 four of high quality.
  int AntiAliasing = 0;
};

enum class TMouseButton { mbLeft, mbRight, mbMiddle, mbNone };
enum TShiftState { ssShift = 1, ssCtrl = 2, ssAlt = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32, ssDouble = 64 };

struct TGLMouseEvent {
  TMouseButton Button = TMouseButton::mbNone;
  int Shift = 0;  // TShiftState bits
  int X = 0, Y = 0;
  int WheelDelta = 0;  // wheel events: 120 per notch
};

class TGLSceneViewer {
 public:
  virtual ~TGLSceneViewer() = default;
  TGLSceneBuffer Buffer;
  TGLCamera* Camera() const { return camera_; }
  virtual void SetCamera(TGLCamera* camera) { camera_ = camera; Invalidate(); }
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // Asks for a repaint.
  virtual void Invalidate() {}

  using TMouseHandler = std::function<void(const TGLMouseEvent&)>;
  TMouseHandler OnMouseDown, OnMouseUp, OnMouseMove, OnDblClick, OnMouseWheel;

 private:
  TGLCamera* camera_ = nullptr;
};

}  // namespace kelmoria::gl
