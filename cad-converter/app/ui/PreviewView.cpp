// The preview's view: a scene viewer widget on the centre panel, with the
// 2D mouse handling of the scene or an orbit-and-wheel navigation in 3D,
// and the drawing of the bounding cube.
#include <GL/gl.h>

#include <QEvent>
#include <QLayout>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

#include "Frm_UserInterface.h"
#include "GLSceneViewerWidget.h"

namespace kelmoria::cadopus {

namespace {

class TPreviewView : public IPreviewView, public QObject {
 public:
  TPreviewView(QWidget* parent, TSceneGL& scene, bool a2D) : FScene(scene), F2D(a2D) {
    FWidget = new gl::TGLSceneViewerWidget(parent);
    FWidget->Buffer.BackgroundColor = {1, 1, 1, 1};
    if (!parent->layout()) {
      auto* l = new QVBoxLayout(parent);
      l->setContentsMargins(0, 0, 0, 0);
    }
    parent->layout()->addWidget(FWidget);
    FWidget->installEventFilter(this);
    FWidget->setMouseTracking(true);
    FWidget->OnMouseDown = [this](const gl::TGLMouseEvent& e) {
      if (F2D)
        FScene.DoOnMouseDown(FWidget.data(), static_cast<int>(e.Button), static_cast<unsigned>(e.Shift), e.X, e.Y);
      FX = e.X, FY = e.Y;
    };
    FWidget->OnMouseMove = [this](const gl::TGLMouseEvent& e) {
      if (F2D)
        FScene.DoOnMouseMove(FWidget.data(), static_cast<unsigned>(e.Shift), e.X, e.Y);
      else if (e.Shift & gl::ssLeft)
        Orbit(e.X - FX, e.Y - FY);
      FX = e.X, FY = e.Y;
    };
    FWidget->OnMouseWheel = [this](const gl::TGLMouseEvent& e) {
      bool handled = false;
      FScene.DoOnMouseWheel(FWidget.data(), static_cast<unsigned>(e.Shift), e.WheelDelta, {e.X, e.Y}, handled);
    };
    FWidget->show();
  }
  // The scene goes with the view: the widget must not draw it any more.
  ~TPreviewView() override {
    if (!FWidget) return;
    FWidget->removeEventFilter(this);
    FWidget->OnMouseDown = FWidget->OnMouseMove = FWidget->OnMouseWheel = nullptr;
    FWidget->SetCamera(nullptr);
    FWidget->hide();
    FWidget->deleteLater();
  }
  gl::TGLSceneViewer& Viewer() override { return *FWidget; }

  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Enter) FScene.SetActiveControl(true);
    if (e->type() == QEvent::Leave) FScene.SetActiveControl(false);
    if (e->type() == QEvent::Resize && FScene.GLDummyCube1) FScene.SetCamera();
    return QObject::eventFilter(o, e);
  }

 private:
  // Turns the camera about its target: left-right about the vertical,
  // up-down about the camera's right axis.
  void Orbit(int dx, int dy) {
    gl::TGLCamera& cam = *FScene.GLCamera1;
    const gl::TAffineVector target = cam.TargetObject ? cam.TargetObject->Position() : gl::NullVector;
    gl::TAffineVector rel = gl::VectorSubtract(cam.Position(), target);
    rel = gl::RotateVector(rel, gl::YVector, -static_cast<float>(dx) * 0.01f);
    const gl::TAffineVector right = gl::VectorNormalize(gl::VectorCrossProduct(rel, gl::YVector));
    if (gl::VectorLength(right) > 0) rel = gl::RotateVector(rel, right, static_cast<float>(dy) * 0.01f);
    cam.SetPosition(gl::VectorAdd(target, rel));
    cam.SetDirection(gl::VectorScale(rel, -1));
    gl::TAffineVector up = gl::VectorCrossProduct(right, cam.Direction());
    if (gl::VectorLength(up) > 0) cam.SetUp(up);
    FScene.GLScene1.NotifyChange();
  }

  TSceneGL& FScene;
  bool F2D;
  int FX = 0, FY = 0;
  QPointer<gl::TGLSceneViewerWidget> FWidget;
};

void DrawBoundingCube(gl::TGLRenderer&, gl::TGLBaseSceneObject& o) {
  auto& cube = static_cast<TBoundingCube&>(o);
  if (!cube.VisibleAtRunTime) return;
  glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_CURRENT_BIT);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glLineWidth(1);
  glColor4f(1, 0, 0, 1);
  glBegin(GL_LINES);
  const float h = 0.5f;
  for (int a = 0; a < 3; ++a)
    for (int i = 0; i < 4; ++i) {
      float p[3], q[3];
      const int b = (a + 1) % 3, c = (a + 2) % 3;
      p[a] = -h, q[a] = h;
      p[b] = q[b] = (i & 1) ? h : -h;
      p[c] = q[c] = (i & 2) ? h : -h;
      glVertex3fv(p), glVertex3fv(q);
    }
  glEnd();
  glPopAttrib();
}

// The layer's segments in the line colour, as the scene graph draws lines
// in segment mode without node markers.
void DrawPreviewLines(gl::TGLRenderer&, gl::TGLBaseSceneObject& o) {
  auto& l = static_cast<TMyGLLines&>(o);
  if (l.NodeCount() == 0) return;
  gl::BeginLines(l);
  glBegin(GL_LINES);
  l.ForEachNode([](const gl::TAffineVector& p) { glVertex3fv(p.data()); });
  glEnd();
  gl::EndLines();
}

// A text in its layer's colour, scaled to its height and aspect ratio.
void DrawPreviewText(gl::TGLRenderer& r, gl::TGLBaseSceneObject& o) {
  auto& t = static_cast<TMyGLSpaceText&>(o);
  glPushMatrix();
  glScalef(t.AspectRatio * t.TextHeight, t.TextHeight, 1);
  r.DrawTextLine(t.Text, t.FontName, t.Material.FrontProperties.Ambient);
  glPopMatrix();
}

}  // namespace

void RegisterPreviewView() {
  gl::TGLRenderer::RegisterDrawer(typeid(TBoundingCube), &DrawBoundingCube);
  gl::TGLRenderer::RegisterDrawer(typeid(TMyGLLines), &DrawPreviewLines);
  gl::TGLRenderer::RegisterDrawer(typeid(TMyGLSpaceText), &DrawPreviewText);
  TSceneGL::SetViewFactory([](void* parent, TSceneGL& scene, bool a2D) -> std::unique_ptr<IPreviewView> {
    return std::make_unique<TPreviewView>(static_cast<QWidget*>(parent), scene, a2D);
  });
}

}  // namespace kelmoria::cadopus
