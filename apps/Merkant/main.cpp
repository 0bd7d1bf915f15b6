// Merkant: sales system and room planner.
#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QTimer>

#include <spdlog/spdlog.h>

#include "Registry.h"
#include "QtAppHooks.h"
#include "Translation.h"
#include "TranslateWidgets.h"
#include "UnitConfig.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const std::string programDir = QCoreApplication::applicationDirPath().toStdString();
  kelmoria::InstallQtAppHooks();

  // A damaged settings file must not go unnoticed: say so once the loop runs.
  kelmoria::registry::SetProblemHandler([](const std::string& message) {
    QString text = QString::fromStdString(message);
    QTimer::singleShot(0, [text] { QMessageBox::warning(nullptr, QStringLiteral("Kelmoria"), text); });
  });

  kelmoria::InitUnitConfig(programDir + "/locale");
  QApplication::setApplicationName(QStringLiteral("Kelmoria"));

  QMainWindow window;
  window.setWindowTitle(QString::fromStdString(kelmoria::Translate("Kelmoria sales")));
  window.resize(1024, 768);
  kelmoria::TranslateComponent(&window);
  window.show();
  int rc = app.exec();
  kelmoria::FinalizeUnitConfig();
  return rc;
}
