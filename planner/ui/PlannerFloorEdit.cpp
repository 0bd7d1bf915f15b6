// A double-click on a pick of the planning opens its editor: the floor
// editor on a floor, the object modeller on a graphic, the text window on
// a label.
#include <QDialog>
#include <QPlainTextEdit>

#include <cmath>

#include "DlgFloorEditor.h"
#include "DlgMemoEditPopup.h"
#include "DlgSingleView.h"
#include "GLBase.h"
#include "GLFloor.h"
#include "GLInteractor.h"
#include "GLSceneManager.h"
#include "GLSceneViewerWidget.h"
#include "GLText.h"
#include "ModellerConnection.h"
#include "MyGLGraphic.h"
#include "NachrichtenManager.h"
#include "PlannerMainWindow.h"
#include "QtText.h"
#include "UnitConfig.h"

namespace kelmoria {

void TForm_Main::ConnectFloorDoubleClick() {
  viewer_->OnDblClick = [this](const gl::TGLMouseEvent& e) {
    // The viewer build edits nothing.
    if (e.Button == gl::TMouseButton::mbLeft && Action("EditPick")->isEnabled()) EditPick();
  };
}

void TForm_Main::EditPick() {
  gl::TGLBaseSceneObject* pick = Interactor().Pick();
  if (auto* floor = dynamic_cast<TGLFloor*>(pick)) EditFloor(floor);
  else if (auto* graphic = dynamic_cast<TMyGLGraphic*>(pick)) EditGraphic(graphic);
  else if (auto* text = dynamic_cast<TGLText*>(pick)) EditText(text);
}

bool TForm_Main::EditGraphic(TMyGLGraphic* Graphic) {
  if (!Graphic || !Graphic->Parent()) return false;
  // A graphic of a document line is the article's.
  if (messages_ && messages_->HasSalesLines(Graphic->ID())) return false;
  Interactor().UnselectObject(nullptr);
  // The graphic as it was: what undo restores, and what a cancel puts back.
  auto before = std::make_unique<TGLUndoObject>(Graphic, &undo_, true);
  gl::TGLBaseSceneObject* parent = Graphic->Parent();
  const int index = Graphic->Index();
  std::unique_ptr<gl::TGLBaseSceneObject> owned = parent->Remove(Graphic);
  int result = 0;
  {
    TSingleView modeller(*scene_, this, ObjectDefaults.Inch);
    ConnectModeller(modeller, *scene_);
    modeller.setWindowState(Qt::WindowMaximized);
    result = RunModeller ? RunModeller(modeller, owned) : modeller.Execute(owned);
  }
  auto* g = static_cast<TMyGLGraphic*>(parent->InsertChild(index, std::move(owned)));
  const bool kept = result == QDialog::Accepted;
  if (!kept) {
    before->Undo(2, 0, nullptr);
  } else {
    undo_.BeginTransaction(T("Grafik bearbeiten").toStdString());
    TGLqvoScene::ReleaseGraphicBlocks(*g);
    if (g->Proxys2D()->Count() + g->Proxys3D()->Count() > 0) {
      g->RegisterIDs();
      undo_.AddItem(2, 0, std::move(before));
    } else {
      // An emptied graphic leaves the planning; undo puts it back.
      undo_.AddItem(3, 0, std::make_unique<TGLDeleteUndoObject>(*g));
    }
    undo_.EndTransaction();
  }
  viewer_->Invalidate();
  return kept;
}

bool TForm_Main::EditText(TGLText* Text) {
  if (!Text) return false;
  TMemoEditPopUp window(this);
  window.SetFontName(QString::fromStdString(Text->GetFontName()));
  window.Memo->setPlainText(QString::fromStdString(Text->GetText()).replace("\r\n", "\n").trimmed());
  window.move(geometry().center() - window.rect().center());
  const int result = RunTextWindow ? RunTextWindow(window) : window.exec();
  if (result != QDialog::Accepted) return false;
  try {
    undo_.BeginTransaction(T("Text bearbeiten").toStdString());
    undo_.AddItem(2, 0, std::make_unique<TGLUndoObject>(Text, &undo_, true));
    Text->SetText(window.Lines().join("\r\n").toStdString());
    undo_.EndTransaction();
  } catch (const std::exception& e) {
    undo_.CancelTransaction();
    ShowError(Q(e.what()));
    return false;
  }
  viewer_->Invalidate();
  return true;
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
