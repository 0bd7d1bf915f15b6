#include "UnitReportVorgang.h"

#include <QMessageBox>

#include "QtText.h"
#include "Translation.h"
#include "UnitDMMain.h"

namespace kelmoria {

TFormReportVorgang::TFormReportVorgang(TDMMain& dm, QWidget* parent, TReportStoreUI* ui)
    : TCustomReportForm(dm, parent, ui), FDruck(std::make_unique<TVorgangDruck>(FTransaction)) {
  setWindowTitle(T("Vorgang drucken"));
}

TFormReportVorgang::~TFormReportVorgang() = default;

void TFormReportVorgang::Execute(report::TReportPipeline* mainData, int formularID, db::TTransaction* transaction,
                                 int vorgangsart) {
  TCustomReportForm::Execute(mainData, formularID, transaction, vorgangsart);
  FDruck->SetTransaction(FTransaction);
  if (mainData && !mainData->Eof()) {
    FDruck->LoadAdressen(*mainData);
    FDruck->LoadVorgangsdaten(TUID(ValueText(mainData->Value("ID"))), {});
    FReport->DocumentName = FDruck->DocumentName();
  }
  FReport->Pipelines = ReportPipelines();
}

std::vector<report::TReportPipeline*> TFormReportVorgang::ReportPipelines() {
  auto all = TCustomReportForm::ReportPipelines();
  for (auto* p : FDruck->Pipelines()) all.push_back(p);
  return all;
}

void DruckeVorgang(QWidget* parent, TDMMain& dm, const TUID& vorgangID) {
  try {
    db::TTransaction t(&dm.IBDatabase1);
    t.Start();
    report::TQueryPipeline haupt("HAUPTDATEN", "select * from T_VORGANG where ID = ?");
    haupt.SetTransaction(&t);
    haupt.Bind = [&](db::TStatement& s) { s.Param(0).SetString(vorgangID.str()); };
    haupt.Open();
    haupt.ReopenOnFirst = false;
    if (haupt.Eof()) return;
    TFormReportVorgang form(dm, parent);
    form.Execute(&haupt, VorgangFormularID, &t, ValueInt(haupt.Value("VORGANGSART")));
    const bool ok = form.exec() == QDialog::Accepted;
    t.Commit();
    if (ok) VorgangGedruckt(dm, vorgangID);
  } catch (const std::exception& e) {
    QMessageBox::critical(parent, T("Fehler"), QString::fromStdString(e.what()));
  }
}

}  // namespace kelmoria
