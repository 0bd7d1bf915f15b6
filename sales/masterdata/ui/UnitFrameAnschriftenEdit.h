#pragma once
// One postal address of an address: salutation, names, street, place,
// phones, mails, the invoice and delivery marks and the remark, with the
// buttons that step through the postal rows and their counter.

#include <QWidget>

#include <functional>

#include "MemTable.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;
class QToolButton;

namespace kelmoria {

class TDMMain;
class TMemTableBinder;

class TFrameAnschriftEdit : public QWidget {
  Q_OBJECT
 public:
  // dm fills the salutation and title lists and opens the options; may be null.
  explicit TFrameAnschriftEdit(QWidget* parent = nullptr, TDMMain* dm = nullptr);
  ~TFrameAnschriftEdit() override;

  // Binds the controls to the postal rows and the place choice list to
  // the places (ID, PLZ_ORT, LAND); navigation shows the step buttons and
  // the counter. No postal rows raise.
  void SetDataSource(memtable::TMemTable* anschriften, memtable::TMemTable* orte, bool navigation);
  void UpdateAnzahl();
  // Hands every control's value to the row; raises a text too long for its field.
  void Commit();
  void SetReadOnly(bool readOnly);
  // Fills the place list again from the places table.
  void FillOrte();

  // After the step buttons moved the postal cursor.
  std::function<void()> OnScrolled;
  // Reopens the places after the options dialog.
  std::function<void()> ReopenOrte;

  QComboBox* ComboAnrede;
  QComboBox* ComboTitel;
  QLineEdit* EditName1;
  QLineEdit* EditName2;
  QLineEdit* EditName3;
  QLineEdit* EditStrasse;
  QComboBox* ComboOrt;
  QToolButton* ButtonOrt;
  QLineEdit* EditPostfach;
  QLineEdit* EditTelefon1;
  QLineEdit* EditTelefon2;
  QLineEdit* EditMobilfunk;
  QLineEdit* EditFax;
  QLineEdit* EditEMail1;
  QLineEdit* EditEMail2;
  QCheckBox* CheckLieferanschrift;
  QCheckBox* CheckRechnungsanschrift;
  QTextEdit* RichBemerkung;
  QLabel* ImageRE;
  QLabel* ImageLI;
  QPushButton* ButtonVorherige;
  QPushButton* ButtonNaechste;
  QLabel* LabelAnzahl;
  QAction* A_Ort;
  QAction* A_MakeCallPhone1;
  QAction* A_MakeCallPhone2;
  QAction* A_MakeCallMobil;

 private:
  void Step(bool forward);
  void ShowMarks();
  void A_OrtExecute();
  TDMMain* dm_;
  memtable::TMemTable* table_ = nullptr;
  memtable::TMemTable* orte_ = nullptr;
  TMemTableBinder* binder_;
};

}  // namespace kelmoria
