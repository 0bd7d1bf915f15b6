/*
 * Fills the slots through which the planner's headless code reaches the user, so that code can
 * raise a message or show a picture without knowing any window class. Registering stores lambdas
 * in slot objects, and nothing appears until a slot is called. Most messages stop their caller
 * until confirmed, while the graphics notice does not.
 */
#include "PlannerMessages.h"
#include "DlgPOVRayExport.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

#include "DlgDXFOptions.h"
#include "DlgMaterialViewer.h"
#include "PlannerFormatsSlots.h"
#include "PlannerSceneSlots.h"
#include "PlannerUiSlots.h"

namespace kelmoria {

namespace {
// Blocks in exec() until the user confirms. With no active window the parent is null and the box
// stands on its own.
void Box(QMessageBox::Icon Icon, const std::string& Text) {
  QMessageBox box(Icon, QApplication::applicationDisplayName(), QString::fromStdString(Text), QMessageBox::Ok,
                  QApplication::activeWindow());
  box.exec();
}
}  // namespace

void RegisterPlannerMessageBoxes() {
  PlannerFormatsSlots().LegacyFileMessage = [](TLegacyMessageKind Kind, const std::string& Text) {
    Box(Kind == TLegacyMessageKind::Error ? QMessageBox::Critical : QMessageBox::Information, Text);
  };
  PlannerSceneSlots().MaterialManagerMessage = [](const std::string& Text) { Box(QMessageBox::Critical, Text); };
  PlannerSceneSlots().SceneErrorMessage = [](const std::string& Text) { Box(QMessageBox::Critical, Text); };
  PlannerUiSlots().ShowGraphicsError = [](QWidget* Owner, const QString& Title, const QString& Text) {
    // Not waited for: the window goes on starting behind it.
    auto* box = new QMessageBox(QMessageBox::Critical, Title, Text, QMessageBox::Ok, Owner);
    // open() returns at once, so the box lives on the heap and deletes itself when closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
  };
}

// Built on the first call, so registration does not depend on the order of static initialisation.
TPlannerUiSlots& PlannerUiSlots() {
  static TPlannerUiSlots s;
  return s;
}

void RegisterPlannerWindows() {
  RegisterPlannerMessageBoxes();
  RegisterMaterialViewer();
  RegisterObjectImportDialog();
  // The desktop's viewer where it has one; else the program shows the
  // picture itself and where it was saved.
  PlannerUiSlots().OpenPovRayPicture = [](const QString& Picture) {
    // A refused openUrl also falls through to the program's own picture window.
    if (DesktopOpensPictures(Picture) && QDesktopServices::openUrl(QUrl::fromLocalFile(Picture))) return;
    ShowPovRayPicture(Picture, QApplication::activeWindow());
  };
}

}  // namespace kelmoria
