#pragma once
// The ordering wizard: hands the article lines of one customer order to
// purchasing, taking what it can from the dealer's stores.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "UnitFormWizzard.h"
#include "UnitLagerInput.h"

class QAction;
class QFrame;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QToolBar;

namespace kelmoria {

class TBestellenWizzardDaten;
class TDMMain;

class TFormBestellenWizzard : public TFormWizzard {
  Q_OBJECT
 public:
  explicit TFormBestellenWizzard(TDMMain& dm, QWidget* owner = nullptr);
  ~TFormBestellenWizzard() override;

  // Reads the order's qualifying lines and the stores of their articles.
  void Init(const std::string& vorgangID);

  // The main window's request to switch to purchasing
  // (TForm1Sales::WechselInsBestellwesen); empty: no request is kept.
  std::function<void(bool)> SetWechselInsBestellwesen;
  bool Planungsmodus = false;
  TMengeInput InputBox = MengeInputBox;

  TBestellenWizzardDaten& Daten() { return *FDaten; }

  QAction *A_AlleBestellen = nullptr, *A_ZeileBestellen = nullptr, *A_NichtsBestellen = nullptr,
          *A_ZeileNichtbestellen = nullptr, *A_AusLager = nullptr, *A_InLager = nullptr;
  QFrame* Panels[5] = {};
  QTableWidget* wwDBGridZeilen = nullptr;
  QTableWidget* wwDBGridLager = nullptr;
  QTableWidget* wwDBGridLagerUmbuchen = nullptr;  // step 3
  QTableWidget* wwDBGridBestellen = nullptr;      // step 4
  QLabel* FooterLager[4] = {};
  QLabel *LabelPosition = nullptr, *LabelArtikelnummer = nullptr, *LabelMenge = nullptr, *LabelPreis = nullptr,
         *LabelZBM = nullptr, *LabelMengeLager = nullptr;
  QSpinBox* SpinEditBestellen = nullptr;
  QPushButton *ButtonAusLager = nullptr, *ButtonInLager = nullptr;

  void A_AusLagerExecute();
  void A_InLagerExecute();
  int CurrentZeile() const;
  int CurrentLager() const;  // index into the store list, -1 for none
  void SelectZeile(int zeile);

  void done(int r) override;

 protected:
  void InitSteps() override;
  void StepShown(int step) override;

 private:
  void BuildPages();
  void FillZeilen();
  void FillLager();
  void FillFiltered(QTableWidget* grid, bool lager);
  void ZeileChanged();
  void LagerChanged();
  void ForAll(bool bestellen);

  TDMMain& FDM;
  std::unique_ptr<TBestellenWizzardDaten> FDaten;
  std::vector<std::size_t> FLagerRows;  // store rows shown for the current line
  bool FFilling = false;
  bool FClosed = false;
};

// Runs the wizard modally on an order; true when it finished.
bool ShowBestellenWizzard(TDMMain& dm, const std::string& vorgangID, QWidget* owner = nullptr);

}  // namespace kelmoria
