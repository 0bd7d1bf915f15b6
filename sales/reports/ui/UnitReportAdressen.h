#pragma once
// Printing of the address list: the current address as customer, all its
// postal addresses with their contacts, its documents and its customer store.

#include "UnitCustomReportForm.h"

namespace kelmoria {

class TFormReportAdressen : public TCustomReportForm {
  Q_OBJECT
 public:
  explicit TFormReportAdressen(TDMMain& dm, QWidget* parent = nullptr, TReportStoreUI* ui = nullptr);
  ~TFormReportAdressen() override;
  void Execute(report::TReportPipeline* mainData, int formularID, db::TTransaction* transaction, int vorgangsart) override;
  std::vector<report::TReportPipeline*> ReportPipelines() override;

  std::unique_ptr<TDMReportAdressen> FAdresse;
  report::TQueryPipeline ppDBPipelineAnschriften, ppDBPipelineKontakte, ppDBPipelineVorgangDetail, ppDBPipelineLager;

 private:
  void MainRecordChanged();
  report::TReportPipeline* hooked_ = nullptr;
};

}  // namespace kelmoria
