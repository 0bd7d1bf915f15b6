/*
 * Prints the invoice journal from a copy of its listed bookings held in a memory pipeline. For the
 * copy's current row a query fetches the document's totals, with a sign taken from the document
 * kind. Execute fills the copy and puts it on its first row before the base takes it as main data,
 * and sets the query's transaction afterwards.
 */
#include "UnitReportReJournal.h"

#include "Translation.h"
#include "UnitDMReportAdressen.h"
#include "UnitReJournal.h"

namespace kelmoria {

TFormReportReJournal::TFormReportReJournal(TDMMain& dm, QWidget* parent, TReportStoreUI* ui)
    : TCustomReportForm(dm, parent, ui),
      ppDBPipelineGesamtwerte(
          "Vorgang_Gesamtwerte",
          "select " +
              CaptionColumns({{"s.F * g.GESAMTPREIS_NETTO", 175}, {"s.F * g.GESAMTPREIS_BRUTTO", 176},
                              {"s.F * g.GESAMTPREIS_STEUER", 177}, {"s.F * g.GESAMTPREIS_ERLOES", 178}}) +
              " from (select cast(? as integer) as F from RDB$DATABASE) s "
              "cross join P_SELECT_GESAMTWERTE(?) g") {
  setWindowTitle(QString::fromStdString(_("Drucken")));
  // the totals of the current booking; credit notes reduce the sums
  ppDBPipelineGesamtwerte.Bind = [this](db::TStatement& s) {
    const db::TValue art = haupt_ ? haupt_->Value("VORGANGSART") : db::TValue{};
    const auto* a = std::get_if<std::int32_t>(&art);
    // Kind -5 keeps its sign; any other kind, or a missing one, is multiplied by -1, so a gross
    // total of 119.00 is returned as -119.00.
    s.Param(0).SetInt32(a && *a == -5 ? 1 : -1);
    const db::TValue id = haupt_ ? haupt_->Value("VORGANG_ID") : db::TValue{};
    const auto* v = std::get_if<std::string>(&id);
    s.Param(1).SetString(v ? *v : std::string());
  };
}

void TFormReportReJournal::Execute(TDMReJournal& journal, int formularID) {
  haupt_ = std::make_unique<report::TMemoryPipeline>(
      "HAUPTDATEN", std::vector<std::string>{"ID", "VORGANG_ID", "RE_DATUM", "VORGANGSNUMMER", "MATCHCODE",
                                             "VORGANGSART", "VORGANGSART_NAME", "DATUM", "ADRESSE_KUNDE",
                                             "ADRESSNUMMER", "MATCHCODE_KUNDE", "ANSCHRIFT"});
  // The values must follow the order of the twelve field names above, since they are matched by
  // position. Later changes to the journal do not reach these rows.
  for (const auto& z : journal.Zeilen())
    haupt_->AddRow({z.ID, z.VorgangID, z.ReDatum, z.Vorgangsnummer, z.Matchcode, z.Vorgangsart,
                    _(z.VorgangsartName), z.Datum, z.AdresseKunde, z.Adressnummer, z.MatchcodeKunde, z.Anschrift});
  haupt_->First();
  TCustomReportForm::Execute(haupt_.get(), formularID, nullptr, 0);
  ppDBPipelineGesamtwerte.SetTransaction(FTransaction);
  FReport->Pipelines = ReportPipelines();
}

void TFormReportReJournal::BitBtn1Click() {
  // the journal is a list whatever the chosen report's list flag says
  if (haupt_) haupt_->AllRecords = true;
  TCustomReportForm::BitBtn1Click();
}

std::vector<report::TReportPipeline*> TFormReportReJournal::ReportPipelines() {
  auto all = TCustomReportForm::ReportPipelines();
  all.push_back(&ppDBPipelineGesamtwerte);
  return all;
}

}  // namespace kelmoria
