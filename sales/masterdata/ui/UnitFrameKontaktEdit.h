#pragma once
// The contact editor: a frame bound to a memtable carrying the contact
// fields (with the account and commission fields of employees), and the
// modal dialog around it that the contacts module shows.

#include <QDialog>
#include <QWidget>

#include <string>

#include "MemTable.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTextEdit;
class QToolButton;

namespace kelmoria {

class TDMKontakt;
class TDMMain;
class TChoiceModel;

class TFrameKontaktEdit : public QWidget {
  Q_OBJECT
 public:
  // dm fills the salutation and title lists; may be null.
  explicit TFrameKontaktEdit(QWidget* parent = nullptr, TDMMain* dm = nullptr);

  // Binds the controls to the current row of the table (null raises).
  void SetDataSource(memtable::TMemTable* dataSource, bool showAccount, bool showCommission);
  void SetReadOnly();
  void SetPasswortBestaetigung(const QString& text);
  // Raises the first missing or inconsistent input (German text).
  void CheckRequiredFields();

  bool AccountShown() const { return showAccount_; }
  bool CommissionShown() const { return showCommission_; }

  QComboBox* wwDBComboBoxAnrede;
  QComboBox* wwDBComboBoxTitel;
  QLineEdit* wwDBEdit1;  // NAME1
  QLineEdit* wwDBEdit2;  // NAME2
  QLineEdit* wwDBEdit3;  // VORNAME
  QLineEdit* wwDBEdit6;  // TELEFON
  QLineEdit* wwDBEdit8;  // MOBILFUNK
  QLineEdit* wwDBEdit10; // E_MAIL
  QTextEdit* wwDBRichEdit1;
  QGroupBox* GroupBox1;
  QLabel* LabelKontoName;
  QLabel* LabelKuerzel;
  QLabel* LabelPasswort;
  QLabel* LabelBestaetigung;
  QLineEdit* wwDBEdit4;  // KONTO_NAME
  QLineEdit* wwDBEdit5;  // KUERZEL
  QLineEdit* wwDBEdit7;  // KONTO_PW
  QLineEdit* Edit1;      // confirmation
  QLabel* LabelProvArt;
  QLabel* LabelProvProz;
  QComboBox* wwDBComboBox1;  // PROV_ART
  QDoubleSpinBox* wwDBSpinEdit1;
  QCheckBox* DBCheckBox1;
  QGroupBox* GroupBoxGesperrt;
  QPlainTextEdit* DBMemo1;
  QAction* A_MakeCallPhone1;
  QAction* A_MakeCallMobil;

 private:
  void Load();
  void Store(const char* field, const std::string& value);
  void DBCheckBox1Click(bool checked);
  void Bind(QLineEdit* edit, const char* field);
  memtable::TMemTable* table_ = nullptr;
  TChoiceModel* provArt_ = nullptr;
  bool showAccount_ = true;
  bool showCommission_ = true;
  bool loading_ = false;
};

class TFormKontaktEdit : public QDialog {
  Q_OBJECT
 public:
  explicit TFormKontaktEdit(QWidget* parent = nullptr, TDMMain* dm = nullptr);
  void SetDataSource(memtable::TMemTable* dataSource, bool showAccount, bool showCommission) {
    FrameKontaktEdit1->SetDataSource(dataSource, showAccount, showCommission);
  }
  void SetPasswortBestaetigung(const QString& text) { FrameKontaktEdit1->SetPasswortBestaetigung(text); }
  // OK: the required-field check; a failure is shown and the dialog stays.
  void BitBtn1Click();

  TFrameKontaktEdit* FrameKontaktEdit1;
  // Shows a refusal; tests replace it.
  std::function<void(const QString&)> ShowError;
};

// Makes the contacts module show this dialog, on the connected tenant.
void RegisterKontaktDialog();
// Lets the address module open the options dialog on a page.
void RegisterAdrOptionen();
// Lets the address module print its list through the address report dialog.
void RegisterAdrDrucken();

}  // namespace kelmoria
