/*
 * Prints the article list and the project list by wrapping the caller's list as the report's main
 * data and running detail queries for its current row. Moving the list raises RecordChanged; the
 * dialog's handler copies the row's key into a string member and reopens the detail pipelines,
 * whose binders read that member. Articles chain one step further, from the supplier to its three
 * address queries. The base Execute has to run before transactions are handed out, and the wrapped
 * list must outlive the dialog, whose destructor still touches it.
 */
#include "UnitReportListen.h"

#include "MemTable.h"
#include "SalesMasterdataSlots.h"
#include "SalesOrdersSlots.h"
#include "Translation.h"
#include "Unit1Sales.h"
#include "UnitDMArtikel.h"
#include "UnitDMProjekte.h"
#include "UnitDMReportAdressen.h"
#include "UnitListenPipelines.h"
#include "UnitMasterdataDB.h"

namespace kelmoria {

namespace {

// Keys are right-trimmed before they are bound; a null or any other value that is not a string
// gives empty text.
std::string Text(const db::TValue& v) {
  if (const auto* s = std::get_if<std::string>(&v)) return masterdata::TrimRight(*s);
  return {};
}

// The lambda keeps a reference to key, not a copy: the dialogs pass a string member, change it and
// call Open, and the new value is bound. Passing a temporary would leave the reference dangling.
// Every parameter gets the same key, so a statement with several placeholders needs no binder of
// its own.
void BindKey(report::TQueryPipeline& p, const std::string& key) {
  p.Bind = [&key](db::TStatement& s) {
    for (std::size_t i = 0; i < s.ParamCount(); ++i) s.Param(i).SetString(key);
  };
}

}  // namespace

// ------------------------------------------------------------ list pipelines

TMemTablePipeline::TMemTablePipeline(std::string name, memtable::TMemTable& t) : t_(t) { SetName(std::move(name)); }

std::vector<std::string> TMemTablePipeline::FieldNames() const {
  std::vector<std::string> names;
  for (const auto& f : t_.Fields()) names.push_back(f.Name);
  return names;
}

// Handlers run only when there is a row. On an empty table, or when Next steps past the last row,
// the details keep the rows they were last opened for.
void TMemTablePipeline::First() {
  t_.First();
  if (!Eof()) FireRecordChanged();
}

void TMemTablePipeline::Next() {
  t_.Next();
  if (!Eof()) FireRecordChanged();
}

bool TMemTablePipeline::Eof() const { return t_.Eof() || t_.RecordCount() == 0; }

db::TValue TMemTablePipeline::Value(const std::string& field) const { return Eof() ? db::TValue{} : t_.Value(field); }

namespace {
const std::vector<std::string> kProjektFelder = {
    "ID",       "PROJ_IDENT", "MATCHCODE", "TITEL",    "BESCHREIBUNG", "KUNDEN_ID", "VERTRETER_ID", "BEARBEITER_ID",
    "ARCHIV",   "ADRESSNUMMER", "MATCHCODE1", "ANREDE", "TITEL1",     "NAME1",     "NAME2",        "NAME3",
    "STRASSE",  "WOHNORT",    "TELEFON1",  "TELEFON2", "MOBILFUNK",    "FAX",       "E_MAIL1",      "E_MAIL2"};

// The pointers stand in the same order as the 24 names in kProjektFelder, and the index found
// there selects the pointer here: "ANREDE" is index 11 in both. A new field has to be inserted at
// the same position in both lists. An unknown name gives empty text, not null.
std::string ProjektFeld(const TProjekt& p, const std::string& f) {
  const std::string* const v[] = {&p.ID.str(),   &p.PROJ_IDENT, &p.MATCHCODE, &p.TITEL,    &p.BESCHREIBUNG,
                                  &p.KUNDEN_ID.str(), &p.VERTRETER_ID.str(), &p.BEARBEITER_ID.str(), &p.ARCHIV,
                                  &p.ADRESSNUMMER, &p.MATCHCODE1, &p.ANREDE, &p.TITEL1,    &p.NAME1,
                                  &p.NAME2,      &p.NAME3,      &p.STRASSE,   &p.WOHNORT,  &p.TELEFON1,
                                  &p.TELEFON2,   &p.MOBILFUNK,  &p.FAX,       &p.E_MAIL1,  &p.E_MAIL2};
  for (std::size_t i = 0; i < kProjektFelder.size(); ++i)
    if (kProjektFelder[i] == f) return *v[i];
  return {};
}
}  // namespace

TProjektListePipeline::TProjektListePipeline(TDMProjekte& projekte) : p_(projekte) {
  SetName("Projekte");
  // Starts on the window's chosen project. A negative row means none is chosen and becomes 0; cast
  // directly it would turn into a huge index and the list would look finished.
  pos_ = p_.Row() < 0 ? 0 : static_cast<std::size_t>(p_.Row());
}

std::vector<std::string> TProjektListePipeline::FieldNames() const { return kProjektFelder; }

void TProjektListePipeline::First() {
  pos_ = 0;
  if (!Eof()) FireRecordChanged();
}

void TProjektListePipeline::Next() {
  ++pos_;
  if (!Eof()) FireRecordChanged();
}

bool TProjektListePipeline::Eof() const { return pos_ >= p_.Liste().size(); }

db::TValue TProjektListePipeline::Value(const std::string& field) const {
  if (Eof()) return {};
  return ProjektFeld(p_.Liste()[pos_], field);
}

// ------------------------------------------------------------ articles

TFormReportArtikel::TFormReportArtikel(TDMMain& dm, QWidget* parent, TReportStoreUI* ui)
    : TCustomReportForm(dm, parent, ui),
      ppArtikeldetails("Artikeldetails", ListenArtikelSql()),
      ppStammlager("Stammlager", ListenLagerSql()),
      ppArtikelLieferant("Artikel_Lieferant", ListenLieferantSql()),
      ppAdresskopfLieferant("Adresskopf_Lieferant", kListenAdresskopfSql),
      ppLieferanschriftLieferant("Lieferanschrift_Lieferant", ListenAnschriftSql("LI_ANSCHRIFT")),
      ppRechnungsanschriftLieferant("Rechnungsanschrift_Lieferant", ListenAnschriftSql("RE_ANSCHRIFT")) {
  setWindowTitle(QString::fromStdString(_("Drucken")));
  ppStammlager.Captions = {{"ZLM", "zu liefernde Menge_1"}};
  AdresskopfCaptions(ppAdresskopfLieferant);
  for (auto* p : {&ppArtikeldetails, &ppStammlager, &ppArtikelLieferant}) BindKey(*p, artID_);
  for (auto* p : {&ppAdresskopfLieferant, &ppLieferanschriftLieferant, &ppRechnungsanschriftLieferant})
    BindKey(*p, adrID_);
  // When the report steps through an article's suppliers, the three address queries follow each
  // supplier row.
  ppArtikelLieferant.RecordChanged.push_back([this] { LieferantChanged(); });
}

TFormReportArtikel::~TFormReportArtikel() {
  // The handler added in Execute captures this, so it must not stay on the caller's list once the
  // dialog is gone. The clear removes every handler on that list, not just the dialog's own.
  if (hooked_) hooked_->RecordChanged.clear();
}

void TFormReportArtikel::MainRecordChanged() {
  // The key is cut to 30 characters and has to be set before the queries open, because their
  // binders read it then. Without a main list it is empty.
  artID_ = ppDBPipeline1 ? Text(ppDBPipeline1->Value("ID")).substr(0, 30) : std::string();
  ppArtikeldetails.Open();
  ppStammlager.Open();
  ppArtikelLieferant.Open();
  // Called directly, so the addresses match the article's current supplier without relying on Open
  // to raise RecordChanged.
  LieferantChanged();
}

void TFormReportArtikel::LieferantChanged() {
  adrID_ = Text(ppArtikelLieferant.Value("Adresse ID Lieferant"));
  ppAdresskopfLieferant.Open();
  ppLieferanschriftLieferant.Open();
  ppRechnungsanschriftLieferant.Open();
}

void TFormReportArtikel::Execute(report::TReportPipeline* mainData, int formularID, db::TTransaction* transaction,
                                 int vorgangsart) {
  // The base goes first because the steps below use its FTransaction and FReport.
  TCustomReportForm::Execute(mainData, formularID, transaction, vorgangsart);
  // each is run again when its article or supplier changes; the report's
  // second pass reads those rows instead of running it once more
  for (auto* p : {&ppArtikeldetails, &ppStammlager, &ppArtikelLieferant, &ppAdresskopfLieferant,
                  &ppLieferanschriftLieferant, &ppRechnungsanschriftLieferant}) {
    p->SetTransaction(FTransaction);
    p->ReopenOnFirst = false;
  }
  if (mainData) {
    mainData->RecordChanged.push_back([this] { MainRecordChanged(); });
    hooked_ = mainData;
  }
  // Loads the details of the row the list already stands on, before the report moves it; without a
  // main list the queries run with an empty key.
  MainRecordChanged();
  FReport->Pipelines = ReportPipelines();
}

std::vector<report::TReportPipeline*> TFormReportArtikel::ReportPipelines() {
  auto all = TCustomReportForm::ReportPipelines();
  for (auto* p : {&ppArtikeldetails, &ppStammlager, &ppArtikelLieferant, &ppAdresskopfLieferant,
                  &ppLieferanschriftLieferant, &ppRechnungsanschriftLieferant})
    all.push_back(p);
  return all;
}

// ------------------------------------------------------------ projects

TFormReportProjekte::TFormReportProjekte(TDMMain& dm, QWidget* parent, TReportStoreUI* ui)
    : TCustomReportForm(dm, parent, ui),
      ppProjektDetail("Projekt_Detail", ProjektDetailSql()),
      ppVorgangDetail("Vorgang_Detail",
                      VorgangDetailSql("where v.PROJ_ID = ? order by v.VORGANGSART desc, v.VORGANGSNUMMER, v.ID")),
      FKunde(std::make_unique<TDMReportAdressen>()),
      FBearbeiter(std::make_unique<TDMReportAdressen>()),
      FVertreter(std::make_unique<TDMReportAdressen>()) {
  setWindowTitle(QString::fromStdString(_("Drucken")));
  BindKey(ppProjektDetail, projID_);
  BindKey(ppVorgangDetail, projID_);
}

TFormReportProjekte::~TFormReportProjekte() {
  if (hooked_) hooked_->RecordChanged.clear();
}

std::string TFormReportProjekte::Main(const char* field) const {
  return ppDBPipeline1 ? Text(ppDBPipeline1->Value(field)) : std::string();
}

void TFormReportProjekte::MainRecordChanged() {
  projID_ = Main("ID");
  ppProjektDetail.Open();
  // The three address IDs are read from the project detail row, so that query must be open for the
  // new project before the address modules load.
  FKunde->LoadAdresse(FTransaction, Text(ppProjektDetail.Value("Kunden ID")), raKunde);
  FBearbeiter->LoadAdresse(FTransaction, Text(ppProjektDetail.Value("Bearbeiter ID")), raBearbeiter);
  FVertreter->LoadAdresse(FTransaction, Text(ppProjektDetail.Value("Vertreter ID")), raVertreter);
  ppVorgangDetail.Open();
}

void TFormReportProjekte::Execute(report::TReportPipeline* mainData, int formularID, db::TTransaction* transaction,
                                  int vorgangsart) {
  TCustomReportForm::Execute(mainData, formularID, transaction, vorgangsart);
  // run again when the project changes, not on each pass of the report
  for (auto* p : {&ppProjektDetail, &ppVorgangDetail}) {
    p->SetTransaction(FTransaction);
    p->ReopenOnFirst = false;
  }
  // On an empty list MainRecordChanged is not called, so this is what gives the address modules
  // their transaction and an empty state.
  FKunde->LoadAdresse(FTransaction, "", raKunde);
  FBearbeiter->LoadAdresse(FTransaction, "", raBearbeiter);
  FVertreter->LoadAdresse(FTransaction, "", raVertreter);
  if (mainData) {
    mainData->RecordChanged.push_back([this] { MainRecordChanged(); });
    hooked_ = mainData;
    if (!mainData->Eof()) MainRecordChanged();
  }
  FReport->Pipelines = ReportPipelines();
}

void TFormReportProjekte::FillEMailCombo() {
  TCustomReportForm::FillEMailCombo();
  std::vector<std::string> ids;
  // Offers the addresses in the order customer, representative, person in charge. Roles without an
  // ID are skipped; one address in two roles is passed on twice.
  for (const char* f : {"KUNDEN_ID", "VERTRETER_ID", "BEARBEITER_ID"})
    if (std::string id = Main(f); !id.empty()) ids.push_back(id);
  FillEMailAdressen(ids);
}

std::vector<report::TReportPipeline*> TFormReportProjekte::ReportPipelines() {
  auto all = TCustomReportForm::ReportPipelines();
  all.push_back(&ppProjektDetail);
  all.push_back(&ppVorgangDetail);
  for (auto* m : {FKunde.get(), FBearbeiter.get(), FVertreter.get()})
    for (auto* p : m->Pipelines()) all.push_back(p);
  return all;
}

// ------------------------------------------------------------ hooks

void RegisterListenDruck() {
  SalesMasterdataSlots().Artikel.Drucken = [](TDMArtikel& artikel) {
    // The list is declared before the dialog so that it is destroyed after it: the dialog's
    // destructor still clears the handlers on the list. exec() blocks, so both stay alive while
    // printing.
    TMemTablePipeline list("Artikel", artikel.Artikel);
    TFormReportArtikel form(artikel.Main(), Form1Sales);
    form.Execute(&list, artikel.FormularID, nullptr, 0);
    form.exec();
  };
}

void DruckeProjektliste(QWidget* parent, TDMMain& dm, TDMProjekte& projekte) {
  TProjektListePipeline list(projekte);
  // As with the articles, the dialog is destroyed before the list it has hooked.
  TFormReportProjekte form(dm, parent);
  form.Execute(&list, projekte.FormularID(), nullptr, 0);
  form.exec();
}

}  // namespace kelmoria
