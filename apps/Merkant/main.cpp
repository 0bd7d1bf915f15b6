// Merkant: sales system and room planner.
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <memory>

#include <spdlog/spdlog.h>

#include "AppHooks.h"
#include "QtAppHooks.h"
#include "Registry.h"
#include "Unit1Sales.h"
#include "GridTexts.h"
#include "TranslateWidgets.h"
#include "UnitConfig.h"
#include "UnitErstanmeldungWizzard.h"
#include "UnitNewsletterAnmeldung.h"
#include "UnitOptionen.h"
#include "UnitSalesShellHooks.h"
#include "UnitSalesStartUp.h"
#include "UnitSplash.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const std::string programDir = QCoreApplication::applicationDirPath().toStdString();
  const std::string programFile = QCoreApplication::applicationFilePath().toStdString();
  kelmoria::InstallQtAppHooks();

  // A damaged settings file must not go unnoticed: say so once the loop runs.
  kelmoria::registry::SetProblemHandler([](const std::string& message) {
    QString text = QString::fromStdString(message);
    QTimer::singleShot(0, [text] { QMessageBox::warning(nullptr, QStringLiteral("Kelmoria"), text); });
  });

  // Unit start-up: translation and its exclusions, then the settings object
  // and its message table.
  kelmoria::InitUnitConfig(programDir + "/locale");

  QApplication::setApplicationName(QStringLiteral("Kelmoria"));
  kelmoria::qvoConfig->BenutzerSetupAusführen();

  QStringList params = QCoreApplication::arguments();
  if (!params.isEmpty()) params.removeFirst();
  auto splash = std::make_unique<kelmoria::TFormSplash>(programFile, params);
  splash->show();
  kelmoria::ProcessMessages();

  // The windows of the first run and of the settings, and the grids' texts.
  kelmoria::db::SetGridTranslator([](const char* text) { return kelmoria::TranslateQ(QString::fromUtf8(text)); });
  kelmoria::RegisterErstanmeldungWizzard();
  kelmoria::RegisterOptionen();
  kelmoria::RegisterNewsletterAnmeldung();

  // The tenant and login side of the main data module.
  kelmoria::TSalesStartUpFactory dmMainFactory = kelmoria::SalesStartUpFactory();

  int rc = 0;
  std::unique_ptr<kelmoria::TForm1Sales> window;
  try {
    window = std::make_unique<kelmoria::TForm1Sales>(dmMainFactory);
    window->showMaximized();
    window->StartUp();
  } catch (const std::exception& e) {
    splash.reset();
    spdlog::error("start-up failed: {}", e.what());
    QMessageBox::critical(nullptr, QStringLiteral("Kelmoria"), QString::fromUtf8(e.what()));
    window.reset();
    kelmoria::FinalizeUnitConfig();
    return 1;
  }
  splash.reset();

  if (!kelmoria::TerminateRequested() && window->isVisible()) rc = app.exec();
  window.reset();
  kelmoria::FinalizeUnitConfig();
  return rc;
}
