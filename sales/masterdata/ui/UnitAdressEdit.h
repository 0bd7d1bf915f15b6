#pragma once
// The address editor window: the address frame with OK and Abbrechen, the
// note about copies in projects and documents, and the ways in for the
// other windows (edit an address, a new one, a supplier made without
// questions). The services it calls on other windows are slots filled at
// start; an empty slot leaves its part out.

#include <QDialog>

#include <functional>
#include <string>

#include "SalesMasterdataSlots.h"
#include "SalesMasterdataUiSlots.h"
#include "Database.h"
#include "UnitConfig.h"

class QLabel;
class QPushButton;

namespace kelmoria {

class TDMMain;
class TFrameAdressEdit;

class TFormAdressEdit : public QDialog {
  Q_OBJECT
 public:
  explicit TFormAdressEdit(TDMMain& dm, QWidget* parent = nullptr);
  ~TFormAdressEdit() override;

  // Set before the window is shown.
  TUID AdrID;  // empty: a new address
  TAdresstyp Adr_Typ = adKunde;
  std::string FOS_Kuerzel;
  std::string Name;
  db::TTransaction* Transaction = nullptr;  // none: the data module's own

  // The first activation loads the address; later ones (after an options
  // dialog or the postal dialog closed) only refresh the choice lists, so
  // unsaved input stays. A failing load is shown and closes the window.
  void Activate();
  bool Loaded() const { return loaded_; }
  // OK: saves with commit; closes with OK when that succeeded.
  void BitBtn1Click();
  void done(int result) override;

  TFrameAdressEdit* FrameAdressEdit1;
  QWidget* PanelHinweis;
  QLabel* ImageHinweis;
  QLabel* LabelHinweis;
  QPushButton* BitBtn1;
  QPushButton* BitBtn2;

 protected:
  bool event(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  TDMMain& dm_;
  bool loaded_ = false;
  bool loadFailed_ = false;
  bool saved_ = false;
};

// Edits the address with the key modally; true when it closed with OK.
// dm: the main data module (null: the program's).
bool ShowAdresseEditor(QWidget* parent, const TUID& id, TDMMain* dm = nullptr);
// A new address of the type, modally; true when it was saved.
bool ShowNeueAdresseEditor(QWidget* parent, TAdresstyp typ = adKunde, TDMMain* dm = nullptr);
// A new address of the type with the manufacturer code and name, saved at
// once (the similar-address check included); the key of the new address,
// empty when the check stopped the save. Failures of the save raise.
TUID CreateAdresse(TAdresstyp typ, const std::string& fosKuerzel, const std::string& name, TDMMain* dm = nullptr);

// Lets the address module open the editor, and fills the empty slots the
// editor can fill itself (options dialog, the main window's telephony).
void RegisterAdressEditor();

}  // namespace kelmoria
