/*
 * Shows message boxes that take a mask of buttons and return a result code, built on QMessageBox,
 * and offers small helpers for dialogs around them. The box functions create the box without
 * buttons and leave those to RunBox, which adds them from one table, picks the one that stands for
 * closing the box and translates the click back into a code. ShowException reports through the
 * same path. RegisterSettingsMessages fills the slots through which lower layers show messages and
 * translate grid texts.
 */
#include "UnitDialogHelpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <utility>
#include <vector>

#include "TranslateWidgets.h"
#include "Translation.h"
#include "PlatformDbQtSlots.h"
#include "PlatformRegistrySlots.h"
#include "SharedSlots.h"
#include "UnitConfig.h"

namespace kelmoria {

namespace {

struct TButtonMap {
  TMsgDlgBtn Btn;
  QMessageBox::StandardButton Std;
  int Result;
};

// The order counts: buttons are added in it, and EscapeResult falls back on the first match. A
// flag without a row here gets no button.
constexpr TButtonMap kButtons[] = {
    {mbYes, QMessageBox::Yes, mrYes},       {mbNo, QMessageBox::No, mrNo},
    {mbOK, QMessageBox::Ok, mrOk},          {mbCancel, QMessageBox::Cancel, mrCancel},
    {mbAbort, QMessageBox::Abort, mrAbort}, {mbRetry, QMessageBox::Retry, mrRetry},
    {mbIgnore, QMessageBox::Ignore, mrIgnore},
};

QMessageBox::Icon IconOf(TMsgDlgType t) {
  switch (t) {
    case TMsgDlgType::mtWarning: return QMessageBox::Warning;
    case TMsgDlgType::mtError: return QMessageBox::Critical;
    case TMsgDlgType::mtInformation: return QMessageBox::Information;
    case TMsgDlgType::mtConfirmation: return QMessageBox::Question;
    case TMsgDlgType::mtCustom: break;
  }
  return QMessageBox::NoIcon;
}

QString TitleOf(TMsgDlgType t) {
  switch (t) {
    case TMsgDlgType::mtWarning: return TranslateQ(QStringLiteral("Warnung"));
    case TMsgDlgType::mtError: return TranslateQ(QStringLiteral("Fehler"));
    case TMsgDlgType::mtInformation: return TranslateQ(QStringLiteral("Information"));
    case TMsgDlgType::mtConfirmation: return TranslateQ(QStringLiteral("Bestätigen"));
    case TMsgDlgType::mtCustom: break;
  }
  // Custom boxes carry the application's name as title and no icon.
  return QApplication::applicationName();
}

// The button closing the box without a click: Cancel, else No, else OK,
// else the only button, as the classic dialogs do.
int EscapeResult(TMsgDlgButtons buttons) {
  if (buttons & mbCancel) return mrCancel;
  // Yes / No / Abort: closing the box is the Abort (it must not answer No, which discards)
  if (buttons & mbAbort) return mrAbort;
  if (buttons & mbNo) return mrNo;
  if (buttons & mbOK) return mrOk;
  // Only Yes, Retry and Ignore can be left here, and the first in table order wins: Retry with
  // Ignore gives mrRetry.
  for (const auto& b : kButtons)
    if (buttons & b.Btn) return b.Result;
  return mrCancel;
}

int RunBox(QMessageBox& box, TMsgDlgButtons buttons) {
  // An empty mask becomes a plain OK box, so there is a button to close it with.
  if (buttons == 0) buttons = mbOK;
  std::vector<std::pair<QAbstractButton*, int>> map;
  const int escape = EscapeResult(buttons);
  for (const auto& b : kButtons) {
    if (!(buttons & b.Btn)) continue;
    QPushButton* button = box.addButton(b.Std);
    // the abort of a question cancels it: "Abbrechen", in English "Cancel" rather than Qt's "Abort"
    if (b.Btn == mbAbort) button->setText(TranslateQ(QStringLiteral("Abbrechen")));
    map.emplace_back(button, b.Result);
    // Makes the Escape key and the window's close button count as a click on this button.
    if (b.Result == escape) box.setEscapeButton(button);
  }
  box.exec();
  QAbstractButton* clicked = box.clickedButton();
  for (const auto& [button, result] : map)
    if (button == clicked) return result;
  // Covers a box that ended without a click on one of the mapped buttons.
  return escape;
}

}  // namespace

int MessageDlg(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, QWidget* Parent) {
  QMessageBox box(IconOf(DlgType), TitleOf(DlgType), Msg, QMessageBox::NoButton,
                  Parent ? Parent : QApplication::activeWindow());
  return RunBox(box, Buttons);
}

int MessageDlgWithCheckBox(const QString& Msg, const QString& CheckCaption, TMsgDlgType DlgType, bool& Checked,
                           TMsgDlgButtons Buttons, QWidget* Parent) {
  QMessageBox box(IconOf(DlgType), TitleOf(DlgType), Msg, QMessageBox::NoButton,
                  Parent ? Parent : QApplication::activeWindow());
  auto* check = new QCheckBox(CheckCaption);
  check->setObjectName(QStringLiteral("CheckBox"));
  check->setChecked(Checked);
  // The box takes ownership of the check box, which therefore lives as long as the box and can
  // still be read after it has closed.
  box.setCheckBox(check);
  const int result = RunBox(box, Buttons);
  // Written back whichever button ended the box, a cancel included.
  Checked = check->isChecked();
  return result;
}

void CheckRequiredEdit(QLineEdit* Edit, const std::string& FieldName) {
  // A null edit passes the check.
  if (!Edit) return;
  // blanks and control characters count as empty, as a trim does
  bool empty = true;
  for (QChar c : Edit->text())
    if (c.unicode() > u' ') {
      empty = false;
      break;
    }
  if (!empty) return;
  // The focus moves before the raise, so the user lands in the field to fill. A field that cannot
  // take it is left alone, and the error is raised all the same.
  if (Edit->isVisible() && Edit->isEnabled() && Edit->focusPolicy() != Qt::NoFocus) Edit->setFocus();
  QString text = TranslateQ(QStringLiteral("Feld %s muss einen Wert haben!"));
  text.replace(QStringLiteral("%s"), QString::fromStdString(FieldName));
  throw ERequiredFieldEmpty(text.toStdString());
}

void ShowException(const std::exception& e, QWidget* Parent) {
  // EWarnung and the classes derived from it show as a warning, other exceptions as an error.
  const bool warnung = dynamic_cast<const EWarnung*>(&e) != nullptr;
  MessageDlg(QString::fromUtf8(e.what()), warnung ? TMsgDlgType::mtWarning : TMsgDlgType::mtError, mbOK, Parent);
}

void RegisterSettingsMessages() {
  // A damaged settings file must not go unnoticed. The store reports while
  // it holds its lock, so the box waits for the loop.
  registry::PlatformRegistrySlots().ProblemHandler = [](const std::string& message) {
    QString text = QString::fromStdString(message);
    // The text is captured by value, because the message reference may no longer be valid when the
    // timer fires.
    QTimer::singleShot(
        0, [text] { QMessageBox::warning(QApplication::activeModalWidget(), QStringLiteral("Kelmoria"), text); });
  };
  // This one is shown at once, so its caller waits until the box is closed.
  SharedSlots().SettingMessage = [](const std::string& message) {
    QMessageBox::warning(QApplication::activeModalWidget(), QStringLiteral("Kelmoria"),
                         QString::fromStdString(message));
  };
  db::PlatformDbQtSlots().GridTranslator = [](const char* text) { return TranslateQ(QString::fromUtf8(text)); };
}

// Qt keeps override cursors on a stack, so guards can be nested; the destructor also restores the
// cursor when an exception leaves the block.
TWaitCursorGuard::TWaitCursorGuard() { QApplication::setOverrideCursor(Qt::WaitCursor); }
TWaitCursorGuard::~TWaitCursorGuard() { QApplication::restoreOverrideCursor(); }

}  // namespace kelmoria
