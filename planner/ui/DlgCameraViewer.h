#pragma once
// "Kameraverwaltung": the sorted camera list (one camera checked, the
// viewer's) with "+" and "-".

#include <QDialog>

#include "GLBase.h"

class QListWidget;
class QPushButton;

namespace kelmoria {

class TGLCameraViewer : public QDialog {
  Q_OBJECT
 public:
  explicit TGLCameraViewer(TGLCameraManager& Manager, QWidget* Parent = nullptr);
  void Refresh();
  QListWidget* CameraList;
  QPushButton* Add_Camera;
  QPushButton* Delete_Camera;

 private:
  TGLCameraManager& manager_;
};

}  // namespace kelmoria
