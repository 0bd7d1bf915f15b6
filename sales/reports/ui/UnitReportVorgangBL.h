#pragma once
// Printing of a customer document as purchase orders: once per default
// supplier of its articles, each with that supplier's lines, its address
// and the purchase totals per VAT rate.

#include <string>

#include "UnitBPAusgabe.h"
#include "UnitCustomReportForm.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;

namespace kelmoria {

class TFormReportVorgangBL : public TCustomReportForm, public TBPAusgabe {
  Q_OBJECT
 public:
  explicit TFormReportVorgangBL(TDMMain& dm, QWidget* parent = nullptr, TReportStoreUI* ui = nullptr);
  ~TFormReportVorgangBL() override;
  // The document's suppliers become the main data; transaction: the editor's or none.
  void Execute(const std::string& vorgangID, db::TTransaction* transaction);
  std::vector<report::TReportPipeline*> ReportPipelines() override;
  void BitBtn1Click() override;
  void RadioGroupFormateClick(int index) override;
  void LoadUserSettings() override;
  void SaveUserSettings() override;

  // "Büro Plus (*.txt)": the current supplier's lines as a BüroPlus text file
  static constexpr int kFormatBP = 5;

  std::unique_ptr<TDMReportAdressen> FLieferant, FKunde;
  report::TQueryPipeline ppDBPipelineLieferanten, ppDBPipelineVorgangDetail, ppDBPipelineZeilen,
      ppDBPipelineGesamtwert, ppDBPipelineGesamtwerte;

 private:
  std::string FVorgangID;
};

// The document editor's "Bestellung drucken": the purchase orders of the document, modally, in the editor's
// transaction when one is given.
void DruckeBestellungen(QWidget* parent, TDMMain& dm, const std::string& vorgangID, db::TTransaction* editor);

}  // namespace kelmoria
