// Datorin: installs, updates and removes manufacturers' catalogue data.
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "CatalogueEcho.h"
#include "SocketServer.h"
#include "UnitConfig.h"
#include "UnitDatorinMain.h"
#include "Wiring.h"

// The application object comes first because applicationDirPath and the widgets need it.
// WireDatorin precedes InitUnitConfig, so a settings problem reported while the configuration is
// set up already finds its handler; its box then appears once an event loop runs.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const std::string programDir = QCoreApplication::applicationDirPath().toStdString();
  kelmoria::WireDatorin();
  kelmoria::InitUnitConfig(programDir + "/locale");
  QApplication::setApplicationName(QStringLiteral("Kelmoria Datenmanager"));

  namespace dm = kelmoria::datamanager;
  // Kept outside the block so that the window and its environment are gone before
  // FinalizeUnitConfig runs.
  int rc = 0;
  {
    // Declared before the window, which it must outlive: env carries a plain pointer to it.
    dm::TSystemdServiceControl services;
    dm::TDatorinEnvironment env;
    env.Parameters = QCoreApplication::arguments();
    env.Parameters.removeFirst();
    env.Echo = [programDir] { return dm::KataliaAnswersEcho(programDir); };
    if (!dm::SocketServerServiceSkipped()) {
      env.Services = &services;
      env.ServiceName = dm::SocketServerServiceName();
    }
    env.ProgramFile = QCoreApplication::applicationFilePath().toStdString();
    env.ChooseDataFolder = [] { return dm::AskForDataFolder(nullptr); };
    dm::TFormMain window(env);
    window.show();
    rc = app.exec();
  }
  kelmoria::FinalizeUnitConfig();
  return rc;
}
