// Vistrel: the planner's window as a viewer. A planning is looked at,
// navigated and printed, never changed; it comes from the command line,
// from the viewer package this program file carries, or from the default
// scene files.
#include <QApplication>
#include <QTimer>

#include "GLSceneManager.h"
#include "PlannerMainWindow.h"
#include "UnitConfig.h"
#include "ViewerBuild.h"
#include "Wiring.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  kelmoria::WireVistrel();
  kelmoria::InitUnitConfig(QCoreApplication::applicationDirPath().toStdString() + "/locale");
  QApplication::setApplicationName(QStringLiteral("Vistrel"));
  int rc = 0;
  {
    kelmoria::TForm_Main window;
    kelmoria::ApplyViewerRestrictions(window);
    // "-lqvo FILE": an older text scene; the last one named wins. Any other
    // argument ending in .qvv is a scene file.
    QString legacy, scene;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
      if (args[i] == "-lqvo") legacy = i + 1 < args.size() ? args[++i] : QString();
      else if (args[i].endsWith(".qvv", Qt::CaseInsensitive)) scene = args[i];
    }
    window.show();
    QTimer::singleShot(0, &window, [&window, legacy, scene] {
      if (!legacy.isEmpty()) {
        try {
          window.SetPage(0);
          window.SceneManager().LoadLegacyScene(legacy.toStdString());
        } catch (const std::exception& e) {
          window.ShowError(QString::fromStdString(e.what()));
        }
      } else if (!scene.isEmpty()) {
        window.OpenSceneFile(scene);
      } else {
        kelmoria::OpenViewerStartScene(window, QCoreApplication::applicationFilePath());
      }
      if (QAction* home = window.Action("Homeposition")) home->trigger();
    });
    rc = app.exec();
  }
  kelmoria::FinalizeUnitConfig();
  return rc;
}
