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

constexpr std::size_t kPlainTextLength = 10000;

const char* const kQuelle =
    "select p.ID as \"Vorgangszeile ID\", p.\"POSITION\" as \"Position\", p.TYP as \"Vorgangszeilentyp\", "
    "p.ARTIKELNUMMER as \"Artikelnummer\", p.ARTIKELNUMMER_H as \"Artikelnummer Hersteller\", "
    "coalesce(p.KURZTEXT, a.KURZTEXT) as \"Kurztext\", p.BESCHREIBUNG as \"Beschreibung\", p.BESCHREIBUNG_E as "
    "\"Eigene Beschreibung\", "
    "p.MENGE as \"Menge\", p.MENGENEINHEIT as \"Mengeneinheit\", p.MENGE_A as \"Menge_A\", "
    "p.LISTENPREIS as \"Listenpreis\", p.VKPREIS as \"VK Preis\", p.ZUSCHLAGPREIS as \"Zuschlagspreis\", "
    "p.GESAMTPREIS as \"Gesamtpreis\", p.GESAMTERLOES as \"Gesamterloes\", p.RABATT as \"Rabatt\", "
    "p.BILD as \"Bild\", p.ALTERNATIV as \"Alternativ\", p.\"OPTIONAL\" as \"Optional\", "
    "p.FOS_KUERZEL as \"FOS - Kuerzel\", p.STATUS as \"Status\", p.BESCHREIBUNG_V as \"Variantentext\", "
    "bl.ZLM as \"LieferscheinMenge\", a.PREIS_EK1 as \"EKPreis\", p.SONDERANFERTIGUNG as \"Sonderanfertigung\", "
    "p.REINIT_STRING as \"ReInit\", vz.O_GEBAEUDE as \"Gebaeude\", vz.O_ETAGE as \"Etage\", vz.O_RAUM as \"Raum\", "
    "vz.INVENTAR_NR as \"InventarNr\", p.PARENT as \"Parent\" "
    "from P_SELECT_VORGANGSZEILEN(?) p left join T_VORGANGSZEILEN vz on vz.ID = p.ID "
    "left join T_BESTELL_LAGER bl on bl.ID = vz.BESTELL_LAGER_NR left join T_ART a on a.ID = p.ART_ID";

const char* const kArtikelDetail =
    "select first 1 a.ID as \"Artikel ID\", a.ARTIKELNUMMER_E as \"Artikelnummer\", "
    "a.ARTIKELNUMMER_H as \"Lieferantenartikelnummer\", a.ARTIKELTYP as \"Artikeltyp\", g.NAME as \"Warengruppe\", "
    "a.MATCHCODE as \"Matchcode\", a.KURZTEXT as \"Kurztext\", a.TEXT_STAMM as \"Artikeltext\", "
    "a.TEXT_VARI as \"Variantentext\", a.TEXT_USER as \"Benutzertext\", a.KALK_ART as \"Kalkulationsart\", "
    "a.AUFSCHLAGSBASIS as \"Aufschlagsbasis\", a.PROZ_AUFSCHLAG as \"proz. Aufschlag\", a.PROZ_EK as \"proz. EK "
    "Preis\", "
    "a.PROZ_VK as \"proz. VK Preis\", a.PROZ_LIEFER as \"proz. Lieferaufschlag\", "
    "a.PROZ_MONTAGE as \"proz. Montageaufpreis\", a.PROZ_VERTRAGEN as \"proz. Vertrageaufschlag\", "
    "a.PROZ_MWST as \"proz. MwSt\", a.PROZ_AUFPREIS as \"proz. Aufpreis\", a.PREIS_LISTE as \"Listenpreis EUR\", "
    "a.PREIS_LISTE1 as \"Listenpreis\", a.PREIS_ZUSCHLAG as \"Preis Zuschlag\", a.PREIS_EK as \"Preis EK EUR\", "
    "a.PREIS_EK1 as \"Preis EK\", a.PREIS_VK as \"Preis VK\", a.PREIS_BRUTTO as \"Preis Brutto\", "
    "a.PREIS_LIEFER as \"Preis Lieferung\", a.PREIS_VERTRAGEN as \"Preis Vertragen\", "
    "a.PREIS_MONTAGE as \"Preis Montage\", a.PREIS_MWST as \"Preis MwSt\", a.PREIS_ERLOES as \"Preis Erloes\", "
    "a.PREIS_ERLOES1 as \"Preis Erloes 1\", a.PREIS_AUFSCHLAG as \"Preis Aufschlag\", "
    "a.WAEHRUNGSKUERZEL as \"Waehrung\", a.WAEHRUNGSFAKTOR as \"Waehrungsfaktor\", a.ANZAHL as \"Anzahl\", "
    "a.BILD as \"Bild\", a.INFO1 as \"Infotext 1\", a.INFO2 as \"Infotext 2\", a.INFO3 as \"Infotext 3\", "
    "a.M_X as \"Mass X\", a.M_Y as \"Mass Y\", a.M_Z as \"Mass Z\", a.GEWICHT as \"Gewicht\", a.MENGE as \"Menge\", "
    "a.MENGENEINHEIT as \"Mengeneinheit\", a.BERECHNUNGSART as \"Berechnungsart\", "
    "a.LAGERFAEHIG as \"Lagerfaehig\", a.GESPERRT as \"Gesperrt\", a.SPERRBEMERKUNG as \"Sperrbemerkung\", "
    "ad.ADRESSNUMMER as \"LieferantAdressnummer\", ad.MATCHCODE as \"LieferantMatchcode\", "
    "ad.INFO1 as \"LieferantInfotext1\", ad.INFO2 as \"LieferantInfotext2\", ad.INFO3 as \"LieferantInfotext3\", "
    "an.ANREDE as \"LieferantAnrede\", an.TITEL as \"LieferantTitel\", an.NAME1 as \"LieferantName1\", "
    "an.NAME2 as \"LieferantName2\", an.NAME3 as \"LieferantName3\" "
    "from T_VORGANGSZEILEN vz join T_ART a on a.ID = vz.ART_ID left join T_ART_WARENGRUPPE g on g.ID = a.WARENGRUPPE "
    "left join T_ART_KONDITIONEN k on k.ART_ID = a.ID and k.DEFAULTL = 'J' left join T_ADR ad on ad.ID = k.ADR_ID "
    "left join T_ADR_ANSCHRIFTEN an on an.ADR_ID = ad.ID and an.RE_ANSCHRIFT = 'J' where vz.ID = ?";

const char* const kHerstellerUebersicht =
    "select distinct k.ADR_ID, c.KALKART, c.AUFSCHLAGBASIS, c.PROZ_EK, c.PROZ_AUFSCHLAG, c.PROZ_AUFPREIS, "
    "c.PROZ_LIEFER, c.PROZ_VERTRAGEN, c.PROZ_MONTAGE, c.PROZ_VK from T_VORGANG_KONDITIONEN k "
    "join T_KONDITIONEN c on c.ID = k.KONDITION_ID where k.VORGANG_ID = ? order by k.ADR_ID, c.KALKART, "
    "c.AUFSCHLAGBASIS";

// Over the top-level articles of the lines that count (neither alternative
// nor optional) whose default supplier is the one asked for.
const char* const kHerstellerSummen =
    "select coalesce(sum(a.PREIS_EK1 * vz.MENGE), 0) as \"Summe EK\", "
    "coalesce(sum(a.PREIS_VK * vz.MENGE), 0) as \"Summe VK\", "
    "coalesce(sum(a.PREIS_ERLOES * vz.MENGE), 0) as \"Summe Erloes\", "
    "coalesce(sum(a.PREIS_ERLOES1 * vz.MENGE), 0) as \"Summe Erloes1\", "
    "coalesce(sum(a.PREIS_LIEFER * vz.MENGE), 0) as \"Summe Liefer\", "
    "coalesce(sum(a.PREIS_VERTRAGEN * vz.MENGE), 0) as \"Summe Vertragen\", "
    "coalesce(sum(a.PREIS_MONTAGE * vz.MENGE), 0) as \"Summe Montage\", "
    "coalesce(sum((a.PREIS_LIEFER + a.PREIS_VERTRAGEN + a.PREIS_MONTAGE) * vz.MENGE), 0) as \"Summe Aufschlag\", "
    "coalesce(sum((a.PREIS_ERLOES - a.PREIS_LIEFER - a.PREIS_VERTRAGEN - a.PREIS_MONTAGE) * vz.MENGE), 0) as "
    "\"Summe Erloes2\" "
    "from T_VORGANGSZEILEN vz join T_ART a on a.ID = vz.ART_ID "
    "join T_ART_KONDITIONEN k on k.ART_ID = a.ID and k.DEFAULTL = 'J' "
    "where k.ADR_ID = ? and vz.VORGANG_ID = ? and vz.ALTERNATIV = 'N' and vz.\"OPTIONAL\" = 'N' "
    "and a.PARENT is null";

// Fields computed on every source line.
const char* const kWaehrung = "Waehrung";
const char* const kProzent = "Prozent";
const char* const kPlain = "Beschreibung_Plain_Text";
const char* const kHinweis = "Zeilenhinweis";  // "Alternativ" / "Optional" mark and the discount
const char* const kSumme = "Summenbetrag";     // what the carried sums add up

void BindKey(report::TQueryPipeline& p, const TUID* key) {
  p.Bind = [key](db::TStatement& s) {
    for (std::size_t i = 0; i < s.ParamCount(); ++i) s.Param(i).SetString(key->str());
  };
}

}  // namespace

TFolgePipeline::TFolgePipeline(std::string name, std::string sql, std::function<std::string()> key)
    : TQueryPipeline(std::move(name), std::move(sql)), key_(std::move(key)) {
  ReopenOnFirst = false;
  Bind = [this](db::TStatement& st) { st.Param(0).SetString(*opened_); };
}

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

void TFolgePipeline::First() {
  Follow();
  TQueryPipeline::First();
}

TVorgangDruck::TVorgangDruck(db::TTransaction* transaction)
    : Detail("Vorgang_Detail",
             "select v.ID as \"Vorgang ID\", v.PROJ_ID as \"Projekt ID\", v.KUNDEN_ID as \"Kunden ID\", "
             "v.VERTRETER_ID as \"Vertreter ID\", v.BEARBEITER_ID as \"Bearbeiter ID\", va.VORGANGSART as "
             "\"Vorgangsart\", "
             "v.VORGANGSNUMMER as \"Vorgangsnummer\", v.MATCHCODE as \"Matchcode\", v.TITEL as \"Titel\", "
             "v.BESCHREIBUNG as \"Beschreibung\", vt.TEXT as \"Vortext\", nt.TEXT as \"Nachtext\", "
             "v.BACKUP_DATUM as \"Backup Datum\", v.BACKUP_STATUS as \"Backupstatus\", "
             "v.VORGANGSSTATUS as \"Vorgangsstatus\", v.DATUM as \"Datum\", v.ARCHIV as \"Archiv\", "
             "v.LIEFERTERMIN as \"Liefertermin\" from T_VORGANG v "
             "join T_VORGANG_ARTEN va on va.ID = v.VORGANGSART left join T_TXT vt on vt.ID = v.VORTEXT "
             "left join T_TXT nt on nt.ID = v.NACHTEXT where v.ID = ?"),
      Mwst("Vorgang_Gesamtpreise",
           "select GESAMTNETTO as \"Gesamtpreis Netto\", GESAMTNETTO_R as \"Gesamtpreis Netto Rabatt\", "
           "RABATT as \"Rabatt\", MWST as \"Mehrwertsteuer\", GESAMTBRUTTO as \"Gesamtpreis Brutto\", "
           "GESAMTBRUTTO_R as \"Gesamtpreis Brutto Rabatt\", GESAMTBRUTTO_R - GESAMTNETTO_R as \"MwSt Preis\" "
           "from T_VORGANG_MWST where VORGANG_ID = ? order by MWST"),
      Gesamtwerte(
          "Vorgang_Gesamtwerte",
          "select GESAMTPREIS_NETTO as \"Gesamtpreis Netto\", GESAMTPREIS_BRUTTO as \"Gesamtpreis Brutto\", "
          "GESAMTPREIS_STEUER as \"Gesamtpreis Steuer\", GESAMTPREIS_ERLOES as \"Gesamtroherloes\", "
          "GESAMTPREIS_LIEFER as \"Gesamt Lieferaufschlag\", GESAMTPREIS_VERTRAGEN as \"Gesamt Vertrageaufschlag\", "
          "GESAMTPREIS_MONTAGE as \"Gesamt Montageaufschlag\", GESAMTPREIS_AUSCHLAG as \"Gesamt Aufschlag\", "
          "GESAMTPREIS_EK as \"Gesamt EK\", GESAMTPREIS_ERLOES1 as \"Gesamt Erloes1\" "
          "from P_SELECT_GESAMTWERTE(?)"),
      Bilder("Bilder", "select BMP2D, JPG2D from T_PLANUNGEN where VORGANG_ID = ? order by ID"),
      Quelle("Vorgangszeilen_Quelle", kQuelle),
      ArtikelDetail("Artikeldetails", kArtikelDetail, [this] { return ValueText(Zeilen.Value("Vorgangszeile ID")); }),
      Zeilen("Vorgangszeilen"),
      Skonto("SkontoBetrag"),
      VorgangAB("Vorgang_AB"),
      Auftrag("Vorgang_Auftrag"),
      BestellungVomKunden("Vorgang_BestellungVomKunden"),
      Lieferschein("Vorgang_Lieferschein"),
      HerstellerUebersicht("HerstellerUebersicht"),
      HerstellerUebersichtSummen("HerstellerUebersichtSummen", kHerstellerSummen),
      transaction_(transaction),
      herstellerQuelle_("HerstellerUebersicht_Quelle", kHerstellerUebersicht),
      source_("Vorgangszeilen") {
  for (auto* p : {&Detail, &Mwst, &Gesamtwerte, &Bilder, &Quelle, &herstellerQuelle_}) {
    BindKey(*p, &vorgangID_);
    p->ReopenOnFirst = false;
  }
  HerstellerUebersichtSummen.ReopenOnFirst = false;
  HerstellerUebersichtSummen.Bind = [this](db::TStatement& s) {
    s.Param(0).SetString(herstellerID_.str());
    s.Param(1).SetString(vorgangID_.str());
  };
  HerstellerUebersicht.RecordChanged.push_back([this] { HerstellerGewechselt(); });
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
  for (report::TQueryPipeline* p :
       std::initializer_list<report::TQueryPipeline*>{&Detail, &Mwst, &Gesamtwerte, &Bilder, &Quelle, &ArtikelDetail,
                                                      &herstellerQuelle_, &HerstellerUebersichtSummen})
    p->SetTransaction(transaction);
}

void TVorgangDruck::LoadAdressen(const report::TReportPipeline& h, bool nurPlanung) {
  auto key = [&](const char* f) { return ValueText(h.Value(f)); };
  FKunde->LoadAdresse(transaction_, key("KUNDEN_ID"), raKunde);
  try {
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

std::string TVorgangDruck::DocumentName() const {
  return "Kelmoria " + ValueText(Detail.Value("Vorgangsart")) + " " + Vorgangsnummer() + "  " +
         ValueText(Detail.Value("Titel"));
}

void TVorgangDruck::BuildSource() {
  auto fields = Quelle.FieldNames();
  for (const char* f : {kWaehrung, kProzent, kPlain, kHinweis, kSumme}) fields.emplace_back(f);
  source_.SetFields(fields);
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
    for (const char* f : {"Beschreibung", "Variantentext", "Eigene Beschreibung"}) {
      const std::string text = ValueText(Quelle.Value(f));
      if (text.empty()) continue;
      std::string p;
      try {
        p = report::RtfToPlainText(text);
      } catch (const std::exception&) {
        throw report::EReportError(report::FormatMsg(
            _("Vorgang „%1“: der Text der Position „%2“ ist beschädigt und kann nicht gedruckt werden."),
            {Vorgangsnummer(), ValueText(Quelle.Value("Position"))}));
      }
      if (p.empty()) continue;
      if (!plain.empty()) plain += '\n';
      plain += p;
    }
    row.emplace_back(Utf8Left(plain, kPlainTextLength));
    // the mark of an alternative or optional line, and a line's discount, which the printout must show
    std::string hinweis = alternativ ? _("Alternativposition") : optional ? _("Optional") : std::string();
    if (artikel) {
      const Currency rabatt = ValueCurrency(Quelle.Value("Rabatt"));
      if (rabatt.Raw() != 0) {
        if (!hinweis.empty()) hinweis += ", ";
        hinweis += _("Rabatt") + " " + report::FormatValue(db::TValue(rabatt), "#,##0.00 %");
      }
    }
    row.emplace_back(hinweis);
    const bool zaehlt = artikel && !alternativ && !optional && ValueText(Quelle.Value("Parent")).empty();
    row.emplace_back(zaehlt ? ValueCurrency(Quelle.Value("Gesamtpreis")) : Currency());
    source_.AddRow(std::move(row));
  }
}

void TVorgangDruck::FillSkonto() {
  Skonto.Clear();
  Currency p;
  auto& z = *FKunde->ppDBPipelineZahlBed;
  if (z.Active()) {
    z.First();
    if (!z.Eof()) p = ValueCurrency(z.Value("Skonto"));
  }
  Gesamtwerte.First();
  const Currency netto = ValueCurrency(Gesamtwerte.Value("Gesamtpreis Netto"));
  const Currency brutto = ValueCurrency(Gesamtwerte.Value("Gesamtpreis Brutto"));
  auto anteil = [&](Currency amount) { return (amount / 100 * p).RoundTo(4); };
  if (p == Currency())
    Skonto.AddRow({Currency(), Currency(), Currency(), Currency()});
  else
    Skonto.AddRow({netto - anteil(netto), brutto - anteil(brutto), anteil(netto), anteil(brutto)});
}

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
    if (i < 2) nummer[i] = v->Vorgangsnummer;
    std::optional<std::int32_t> kw;
    if (auto w = v->GetLieferwocheAsVariant()) kw = *w;
    sets[i]->AddRow(
        {v->Vorgangsnummer, v->Matchcode, wert(v->GetDatumAsVariant()), wert(v->GetLieferterminAsVariant()), wert(kw)});
  }
  db::TValue lieferwoche;
  const db::TValue termin = Detail.Value("Liefertermin");
  if (const auto* d = std::get_if<TDateTime>(&termin); d && d->Value() != 0) lieferwoche = std::int32_t(IsoWeekOf(*d));
  VorgangAB.Clear();
  VorgangAB.AddRow({nummer[0], nummer[1], lieferwoche});
}

void TVorgangDruck::FillHerstellerUebersicht() {
  herstellerQuelle_.Open();
  auto fields = herstellerQuelle_.FieldNames();
  fields.emplace_back("Preisbasis");
  HerstellerUebersicht.SetFields(fields);
  for (herstellerQuelle_.First(); !herstellerQuelle_.Eof(); herstellerQuelle_.Next()) {
    std::vector<db::TValue> row;
    row.reserve(fields.size());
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
  herstellerID_ = TUID();
  HerstellerUebersichtSummen.Close();
  HerstellerUebersicht.First();
}

void TVorgangDruck::HerstellerGewechselt() {
  const std::string adr = ValueText(HerstellerUebersicht.Value("ADR_ID"));
  if (HerstellerUebersichtSummen.Active() && herstellerID_.str() == adr) return;
  herstellerID_ = TUID(adr);
  FHersteller->LoadAdresse(transaction_, adr, raLieferant);
  HerstellerUebersichtSummen.Open();
}

void TVorgangDruck::LoadVorgangsdaten(const TUID& vorgangID, const TVorgangDruckOptionen& o) {
  vorgangID_ = vorgangID;
  for (auto* p : {&Detail, &Mwst, &Gesamtwerte, &Bilder, &Quelle}) p->Open();
  Detail.First();
  if (Detail.Eof())
    throw report::EReportError(report::FormatMsg(_("Den Vorgang „%1“ gibt es nicht mehr."), {vorgangID}));
  for (const char* f : {"Vortext", "Nachtext"}) {
    try {
      report::RtfToPlainText(ValueText(Detail.Value(f)));
    } catch (const std::exception&) {
      throw report::EReportError(report::FormatMsg(
          _("Vorgang „%1“: der %2 ist beschädigt und kann nicht gedruckt werden."), {Vorgangsnummer(), _(f)}));
    }
  }
  BuildSource();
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
  builder.FillLines(source_, Zeilen);
  ArtikelDetail.Forget();
  FillHerstellerUebersicht();
  FillSkonto();
  FillVorgaenger();
}

std::vector<report::TReportPipeline*> TVorgangDruck::Pipelines() {
  std::vector<report::TReportPipeline*> all{&Detail,      &Mwst,   &Gesamtwerte, &Bilder,  &ArtikelDetail,
                                            &Zeilen,      &Skonto, &VorgangAB,   &Auftrag, &BestellungVomKunden,
                                            &Lieferschein, &HerstellerUebersicht, &HerstellerUebersichtSummen};
  for (const auto* a : {FKunde.get(), FBearbeiter.get(), FVertreter.get(), FHersteller.get()})
    for (auto* p : a->Pipelines()) all.push_back(p);
  return all;
}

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
  for (Zeilen.First(); !Zeilen.Eof(); Zeilen.Next()) {
    auto v = [&](const char* f) { return Zeilen.Value(f); };
    auto art = [&](const char* f) { return ValueCurrency(ArtikelDetail.Value(f)); };
    std::string sammel = o.Sammelartikelnummer;
    if (o.KuerzelAdd) sammel += ValueText(v("FOS - Kuerzel"));
    const int typ = ValueInt(v("Vorgangszeilentyp"));
    std::string text;
    if (typ == vzMemo) {
      text = ValueText(v(kPlain));
    } else if (typ == vzTitel || typ == vzZwischensumme) {
      text = ValueText(v("Kurztext"));
    } else {
      if (o.ArtInText) text = ValueText(v("Artikelnummer Hersteller"));
      const std::string plain = ValueText(v(kPlain));
      if (!plain.empty()) text += (text.empty() ? "" : "\n") + plain;
    }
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
  db::TTransaction mine(&dm.IBDatabase1);
  db::TTransaction& t = editor ? *editor : mine;
  if (!t.Active()) t.Start();  // the editor's own transaction: its save commits or discards it
  int art = 0, status = 0;
  std::string archiv, projekt;
  {
    db::TStatement st(&t, "select VORGANGSART, VORGANGSSTATUS, ARCHIV, PROJ_ID from T_VORGANG where ID = ?");
    st.Param(0).SetString(vorgangID.str());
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
  InsertProjektLogInTransaction(dm, 6, projekt, vorgangID.str(), &t);
  if (editor) return true;
  t.Commit();
  // the question comes after the commit: no transaction waits on the user
  if (!aktiv || (art != vaRechnung && art != vaGutschrift) || !archivieren) return aktiv;
  if (!archivieren(Msg(art == vaRechnung ? TMsg::RechnungArchivierenFrage : TMsg::GutschriftArchivierenFrage)))
    return true;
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
  db::TStatement st(&t,
                    "select k.ID, k.ANREDE, k.VORNAME, k.NAME1, k.NAME2 from T_ADR_KONTAKT k "
                    "join T_ADR_ANSCHRIFTEN an on an.ID = k.ANSCHRIFT_ID join T_ADR a on a.ID = an.ADR_ID "
                    "where a.VORGANG_ID = ? order by k.NAME1, k.ID");
  st.Param(0).SetString(vorgangID);
  for (bool row = st.Open(); row; row = st.Fetch()) {
    std::string text;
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
