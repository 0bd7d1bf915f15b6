#pragma once
// Message dialogs with the classic modal results, a dialog with a
// "do not ask again" box, and the check of a required input field.

#include <QString>
#include <stdexcept>
#include <string>

class QLineEdit;
class QWidget;

namespace kelmoria {

// Modal results as the sales windows pass them around; 1 is QDialog's
// Accepted, so a dialog accepted with OK reports mrOk.
enum TModalResult : int {
  mrNone = 0,
  mrOk = 1,
  mrCancel = 2,
  mrAbort = 3,
  mrRetry = 4,
  mrIgnore = 5,
  mrYes = 6,
  mrNo = 7,
  mrAll = 8,
  mrNoToAll = 9,
  mrYesToAll = 10,
};

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum TMsgDlgBtn : unsigned {
  mbYes = 1u << 0,
  mbNo = 1u << 1,
  mbOK = 1u << 2,
  mbCancel = 1u << 3,
  mbAbort = 1u << 4,
  mbRetry = 1u << 5,
  mbIgnore = 1u << 6,
};
using TMsgDlgButtons = unsigned;

// Raised by CheckRequiredEdit; the message is the one to show.
class ERequiredFieldEmpty : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The standard message box; returns the modal result of the button, or of
// the escape button when the box is closed otherwise.
int MessageDlg(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, QWidget* Parent = nullptr);

// As MessageDlg with a check box under the text; Checked gives its first
// state and receives its last, however the dialog was closed.
int MessageDlgWithCheckBox(const QString& Msg, const QString& CheckCaption, TMsgDlgType DlgType, bool& Checked,
                           TMsgDlgButtons Buttons, QWidget* Parent = nullptr);

// Raises ERequiredFieldEmpty ("Feld %s muss einen Wert haben!") when the
// edit holds nothing but blanks, and focuses it when it can take focus.
void CheckRequiredEdit(QLineEdit* Edit, const std::string& FieldName);

// A refusal of the user's input that is told as a warning, not as an
// error (a wizard's step check, for instance).
class EWarnung : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Shows a failure that reached a window's event handler: an error box, a
// warning box for EWarnung.
void ShowException(const std::exception& e, QWidget* Parent = nullptr);

// The settings store's and the settings object's message boxes and the
// translation of the data grids' texts, for the sales program.
void RegisterSettingsMessages();

// The wait cursor for a scope, restored also when the work fails.
struct TWaitCursorGuard {
  TWaitCursorGuard();
  ~TWaitCursorGuard();
  TWaitCursorGuard(const TWaitCursorGuard&) = delete;
  TWaitCursorGuard& operator=(const TWaitCursorGuard&) = delete;
};

}  // namespace kelmoria
