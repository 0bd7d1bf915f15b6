#include "UnitReportListen.h"

#include "MemTable.h"
#include "SalesMasterdataSlots.h"
#include "SalesOrdersSlots.h"
#include "Translation.h"
#include "Unit1Sales.h"
#include "UnitDMArtikel.h"
#include "UnitDMProjekte.h"
#include "UnitMasterdataDB.h"

namespace kelmoria {

namespace {

std::string Text(const db::TValue& v) {
  if (const auto* s = std::get_if<std::string>(&v)) return masterdata::TrimRight(*s);
  return {};
}

void BindKey(report::TQueryPipeline& p, const std::string& key) {
  p.Bind = [&key](db::TStatement& s) {
    for (std::size_t i = 0; i < s.ParamCount(); ++i) s.Param(i).SetString(key);
  };
}

std::string AnschriftSql(const char* flag) {
  return std::string(
             "select a.ANREDE as \"Anrede\", a.TITEL as \"Titel\", a.NAME1 as \"Name 1\", a.NAME2 as \"Name 2\", "
             "a.NAME3 as \"Name 3\", a.STRASSE as \"Strasse\", o.PLZ as \"Postleitzahl\", o.ORT as \"Wohnort\", "
             "o.LAND as \"Land\", a.POSTFACH as \"Postfach\", a.TELEFON1 as \"Tel.1\", a.TELEFON2 as \"Tel.2\", "
             "a.MOBILFUNK as \"Mobilfunk\", a.FAX as \"Fax\", a.E_MAIL1 as \"E-Mail 1\", a.E_MAIL2 as \"E-Mail 2\", "
             "a.BEMERKUNG as \"Bemerkung\" from T_ADR_ANSCHRIFTEN a join T_ADR_ORT o on a.LAND_PLZ_ORT = o.ID "
             "where a.ADR_ID = ? and a.") +
         flag + " = 'J' order by a.ID";
}

const char* const kArtikelSql =
    "select a.ID as \"Artikel ID\", a.ARTIKELNUMMER_E as \"Artikelnummer\", a.ARTIKELNUMMER_H as "
    "\"Lieferantenartikelnummer\", a.ARTIKELTYP as \"Artikeltyp\", w.NAME as \"Warengruppe\", a.MATCHCODE as "
    "\"Matchcode\", a.KURZTEXT as \"Kurztext\", a.TEXT_STAMM as \"Artikeltext\", a.TEXT_VARI as \"Variantentext\", "
    "a.TEXT_USER as \"Benutzertext\", a.KALK_ART as \"Kalkulationsart\", a.AUFSCHLAGSBASIS as \"Aufschlagsbasis\", "
    "a.PROZ_AUFSCHLAG as \"proz. Aufschlag\", a.PROZ_EK as \"proz. EK Preis\", a.PROZ_VK as \"proz. VK Preis\", "
    "a.PROZ_LIEFER as \"proz. Lieferaufschlag\", a.PROZ_MONTAGE as \"proz. Montageaufpreis\", a.PROZ_VERTRAGEN as "
    "\"proz. Vertrageaufschlag\", a.PROZ_MWST as \"proz. MwSt\", a.PROZ_AUFPREIS as \"proz. Aufpreis\", "
    "a.PREIS_LISTE as \"Listenpreis EUR\", a.PREIS_LISTE1 as \"Listenpreis\", a.PREIS_ZUSCHLAG as \"Preis Zuschlag\", "
    "a.PREIS_EK as \"Preis EK EUR\", a.PREIS_EK1 as \"Preis EK\", a.PREIS_VK as \"Preis VK\", a.PREIS_BRUTTO as "
    "\"Preis Brutto\", a.PREIS_LIEFER as \"Preis Lieferung\", a.PREIS_VERTRAGEN as \"Preis Vertragen\", "
    "a.PREIS_MONTAGE as \"Preis Montage\", a.PREIS_MWST as \"Preis MwSt\", a.PREIS_ERLOES as \"Preis Erloes\", "
    "a.PREIS_ERLOES1 as \"Preis Erloes 1\", a.PREIS_AUFSCHLAG as \"Preis Aufschlag\", a.WAEHRUNGSKUERZEL as "
    "\"Waehrung\", a.WAEHRUNGSFAKTOR as \"Waehrungsfaktor\", a.ANZAHL as \"Anzahl\", a.BILD as \"Bild\", a.INFO1 as "
    "\"Infotext 1\", a.INFO2 as \"Infotext 2\", a.INFO3 as \"Infotext 3\", a.M_X as \"Mass X\", a.M_Y as \"Mass Y\", "
    "a.M_Z as \"Mass Z\", a.GEWICHT as \"Gewicht\", a.MENGE as \"Menge\", a.MENGENEINHEIT as \"Mengeneinheit\", "
    "a.BERECHNUNGSART as \"Berechnungsart\", a.LAGERFAEHIG as \"Lagerfaehig\", a.GESPERRT as \"Gesperrt\", "
    "a.SPERRBEMERKUNG as \"Sperrbemerkung\" from T_ART a left join T_ART_WARENGRUPPE w on a.WARENGRUPPE = w.ID "
    "where a.ID = ?";

// ZBM and ZLM share one caption; the second is told apart by a suffix, so
// templates that name the caption read the first.
const char* const kLagerSql =
    "select bl.ID as \"Lager ID\", bl.ZBM as \"zu liefernde Menge\", bl.BEM as \"bestellte Menge\", bl.GEM as "
    "\"gelieferte Menge\", bl.ZLM as ZLM, bl.LAM as \"Lagermenge\", l.NAME as \"Lagername\" from T_BESTELL_LAGER bl "
    "join T_ART_LAGER l on bl.LAGER_ID = l.ID where bl.ART_ID = ? order by l.NAME, bl.ID";

// a supplier row whose condition row is missing is listed all the same
const char* const kLieferantSql =
    "select ak.ADR_ID as \"Adresse ID Lieferant\", ak.ARTIKELNUMMER as \"Artikelnummer\", k.AUFSCHLAGBASIS as "
    "\"Aufschlagsbasis\", ak.DEFAULTL as \"Default Lieferant\", k.KALKART as \"Kalkulationsart\", ak.PREIS_EK as "
    "\"EK Preis\", ak.PREIS_LISTE as \"Listenpreis\", k.PROZ_AUFPREIS as \"proz. Aufpreis\", k.PROZ_AUFSCHLAG as "
    "\"proz. Aufschlag\", k.PROZ_EK as \"proz. EK PReis\", k.PROZ_LIEFER as \"proz. Lieferaufschlag\", "
    "k.PROZ_MONTAGE as \"proz. Montageaufpreis\", k.PROZ_VERTRAGEN as \"proz. Vertrageaufschlag\" from "
    "T_ART_KONDITIONEN ak left join T_KONDITIONEN k on ak.KONDITION_ID = k.ID where ak.ART_ID = ? order by "
    "ak.DEFAULTL, ak.ID";  // the default supplier ('J') first

const char* const kAdresskopfSql =
    "select ID as \"Adresse ID\", ADRESSNUMMER as \"Adressnummer\", MATCHCODE as \"Matchcode\", INFO1 as "
    "\"Infotext 1\", INFO2 as INFO2, INFO3 as \"Infotext 3\" from T_ADR where ID = ?";

}  // namespace

// ------------------------------------------------------------ list pipelines

TMemTablePipeline::TMemTablePipeline(std::string name, memtable::TMemTable& t) : t_(t) { SetName(std::move(name)); }

std::vector<std::string> TMemTablePipeline::FieldNames() const {
  std::vector<std::string> names;
  for (const auto& f : t_.Fields()) names.push_back(f.Name);
  return names;
}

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
      ppArtikeldetails("Artikeldetails", kArtikelSql),
      ppStammlager("Stammlager", kLagerSql),
      ppArtikelLieferant("Artikel_Lieferant", kLieferantSql),
      ppAdresskopfLieferant("Adresskopf_Lieferant", kAdresskopfSql),
      ppLieferanschriftLieferant("Lieferanschrift_Lieferant", AnschriftSql("LI_ANSCHRIFT")),
      ppRechnungsanschriftLieferant("Rechnungsanschrift_Lieferant", AnschriftSql("RE_ANSCHRIFT")) {
  setWindowTitle(QString::fromStdString(_("Drucken")));
  ppStammlager.Captions = {{"ZLM", "zu liefernde Menge_1"}};
  // Firebird drops the trailing blank of the caption as an alias
  ppAdresskopfLieferant.Captions = {{"INFO2", "Infotext 2 "}};
  for (auto* p : {&ppArtikeldetails, &ppStammlager, &ppArtikelLieferant}) BindKey(*p, artID_);
  for (auto* p : {&ppAdresskopfLieferant, &ppLieferanschriftLieferant, &ppRechnungsanschriftLieferant})
    BindKey(*p, adrID_);
  ppArtikelLieferant.RecordChanged.push_back([this] { LieferantChanged(); });
}

TFormReportArtikel::~TFormReportArtikel() {
  if (hooked_) hooked_->RecordChanged.clear();
}

void TFormReportArtikel::MainRecordChanged() {
  artID_ = ppDBPipeline1 ? Text(ppDBPipeline1->Value("ID")).substr(0, 30) : std::string();
  ppArtikeldetails.Open();
  ppStammlager.Open();
  ppArtikelLieferant.Open();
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
  TCustomReportForm::Execute(mainData, formularID, transaction, vorgangsart);
  for (auto* p : {&ppArtikeldetails, &ppStammlager, &ppArtikelLieferant, &ppAdresskopfLieferant,
                  &ppLieferanschriftLieferant, &ppRechnungsanschriftLieferant})
    p->SetTransaction(FTransaction);
  if (mainData) {
    mainData->RecordChanged.push_back([this] { MainRecordChanged(); });
    hooked_ = mainData;
  }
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
      ppProjektDetail("Projekt_Detail",
                      "select KUNDEN_ID as \"Kunden ID\", BEARBEITER_ID as \"Bearbeiter ID\", VERTRETER_ID as "
                      "\"Vertreter ID\", PROJ_IDENT as \"Projektnummer\", MATCHCODE as \"Matchcode\", TITEL as "
                      "\"Titel\", BESCHREIBUNG as \"Beschreibung\", ARCHIV as \"Archiv\" from T_PROJ where ID = ?"),
      ppVorgangDetail(
          "Vorgang_Detail",
          "select v.ID as \"Vorgang ID\", v.PROJ_ID as \"Projekt ID\", v.KUNDEN_ID as \"Kunden ID\", v.VERTRETER_ID "
          "as \"Vertreter ID\", v.BEARBEITER_ID as \"Bearbeiter ID\", va.VORGANGSART as \"Vorgangsart\", "
          "v.VORGANGSNUMMER as \"Vorgangsnummer\", v.MATCHCODE as \"Matchcode\", v.TITEL as \"Titel\", "
          "v.BESCHREIBUNG as \"Beschreibung\", vt.TEXT as \"Vortext\", nt.TEXT as \"Nachtext\", v.BACKUP_DATUM as "
          "\"Backup Datum\", v.BACKUP_STATUS as \"Backupstatus\", v.VORGANGSSTATUS as \"Vorgangsstatus\", v.DATUM "
          "as \"Datum\", v.ARCHIV as \"Archiv\" from T_VORGANG v join T_VORGANG_ARTEN va on v.VORGANGSART = va.ID "
          "left join T_TXT vt on v.VORTEXT = vt.ID left join T_TXT nt on v.NACHTEXT = nt.ID where v.PROJ_ID = ? "
          "order by v.VORGANGSART desc, v.VORGANGSNUMMER, v.ID"),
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
  FKunde->LoadAdresse(FTransaction, Text(ppProjektDetail.Value("Kunden ID")), raKunde);
  FBearbeiter->LoadAdresse(FTransaction, Text(ppProjektDetail.Value("Bearbeiter ID")), raBearbeiter);
  FVertreter->LoadAdresse(FTransaction, Text(ppProjektDetail.Value("Vertreter ID")), raVertreter);
  ppVorgangDetail.Open();
}

void TFormReportProjekte::Execute(report::TReportPipeline* mainData, int formularID, db::TTransaction* transaction,
                                  int vorgangsart) {
  TCustomReportForm::Execute(mainData, formularID, transaction, vorgangsart);
  for (auto* p : {&ppProjektDetail, &ppVorgangDetail}) p->SetTransaction(FTransaction);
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
    TMemTablePipeline list("Artikel", artikel.Artikel);
    TFormReportArtikel form(artikel.Main(), Form1Sales);
    form.Execute(&list, artikel.FormularID, nullptr, 0);
    form.exec();
  };
  SalesOrdersSlots().ProjekteDrucken = [](QWidget* parent, TDMMain& dm, TDMProjekte& projekte) {
    TProjektListePipeline list(projekte);
    TFormReportProjekte form(dm, parent);
    form.Execute(&list, projekte.FormularID(), nullptr, 0);
    form.exec();
  };
}

}  // namespace kelmoria
