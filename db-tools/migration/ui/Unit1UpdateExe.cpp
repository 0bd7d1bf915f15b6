/*
 * Drives a small dialog that plans new tenant paths, asks about them and writes them. The
 * constructor fills each hook the caller left empty and starts the timer, whose first tick leads
 * through Timer1Timer to UpdateTenantPaths. From there control passes through Plan, then Ask or
 * Inform, then Write, so the list and the questions can be replaced from outside. The window
 * closes after a normal end, also when nothing was written; an exception is kept in lastError_ and
 * leaves it open.
 */
#include "Unit1UpdateExe.h"

#include <QCoreApplication>
#include <QMessageBox>

#include <algorithm>

#include "FirebirdMigrationUtils.h"
#include "Translation.h"
#include "UnitConfig.h"
#include "QtText.h"

namespace kelmoria {

namespace {
}  // namespace

TForm1::TForm1(THooks hooks, QWidget* parent) : QDialog(parent), hooks_(std::move(hooks)) {
  setWindowTitle(Q(_("Datenbank - Update Kelmoria")));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFixedSize(289, 67);
  Label1 = new QLabel(Q(_("Aktualisiere Datenbank...")), this);
  Label1->setGeometry(16, 24, 257, 20);
  Timer1 = new QTimer(this);
  Timer1->setInterval(1000);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  // Host and folder are worked out once and copied into the Plan lambda, while the settings and
  // the list's path are read again whenever a hook runs.
  if (!hooks_.Plan || !hooks_.Write) {
    const std::string host = dbtools::GetLocalHostName();
    const std::string folder = ProgramFolder();
    if (!hooks_.Plan)
      hooks_.Plan = [host, folder] {
        const dbtools::TMigrationSettings settings = dbtools::TMigrationSettings::Read();
        return dbtools::PlanTenantPaths(GetClientDatabase(), settings.Sales, host, folder);
      };
    if (!hooks_.Write)
      hooks_.Write = [](const std::vector<dbtools::TTenantPathChange>& changes) {
        const dbtools::TMigrationSettings settings = dbtools::TMigrationSettings::Read();
        dbtools::WriteTenantPaths(GetClientDatabase(), settings.Sales, changes);
      };
  }
  if (!hooks_.Ask)
    hooks_.Ask = [this](const QString& text) {
      // No is the preselected button, and any result other than Yes counts as a refusal.
      return QMessageBox::question(this, windowTitle(), text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
             QMessageBox::Yes;
    };
  if (!hooks_.Inform) hooks_.Inform = [this](const QString& text) { QMessageBox::information(this, windowTitle(), text); };
  // FormCreate
  Timer1->start();
}

void TForm1::Timer1Timer() {
  // A QTimer repeats, and the message boxes run an event loop of their own. Without this stop a
  // further tick could start a second update behind an open question.
  Timer1->stop();
  Label1->setText(Q(_("Aktualisiere Datenbank...")));
  UpdateTenantPaths();
}

std::string TForm1::GetClientDatabase() { return qvoConfig ? qvoConfig->MandantDBLokal() : TqvoConfig().MandantDBLokal(); }

std::string TForm1::ProgramFolder() {
  std::string dir = QCoreApplication::applicationDirPath().toStdString();
  // An empty result becomes "/", and a path that already ends in a slash gets no second one.
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

QString TForm1::ChangesText(const std::vector<dbtools::TTenantPathChange>& changes) {
  QString text = Q(_("Die Datenbankpfade der Mandanten werden so geändert:")) + "\n";
  for (const auto& c : changes) {
    text += "\n" + Q(c.OldPath) + "\n    -> " + Q(c.NewPath);
    if (c.Check == dbtools::TPathCheck::Missing)
      text += "\n    " + Q(_("Die Datei ist dort nicht vorhanden; dieser Pfad bleibt unverändert."));
    else if (c.Check == dbtools::TPathCheck::Unchecked)
      text += "\n    " + Q(_("Ob die Datei dort vorhanden ist, kann nicht geprüft werden."));
  }
  // UpdateTenantPaths relies on the question being the last part after a blank line.
  return text + "\n\n" + Q(_("Sollen diese Pfade geschrieben werden?"));
}

void TForm1::UpdateTenantPaths() {
  try {
    const std::vector<dbtools::TTenantPathChange> changes = hooks_.Plan();
    // Unchecked counts as writable: a host that could not be asked does not block the change, and
    // the user decides.
    const bool writable = std::any_of(changes.begin(), changes.end(), [](const dbtools::TTenantPathChange& c) {
      return c.Check != dbtools::TPathCheck::Missing;
    });
    if (changes.empty()) {
      hooks_.Inform(Q(_("Die Mandantenliste enthält keine Mandanten; es wird nichts geändert.")));
    } else if (!writable) {
      // Sections 0 to -2 are all but the last one, so the heading and the paths stay and the
      // question is dropped.
      hooks_.Inform(ChangesText(changes).section("\n\n", 0, -2) + "\n\n" +
                    Q(_("Keine der Dateien ist vorhanden; es wird nichts geändert.")));
    } else if (hooks_.Ask(ChangesText(changes))) {
      hooks_.Write(changes);
    }
  } catch (const std::exception& e) {
    // Stored before the box opens, because critical() returns only once the box is closed.
    lastError_ = QString::fromUtf8(e.what());
    QMessageBox::critical(this, windowTitle(), lastError_);
    return;
  }
  close();
}

}  // namespace kelmoria
