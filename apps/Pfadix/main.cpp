// Pfadix: repoints the tenant list's database paths to this host.
#include <QApplication>

#include "QtAppHooks.h"
#include "Unit1UpdateExe.h"
#include "UnitConfig.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // before the translation set-up, which also switches Qt's own texts
  kelmoria::RegisterQtAppHooks();
  kelmoria::InitUnitConfig(QCoreApplication::applicationDirPath().toStdString() + "/locale");
  kelmoria::TForm1 form;
  form.show();
  int rc = app.exec();
  kelmoria::FinalizeUnitConfig();
  return rc;
}
