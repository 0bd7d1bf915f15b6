#pragma once
// Login of the sales mode: lists the tenants, connects the chosen one and
// checks user name and password against the tenant's user accounts.
// A tenant without own address offers the first-run wizard instead.

#include <QDialog>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "Database.h"
#include "SalesCoreSlots.h"
#include "SalesCoreUiSlots.h"
#include "UnitBenutzerkonto.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kelmoria {

class TDMMain;

// ---- the window -----------------------------------------------------------------

// The first-run wizard for the connected tenant is the slot
// TSalesCoreSlots::ErstanmeldungWizzard; without it "Erstanmeldung" is shown
// but cannot be pressed.

class TFormLogin : public QDialog {
  Q_OBJECT
 public:
  explicit TFormLogin(TDMMain& DM, QWidget* Parent = nullptr);
  ~TFormLogin() override;

  void FormCreate();
  void FormActivate();
  void ConnectSelectedMandant();
  // A tenant list without tenants: says so and offers to make the first
  // tenant, which then waits for its first-run wizard.
  void OfferNewMandant();
  void Button1Click();   // "Erstanmeldung"
  void BitBtn1Click();   // "OK"
  void BitBtn3Click();   // help
  void wwDBComboBox1CloseUp();

  // Path (value part) of the selected tenant entry; empty without selection.
  std::string SelectedPath() const;

  QGroupBox* GroupBox1 = nullptr;
  QLabel* Label1 = nullptr;  // "Benutzername:"
  QLabel* Label2 = nullptr;  // "Passwort:"
  QLabel* Label3 = nullptr;  // "Mandant:"
  QLineEdit* Edit1 = nullptr;  // user name
  QLineEdit* Edit2 = nullptr;  // password
  QPushButton* Button1 = nullptr;  // "Erstanmeldung"
  QComboBox* wwDBComboBox1 = nullptr;
  QPushButton* BitBtn1 = nullptr;  // "OK"
  QPushButton* BitBtn2 = nullptr;  // "Abbrechen"
  QPushButton* BitBtn3 = nullptr;  // help

  db::TTransaction IBTransaction1;

 public slots:
  void done(int Result) override;

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  // The tenants of the list; selects the one of path Select, else the last.
  void FillMandanten(const std::string& Select);
  // Closes as cancelled once the program is to end.
  bool CloseWhenTerminating();

  TDMMain& FDM;
  bool FActivated = false;
};

}  // namespace kelmoria
