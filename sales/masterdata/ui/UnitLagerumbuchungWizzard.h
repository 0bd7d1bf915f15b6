#pragma once
// The stock transfer wizard: moves stock of one article between its
// master stores; all bookings of a run are committed together on OK.

#include <memory>
#include <string>

#include "UnitFormWizzard.h"
#include "UnitLagerInput.h"

class QFrame;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace kelmoria {

class TDMLager;
class TDMMain;

class TFormLagerumbuchungWizzard : public TFormWizzard {
  Q_OBJECT
 public:
  explicit TFormLagerumbuchungWizzard(TDMMain& dm, QWidget* owner = nullptr);
  ~TFormLagerumbuchungWizzard() override;

  void Init(const std::string& artID);

  // "abbuchen": source -> target; "zubuchen": target -> source.
  void A_AbbuchenExecute();
  void A_ZuBuchenExecute();

  TDMLager& Lager() { return *FLager; }
  TMengeInput InputBox = MengeInputBox;

  QFrame *Panel1 = nullptr, *Panel2 = nullptr, *Panel3 = nullptr;
  QLabel* LabelArtikel = nullptr;
  QGroupBox *GroupBoxUrsprung = nullptr, *GroupBoxZiel = nullptr;
  QTableWidget *wwDBGrid1 = nullptr, *wwDBGrid2 = nullptr;
  QPushButton *Button1 = nullptr, *Button2 = nullptr;

  void done(int r) override;

 protected:
  void InitSteps() override;

 private:
  void Buchen(bool ab);
  void FillGrids();
  std::unique_ptr<TDMLager> FLager;
  TDMMain& FDM;
  bool FClosed = false;
};

}  // namespace kelmoria
