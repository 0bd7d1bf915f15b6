#pragma once
// The address list: filter panel, grid of the master addresses with their
// postal rows folded out on request, and the actions on the selected
// address (editor, delete, print, import, export, prospect conversion,
// update in active projects and documents, similar-address check).

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "UnitAbstractFrameFilterGrid.h"
#include "UnitAdresslisteFilter.h"
#include "UnitDMAdr.h"
#include "UnitFetchingListModel.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;

namespace kelmoria {

class TChoiceModel;
namespace memtable {
class TMemTableModel;
}

// The list's rows: multi-line cells, the type's name, blocked rows in red;
// more rows are fetched as the grid scrolls.
class TAdresslisteModel : public TFetchingListModel {
  Q_OBJECT
 public:
  TAdresslisteModel(TDMAdr& dm, std::map<int, QString> typNamen, QObject* parent = nullptr);
  static const TColumns& Columns();

 protected:
  QVariant CellData(const memtable::TRowRef& row, const std::string& field, int role) const override;

 private:
  std::map<int, QString> typNamen_;
};

class TFrameAdressListe : public TAbstractFrameFilterGrid {
  Q_OBJECT
 public:
  explicit TFrameAdressListe(TDMMain& dm, QWidget* Owner = nullptr);
  ~TFrameAdressListe() override;

  TUID GetAdrID();
  std::string GetAdressnummer();
  void SetListModus(bool scope1, bool scope2, bool scope3);
  void SetAuswahlModus(bool scope1, bool scope2, bool scope3, int erlaubteTypen);
  void Refresh();
  QString GetFilterCondition() override;
  // The filter inputs as they stand.
  TAdresslisteEingaben Eingaben() const;

  // The action handlers (also for tests).
  void A_NewExecute() override;
  void A_EditExecute() override;
  void A_DeleteExecute() override;
  void A_OutputExecute() override;
  void A_ImportExecute();
  void A_ExportExecute();
  void A_SerienbrieflisteExecute();
  void A_InteressentZuKundeWandelnExecute();
  void A_AdresseInAktivenVorgaengenAktualisierenExecute();
  void A_CheckDoppelteAdressenExecute();
  void ExpClick();
  // Shows or hides the postal rows of the selected address.
  void SetAnschriftenAufgeklappt(bool on);

  std::unique_ptr<struct TAdresslisteDialogs> Dialogs;
  std::unique_ptr<TDMAdr> DMAdr;
  QLineEdit *EditMatchcode, *EditAdressnummer, *EditName, *EditOrt, *EditPLZ, *EditInfo1, *EditInfo2;
  QLabel *LabelInfo1, *LabelInfo2, *LabelInfo3;
  QComboBox* ComboAdresstypen;
  QCheckBox* CheckGesperrte;
  QPushButton* ButtonExp;
  QTableView* GridAnschriften;
  QAction *A_Import, *A_Export, *A_Serienbriefliste, *A_InteressentZuKundeWandeln,
      *A_AdresseInAktivenVorgaengenAktualisieren, *A_CheckDoppelteAdressen;
  QMenuBar* MainMenu;
  TAdresslisteModel* Model;

  // Questions and boxes; tests answer them. Ask: the modal result of Yes,
  // No and Abort. AskNumber: false when the box was cancelled.
  std::function<int(const QString& text)> Ask;
  std::function<void(const QString& text)> Inform;
  std::function<void(const QString& text)> ShowError;
  std::function<bool(const QString& caption, const QString& prompt, QString& value)> AskNumber;
  // Shows the result of the full similar-address check.
  std::function<void(class TDMAdressDuplettenPruefung& suche)> ZeigeErgebnis;

 protected:
  void Timer1Timer() override;

 private:
  void BuildFilterPanel();
  void UpdateActions();
  void CurrentRowChanged(int row);
  void SaveLayout();
  void RestoreLayout();
  bool Run(const std::function<void()>& work);

  TDMMain& dm_;
  TChoiceModel* typModel_;
  memtable::TMemTableModel* anschriftenModel_ = nullptr;
  bool scope1_ = false, scope2_ = false, scope3_ = false;
  int erlaubteTypen_ = 12;
  bool auswahl_ = false;
  bool aufgeklappt_ = false;
};

// The evaluation list "Adressen + Ansprechpartner" is the slot
// TSalesMasterdataSlots::SerienbriefListe; empty: the action is disabled.

// The grid layout's place in the user settings.
inline constexpr const char* kAdresslisteLayoutKey = "\\Software\\Tarvik\\Kelmoria5\\UserSettings\\Adressen";

}  // namespace kelmoria
