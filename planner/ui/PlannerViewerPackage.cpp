// The main window's viewer packages.
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QTabBar>

#include "GLSceneManager.h"
#include "PlannerMainWindow.h"
#include "QtText.h"
#include "SceneDocuments.h"
#include "Streams.h"
#include "GLInteractor.h"
#include "ViewerPackage.h"

namespace kelmoria {

// The scene is first written to memory with its textures and then handed, with the path of Vistrel
// beside the program, to WriteViewerPackage; a std::exception from either step is shown and
// answered with false.
bool TForm_Main::SaveViewerPackage(const QString& FileName) {
  try {
    const QString viewer = QCoreApplication::applicationDirPath() + "/Vistrel";
    TMemoryStream scene;
    SaveSceneStream(*scene_, settings_, true, scene);
    WriteViewerPackage(viewer.toStdString(), scene.DataString(), FileName.toStdString());
  } catch (const std::exception& e) {
    ShowError(Q(e.what()));
    return false;
  }
  return true;
}

bool TForm_Main::LoadPackagedScene(const QString& ProgramFile) {
  std::string data;
  if (!ReadViewerPackage(ProgramFile.toStdString(), data)) return false;
  // The selection and the inspector let go of their objects before the load changes the scene
  // under them.
  Interactor().UnselectObject(nullptr);
  ShowProperties(nullptr);
  settings_.GraphicsCardName = GraphicsCardName;
  try {
    TMemoryStream stream(std::move(data));
    std::string message;
    if (!LoadSceneStream(*scene_, stream, settings_, message)) return false;
  } catch (const std::exception&) {
    return false;  // the start falls back to the default scenes
  }
  // The undo steps and the file name belong to the planning before the load, so they go only once
  // it has succeeded.
  undo_.Clear();
  fileName_.clear();
  ApplyRenderModes();
  SetPage(tabs_->currentIndex());
  HomePosition();
  return true;
}

}  // namespace kelmoria
