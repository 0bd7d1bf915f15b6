#pragma once
// Printing of one customer document (quote to credit note) from the
// reports of its kind: the document's pipelines beside the base window's.

#include "UnitCustomReportForm.h"
#include "UnitVorgangDruck.h"

namespace kelmoria {

class TFormReportVorgang : public TCustomReportForm {
  Q_OBJECT
 public:
  explicit TFormReportVorgang(TDMMain& dm, QWidget* parent = nullptr, TReportStoreUI* ui = nullptr);
  ~TFormReportVorgang() override;
  void Execute(report::TReportPipeline* mainData, int formularID, db::TTransaction* transaction, int vorgangsart) override;
  std::vector<report::TReportPipeline*> ReportPipelines() override;
  std::unique_ptr<TVorgangDruck> FDruck;
};

// The document's print: the window on its reports; after OK the postings
// and the printed status. Failures are shown over parent.
void DruckeVorgang(QWidget* parent, TDMMain& dm, const TUID& vorgangID);

}  // namespace kelmoria
