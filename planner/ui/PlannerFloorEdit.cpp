// A double-click on a floor of the planning opens the floor editor on it.
#include <QDialog>

#include <cmath>

#include "DlgFloorEditor.h"
#include "GLBase.h"
#include "GLFloor.h"
#include "GLInteractor.h"
#include "GLSceneManager.h"
#include "GLSceneViewerWidget.h"
#include "PlannerMainWindow.h"
#include "QtText.h"
#include "UnitConfig.h"

namespace kelmoria {

void TForm_Main::ConnectFloorDoubleClick() {
  viewer_->OnDblClick = [this](const gl::TGLMouseEvent& e) {
    if (e.Button != gl::TMouseButton::mbLeft) return;
    if (auto* floor = dynamic_cast<TGLFloor*>(Interactor().Pick())) EditFloor(floor);
  };
}

bool TForm_Main::EditFloor(TGLFloor* Floor) {
  if (!Floor || !scene_->RoomManager || Floor->Parent() != scene_->RoomManager) return false;
  // No pick is left on the floor, which may leave the planning below.
  Interactor().UnselectObject(nullptr);
  // The floor as it was: what undo restores, and what a cancel puts back.
  auto before = std::make_unique<TGLUndoObject>(Floor, &undo_, true);
  const int index = Floor->Index();
  const gl::TAffineVector position = Floor->Position();
  const bool lines = Floor->Render3DLines, meshes = Floor->Render3DMeshes, white = Floor->Render3DWhite;
  auto owned = std::unique_ptr<TGLFloor>(static_cast<TGLFloor*>(scene_->RoomManager->Remove(Floor).release()));
  owned->ResetRotations();
  owned->SetPosition(0, 0, 0);
  owned->SetShowDimensions(true);
  owned->SetRender3DLines(false);
  owned->SetRender3DMeshes(true);
  owned->SetRender3DWhite(false);
  int result = QDialog::Rejected;
  std::unique_ptr<TGLFloor> back;
  {
    TGLFloorEditor editor(std::move(owned), this, qvoConfig && qvoConfig->UseInch());
    if (scene_->MaterialManager) editor.SetMaterialLibrary(&scene_->MaterialManager->MaterialLibrary);
    if (scene_->Floor && PaperWidth > 0)
      editor.SetGridSize(static_cast<int>(std::lround(scene_->Floor->Scale()[0] / PaperWidth)), PaperWidth, PaperHeight);
    editor.SetBackgroundObjects(scene_->Sceneqvo);
    result = RunFloorEditor ? RunFloorEditor(editor) : editor.exec();
    back = editor.TakeFloor();
  }
  auto* floor = static_cast<TGLFloor*>(scene_->RoomManager->InsertChild(index, std::move(back)));
  const bool kept = result == QDialog::Accepted;
  if (!kept) before->Undo(2, 0, nullptr);
  floor->ResetRotations();
  floor->SetPitchAngle(-90);
  floor->SetPosition(position[0], position[1], position[2]);
  floor->SetShowDimensions(Action("ShowDimensions")->isChecked());
  floor->SetRender3DLines(lines);
  floor->SetRender3DMeshes(meshes);
  floor->SetRender3DWhite(white);
  if (kept) {
    undo_.BeginTransaction(T("Etage bearbeiten").toStdString());
    if (floor->NodeList.Count() > 1) {
      floor->RegisterIDs();
      undo_.AddItem(2, 0, std::move(before));
    } else {
      // An emptied floor leaves the planning; undo puts it back.
      undo_.AddItem(3, 0, std::make_unique<TGLDeleteUndoObject>(*floor));
    }
    undo_.EndTransaction();
  }
  ApplyRenderModes();
  viewer_->Invalidate();
  return kept;
}

}  // namespace kelmoria
