/*
 * Supplies the address report with data that follows the current main record. Execute hooks into
 * the main pipeline, whose record change loads the address and opens the postal addresses, the
 * store articles and the documents. A record change in the postal addresses in turn opens their
 * contacts. The queries fetch their keys when they are bound, so the outer record has to be
 * current before an inner query is opened.
 */
#include "UnitReportAdressen.h"

#include "Translation.h"
#include "UnitDMReportAdressen.h"
#include "UnitListenPipelines.h"

namespace kelmoria {

namespace {

std::string Text(const db::TValue& v) {
  // Only a string value gives text; null or a number gives an empty key.
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  return {};
}

void BindAll(report::TQueryPipeline& p, std::function<std::string()> key) {
  // The key is read at each binding rather than once here, so a reopened query follows the current
  // record. All parameters of the statement get the same key.
  p.Bind = [key = std::move(key)](db::TStatement& s) {
    std::string k = key();
    for (std::size_t i = 0; i < s.ParamCount(); ++i) s.Param(i).SetString(k);
  };
}

}  // namespace

TFormReportAdressen::TFormReportAdressen(TDMMain& dm, QWidget* parent, TReportStoreUI* ui)
    : TCustomReportForm(dm, parent, ui),
      ppDBPipelineAnschriften("Anschriften", "select " + AnschriftColumns(false) +
                                                 " from T_ADR_ANSCHRIFTEN an left join T_ADR_ORT o on o.ID = an.LAND_PLZ_ORT "
                                                 "where an.ADR_ID = ? order by an.NAME1, an.ID"),
      ppDBPipelineKontakte("Kontakte",
                           "select " +
                               CaptionColumns({{"k.ANREDE", 25}, {"k.TITEL", 26}, {"k.NAME1", 27}, {"k.NAME2", 28},
                                               {"k.TELEFON", 29}, {"k.MOBILFUNK", 30}, {"k.E_MAIL", 31},
                                               {"k.BEMERKUNG", 32}}) +
                               " from T_ADR_KONTAKT k where k.ANSCHRIFT_ID = ? and k.PROJ_ID is null and "
                               "k.VORGANG_ID is null order by k.NAME1, k.ID"),
      ppDBPipelineVorgangDetail("Vorgaenge", VorgangDetailSql("where v.KUNDEN_ID in (select a.ID from T_ADR a where "
                                                              "a.ADRESSNUMMER = ?) order by v.VORGANGSART desc, v.ID")),
      ppDBPipelineLager("Artikel",
                        "select " +
                            CaptionColumns({{"ar.ARTIKELNUMMER_E", 79}, {"ar.MATCHCODE", 82}, {"sum(l.ZBM)", 65},
                                            {"sum(l.BEM)", 66}, {"sum(l.GEM)", 67}, {"sum(l.ZLM)", 68},
                                            {"sum(l.LAM)", 69}}) +
                            " from T_BESTELL_LAGER l join T_ART ar on ar.ID = l.ART_ID where l.ADR_ID = ? and "
                            "l.LAGER_ID is null group by ar.ARTIKELNUMMER_E, ar.MATCHCODE") {
  setWindowTitle(QString::fromStdString(_("Drucken")));
  FAdresse = std::make_unique<TDMReportAdressen>();
  // The inner lambda keeps the bare pointer, which is fine for the string literals passed below.
  // ppDBPipeline1 is looked up on each call and gives an empty key while it is not set.
  auto mainKey = [this](const char* field) {
    return [this, field] { return ppDBPipeline1 ? Text(ppDBPipeline1->Value(field)) : std::string(); };
  };
  BindAll(ppDBPipelineAnschriften, mainKey("ID"));
  BindAll(ppDBPipelineLager, mainKey("ID"));
  // Documents are bound by address number, not by ID: the subquery in their SQL finds the matching
  // customer IDs.
  BindAll(ppDBPipelineVorgangDetail, mainKey("ADRESSNUMMER"));
  BindAll(ppDBPipelineKontakte, [this] { return Text(ppDBPipelineAnschriften.Value("Anschrift ID")); });
  // Contacts depend on the postal address, not on the main record, which is why MainRecordChanged
  // does not open them.
  ppDBPipelineAnschriften.RecordChanged.push_back([this] { ppDBPipelineKontakte.Open(); });
}

TFormReportAdressen::~TFormReportAdressen() {
  // The callback added in Execute captures this form, while the main pipeline belongs to the
  // caller and may live on. The pipeline must still exist at this point.
  if (hooked_) hooked_->RecordChanged.clear();
  FAdresse.reset();
}

void TFormReportAdressen::MainRecordChanged() {
  std::string key = ppDBPipeline1 ? Text(ppDBPipeline1->Value("ID")) : std::string();
  FAdresse->LoadAdresse(FTransaction, key, raKunde);
  ppDBPipelineAnschriften.Open();
  ppDBPipelineLager.Open();
  ppDBPipelineVorgangDetail.Open();
}

void TFormReportAdressen::Execute(report::TReportPipeline* mainData, int formularID, db::TTransaction* transaction,
                                  int vorgangsart) {
  TCustomReportForm::Execute(mainData, formularID, transaction, vorgangsart);
  for (auto* p : {&ppDBPipelineAnschriften, &ppDBPipelineKontakte, &ppDBPipelineVorgangDetail, &ppDBPipelineLager}) {
    p->SetTransaction(FTransaction);
    // MainRecordChanged and the postal address callback reopen these queries, so a return to the
    // first row need not run them again.
    p->ReopenOnFirst = false;
  }
  FAdresse->LoadAdresse(FTransaction, {}, raKunde);
  if (mainData) {
    mainData->RecordChanged.push_back([this] { MainRecordChanged(); });
    hooked_ = mainData;
    // The main data may already stand on a record before the callback is added, so that record is
    // loaded by hand. At Eof there is nothing to load.
    if (!mainData->Eof()) MainRecordChanged();
  }
  FReport->Pipelines = ReportPipelines();
}

// The list holds plain pointers to members of this form and of FAdresse, so it is valid only as
// long as they are.
std::vector<report::TReportPipeline*> TFormReportAdressen::ReportPipelines() {
  auto all = TCustomReportForm::ReportPipelines();
  for (auto* p : FAdresse->Pipelines()) all.push_back(p);
  for (auto* p : {&ppDBPipelineAnschriften, &ppDBPipelineKontakte, &ppDBPipelineVorgangDetail, &ppDBPipelineLager})
    all.push_back(p);
  return all;
}

}  // namespace kelmoria
