/*
 * Gathers what a printed sales document needs and exposes it as pipelines for the reports. SQL
 * queries keyed by the document feed source_, a flat line table with computed fields, which
 * TReportOption then turns into Zeilen, the rows that reports and file exports walk through.
 * Several pipelines depend on a current row: ArtikelDetail follows Zeilen, while the supplier
 * address and supplier sums follow HerstellerUebersicht. LoadAdressen has to run before
 * LoadVorgangsdaten, because building the lines uses FWaehrung and the cash discount uses the
 * customer's payment terms. VorgangGedruckt stands apart from the class and does the bookkeeping
 * once a print is done.
 */
#include "UnitVorgangDruck.h"

#include "ReportText.h"
#include "TextCodec.h"
#include "Translation.h"
#include "UnitDMKopien.h"
#include "UnitDMLager.h"
#include "UnitDMMain.h"
#include "UnitDMVorgang.h"
#include "UnitLineExport.h"
#include "UnitMessages.h"

namespace kelmoria {

namespace {

// Limit passed to Utf8Left for the joined plain text of one line.
constexpr std::size_t kPlainTextLength = 10000;

// The left joins keep lines that have no stock order or article, and such a line simply has null
// in those columns. The line's own KURZTEXT wins, and the article's is used only where that is
// null. "Parent" carries its alias in the SQL text and is paired with -1 instead of a caption
// number; BuildSource reads it under exactly that name.
std::string QuelleSql() {
  return "select " +
         CaptionColumns({{"p.ID", 229}, {"p.\"POSITION\"", 205}, {"p.TYP", 206}, {"p.ARTIKELNUMMER", 207},
                         {"p.ARTIKELNUMMER_H", 208}, {"coalesce(p.KURZTEXT, a.KURZTEXT)", 209},
                         {"p.BESCHREIBUNG", 210}, {"p.BESCHREIBUNG_E", 211}, {"p.MENGE", 212},
                         {"p.MENGENEINHEIT", 213}, {"p.MENGE_A", 214}, {"p.LISTENPREIS", 215}, {"p.VKPREIS", 216},
                         {"p.ZUSCHLAGPREIS", 217}, {"p.GESAMTPREIS", 218}, {"p.GESAMTERLOES", 219}, {"p.RABATT", 220},
                         {"p.BILD", 221}, {"p.ALTERNATIV", 222}, {"p.\"OPTIONAL\"", 223}, {"p.FOS_KUERZEL", 224},
                         {"p.STATUS", 225}, {"p.BESCHREIBUNG_V", 226}, {"bl.ZLM", 230}, {"a.PREIS_EK1", 231},
                         {"p.SONDERANFERTIGUNG", 227}, {"p.REINIT_STRING", 228}, {"vz.O_GEBAEUDE", 232},
                         {"vz.O_ETAGE", 233}, {"vz.O_RAUM", 234}, {"vz.INVENTAR_NR", 235},
                         {"p.PARENT as \"Parent\"", -1}}) +
         " from P_SELECT_VORGANGSZEILEN(?) p left join T_VORGANGSZEILEN vz on vz.ID = p.ID left join T_BESTELL_LAGER "
         "bl on bl.ID = vz.BESTELL_LAGER_NR left join T_ART a on a.ID = p.ART_ID";
}

// The key is the document line, not the article. The inner join on T_ART means a line without an
// article yields no row. The joins on conditions and addresses could multiply the article, so
// "first 1" holds the result to one row per line.
std::string ArtikelDetailSql() {
  return "select first 1 " +
         CaptionColumns({{"a.ID", 78}, {"a.ARTIKELNUMMER_E", 79}, {"a.ARTIKELNUMMER_H", 80}, {"a.ARTIKELTYP", 81},
                         {"g.NAME", 77}, {"a.MATCHCODE", 82}, {"a.KURZTEXT", 83}, {"a.TEXT_STAMM", 84},
                         {"a.TEXT_VARI", 85}, {"a.TEXT_USER", 86}, {"a.KALK_ART", 87}, {"a.AUFSCHLAGSBASIS", 88},
                         {"a.PROZ_AUFSCHLAG", 89}, {"a.PROZ_EK", 90}, {"a.PROZ_VK", 91}, {"a.PROZ_LIEFER", 92},
                         {"a.PROZ_MONTAGE", 93}, {"a.PROZ_VERTRAGEN", 94}, {"a.PROZ_MWST", 95},
                         {"a.PROZ_AUFPREIS", 96}, {"a.PREIS_LISTE", 97}, {"a.PREIS_LISTE1", 98},
                         {"a.PREIS_ZUSCHLAG", 99}, {"a.PREIS_EK", 100}, {"a.PREIS_EK1", 101}, {"a.PREIS_VK", 102},
                         {"a.PREIS_BRUTTO", 103}, {"a.PREIS_LIEFER", 104}, {"a.PREIS_VERTRAGEN", 105},
                         {"a.PREIS_MONTAGE", 106}, {"a.PREIS_MWST", 107}, {"a.PREIS_ERLOES", 108},
                         {"a.PREIS_ERLOES1", 109}, {"a.PREIS_AUFSCHLAG", 110}, {"a.WAEHRUNGSKUERZEL", 111},
                         {"a.WAEHRUNGSFAKTOR", 112}, {"a.ANZAHL", 113}, {"a.BILD", 114}, {"a.INFO1", 115},
                         {"a.INFO2", 116}, {"a.INFO3", 117}, {"a.M_X", 118}, {"a.M_Y", 119}, {"a.M_Z", 120},
                         {"a.GEWICHT", 121}, {"a.MENGE", 122}, {"a.MENGENEINHEIT", 123}, {"a.BERECHNUNGSART", 124},
                         {"a.LAGERFAEHIG", 125}, {"a.GESPERRT", 126}, {"a.SPERRBEMERKUNG", 127},
                         {"ad.ADRESSNUMMER", 128}, {"ad.MATCHCODE", 129}, {"ad.INFO1", 130}, {"ad.INFO2", 131},
                         {"ad.INFO3", 132}, {"an.ANREDE", 133}, {"an.TITEL", 134}, {"an.NAME1", 135},
                         {"an.NAME2", 136}, {"an.NAME3", 137}}) +
         " from T_VORGANGSZEILEN vz join T_ART a on a.ID = vz.ART_ID left join T_ART_WARENGRUPPE g on g.ID = "
         "a.WARENGRUPPE left join T_ART_KONDITIONEN k on k.ART_ID = a.ID and k.DEFAULTL = 'J' left join T_ADR ad on "
         "ad.ID = k.ADR_ID left join T_ADR_ANSCHRIFTEN an on an.ADR_ID = ad.ID and an.RE_ANSCHRIFT = 'J' "
         "where vz.ID = ?";
}

// Ordering by ADR_ID first puts all conditions of one supplier next to each other, so
// HerstellerGewechselt can skip reloading while the cursor stays within the same supplier.
const char* const kHerstellerUebersicht =
    "select distinct k.ADR_ID, c.KALKART, c.AUFSCHLAGBASIS, c.PROZ_EK, c.PROZ_AUFSCHLAG, c.PROZ_AUFPREIS, "
    "c.PROZ_LIEFER, c.PROZ_VERTRAGEN, c.PROZ_MONTAGE, c.PROZ_VK from T_VORGANG_KONDITIONEN k "
    "join T_KONDITIONEN c on c.ID = k.KONDITION_ID where k.VORGANG_ID = ? order by k.ADR_ID, c.KALKART, "
    "c.AUFSCHLAGBASIS";

// Over the top-level articles of the lines that count (neither alternative
// nor optional) whose default supplier is the one asked for.
std::string HerstellerSummenSql() {
  // The parameters are the supplier first, then the document, and the Bind in the constructor
  // relies on that order. The coalesce turns "no matching line" into 0. Worked example for the
  // last two columns: with ERLOES 500, LIEFER 20, VERTRAGEN 10, MONTAGE 70 and MENGE 2, the costs
  // come to 200 and the remainder to 800.
  return "select " +
         CaptionColumns({{"coalesce(sum(a.PREIS_EK1 * vz.MENGE), 0)", 143},
                         {"coalesce(sum(a.PREIS_VK * vz.MENGE), 0)", 144},
                         {"coalesce(sum(a.PREIS_ERLOES * vz.MENGE), 0)", 145},
                         {"coalesce(sum(a.PREIS_ERLOES1 * vz.MENGE), 0)", 146},
                         {"coalesce(sum(a.PREIS_LIEFER * vz.MENGE), 0)", 147},
                         {"coalesce(sum(a.PREIS_VERTRAGEN * vz.MENGE), 0)", 148},
                         {"coalesce(sum(a.PREIS_MONTAGE * vz.MENGE), 0)", 149},
                         {"coalesce(sum((a.PREIS_LIEFER + a.PREIS_VERTRAGEN + a.PREIS_MONTAGE) * vz.MENGE), 0)", 150},
                         {"coalesce(sum((a.PREIS_ERLOES - a.PREIS_LIEFER - a.PREIS_VERTRAGEN - a.PREIS_MONTAGE) * "
                          "vz.MENGE), 0)",
                          151}}) +
         " from T_VORGANGSZEILEN vz join T_ART a on a.ID = vz.ART_ID join T_ART_KONDITIONEN k on k.ART_ID = a.ID and "
         "k.DEFAULTL = 'J' where k.ADR_ID = ? and vz.VORGANG_ID = ? and vz.ALTERNATIV = 'N' and vz.\"OPTIONAL\" = 'N' "
         "and a.PARENT is null";
}

// Fields computed on every source line.
const char* const kWaehrung = "Waehrung";
// Holds "%" on article lines and is empty on others.
const char* const kProzent = "Prozent";
// The line's RTF texts joined as plain text; ExportASCII reads it again under this name.
const char* const kPlain = "Beschreibung_Plain_Text";
const char* const kHinweis = "Zeilenhinweis";  // "Alternativ" / "Optional" mark and the discount
const char* const kSumme = "Summenbetrag";     // what the carried sums add up

// Sets all parameters of the statement to the same key. The lambda keeps the pointer and reads the
// key when the query is bound, so changing vorgangID_ and reopening is enough to switch documents.
// The key object must outlive the pipeline.
void BindKey(report::TQueryPipeline& p, const TUID* key) {
  p.Bind = [key](db::TStatement& s) {
    for (std::size_t i = 0; i < s.ParamCount(); ++i) s.Param(i).SetString(key->str());
  };
}

}  // namespace

// The key function is merely stored here and first called on a read, so it may refer to objects
// that are constructed later. Because Bind captures this, the object must stay at its address.
TFolgePipeline::TFolgePipeline(std::string name, std::string sql, std::function<std::string()> key)
    : TQueryPipeline(std::move(name), std::move(sql)), key_(std::move(key)) {
  // Follow alone decides when the query runs again, so rewinding must not trigger a run of its
  // own.
  ReopenOnFirst = false;
  // Dereferences opened_, which is why Follow has to store the key before it calls Open.
  Bind = [this](db::TStatement& st) { st.Param(0).SetString(*opened_); };
}

// Compares the current key with the one last opened and runs the query only when they differ. Ten
// reads on a line with key A cost one query, and moving on to key B costs one more. An unset
// opened_ differs even from an empty key, so the first read after construction or Forget does run
// the query. The const_cast is needed because Value and Eof are const, yet may have to open.
void TFolgePipeline::Follow() const {
  std::string key = key_();
  if (opened_ == key) return;
  opened_ = std::move(key);
  const_cast<TFolgePipeline*>(this)->Open();
}

db::TValue TFolgePipeline::Value(const std::string& field) const {
  Follow();
  return TQueryPipeline::Value(field);
}

bool TFolgePipeline::Eof() const {
  Follow();
  return TQueryPipeline::Eof();
}

// Following first makes sure the rewind applies to the rows of the current key, not to those of
// the previous one.
void TFolgePipeline::First() {
  Follow();
  TQueryPipeline::First();
}

// ArtikelDetail is initialised before Zeilen, but its lambda touches Zeilen only when a field is
// read, by which time the whole object exists. The callbacks below capture this or the address of
// a member, which is one reason the class must not be copied.
TVorgangDruck::TVorgangDruck(db::TTransaction* transaction)
    : Detail("Vorgang_Detail",
             "select " +
                 CaptionColumns({{"v.ID", 48}, {"v.PROJ_ID", 49}, {"v.KUNDEN_ID", 50}, {"v.VERTRETER_ID", 51},
                                 {"v.BEARBEITER_ID", 52}, {"va.VORGANGSART", 53}, {"v.VORGANGSNUMMER", 54},
                                 {"v.MATCHCODE", 55}, {"v.TITEL", 56}, {"v.BESCHREIBUNG", 57}, {"vt.TEXT", 58},
                                 {"nt.TEXT", 59}, {"v.BACKUP_DATUM", 60}, {"v.BACKUP_STATUS", 61},
                                 {"v.VORGANGSSTATUS", 62}, {"v.DATUM", 63}, {"v.ARCHIV", 64},
                                 {"v.LIEFERTERMIN as \"Liefertermin\"", -1}}) +
                 " from T_VORGANG v join T_VORGANG_ARTEN va on va.ID = v.VORGANGSART left join T_TXT vt on vt.ID = "
                 "v.VORTEXT left join T_TXT nt on nt.ID = v.NACHTEXT where v.ID = ?"),
      Mwst("Vorgang_Gesamtpreise",
           "select " +
               CaptionColumns({{"GESAMTNETTO", 168}, {"GESAMTNETTO_R", 169}, {"RABATT", 170}, {"MWST", 171},
                               {"GESAMTBRUTTO", 172}, {"GESAMTBRUTTO_R", 173},
                               {"GESAMTBRUTTO_R - GESAMTNETTO_R", 174}}) +
               " from T_VORGANG_MWST where VORGANG_ID = ? order by MWST"),
      Gesamtwerte(
          "Vorgang_Gesamtwerte",
          "select " +
              CaptionColumns({{"GESAMTPREIS_NETTO", 175}, {"GESAMTPREIS_BRUTTO", 176}, {"GESAMTPREIS_STEUER", 177},
                              {"GESAMTPREIS_ERLOES", 178}, {"GESAMTPREIS_LIEFER", 179},
                              {"GESAMTPREIS_VERTRAGEN", 180}, {"GESAMTPREIS_MONTAGE", 181},
                              {"GESAMTPREIS_AUSCHLAG", 182}, {"GESAMTPREIS_EK", 183}, {"GESAMTPREIS_ERLOES1", 184}}) +
              " from P_SELECT_GESAMTWERTE(?)"),
      Bilder("Bilder", "select BMP2D, JPG2D from T_PLANUNGEN where VORGANG_ID = ? order by ID"),
      Quelle("Vorgangszeilen_Quelle", QuelleSql()),
      ArtikelDetail("Artikeldetails", ArtikelDetailSql(),
                    [this] { return ValueText(Zeilen.Value("Vorgangszeile ID")); }),
      Zeilen("Vorgangszeilen"),
      Skonto("SkontoBetrag"),
      VorgangAB("Vorgang_AB"),
      Auftrag("Vorgang_Auftrag"),
      BestellungVomKunden("Vorgang_BestellungVomKunden"),
      Lieferschein("Vorgang_Lieferschein"),
      HerstellerUebersicht("HerstellerUebersicht"),
      HerstellerUebersichtSummen("HerstellerUebersichtSummen", HerstellerSummenSql()),
      transaction_(transaction),
      herstellerQuelle_("HerstellerUebersicht_Quelle", kHerstellerUebersicht),
      source_("Vorgangszeilen") {
  // These six queries depend on nothing but the document key. LoadVorgangsdaten and
  // FillHerstellerUebersicht open them explicitly, so a report rewinding them should not run them
  // again.
  for (auto* p : {&Detail, &Mwst, &Gesamtwerte, &Bilder, &Quelle, &herstellerQuelle_}) {
    BindKey(*p, &vorgangID_);
    p->ReopenOnFirst = false;
  }
  HerstellerUebersichtSummen.ReopenOnFirst = false;
  // Two different keys are needed here, so BindKey does not fit. The order must match the
  // placeholders in HerstellerSummenSql.
  HerstellerUebersichtSummen.Bind = [this](db::TStatement& s) {
    s.Param(0).SetString(herstellerID_.str());
    s.Param(1).SetString(vorgangID_.str());
  };
  // Ties the supplier data to the cursor: when the overview changes row, the matching address and
  // sums are loaded.
  HerstellerUebersicht.RecordChanged.push_back([this] { HerstellerGewechselt(); });
  // The rows added in FillSkonto and FillVorgaenger are positional, so a change to these field
  // lists must be made there as well.
  Skonto.SetFields({"SkontoNetto", "SkontoBrutto", "SkontoNettoDiff", "SkontoBruttoDiff"});
  VorgangAB.SetFields({"AB Nummer", "BK Nummer", "Lieferwoche (KW)"});
  for (auto* p : {&Auftrag, &BestellungVomKunden, &Lieferschein})
    p->SetFields({"Vorgangsnummer", "Matchcode", "Datum", "Lieferdatum", "Lieferwoche"});
  FKunde = std::make_unique<TDMReportAdressen>();
  FBearbeiter = std::make_unique<TDMReportAdressen>();
  FVertreter = std::make_unique<TDMReportAdressen>();
  FHersteller = std::make_unique<TDMReportAdressen>();
  SetTransaction(transaction);
}

TVorgangDruck::~TVorgangDruck() = default;

void TVorgangDruck::SetTransaction(db::TTransaction* transaction) {
  transaction_ = transaction;
  // The list type is spelled out because ArtikelDetail is a TFolgePipeline and the pointer types
  // would otherwise not agree. The client data sets are filled in memory and need no transaction.
  // A new query pipeline has to be added here too.
  for (report::TQueryPipeline* p :
       std::initializer_list<report::TQueryPipeline*>{&Detail, &Mwst, &Gesamtwerte, &Bilder, &Quelle, &ArtikelDetail,
                                                      &herstellerQuelle_, &HerstellerUebersichtSummen})
    p->SetTransaction(transaction);
}

// Takes the role keys from the main row in h. In planning-only mode the BEARBEITER_ID also fills
// the representative's role. The supplier starts with an empty key, since HerstellerGewechselt
// fills it later from the overview.
void TVorgangDruck::LoadAdressen(const report::TReportPipeline& h, bool nurPlanung) {
  auto key = [&](const char* f) { return ValueText(h.Value(f)); };
  FKunde->LoadAdresse(transaction_, key("KUNDEN_ID"), raKunde);
  try {
    // The customer's currency is copied into FWaehrung, from where BuildSource writes it into the
    // article lines. Loading another customer later does not change lines already built.
    auto& w = *FKunde->ppDBPipelineWaehrung;
    w.First();
    FWaehrung = w.Eof() ? std::string() : ValueText(w.Value("Waehrungskuerzel"));
  } catch (const std::exception&) {
    // without a currency row the lines show none
  }
  FBearbeiter->LoadAdresse(transaction_, key("BEARBEITER_ID"), raBearbeiter);
  FVertreter->LoadAdresse(transaction_, key(nurPlanung ? "BEARBEITER_ID" : "VERTRETER_ID"), raVertreter);
  FHersteller->LoadAdresse(transaction_, {}, raLieferant);
}

std::string TVorgangDruck::Vorgangsnummer() const { return ValueText(Detail.Value("Vorgangsnummer")); }

// Reads the current row of Detail, so LoadVorgangsdaten must have opened it before.
std::string TVorgangDruck::DocumentName() const {
  return "Kelmoria " + ValueText(Detail.Value("Vorgangsart")) + " " + Vorgangsnummer() + "  " +
         ValueText(Detail.Value("Titel"));
}

// Copies the rows of Quelle into source_ and appends five computed fields. The values are pushed
// by position, so the order of the emplace_back calls below must be the order of the names in the
// loop that extends fields.
void TVorgangDruck::BuildSource() {
  auto fields = Quelle.FieldNames();
  for (const char* f : {kWaehrung, kProzent, kPlain, kHinweis, kSumme}) fields.emplace_back(f);
  source_.SetFields(fields);
  // Number of fields that come straight from the query. The 5 must match the number of computed
  // names appended above.
  const std::size_t extra = fields.size() - 5;
  for (Quelle.First(); !Quelle.Eof(); Quelle.Next()) {
    std::vector<db::TValue> row;
    row.reserve(fields.size());
    for (std::size_t i = 0; i < extra; ++i) row.push_back(Quelle.Value(fields[i]));
    const bool artikel = ValueInt(Quelle.Value("Vorgangszeilentyp")) == vzArtikel;
    const bool alternativ = ValueText(Quelle.Value("Alternativ")) == "J";
    const bool optional = ValueText(Quelle.Value("Optional")) == "J";
    row.emplace_back(artikel ? FWaehrung : std::string());
    row.emplace_back(artikel ? std::string("%") : std::string());
    std::string plain;
    // Joins up to three texts with line breaks and leaves no blank line for a missing one: "A",
    // empty and "C" become "A", a break and "C". The second empty check catches RTF that has
    // markup but no visible text.
    for (const char* f : {"Beschreibung", "Variantentext", "Eigene Beschreibung"}) {
      const std::string text = ValueText(Quelle.Value(f));
      if (text.empty()) continue;
      std::string p;
      try {
        p = report::RtfToPlainText(text);
      } catch (const std::exception&) {
        // One damaged text stops the whole load. The message names document and position so that
        // the user can find the line.
        throw report::EReportError(report::FormatMsg(
            _("Vorgang „%1“: der Text der Position „%2“ ist beschädigt und kann nicht gedruckt werden."),
            {Vorgangsnummer(), ValueText(Quelle.Value("Position"))}));
      }
      if (p.empty()) continue;
      if (!plain.empty()) plain += '\n';
      plain += p;
    }
    // The cut comes after joining, so the limit covers the three texts together and not each one.
    row.emplace_back(Utf8Left(plain, kPlainTextLength));
    // the mark of an alternative or optional line, and a line's discount, which the printout must show
    std::string hinweis = alternativ ? _("Alternativposition") : optional ? _("Optional") : std::string();
    if (artikel) {
      const Currency rabatt = ValueCurrency(Quelle.Value("Rabatt"));
      // Compares the raw value with zero, so a negative discount is shown as well. On an
      // alternative line the result is the mark, a comma and then the discount.
      if (rabatt.Raw() != 0) {
        if (!hinweis.empty()) hinweis += ", ";
        hinweis += _("Rabatt") + " " + report::FormatValue(db::TValue(rabatt), "#,##0.00 %");
      }
    }
    row.emplace_back(hinweis);
    // Decides whether the line adds to the carried sums; other lines carry zero there but keep
    // their own Gesamtpreis. Lines with a parent are left out: an article of 100 with a child line
    // of 30 and an optional article of 50 adds up to 100.
    const bool zaehlt = artikel && !alternativ && !optional && ValueText(Quelle.Value("Parent")).empty();
    row.emplace_back(zaehlt ? ValueCurrency(Quelle.Value("Gesamtpreis")) : Currency());
    source_.AddRow(std::move(row));
  }
}

// Leaves exactly one row in Skonto. The first two fields are the amounts after the discount, the
// last two the discount itself. With 2 percent, a net amount of 1000 gives 980 and 20, and a gross
// amount of 1190 gives 1166.20 and 23.80.
void TVorgangDruck::FillSkonto() {
  Skonto.Clear();
  Currency p;
  auto& z = *FKunde->ppDBPipelineZahlBed;
  // Without active payment terms, or with none in the set, p stays zero.
  if (z.Active()) {
    z.First();
    if (!z.Eof()) p = ValueCurrency(z.Value("Skonto"));
  }
  Gesamtwerte.First();
  const Currency netto = ValueCurrency(Gesamtwerte.Value("Gesamtpreis Netto"));
  const Currency brutto = ValueCurrency(Gesamtwerte.Value("Gesamtpreis Brutto"));
  auto anteil = [&](Currency amount) { return (amount / 100 * p).RoundTo(4); };
  // Without a discount all four fields are zero, including the first two, which do not fall back
  // to the full amounts.
  if (p == Currency())
    Skonto.AddRow({Currency(), Currency(), Currency(), Currency()});
  else
    Skonto.AddRow({netto - anteil(netto), brutto - anteil(brutto), anteil(netto), anteil(brutto)});
}

// Gives each of the three predecessor sets one row. If the chain holds no such document, a default
// TVorgangBase supplies the values, so a report still finds a row to read.
void TVorgangDruck::FillVorgaenger() {
  auto wert = [](const auto& optional) -> db::TValue {
    if (!optional) return {};
    return *optional;
  };
  std::string nummer[2];
  TClientDataSet* const sets[] = {&Auftrag, &BestellungVomKunden, &Lieferschein};
  const int arten[] = {vaAuftragsbestaetigung, vaBestellungKunde, vaLieferschein};
  for (int i = 0; i < 3; ++i) {
    sets[i]->Clear();
    auto v = FindVorgaenger(transaction_, vorgangID_, arten[i]);
    if (!v) v = std::make_unique<TVorgangBase>();
    // Just the first two numbers are kept, because the VorgangAB row names the order confirmation
    // and the customer's order but not the delivery note.
    if (i < 2) nummer[i] = v->Vorgangsnummer;
    std::optional<std::int32_t> kw;
    if (auto w = v->GetLieferwocheAsVariant()) kw = *w;
    sets[i]->AddRow(
        {v->Vorgangsnummer, v->Matchcode, wert(v->GetDatumAsVariant()), wert(v->GetLieferterminAsVariant()), wert(kw)});
  }
  db::TValue lieferwoche;
  const db::TValue termin = Detail.Value("Liefertermin");
  // The week comes from this document's own delivery date, not from a predecessor's. A date value
  // of 0 counts as not set and leaves the field empty.
  if (const auto* d = std::get_if<TDateTime>(&termin); d && d->Value() != 0) lieferwoche = std::int32_t(IsoWeekOf(*d));
  VorgangAB.Clear();
  VorgangAB.AddRow({nummer[0], nummer[1], lieferwoche});
}

// Uses the vorgangID_ set by LoadVorgangsdaten and opens its query itself, as that query is not in
// the list opened there.
void TVorgangDruck::FillHerstellerUebersicht() {
  herstellerQuelle_.Open();
  auto fields = herstellerQuelle_.FieldNames();
  fields.emplace_back("Preisbasis");
  HerstellerUebersicht.SetFields(fields);
  for (herstellerQuelle_.First(); !herstellerQuelle_.Eof(); herstellerQuelle_.Next()) {
    std::vector<db::TValue> row;
    row.reserve(fields.size());
    // Stops one short of the end, since the last field, Preisbasis, is computed below. An unknown
    // AUFSCHLAGBASIS leaves it empty.
    for (std::size_t i = 0; i + 1 < fields.size(); ++i) row.push_back(herstellerQuelle_.Value(fields[i]));
    const std::string basis = ValueText(herstellerQuelle_.Value("AUFSCHLAGBASIS"));
    std::string text;
    if (basis == "EK_PREIS")
      text = _("Einkaufspreis");
    else if (basis == "LISTEN_PREIS")
      text = _("Listenpreis Hersteller");
    else if (basis == "ZUSCHLAG_PREIS")
      text = _("Listenpreis nach Aufschlag/Abschlag");
    row.emplace_back(text);
    HerstellerUebersicht.AddRow(std::move(row));
  }
  // Two documents can share a supplier while their sums differ. Closing the sums makes the check
  // in HerstellerGewechselt fail, so the move to the first row loads them afresh.
  herstellerID_ = TUID();
  HerstellerUebersichtSummen.Close();
  HerstellerUebersicht.First();
}

void TVorgangDruck::HerstellerGewechselt() {
  const std::string adr = ValueText(HerstellerUebersicht.Value("ADR_ID"));
  // A supplier with several conditions fills several rows. Moving between those changes neither
  // address nor sums, so nothing is loaded.
  if (HerstellerUebersichtSummen.Active() && herstellerID_.str() == adr) return;
  // Must be set before Open, because the Bind of the sums reads it.
  herstellerID_ = TUID(adr);
  FHersteller->LoadAdresse(transaction_, adr, raLieferant);
  HerstellerUebersichtSummen.Open();
}

void TVorgangDruck::LoadVorgangsdaten(const TUID& vorgangID, const TVorgangDruckOptionen& o) {
  // Comes first, as the queries opened next read their key through a pointer to this member.
  vorgangID_ = vorgangID;
  for (auto* p : {&Detail, &Mwst, &Gesamtwerte, &Bilder, &Quelle}) p->Open();
  Detail.First();
  if (Detail.Eof())
    throw report::EReportError(report::FormatMsg(_("Den Vorgang „%1“ gibt es nicht mehr."), {vorgangID}));
  for (const char* f : {"Vortext", "Nachtext"}) {
    try {
      // The result is dropped on purpose: the conversion serves to find damaged text now, with a
      // clear message, before a report is run.
      report::RtfToPlainText(ValueText(Detail.Value(f)));
    } catch (const std::exception&) {
      throw report::EReportError(report::FormatMsg(
          _("Vorgang „%1“: der %2 ist beschädigt und kann nicht gedruckt werden."), {Vorgangsnummer(), _(f)}));
    }
  }
  BuildSource();
  // Tests the source rows, so the options that leave out titles or memos have no say in whether a
  // document counts as empty.
  if (source_.RowCount() == 0)
    throw report::EReportError(
        report::FormatMsg(_("Der Vorgang „%1“ hat keine Zeilen und wird nicht gedruckt."), {Vorgangsnummer()}));
  TReportOption builder;
  builder.FTitelzeilen = o.Titelzeilen;
  builder.FZwischensummen = o.Zwischensummen;
  builder.FMemos = o.Memos;
  builder.FArtikelbilder = o.Artikelbilder;
  builder.FKonfigurationsdetails = o.Konfigurationsdetails;
  builder.FZusammenfassen = static_cast<std::uint8_t>(o.Zusammenfassen);
  // Applies the options to source_ and writes the result to Zeilen, which the reports and both
  // exports read.
  builder.FillLines(source_, Zeilen);
  // The same line keys may now stand for changed article data, and Follow alone would see no
  // difference.
  ArtikelDetail.Forget();
  FillHerstellerUebersicht();
  FillSkonto();
  FillVorgaenger();
}

// Leaves out Quelle and herstellerQuelle_, which merely feed other sets. The pointers refer to
// members and to the address modules, so they are valid only as long as this object lives.
std::vector<report::TReportPipeline*> TVorgangDruck::Pipelines() {
  std::vector<report::TReportPipeline*> all{&Detail,      &Mwst,   &Gesamtwerte, &Bilder,  &ArtikelDetail,
                                            &Zeilen,      &Skonto, &VorgangAB,   &Auftrag, &BestellungVomKunden,
                                            &Lieferschein, &HerstellerUebersicht, &HerstellerUebersichtSummen};
  for (const auto* a : {FKunde.get(), FBearbeiter.get(), FVertreter.get(), FHersteller.get()})
    for (auto* p : a->Pipelines()) all.push_back(p);
  return all;
}

// Works on the lines already built, so LoadVorgangsdaten must have run. TBPExport gets pointers to
// Zeilen and Detail, not copies.
void TVorgangDruck::ExportBueroPlus(const std::string& fileName, const TBPOptionen& o) {
  TBPExport bp;
  bp.FileName = fileName;
  bp.Zeilen = &Zeilen;
  bp.Vorgang = &Detail;
  bp.Vorgangsname = o.Vorgangsname;
  bp.BPArtikelnummer = o.Artikelnummer;
  bp.HerstArtNrInText = o.HerstArtNrInText;
  bp.MitHerstellerkuerzel = o.MitHerstellerkuerzel;
  Detail.First();
  bp.Execute();
}

void TVorgangDruck::ExportASCII(const std::string& fileName, const TASCIIOptionen& o) {
  TqvoASCIIExport ascii(o.Trennzeichen);
  // Moving through Zeilen also moves ArtikelDetail, whose key is the current line, so art() reads
  // the article of the line being written.
  for (Zeilen.First(); !Zeilen.Eof(); Zeilen.Next()) {
    auto v = [&](const char* f) { return Zeilen.Value(f); };
    auto art = [&](const char* f) { return ValueCurrency(ArtikelDetail.Value(f)); };
    // Starts afresh from the option for each line, so that the appended code does not pile up from
    // line to line.
    std::string sammel = o.Sammelartikelnummer;
    if (o.KuerzelAdd) sammel += ValueText(v("FOS - Kuerzel"));
    const int typ = ValueInt(v("Vorgangszeilentyp"));
    std::string text;
    // Memos export their plain text, titles and subtotals their short text. Other lines export the
    // plain text, preceded on request by the manufacturer's article number on a line of its own.
    if (typ == vzMemo) {
      text = ValueText(v(kPlain));
    } else if (typ == vzTitel || typ == vzZwischensumme) {
      text = ValueText(v("Kurztext"));
    } else {
      if (o.ArtInText) text = ValueText(v("Artikelnummer Hersteller"));
      const std::string plain = ValueText(v(kPlain));
      if (!plain.empty()) text += (text.empty() ? "" : "\n") + plain;
    }
    // Passes Gesamtpreis rather than Summenbetrag, so an alternative line is written with its
    // price and marked by the flag near the end.
    ascii.AddLine(o.Vorgangsname, ValueText(v("Position")), ValueCurrency(v("Gesamtpreis")),
                  ValueText(v("Artikelnummer Hersteller")), ValueText(ArtikelDetail.Value("Waehrung")),
                  art("proz. MwSt"), art("Preis EK"), ValueCurrency(v("VK Preis")), art("proz. VK Preis"),
                  art("proz. EK Preis"), ValueCurrency(v("Listenpreis")), ValueInt(v("Menge")),
                  ValueText(v("Mengeneinheit")), sammel, text, ValueText(v("Sonderanfertigung")) == "J",
                  ValueText(v("Alternativ")) == "J", typ);
  }
  ascii.SaveToFile(fileName);
}

bool VorgangGedruckt(TDMMain& dm, const TUID& vorgangID, db::TTransaction* editor, const TArchivFrage& archivieren) {
  // the editor books only when the tenant asks for it, and never in the planning-only mode
  if (editor && ((qvoConfig && qvoConfig->ForceSalesLight) || !dm.GetSettings().GetBool("RECHNUNG_DRUCK_BUCHEN", false)))
    return false;
  // Started only when no editor transaction was handed in; otherwise t refers to the editor's and
  // this one stays unused.
  db::TTransaction mine(&dm.IBDatabase1);
  db::TTransaction& t = editor ? *editor : mine;
  if (!t.Active()) t.Start();  // the editor's own transaction: its save commits or discards it
  int art = 0, status = 0;
  std::string archiv, projekt;
  {
    db::TStatement st(&t, "select VORGANGSART, VORGANGSSTATUS, ARCHIV, PROJ_ID from T_VORGANG where ID = ?");
    st.Param(0).SetString(vorgangID.str());
    // A document that no longer exists ends the call before anything is posted or logged.
    if (!st.Open()) return false;
    art = st.Field(0).AsInt32();
    status = st.Field(1).AsInt32();
    archiv = st.Field(2).AsString();
    projekt = st.Field(3).AsString();
    st.Close();
  }
  const bool aktiv = archiv == "N";
  if (editor && !aktiv) return false;
  // an archived document keeps its postings and its status; the print is logged all the same
  if (aktiv) {
    TDMLager lager(dm);
    if (art == vaGutschrift) lager.GutschriftBuchen(&t, vorgangID);
    // An invoice goes through both postings, the delivery note's first and then its own. A
    // delivery note gets just the first, a credit note just the one above.
    if (art == vaRechnung || art == vaLieferschein) lager.LieferscheinBuchen(&t, vorgangID);
    if (art == vaRechnung) lager.RechnungBuchen(&t, vorgangID);
    const int neu = TDMVorgang::NeuerVorgangsstatus(status, 3);
    if (neu != status) {
      db::TStatement up(&t, "update T_VORGANG set VORGANGSSTATUS = ? where ID = ?");
      up.Param(0).SetInt32(neu);
      up.Param(1).SetString(vorgangID.str());
      up.Execute();
    }
  }
  // Logged in the same transaction as the postings, so both are kept or dropped together.
  InsertProjektLogInTransaction(dm, 6, projekt, vorgangID.str(), &t);
  if (editor) return true;
  t.Commit();
  // the question comes after the commit: no transaction waits on the user
  if (!aktiv || (art != vaRechnung && art != vaGutschrift) || !archivieren) return aktiv;
  // A refusal still returns true, since the postings are committed by then.
  if (!archivieren(Msg(art == vaRechnung ? TMsg::RechnungArchivierenFrage : TMsg::GutschriftArchivierenFrage)))
    return true;
  // A second, short transaction for the archive mark. If it fails, the committed postings and the
  // log entry stay.
  t.Start();
  db::TStatement ar(&t, "update T_VORGANG set ARCHIV = 'J' where ID = ?");
  ar.Param(0).SetString(vorgangID.str());
  ar.Execute();
  t.Commit();
  return true;
}

std::vector<std::pair<std::string, std::string>> VorgangDruckKontakte(db::TTransaction& t,
                                                                      const std::string& vorgangID) {
  std::vector<std::pair<std::string, std::string>> out;
  // Sorting by ID after the name keeps contacts with the same name in a fixed order.
  db::TStatement st(&t,
                    "select k.ID, k.ANREDE, k.VORNAME, k.NAME1, k.NAME2 from T_ADR_KONTAKT k "
                    "join T_ADR_ANSCHRIFTEN an on an.ID = k.ANSCHRIFT_ID join T_ADR a on a.ID = an.ADR_ID "
                    "where a.VORGANG_ID = ? order by k.NAME1, k.ID");
  st.Param(0).SetString(vorgangID);
  for (bool row = st.Open(); row; row = st.Fetch()) {
    std::string text;
    // Columns 1 to 4 are the name parts and column 0 is the key. "Frau", empty, "Beispiel", empty
    // becomes "Frau Beispiel" with a single space. A contact with no filled part is still
    // returned, with an empty text.
    for (int c = 1; c <= 4; ++c) {
      const std::string part = st.Field(c).AsString();
      if (part.empty()) continue;
      text += (text.empty() ? "" : " ") + part;
    }
    out.emplace_back(st.Field(0).AsString(), text);
  }
  return out;
}

}  // namespace kelmoria
