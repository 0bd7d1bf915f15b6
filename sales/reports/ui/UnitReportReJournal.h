#pragma once
// Printing of the invoice journal's list: each booking with its totals,
// credit notes counted negative so that they reduce the sums.

#include <memory>

#include "UnitCustomReportForm.h"

namespace kelmoria {

class TDMReJournal;

class TFormReportReJournal : public TCustomReportForm {
  Q_OBJECT
 public:
  explicit TFormReportReJournal(TDMMain& dm, QWidget* parent = nullptr, TReportStoreUI* ui = nullptr);
  // The listed bookings of the module, in the list's order.
  void Execute(TDMReJournal& journal, int formularID);
  std::vector<report::TReportPipeline*> ReportPipelines() override;
  void BitBtn1Click() override;

  report::TQueryPipeline ppDBPipelineGesamtwerte;

 private:
  std::unique_ptr<report::TMemoryPipeline> haupt_;
};

}  // namespace kelmoria
