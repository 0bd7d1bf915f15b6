/*
 * Puts the data manager's questions and messages on screen as modal Qt dialogs and turns dates
 * into locale text. Text arrives as std::string, passes through Q() for Qt, and fixed titles pass
 * through T(). Each box is modal, so a call returns only after the user has answered. Wait cursors
 * go on a stack held by QApplication, so every begin needs its own end.
 */
#include "DatorinDialogs.h"

#include <QApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QLocale>
#include <QMessageBox>

#include "Translation.h"
#include "QtText.h"

namespace kelmoria::datamanager {

namespace {
}  // namespace

// Each entry names its patterns twice: Qt matches files with the last pair of parentheses, the
// earlier pair is text for the user. Entries are separated by ";;".
QString PackageFilter() {
  return T("Kelmoria Datenarchiv") + QStringLiteral("(*.fos, *.ocd) (*.fos *.ocd);;") + T("FOS - Archiv") +
         QStringLiteral("(*.fos) (*.fos);;") + T("OCD - Archiv") + QStringLiteral("(*.ocd) (*.ocd)");
}

std::string TQtDataManagerDialogs::ChoosePackage() {
  QFileDialog dlg(FOwner, T("Archiv auswählen"));
  dlg.setFileMode(QFileDialog::ExistingFile);
  dlg.setDefaultSuffix(QStringLiteral("fos"));
  dlg.setNameFilter(PackageFilter());
  // Cancelling gives an empty string. The list is tested too, because first() must not be called
  // on an empty list.
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
  return dlg.selectedFiles().first().toStdString();
}

void TQtDataManagerDialogs::Warning(const std::string& aText) { QMessageBox::warning(FOwner, T("Warnung"), Q(aText)); }
void TQtDataManagerDialogs::Error(const std::string& aText) { QMessageBox::critical(FOwner, T("Fehler"), Q(aText)); }
void TQtDataManagerDialogs::Information(const std::string& aText) {
  QMessageBox::information(FOwner, T("Information"), Q(aText));
}
void TQtDataManagerDialogs::Confirmation(const std::string& aText) {
  QMessageBox box(QMessageBox::Question, T("Bestätigung"), Q(aText), QMessageBox::Ok, FOwner);
  box.exec();
}
bool TQtDataManagerDialogs::ConfirmYesNo(const std::string& aText) {
  // Closing the box without a choice counts as No, since only Yes gives true.
  return QMessageBox::question(FOwner, T("Bestätigung"), Q(aText), QMessageBox::Yes | QMessageBox::No) ==
         QMessageBox::Yes;
}
bool TQtDataManagerDialogs::WarnYesNo(const std::string& aText) {
  return QMessageBox::warning(FOwner, T("Warnung"), Q(aText), QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}
void TQtDataManagerDialogs::BeginWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
void TQtDataManagerDialogs::EndWaitCursor() { QApplication::restoreOverrideCursor(); }

TWaitCursorScope::TWaitCursorScope() { QApplication::setOverrideCursor(Qt::WaitCursor); }
TWaitCursorScope::~TWaitCursorScope() { QApplication::restoreOverrideCursor(); }

namespace {
// Decode() splits the value down to whole seconds, so fractions of a second are dropped.
QDateTime ToQt(TDateTime d) {
  const auto p = d.Decode();
  return QDateTime(QDate(p.Year, p.Month, p.Day), QTime(p.Hour, p.Minute, p.Second));
}
}  // namespace

std::string LocalDateText(TDateTime aDate) {
  return QLocale().toString(ToQt(aDate).date(), QLocale::ShortFormat).toStdString();
}

std::string LocalDateTimeText(TDateTime aDate) {
  return QLocale().toString(ToQt(aDate), QLocale::ShortFormat).toStdString();
}

}  // namespace kelmoria::datamanager
