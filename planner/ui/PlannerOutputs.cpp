// The planner window's print, picture and photo commands.
#include <QFileInfo>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QProgressBar>
#include <QTabBar>
#include <QTimer>

#include <cmath>

#include "DLGPOVnotFound.h"
#include "DlgCameraViewer.h"
#include "DlgLayerViewer.h"
#include "DlgPOVRayExport.h"
#include "DlgSceneTree.h"
#include "DlgTest.h"
#include "Dlgprint2D.h"
#include "Dlgprintext.h"
#include <QComboBox>
#include "GLInteractor.h"
#include "GLMemoryViewer.h"
#include "GLObjectContainer.h"
#include "GLSceneManager.h"
#include "GLSceneViewerWidget.h"
#include "PlanDrawing.h"
#include "NachrichtenManager.h"
#include "PlannerMainWindow.h"
#include "QtText.h"

namespace kelmoria {

namespace {
// 1 : n from the plan's grid, which spans n times the paper.
int PlanPrintScale(const TGLSceneManager& Scene) {
  const float w = Scene.Grid ? Scene.Grid->XSamplingScale.Max : 0;
  return PaperWidth > 0 ? std::max(1, static_cast<int>(std::lround(w / PaperWidth))) : 50;
}
}  // namespace

void TForm_Main::PrintPlan() {
  TPrintDialog2D dialog(this);
  // The planning's own printer and paper, where this workstation has them.
  if (settings_.PaperType) dialog.Printer().setPageSize(PaperTypeToPageSize(*settings_.PaperType));
  if (const int i = dialog.CB_Output->findText(QString::fromStdString(settings_.Printer));
      !settings_.Printer.empty() && i >= 0 && i < dialog.PdfOutput())
    dialog.CB_Output->setCurrentIndex(i);
  PlanPrintSettings.Scale = PlanPrintScale(*scene_);
  // Only a selection the plan drawing can show limits the print; anything
  // else would leave the page empty.
  PrintOnlySelected = false;
  for (gl::TGLBaseSceneObject* o : Interactor().SelectedObjects())
    if (auto* c = dynamic_cast<TGLObjectContainer*>(o); c && IsObjectSelected(*c)) PrintOnlySelected = true;
  dialog.ShowModal(scene_.get());
}

void TForm_Main::SetUpPrinter() {
  TPrintDialog2D dialog(this);
  PlanPrintSettings.Scale = PlanPrintScale(*scene_);
  dialog.Printer().setPageOrientation(scene_->PrintLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  if (settings_.PaperType) dialog.Printer().setPageSize(PaperTypeToPageSize(*settings_.PaperType));
  dialog.PrinterSetup(scene_.get(), &settings_);
}

void TForm_Main::PrintView() {
  // The picture is taken without the manager windows, the crosshair and
  // the selection marks; windows and crosshair come back on every path.
  struct TClearView {
    TForm_Main* w;
    std::vector<QPointer<QWidget>> windows;
    ~TClearView() {
      for (const auto& v : windows)
        if (v) v->show();
      if (w->Action("Crosshair")->isChecked() && w->SceneManager().Canvas) w->SceneManager().Canvas->Crosshair = true;
    }
  } clear{this, {}};
  for (QDialog* d : findChildren<QDialog*>())
    if (d->isVisible() && (qobject_cast<TGLCameraViewer*>(d) || qobject_cast<TGLLayerViewer*>(d))) {
      clear.windows.emplace_back(d);
      d->hide();
    }
  if (Action("Crosshair")->isChecked() && scene_->Canvas) scene_->Canvas->Crosshair = false;
  Interactor().UnselectObject(nullptr);
  ShowProperties(nullptr);
  viewer_->Invalidate();
  viewer_->update();
  QImage snapshot(std::max(viewer_->width(), 1), std::max(viewer_->height(), 1), QImage::Format_RGB32);
  snapshot.fill(Qt::white);
  try {
    if (viewer_->Camera()) {
      gl::TGLMemoryViewer memory(snapshot.width(), snapshot.height());
      memory.Buffer = viewer_->Buffer;
      memory.SetCamera(viewer_->Camera());
      snapshot = memory.Render();
    }
  } catch (const std::exception& e) {
    ShowError(Q(e.what()));
    return;
  }
  TPrintDialog dialog(this);
  dialog.ShowModal(scene_.get(), viewer_, snapshot, QueryGraphicsCard().OffscreenBuffers);
}

void TForm_Main::RenderPhoto(bool Fast) {
  if (!povRay_) povRay_ = new TPOVRayExport(*scene_, &Interactor(), this);
  if (PovRayProgram(povRay_->PovRayHome).isEmpty()) {
    TPOVError notice(this);
    notice.exec();
    return;
  }
  const QString base = fileName_.isEmpty() ? T("Planung") : QFileInfo(fileName_).completeBaseName();
  if (!Fast) {
    povRay_->SetPlanungsaufloesung(viewer_->width(), viewer_->height());
    povRay_->SetDefaultFileName(base);
    povRay_->exec();
  } else {
    // The bar moves on while POV-Ray runs; it is put back on every path.
    if (tabs_->currentIndex() != 1) {
      progress_->setFormat(T("Foto erzeugen"));
      progress_->show();
      progress_->repaint();
    }
    struct TBack {
      TForm_Main* w;
      ~TBack() {
        w->ProgressTimer()->stop();
        w->ProgressBar()->setFormat(QString());
        w->ProgressBar()->setValue(0);
        w->ProgressBar()->hide();
      }
    } back{this};
    timer1_->start();
    povRay_->FastRendering(base);
  }
}

void TForm_Main::ShowSceneTree() {
  TFrmSceneTree tree(this);
  // What goes must not stay selected or shown in the inspector.
  tree.OnFreeing = [this](gl::TGLBaseSceneObject*) {
    Interactor().UnselectObject(nullptr);
    ShowProperties(nullptr);
  };
  tree.ShowScene(*scene_);
  tree.exec();
  viewer_->Invalidate();
}

void TForm_Main::OpenConfigurator() {
  // A host inserts articles through its own configurator and order lines.
  if (messages_ && messages_->OnInsertArticle) {
    messages_->OnInsertArticle(this);
    return;
  }
  try {
    RunArtivonTestWindow(*scene_, this, [this](const std::string& Text) { ShowError(Q(Text)); });
  } catch (const std::exception& e) {
    ShowError(Q(e.what()));
  }
  viewer_->Invalidate();
}

}  // namespace kelmoria
