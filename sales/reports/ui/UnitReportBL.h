#pragma once
// Printing of a purchase order to its supplier: the order's head and
// supplier, its lines grouped by the customer documents they come from,
// and the totals per VAT rate.

#include <QDialog>

#include <functional>
#include <memory>

#include "UnitCustomReportForm.h"
#include "UnitReportOption.h"

class QButtonGroup;
class QCheckBox;

namespace kelmoria {

class TDMBL;

class TFormReportBL : public TCustomReportForm {
  Q_OBJECT
 public:
  explicit TFormReportBL(TDMMain& dm, QWidget* parent = nullptr, TReportStoreUI* ui = nullptr);
  ~TFormReportBL() override;
  void Execute(report::TReportPipeline* mainData, int formularID, db::TTransaction* transaction,
               int vorgangsart) override;
  // The purchasing module's current purchase order.
  void Execute(TDMBL& bl, int formularID);
  std::vector<report::TReportPipeline*> ReportPipelines() override;
  void BitBtn1Click() override;

  // 0: the document's line order ("aus Vorgang (bei Kommissionsbestellung)"),
  // 1: the order of the purchase lines ("aus Bestellwesen (bei Sammelbestellung)").
  QButtonGroup* RadioGroupSort = nullptr;
  QCheckBox* CheckBox4 = nullptr;       // "Artikelbilder ausgeben"
  QButtonGroup* RadioGroup1 = nullptr;  // 0 "nicht zusammenfassen", 1 "über Vorgang zusammenfassen"

  // The built lines of the current purchase order and document: the source
  // lines through the line builder, again for every document group.
  class TZeilen : public TClientDataSet {
   public:
    using TClientDataSet::TClientDataSet;
    std::function<void()> Fill;
    const report::TReportPipeline* Source = nullptr;  // its fields before the first build
    void First() override {
      // the builder itself ends with First(): no second build then
      if (Fill && !filling_) {
        filling_ = true;
        try {
          Fill();
        } catch (...) {
          filling_ = false;
          throw;
        }
        filling_ = false;
      }
      TClientDataSet::First();
    }
    std::vector<std::string> FieldNames() const override {
      return fields_.empty() && Source ? Source->FieldNames() : TClientDataSet::FieldNames();
    }

   private:
    bool filling_ = false;
  };

  std::unique_ptr<TDMReportAdressen> FLieferant, FKunde;
  report::TQueryPipeline ppDBPipelineBLDetail, ppDBPipelineGesamtwert, ppDBPipelineGesamtwerte,
      ppDBPipelineVorgangDetail, IBDataSetZeilen;
  TZeilen ppDBPipeline2;
  TReportOptionBL FOption;

  void LoadUserSettings() override;
  void SaveUserSettings() override;

 private:
  void BestellungGewechselt();
  std::unique_ptr<report::TMemoryPipeline> haupt_;
  report::TReportPipeline* hooked_ = nullptr;
};

// The purchasing windows' "Ausgabe".
void RegisterBLAusgabe();

}  // namespace kelmoria
