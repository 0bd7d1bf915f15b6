#include "Unit1UpdateExe.h"

#include <QCoreApplication>
#include <QMessageBox>

#include "FirebirdMigrationUtils.h"
#include "TenantPathUpdater.h"
#include "Translation.h"
#include "UnitConfig.h"

namespace kelmoria {

TForm1::TForm1(TUpdate update, QWidget* parent) : QDialog(parent), update_(std::move(update)) {
  setWindowTitle(QString::fromStdString(_("Datenbank - Update Kelmoria")));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFixedSize(289, 67);
  Label1 = new QLabel(QString::fromStdString(_("Aktualisiere Datenbank...")), this);
  Label1->setGeometry(16, 24, 257, 20);
  Timer1 = new QTimer(this);
  Timer1->setInterval(1000);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  // FormCreate
  Timer1->start();
}

void TForm1::Timer1Timer() {
  Timer1->stop();
  Label1->setText(QString::fromStdString(_("Aktualisiere Datenbank...")));
  UpdateTenantPaths();
}

std::string TForm1::GetClientDatabase() { return qvoConfig ? qvoConfig->MandantDBLokal() : TqvoConfig().MandantDBLokal(); }

std::string TForm1::ProgramFolder() {
  std::string dir = QCoreApplication::applicationDirPath().toStdString();
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

void TForm1::UpdateTenantPaths() {
  try {
    if (update_) {
      update_();
    } else {
      const dbtools::TMigrationSettings settings = dbtools::TMigrationSettings::Read();
      dbtools::UpdateTenantPaths(GetClientDatabase(), settings.Sales, dbtools::GetLocalHostName(), ProgramFolder());
    }
  } catch (const std::exception& e) {
    lastError_ = QString::fromUtf8(e.what());
    QMessageBox::critical(this, windowTitle(), lastError_);
    return;
  }
  close();
}

}  // namespace kelmoria
