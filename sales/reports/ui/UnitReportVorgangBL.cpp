#include "UnitReportVorgangBL.h"

#include "SalesOrdersSlots.h"
#include "Translation.h"
#include "UnitBestellSummen.h"
#include "UnitDMMain.h"
#include "templates/StandardReports.h"

namespace kelmoria {

namespace {

// The document's lines of one supplier: its default-supplier articles, and
// the lines without an article (titles, memos) but no subtotals.
const char* const kZeilenVon =
    " from T_VORGANGSZEILEN vz left join T_ART a on a.ID = vz.ART_ID "
    "left join T_ART_KONDITIONEN k on k.ART_ID = a.ID and k.DEFAULTL = 'J' where vz.VORGANG_ID = ? ";
const char* const kDesLieferanten = "and k.ADR_ID = ?";
const char* const kOderOhneArtikel = "and (k.ADR_ID = ? or (k.ID is null and a.ID is null and vz.TYP <> 2))";

// Net per rate of the supplier's articles, the tax of each rate on its own net.
std::string ProSatz() {
  return std::string("select coalesce(a.PROZ_MWST, 0) as MWST, sum(vz.MENGE * a.PREIS_EK) as NETTO") + kZeilenVon +
         kDesLieferanten + " group by 1";
}

}  // namespace

TFormReportVorgangBL::TFormReportVorgangBL(TDMMain& dm, QWidget* parent, TReportStoreUI* ui)
    : TCustomReportForm(dm, parent, ui),
      ppDBPipelineLieferanten("Lieferanten",
                              "select distinct k.ADR_ID from T_ART_KONDITIONEN k join T_ART a on a.ID = k.ART_ID "
                              "join T_VORGANGSZEILEN vz on vz.ID = a.VORGANGZEILE_ID "
                              "where vz.VORGANG_ID = ? and k.DEFAULTL = 'J' and k.ADR_ID is not null order by 1"),
      ppDBPipelineVorgangDetail("Vorgang_Detail",
                                "select v.ID as \"Vorgang ID\", v.KUNDEN_ID as \"Kunden ID\", va.VORGANGSART as "
                                "\"Vorgangsart\", v.VORGANGSNUMMER as \"Vorgangsnummer\", v.MATCHCODE as "
                                "\"Matchcode\", v.TITEL as \"Titel\", v.DATUM as \"Datum\" from T_VORGANG v "
                                "join T_VORGANG_ARTEN va on va.ID = v.VORGANGSART where v.ID = ?"),
      ppDBPipelineZeilen("Zeilen",
                         std::string("select vz.P_POS as \"Position\", vz.TYP as \"Vorgangszeilentyp\", "
                                     "coalesce(k.ARTIKELNUMMER, a.ARTIKELNUMMER_H) as \"Artikelnummer Hersteller\", "
                                     "a.KURZTEXT as \"Kurztext\", vz.MENGE as \"bestellte Menge\", vz.MENGENEINHEIT "
                                     "as \"Mengeneinheit\", a.PREIS_EK as \"EKPreis\", a.PROZ_MWST as \"MWST\", "
                                     "a.PROZ_EK as \"EK Prozent\", vz.MENGE * a.PREIS_EK as \"Gesamt EK\"") +
                             kZeilenVon + kOderOhneArtikel + " order by vz.P_POS_ORDER"),
      ppDBPipelineGesamtwert("Gesamtwert", GesamtwertSQL(ProSatz())),
      ppDBPipelineGesamtwerte("Gesamtwerte", GesamtwerteSQL(ProSatz())) {
  setWindowTitle(QString::fromStdString(_("Bestellung an Lieferant")));
  FLieferant = std::make_unique<TDMReportAdressen>();
  FKunde = std::make_unique<TDMReportAdressen>();
  auto vorgang = [this](db::TStatement& s) { s.Param(0).SetString(FVorgangID); };
  ppDBPipelineLieferanten.Bind = vorgang;
  ppDBPipelineVorgangDetail.Bind = vorgang;
  // the lines and totals of the supplier being printed
  auto lieferant = [this](db::TStatement& s) {
    s.Param(0).SetString(FVorgangID);
    s.Param(1).SetString(PipelineText(ppDBPipelineLieferanten.Value("ADR_ID")));
  };
  for (auto* p : {&ppDBPipelineZeilen, &ppDBPipelineGesamtwert, &ppDBPipelineGesamtwerte}) p->Bind = lieferant;
  ppDBPipelineLieferanten.RecordChanged.push_back([this] {
    FLieferant->LoadAdresse(FTransaction, PipelineText(ppDBPipelineLieferanten.Value("ADR_ID")), raLieferant);
  });
}

TFormReportVorgangBL::~TFormReportVorgangBL() { ppDBPipelineLieferanten.RecordChanged.clear(); }

void TFormReportVorgangBL::Execute(const std::string& vorgangID, db::TTransaction* transaction) {
  FVorgangID = vorgangID;
  if (transaction) FTransaction = transaction;
  for (auto* p : {&ppDBPipelineLieferanten, &ppDBPipelineVorgangDetail, &ppDBPipelineZeilen, &ppDBPipelineGesamtwert,
                  &ppDBPipelineGesamtwerte})
    p->SetTransaction(FTransaction);
  TDMMain::StartTransaction(FTransaction);
  ppDBPipelineLieferanten.Open();
  ppDBPipelineVorgangDetail.Open();
  FLieferant->LoadAdresse(FTransaction, {}, raLieferant);
  FKunde->LoadAdresse(FTransaction, PipelineText(ppDBPipelineVorgangDetail.Value("Kunden ID")), raKunde);
  TCustomReportForm::Execute(&ppDBPipelineLieferanten, reports::BestellungAnLieferantOwnerNumber, transaction, 0);
  FReport->Pipelines = ReportPipelines();
}

std::vector<report::TReportPipeline*> TFormReportVorgangBL::ReportPipelines() {
  auto all = TCustomReportForm::ReportPipelines();
  for (auto* p : FLieferant->Pipelines()) all.push_back(p);
  for (auto* p : FKunde->Pipelines()) all.push_back(p);
  for (auto* p : {&ppDBPipelineVorgangDetail, &ppDBPipelineZeilen, &ppDBPipelineGesamtwert, &ppDBPipelineGesamtwerte})
    all.push_back(p);
  return all;
}

void TFormReportVorgangBL::BitBtn1Click() {
  // one purchase order per supplier, whatever the report's list flag says
  ppDBPipelineLieferanten.AllRecords = true;
  FReport->DocumentName = "Kelmoria Bestellung " + PipelineText(ppDBPipelineVorgangDetail.Value("Titel"));
  TCustomReportForm::BitBtn1Click();
}

void DruckeBestellungen(QWidget* parent, TDMMain& dm, const std::string& vorgangID, db::TTransaction* editor) {
  TFormReportVorgangBL form(dm, parent);
  form.Execute(vorgangID, editor);
  form.exec();
}

}  // namespace kelmoria
