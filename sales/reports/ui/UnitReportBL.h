#pragma once
// Printing of a purchase order to its supplier: the order's head and
// supplier, its lines grouped by the customer documents they come from,
// and the totals per VAT rate.

#include <QDialog>

#include <memory>

#include "UnitCustomReportForm.h"

class QButtonGroup;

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

  std::unique_ptr<TDMReportAdressen> FLieferant, FKunde;
  report::TQueryPipeline ppDBPipelineBLDetail, ppDBPipelineGesamtwert, ppDBPipelineGesamtwerte,
      ppDBPipelineVorgangDetail, ppDBPipeline2;

 private:
  void BestellungGewechselt();
  std::unique_ptr<report::TMemoryPipeline> haupt_;
  report::TReportPipeline* hooked_ = nullptr;
};

// The purchasing windows' "Ausgabe".
void RegisterBLAusgabe();

}  // namespace kelmoria
