#pragma once
// The plan view with its rulers ("Panel1"): a strip above with the corner
// piece and the top ruler, the left ruler beside the view. The scene
// manager works out their zero and scale while it draws (its dimension
// layer); they take them over after each picture, and show only while
// "Lineal" is checked and the camera is one of the orthogonal views.

#include <QWidget>

namespace kelmoria {

class TFloorRuler;
class TGLSceneManager;
namespace gl {
class TGLSceneViewerWidget;
}

class TPlannerRulers : public QWidget {
 public:
  explicit TPlannerRulers(QWidget* Parent);
  // The view goes into the panel beside the rulers.
  void SetViewer(gl::TGLSceneViewerWidget* Viewer);
  void SetScene(const TGLSceneManager* Scene) { scene_ = Scene; }
  // "Lineal anzeigen".
  void SetShown(bool Shown);
  bool Shown() const { return shown_; }
  // Takes the scene's values of the last picture.
  void Update();
  QWidget* TopPanel() const { return topPanel_; }
  TFloorRuler* TopRuler() const { return top_; }
  TFloorRuler* LeftRuler() const { return left_; }

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  const TGLSceneManager* scene_ = nullptr;
  gl::TGLSceneViewerWidget* viewer_ = nullptr;
  QWidget* topPanel_;
  TFloorRuler* top_;
  TFloorRuler* left_;
  bool shown_ = true, queued_ = false;
};

}  // namespace kelmoria
