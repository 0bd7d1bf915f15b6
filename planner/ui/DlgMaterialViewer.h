#pragma once
// "Texturverwaltung": the modal dialog in which the user picks a texture
// material of the scene's library or loads a picture as a new one. Each
// material manager owns one (installed through RegisterMaterialViewer).

#include <QDialog>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GLMaterialManager.h"

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace kelmoria {

namespace gl {
class TGLSceneViewerWidget;
class TGLCube;
}  // namespace gl

class TMaterialViewer : public QDialog, public IMaterialViewer {
  Q_OBJECT
 public:
  explicit TMaterialViewer(TGLMaterialManager& Manager, QWidget* Parent = nullptr);
  ~TMaterialViewer() override;

  std::string MaterialName;     // the result; empty: no texture
  std::string PreselectedName;  // the result on cancel
  std::vector<std::string> RecentNames;

  int Execute(const std::string& Preselected);
  void AddRecentMaterial(const std::string& Name) override;
  void ClearMaterial() override;
  // "Textur laden" with the chosen picture; false when nothing was added.
  bool LoadTexture(const QString& FileName);

  // The picture dialog; tests hand in their file. Empty answer: cancelled.
  std::function<QString(const QString& StartFolder)> OnChoosePicture;
  // Error boxes; tests catch the text.
  std::function<void(const QString& Text)> OnError;

  QString PanelText() const;
  QListWidget* List() const { return ListView1; }
  QPushButton* OkButton() const { return OK; }
  QPushButton* CancelButton() const { return Cancel; }

 private:
  void RebuildList(int Select);
  void SelectionChanged();
  void AddBtnClick();
  void Accept();

  TGLMaterialManager& manager_;
  QPushButton* OK;
  QPushButton* Cancel;
  QPushButton* Add_Btn;
  QLabel* MaterialNamePanel;
  QListWidget* ListView1;
  gl::TGLSceneViewerWidget* PreviewViewer;
  std::unique_ptr<gl::TGLScene> PreviewScene;
  gl::TGLCube* GLCube = nullptr;
  std::vector<QImage> ImageList;
  QString pictureFolder_;
};

// Lets every material manager created from now on own a chooser.
void RegisterMaterialViewer();

}  // namespace kelmoria
