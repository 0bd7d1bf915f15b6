#pragma once
// Purchasing windows: the basket frame with its tabs (basket, purchase-order
// list, goods-receipt log), the MDI window "Bestellwesen", and the two
// lists it embeds.

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "SalesMasterdataSlots.h"
#include "SalesMasterdataUiSlots.h"
#include "UnitAbstractChildForm.h"
#include "UnitConfig.h"

class QAction;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QMdiArea;
class QPushButton;
class QTabBar;
class QTabWidget;
class QTableWidget;

namespace kelmoria {

class TDMBL;
class TFrameAdressSuche;
class TDMLager;
class TDMMain;
class TDMWareneingangProtokoll;

// The suppliers (address type 1) into a combo box: first an empty entry
// (all suppliers), then "number matchcode" with the address ID as data.
void FillLieferanten(TDMMain& dm, QComboBox* combo);
// The supplier choice: a modal list of the suppliers; the chosen address
// key, empty when cancelled.
TUID LieferantAuswaehlen(TDMMain& dm, QWidget* parent = nullptr);
// Name, street and town of an address's invoice (1) or delivery (0) address.
QString AnschriftText(TDMMain& dm, const std::string& adrID, int kind);

// A date edit that can be empty (shown blank at its minimum).
QDateEdit* OptionalDateEdit(QWidget* parent, const char* name);
bool HasDate(const QDateEdit* edit);

class TFrameBL : public QWidget {
  Q_OBJECT
 public:
  explicit TFrameBL(TDMMain& dm, QWidget* parent = nullptr);
  ~TFrameBL() override;
  void Refresh(const std::string& projektID);
  // The period presets of the combo box; the list refreshes once.
  void SetZeitraum(int item);
  std::string GetVorgangsnummer() const;
  TDMBL& BL() { return *FBL; }

  QDateEdit *wwDBDateTimePicker1 = nullptr, *wwDBDateTimePicker2 = nullptr;
  QComboBox* ComboBoxDatumVoreinstellungen = nullptr;
  QLineEdit* Edit1 = nullptr;
  TFrameAdressSuche* Lieferant = nullptr;  // supplier choice, empty: all
  QTableWidget *wwDBGrid1 = nullptr, *wwDBGrid2 = nullptr;
  QPushButton *BitBtn1 = nullptr, *BitBtn2 = nullptr, *BitBtnOEX = nullptr, *ButtonHerstAB = nullptr;

 private:
  void FillGrids();
  void FillLines();
  void Refilter() { Refresh(FProjekt); }
  TDMMain& FDM;
  std::unique_ptr<TDMBL> FBL;
  std::string FProjekt;
  bool FLoading = false;
};

class TFrameWareneingangProtokoll : public QWidget {
  Q_OBJECT
 public:
  explicit TFrameWareneingangProtokoll(TDMMain& dm, QWidget* parent = nullptr);
  ~TFrameWareneingangProtokoll() override;
  void Refresh(const std::string& projektID);
  void A_EinzelstornoExecute();
  TDMWareneingangProtokoll& Protokoll() { return *FDM1; }

  QDateEdit *wwDBDateTimePicker1 = nullptr, *wwDBDateTimePicker2 = nullptr;
  QTableWidget* wwDBGrid1 = nullptr;
  QAction* A_Einzelstorno = nullptr;

 private:
  void FillGrid();
  std::unique_ptr<TDMWareneingangProtokoll> FDM1;
  std::string FProjekt;
  bool FLoading = false;
};

class TFrameWarenkorb : public QWidget {
  Q_OBJECT
 public:
  explicit TFrameWarenkorb(TDMMain& dm, QWidget* parent = nullptr);
  ~TFrameWarenkorb() override;
  void SetProjekt(const std::string& projektID);
  void Refresh(const std::string& gruppierung);
  void A_BLExecute();
  void A_WEExecute();
  void A_DeleteActiveRowZBMExecute();
  // "Artikel bestellen": the ordering wizard on an order chosen from those
  // with lines still to hand over.
  void A_BestellenExecute();
  TDMLager& Lager() { return *FLager; }

  QTabWidget* JvPageControl1 = nullptr;
  QGroupBox* GroupBoxWarenkorb = nullptr;
  QTabBar* PageControl1 = nullptr;
  QTableWidget* wwDBGrid1 = nullptr;
  QPushButton *BitBtn1 = nullptr, *BitBtn2 = nullptr, *BitBtn3 = nullptr;
  QPushButton* BitBtnBestellen = nullptr;
  QAction* A_DeleteActiveRowZBM = nullptr;
  TFrameBL* FrameBL1 = nullptr;
  TFrameWareneingangProtokoll* FrameWareneingangProtokoll1 = nullptr;

 private:
  void FillGrid();
  int State() const;
  TDMMain& FDM;
  std::unique_ptr<TDMLager> FLager;
  std::string FProjekt, FGruppierung = "ADRESSE_LIEFERANT";
};

class TFormWarenkorb : public TAbstractChildForm {
  Q_OBJECT
 public:
  explicit TFormWarenkorb(TDMMain& dm, QMdiArea* area = nullptr);
  ~TFormWarenkorb() override;
  // Each activation reloads the basket for all projects.
  void Activated();
  TFrameWarenkorb* FrameWarenkorb1 = nullptr;
};

// Fills the main window's "Bestellwesen" action.
void RegisterWarenkorb();

}  // namespace kelmoria
