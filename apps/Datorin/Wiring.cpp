#include "Wiring.h"

#include <QMessageBox>
#include <QString>
#include <QTimer>

#include "QtAppHooks.h"
#include "PlatformRegistrySlots.h"

namespace kelmoria {

void WireDatorin() {
  RegisterQtAppHooks();
  // A damaged settings file must not go unnoticed. The store reports while
  // it holds its lock, so the box waits for the loop.
  registry::PlatformRegistrySlots().ProblemHandler = [](const std::string& message) {
    QString text = QString::fromStdString(message);
    QTimer::singleShot(0, [text] { QMessageBox::warning(nullptr, QStringLiteral("Kelmoria"), text); });
  };
}

}  // namespace kelmoria
