#include "PlannerMessages.h"

#include <QApplication>
#include <QMessageBox>

#include "GLBase.h"
#include "GLMaterialManager.h"
#include "filesloadsave.h"

namespace kelmoria {

namespace {
void Box(QMessageBox::Icon Icon, const std::string& Text) {
  QMessageBox box(Icon, QApplication::applicationDisplayName(), QString::fromStdString(Text), QMessageBox::Ok,
                  QApplication::activeWindow());
  box.exec();
}
}  // namespace

void InstallPlannerMessageBoxes() {
  LegacyFileMessage = [](TLegacyMessageKind Kind, const std::string& Text) {
    Box(Kind == TLegacyMessageKind::Error ? QMessageBox::Critical : QMessageBox::Information, Text);
  };
  MaterialManagerMessage = [](const std::string& Text) { Box(QMessageBox::Critical, Text); };
  SceneErrorMessage = [](const std::string& Text) { Box(QMessageBox::Critical, Text); };
}

}  // namespace kelmoria
