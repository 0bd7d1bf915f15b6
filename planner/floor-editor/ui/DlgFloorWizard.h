#pragma once
// "Etagen-Wizard": the shape chooser, its parameters in an inspector tree
// and a top-view preview of the working floor.

#include <QDialog>

#include <memory>

#include "GLScene.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace kelmoria {

class TDockProperties;
class TFloorWizardModel;
class TGLFloor;
class TWizardTreeViewManager;
namespace gl {
class TGLCamera;
class TGLSceneViewerWidget;
}

class TFloorWizard : public QDialog {
  Q_OBJECT
 public:
  // The working floor moves into the wizard's scene; TakeFloor gives it back.
  explicit TFloorWizard(std::unique_ptr<TGLFloor> WorkingFloor, bool Inch = false, QWidget* Parent = nullptr);
  ~TFloorWizard() override;

  TGLFloor& Floor() const { return *floor_; }
  std::unique_ptr<TGLFloor> TakeFloor();
  TFloorWizardModel& Model() const { return *model_; }
  QComboBox* RaumForm() const { return RaumForm_; }
  TDockProperties* Tree() const { return VSTree; }
  QLabel* Subtitle() const { return Label3; }
  gl::TGLSceneViewerWidget* Viewer() const { return viewer_; }
  gl::TGLCamera& Camera() const { return *camera_; }
  QPushButton* OkButton() const { return ok_; }
  // Fits the preview to the working floor.
  void FitView();

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  void RaumFormChange();
  void Rebuilt();
  gl::TGLScene scene_;
  TGLFloor* floor_ = nullptr;
  gl::TGLCamera* camera_ = nullptr;
  std::unique_ptr<TFloorWizardModel> model_;
  std::unique_ptr<TWizardTreeViewManager> page_;
  QComboBox* RaumForm_ = nullptr;
  TDockProperties* VSTree = nullptr;
  QLabel* Label3 = nullptr;
  QPushButton* ok_ = nullptr;
  gl::TGLSceneViewerWidget* viewer_ = nullptr;
  bool activated_ = false;
};

}  // namespace kelmoria
