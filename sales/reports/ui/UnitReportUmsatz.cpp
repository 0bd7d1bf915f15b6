/*
 * Prints the turnover statistics by address, article, project, article group and representative
 * from a statistic query the caller supplies. Each dialog's ExecuteAuswertung first runs the base
 * version, which stores the query and prepares the dialog, then attaches its own data and
 * handlers. The address, project and representative dialogs add up while the report moves: each
 * row's RecordChanged loads the document, its totals and addresses. The article and article group
 * dialogs compute their sums before the report starts. One-row computed pipelines show the sums,
 * fetching each value at the moment a field is read.
 */
#include "UnitReportUmsatz.h"

#include "Translation.h"
#include "UnitListenPipelines.h"
#include "UnitMasterdataDB.h"
#include "UnitReportCaptions.h"

namespace kelmoria {

namespace {

// The values of a statistic row as the query pipeline holds them.
std::int64_t Ganzzahl(const db::TValue& v) {
  // Both integer widths are accepted as they are. A Currency is divided by its scale, which drops
  // the decimals: 2.75 gives 2. Null and other types count as 0.
  if (const auto* i = std::get_if<std::int64_t>(&v)) return *i;
  if (const auto* i = std::get_if<std::int32_t>(&v)) return *i;
  if (const auto* c = std::get_if<Currency>(&v)) return c->Raw() / Currency::Scale;
  return 0;
}
Currency Betrag(const db::TValue& v) {
  if (const auto* c = std::get_if<Currency>(&v)) return *c;
  if (const auto* i = std::get_if<std::int64_t>(&v)) return Currency(*i);
  if (const auto* i = std::get_if<std::int32_t>(&v)) return Currency(std::int64_t(*i));
  return {};
}

// the field names of the computed sums are captions of the report field table
const std::vector<std::string>& SummenFelder() {
  // Looked up at the first call and kept from then on. The order matters: Werte matches these
  // names by position to net, gross, tax and proceeds.
  static const auto fields = ReportFieldCaptionsAt({164, 165, 166, 167});
  return fields;
}
const std::vector<std::string>& VorgangFelder() {
  static const auto fields = ReportFieldCaptionsAt({175, 176, 177, 178});
  return fields;
}
const std::vector<std::string>& BetragFelder() {
  // These captions also serve as column names: the article totals read the statistic's rows by
  // them, so the statement must return its amounts under exactly these names.
  static const auto fields = ReportFieldCaptionsAt({185, 186, 187, 188});
  return fields;
}
const std::vector<std::string>& GruppenFelder() {
  // The quantity's caption, 189, comes first because GruppenWert expects the quantity at index 0,
  // before the four amounts.
  static const auto fields = ReportFieldCaptionsAt({189, 185, 186, 187, 188});
  return fields;
}

std::string Text(const db::TValue& v) {
  if (const auto* s = std::get_if<std::string>(&v)) return masterdata::TrimRight(*s);
  return {};
}

db::TValue GruppenWert(const TWarengruppeSumme& s, const std::string& field) {
  // Matched by position with GruppenFelder: caption 186 is index 2 there and gives VKNetto here. A
  // change to one list needs the same change in the other. An unknown field gives a default
  // Currency instead of null.
  const db::TValue v[] = {s.Menge, s.EK, s.VKNetto, s.VKBrutto, s.Erloes};
  const auto& names = GruppenFelder();
  for (std::size_t i = 0; i < std::size(v); ++i)
    if (field == names[i]) return v[i];
  return Currency();
}

db::TValue Werte(const TGesamtwerte& w, const std::string& field, const std::vector<std::string>& names) {
  // The caller passes the names because the same four amounts appear under two sets of captions,
  // one for a single document and one for the sums. The list must hold at least four names, in
  // this order.
  const Currency v[] = {w.Netto, w.Brutto, w.Steuer, w.Erloes};
  for (std::size_t i = 0; i < std::size(v); ++i)
    if (field == names[i]) return v[i];
  return Currency();
}

}  // namespace

TComputedPipeline::TComputedPipeline(std::string name, std::vector<std::string> fields,
                                     std::function<db::TValue(const std::string&)> value)
    : TMemoryPipeline(std::move(name), std::move(fields)), value_(std::move(value)) {
  // The single empty row only makes the report see one record. Without it Eof would be true from
  // the start and Value would never reach the function.
  AddRow({});
}

db::TValue TComputedPipeline::Value(const std::string& field) const {
  // Nothing is stored: each read calls the function again, so the field shows the state at that
  // moment. Once the report has stepped past the one row, the value is null.
  return Eof() || !value_ ? db::TValue{} : value_(field);
}

// ------------------------------------------------------------ base

TCustomReportFormAuswertung::TCustomReportFormAuswertung(TDMMain& dm, QWidget* parent, TReportStoreUI* ui)
    : TCustomReportForm(dm, parent, ui),
      ppZeitraum("Zeitraum", {"Zeitraum"},
                 [this](const std::string& f) -> db::TValue {
                   return f == "Zeitraum" ? ZeitraumText : std::string();
                 }),
      ppVorgangDetail("Vorgang_Detail", VorgangDetailSql("where v.ID = ?")),
      ppProjektDetail("Projekt_Detail", ProjektDetailSql()),
      ppGesamtwerte("Vorgang_Gesamtwerte", VorgangFelder(),
                    [this](const std::string& f) { return Werte(FZeile, f, VorgangFelder()); }) {
  // Both binders read the members when the query opens, not now, so FVorgangID and FProjID have to
  // be set before the matching Open.
  ppVorgangDetail.Bind = [this](db::TStatement& s) { s.Param(0).SetString(FVorgangID); };
  ppProjektDetail.Bind = [this](db::TStatement& s) { s.Param(0).SetString(FProjID); };
  // run again for each row of the statistic, not on each pass of the report
  ppVorgangDetail.ReopenOnFirst = false;
  ppProjektDetail.ReopenOnFirst = false;
}

void TCustomReportFormAuswertung::ExecuteAuswertung(report::TQueryPipeline* statistik, int formularID) {
  // Stored before the base runs, because MainText reads the current row through this pointer and
  // gives empty text while it is null.
  FStatistik = statistik;
  Execute(statistik, formularID, nullptr, 0);
  // The transaction can only be handed on after the base's Execute, and before the first
  // VorgangZeile opens these two queries.
  for (auto* p : {&ppVorgangDetail, &ppProjektDetail}) p->SetTransaction(FTransaction);
  // a statistic lists every row of its query
  if (statistik) statistik->AllRecords = true;
  FReport->Pipelines = ReportPipelines();
}

std::vector<report::TReportPipeline*> TCustomReportFormAuswertung::ReportPipelines() {
  auto all = TCustomReportForm::ReportPipelines();
  // Only the period is added for every statistic. Each derived dialog adds the detail pipelines it
  // actually fills, so the article dialogs do not offer document fields.
  all.push_back(&ppZeitraum);
  return all;
}

void TCustomReportFormAuswertung::AddSumme(const std::string& gruppe, const std::string& vorgangID,
                                           const TGesamtwerte& w) {
  FSummen.AddSumme(gruppe, vorgangID, w);
}

std::string TCustomReportFormAuswertung::MainText(const char* field) const {
  return FStatistik ? Text(FStatistik->Value(field)) : std::string();
}

// Brings all document data to the statistic's current row, in a fixed order: the document ID, the
// document query, the project ID, the project query, then the totals. An empty projID means the
// project is taken from the document just opened. FStatistik must be set, since it is read here
// without a check.
void TCustomReportFormAuswertung::VorgangZeile(const std::string& gruppe, const std::string& projID) {
  FVorgangID = MainText("VORGANG_ID");
  ppVorgangDetail.Open();
  FProjID = projID.empty() ? Text(ppVorgangDetail.Value("Projekt ID")) : projID;
  ppProjektDetail.Open();
  const db::TValue art = FStatistik->Value("VORGANGSART");
  const auto* a = std::get_if<std::int32_t>(&art);
  // A kind that is not a 32-bit integer is passed as 0. The result is kept in FZeile, which the
  // document totals pipeline reads, and then goes into the sums under its document ID.
  FZeile = VorgangGesamtwerte(FTransaction, FVorgangID, a ? *a : 0);
  AddSumme(gruppe, FVorgangID, FZeile);
}

std::unique_ptr<TComputedPipeline> TCustomReportFormAuswertung::SummenPipeline(const std::string& name) {
  // The function captures the dialog, so the pipeline must not outlive it. Summe() is asked at
  // each read, so the fields show what has been added up so far.
  return std::make_unique<TComputedPipeline>(name, SummenFelder(),
                                             [this](const std::string& f) { return Werte(Summe(), f, SummenFelder()); });
}

// ------------------------------------------------------------ address

TFormReportAdressUmsatz::TFormReportAdressUmsatz(TDMMain& dm, QWidget* parent, TReportStoreUI* ui)
    : TCustomReportFormAuswertung(dm, parent, ui), summen_(SummenPipeline("Summen")) {
  setWindowTitle(QString::fromStdString(_("Adressumsatz drucken")));
}

void TFormReportAdressUmsatz::ExecuteAuswertung(report::TQueryPipeline* statistik, int formularID) {
  TCustomReportFormAuswertung::ExecuteAuswertung(statistik, formularID);
  // Loads the customer of the row the statistic already stands on, before any RecordChanged
  // arrives. The query must not be null here, although the base accepts that.
  kunde_.LoadAdresse(FTransaction, MainText("KUNDEN_ID"), raKunde);
  statistik->RecordChanged.push_back([this] {
    // The empty group puts all rows into one sum, and the empty project ID lets the project come
    // from the document.
    VorgangZeile("", "");
    kunde_.LoadAdresse(FTransaction, MainText("KUNDEN_ID"), raKunde);
  });
  FReport->Pipelines = ReportPipelines();
}

std::vector<report::TReportPipeline*> TFormReportAdressUmsatz::ReportPipelines() {
  auto all = TCustomReportFormAuswertung::ReportPipelines();
  // The casts are needed because a braced list in a range loop must have one element type, and
  // these pipelines are of different classes.
  for (report::TReportPipeline* p : {static_cast<report::TReportPipeline*>(&ppVorgangDetail),
                                     static_cast<report::TReportPipeline*>(&ppProjektDetail),
                                     static_cast<report::TReportPipeline*>(&ppGesamtwerte),
                                     static_cast<report::TReportPipeline*>(summen_.get())})
    all.push_back(p);
  for (auto* p : kunde_.Pipelines()) all.push_back(p);
  return all;
}

// ------------------------------------------------------------ article

TFormReportArtikelUmsatz::TFormReportArtikelUmsatz(TDMMain& dm, QWidget* parent, TReportStoreUI* ui)
    : TCustomReportFormAuswertung(dm, parent, ui),
      ppSummen("Summen",
               [] {
                 // Builds the field list in place, the quantity first and then the four amount
                 // captions, because the base pipeline wants it finished at construction.
                 std::vector<std::string> fields{"MENGE"};
                 for (const auto& f : BetragFelder()) fields.push_back(f);
                 return fields;
               }(),
               [this](const std::string& f) -> db::TValue {
                 if (f == "MENGE") return menge_;
                 auto it = summen_.find(f);
                 // An amount that was never added up, or an unknown field, shows as a default
                 // Currency.
                 return it == summen_.end() ? Currency() : it->second;
               }) {
  setWindowTitle(QString::fromStdString(_("Artikelumsatz drucken")));
}

void TFormReportArtikelUmsatz::ExecuteAuswertung(report::TQueryPipeline* statistik, int formularID,
                                                 const TStatistikAbfrage& abfrage) {
  TCustomReportFormAuswertung::ExecuteAuswertung(statistik, formularID);
  // the totals over all rows of the statement; the window's rows are that
  // statement's result already, and running it again costs its whole time
  summen_.clear();
  menge_ = 0;
  if (statistik && statistik->Active()) {
    // Walks the rows already fetched: quantities 3 and 4 give a MENGE of 7, and each amount is
    // added under its caption. The cursor is moved for this and put back on the first row
    // afterwards, so the report does not begin at the last one.
    for (std::size_t i = 0; i < statistik->RowCount(); ++i) {
      statistik->SetPosition(i);
      menge_ += Ganzzahl(statistik->Value("MENGE"));
      for (const auto& f : BetragFelder()) summen_[f] += Betrag(statistik->Value(f));
    }
    statistik->SetPosition(0);
  } else {
    // With no open result the statement is run once in the dialog's transaction. It must return
    // the same column names as the open query would.
    db::TStatement s(FTransaction);
    masterdata::ForEachRow(s, abfrage.Sql, abfrage.Params, [&](db::TStatement& r) {
      menge_ += r.Field("MENGE").AsInt64();
      for (const auto& f : BetragFelder()) summen_[f] += r.Field(f).AsCurrency();
    });
  }
  FReport->Pipelines = ReportPipelines();
}

std::vector<report::TReportPipeline*> TFormReportArtikelUmsatz::ReportPipelines() {
  auto all = TCustomReportFormAuswertung::ReportPipelines();
  all.push_back(&ppSummen);
  return all;
}

// ------------------------------------------------------------ project

TFormReportProjektUmsatz::TFormReportProjektUmsatz(TDMMain& dm, QWidget* parent, TReportStoreUI* ui)
    : TCustomReportFormAuswertung(dm, parent, ui),
      projekt_(SummenPipeline("ProjektGesamtwerte")),
      gesamt_(SummenPipeline("Gesamtwerte")) {
  setWindowTitle(QString::fromStdString(_("Projektumsatz drucken")));
}

void TFormReportProjektUmsatz::ExecuteAuswertung(report::TQueryPipeline* statistik, int formularID) {
  TCustomReportFormAuswertung::ExecuteAuswertung(statistik, formularID);
  // the address modules start empty, in the dialog's transaction
  kunde_.LoadAdresse(FTransaction, "", raKunde);
  bearbeiter_.LoadAdresse(FTransaction, "", raBearbeiter);
  vertreter_.LoadAdresse(FTransaction, "", raVertreter);
  // Opens the project of the statistic's current row at once, so its fields are there before the
  // first RecordChanged.
  FProjID = MainText("ID");
  ppProjektDetail.Open();
  statistik->RecordChanged.push_back([this] {
    // The project's ID is both the group of the sum and the project to load, so the document's own
    // project ID is not used. This call must come before the address loads, which read their IDs
    // from the document query it opens.
    VorgangZeile(MainText("ID"), MainText("ID"));
    kunde_.LoadAdresse(FTransaction, Text(ppVorgangDetail.Value("Kunden ID")), raKunde);
    bearbeiter_.LoadAdresse(FTransaction, Text(ppVorgangDetail.Value("Bearbeiter ID")), raBearbeiter);
    vertreter_.LoadAdresse(FTransaction, Text(ppVorgangDetail.Value("Vertreter ID")), raVertreter);
  });
  FReport->Pipelines = ReportPipelines();
}

std::vector<report::TReportPipeline*> TFormReportProjektUmsatz::ReportPipelines() {
  auto all = TCustomReportFormAuswertung::ReportPipelines();
  for (report::TReportPipeline* p : {static_cast<report::TReportPipeline*>(&ppProjektDetail),
                                     static_cast<report::TReportPipeline*>(&ppVorgangDetail),
                                     static_cast<report::TReportPipeline*>(&ppGesamtwerte),
                                     static_cast<report::TReportPipeline*>(projekt_.get()),
                                     static_cast<report::TReportPipeline*>(gesamt_.get())})
    all.push_back(p);
  for (auto* m : {&kunde_, &bearbeiter_, &vertreter_})
    for (auto* p : m->Pipelines()) all.push_back(p);
  return all;
}

// ------------------------------------------------------------ article group

TFormReportWarengruppeUmsatz::TFormReportWarengruppeUmsatz(TDMMain& dm, QWidget* parent, TReportStoreUI* ui)
    : TCustomReportFormAuswertung(dm, parent, ui),
      ppSummen1("Summen", GruppenFelder(),
                [this](const std::string& f) {
                  // Looks up the group of the statistic's current row at each read; a group
                  // without an entry shows zero sums instead of failing.
                  auto it = Gruppen.find(MainText("ID"));
                  return GruppenWert(it == Gruppen.end() ? TWarengruppeSumme{} : it->second, f);
                }),
      ppGesamtSummen("GesamtSummen", GruppenFelder(), [this](const std::string& f) {
        TWarengruppeSumme s;
        // Adds up all groups anew at each read. The result does not depend on how far the report
        // has got, so it is the same on the first page as on the last.
        for (const auto& [k, g] : Gruppen) s += g;
        return GruppenWert(s, f);
      }) {
  setWindowTitle(QString::fromStdString(_("Warengruppenumsatz drucken")));
}

void TFormReportWarengruppeUmsatz::ExecuteAuswertung(report::TQueryPipeline* statistik, int formularID,
                                                     const TStatistikZeitraum& zeitraum) {
  TCustomReportFormAuswertung::ExecuteAuswertung(statistik, formularID);
  std::vector<std::string> ids;
  // the window opened the statement for this output; a second run costs its whole time
  if (!statistik->Active()) statistik->Open();
  // Collects the IDs of all rows first, so that the sums of all groups are fetched in one call.
  // The cursor then returns to the first row, as the loop has left it at the end.
  for (statistik->First(); !statistik->Eof(); statistik->Next()) ids.push_back(MainText("ID"));
  statistik->First();
  Gruppen = WarengruppenSummen(FTransaction, ids, zeitraum);
}

std::vector<report::TReportPipeline*> TFormReportWarengruppeUmsatz::ReportPipelines() {
  auto all = TCustomReportFormAuswertung::ReportPipelines();
  all.push_back(&ppSummen1);
  all.push_back(&ppGesamtSummen);
  return all;
}

// ------------------------------------------------------------ representative

TFormReportVertreterUmsatz::TFormReportVertreterUmsatz(TDMMain& dm, QWidget* parent, TReportStoreUI* ui)
    : TCustomReportFormAuswertung(dm, parent, ui),
      ppVertreter("Vertreter", {"PROV_ART", "ProvisionProzent", "ProvisionArt", "Provision"}),
      ppProvisionSumme("ProvisionSumme", {"Summe"},
                       [this](const std::string& f) -> db::TValue {
                         // Asked when the field is read, so it covers the documents handled up to
                         // that point.
                         return f == "Summe" ? GetProvisionSumme() : Currency();
                       }),
      summen_(SummenPipeline("Summen")) {
  setWindowTitle(QString::fromStdString(_("Vertreterumsatz drucken")));
}

void TFormReportVertreterUmsatz::ExecuteAuswertung(report::TQueryPipeline* statistik, int formularID) {
  TCustomReportFormAuswertung::ExecuteAuswertung(statistik, formularID);
  kunde_.LoadAdresse(FTransaction, "", raKunde);
  // Drops the commissions of an earlier run before the handler starts collecting.
  FProvisionen.Clear();
  statistik->RecordChanged.push_back([this] {
    // Sets FVorgangID, FZeile and the document query, all of which the lines below read.
    VorgangZeile("", "");
    kunde_.LoadAdresse(FTransaction, Text(ppVorgangDetail.Value("Kunden ID")), raKunde);
    // The rows belong to one document only; without the clear, those of the previous documents
    // would be printed again.
    ppVertreter.Clear();
    Currency summe;
    // One document can have several commission rows: 12.50 and 7.50 are shown as two rows and
    // recorded as a single 20.00 for the document.
    for (const auto& z : ProvisionsZeilen(FTransaction, FVorgangID, FZeile)) {
      ppVertreter.AddRow({z.Art, z.Prozent, ProvisionArtText(z.Art), z.Provision});
      summe += z.Provision;
    }
    // every commission row shown counts, once per document
    FProvisionen.AddProvision(FVorgangID, summe);
  });
  FReport->Pipelines = ReportPipelines();
}

std::vector<report::TReportPipeline*> TFormReportVertreterUmsatz::ReportPipelines() {
  auto all = TCustomReportFormAuswertung::ReportPipelines();
  for (report::TReportPipeline* p : {static_cast<report::TReportPipeline*>(&ppVorgangDetail),
                                     static_cast<report::TReportPipeline*>(&ppProjektDetail),
                                     static_cast<report::TReportPipeline*>(&ppGesamtwerte),
                                     static_cast<report::TReportPipeline*>(summen_.get()),
                                     static_cast<report::TReportPipeline*>(&ppVertreter),
                                     static_cast<report::TReportPipeline*>(&ppProvisionSumme)})
    all.push_back(p);
  for (auto* p : kunde_.Pipelines()) all.push_back(p);
  return all;
}

}  // namespace kelmoria
