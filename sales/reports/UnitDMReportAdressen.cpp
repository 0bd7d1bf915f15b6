#include "UnitDMReportAdressen.h"

#include "Translation.h"
#include "UnitReportCaptions.h"

namespace kelmoria {

using report::TQueryPipeline;

void AdresskopfCaptions(TQueryPipeline& p) {
  const auto& captions = ReportFieldCaptions();
  for (std::size_t i = 0; i < std::size(kAdresskopfSpalten); ++i) p.Captions[kAdresskopfSpalten[i]] = captions[i];
}

std::string AnschriftColumns(bool trim) {
  auto phone = [&](const char* col, const char* caption) {
    return trim ? std::string("trim(an.") + col + ") as \"" + caption + "\""
                : std::string("an.") + col + " as \"" + caption + "\"";
  };
  return "an.ID as \"Anschrift ID\", an.ANREDE as \"Anrede\", an.TITEL as \"Titel\", an.NAME1 as \"Name 1\", "
         "an.NAME2 as \"Name 2\", an.NAME3 as \"Name 3\", an.STRASSE as \"Strasse\", o.PLZ as \"Postleitzahl\", "
         "o.ORT as \"Wohnort\", o.LAND as \"Land\", an.POSTFACH as \"Postfach\", " +
         phone("TELEFON1", "Tel.1") + ", " + phone("TELEFON2", "Tel.2") + ", " + phone("MOBILFUNK", "Mobilfunk") + ", " +
         phone("FAX", "Fax") + ", an.E_MAIL1 as \"E-Mail 1\", an.E_MAIL2 as \"E-Mail 2\", an.BEMERKUNG as \"Bemerkung\"";
}

namespace {

const std::string kAnschriftFrom = " from T_ADR_ANSCHRIFTEN an left join T_ADR_ORT o on o.ID = an.LAND_PLZ_ORT ";
const std::string kKontaktColumns =
    "select k.ANREDE as \"Anrede\", k.TITEL as \"Titel\", k.NAME1 as \"Name 1\", k.NAME2 as \"Name 2\", k.VORNAME, "
    "trim(k.TELEFON) as \"Tel.1\", trim(k.MOBILFUNK) as \"Mobilfunk\", k.E_MAIL as \"E-Mail 1\", "
    "k.BEMERKUNG as \"Bemerkung\" from T_ADR_KONTAKT k ";

std::string AnschriftSelect(const std::string& where) {
  return "select " + AnschriftColumns(true) + kAnschriftFrom + where + " order by an.NAME1, an.ID";
}

}  // namespace

TDMReportAdressen::TDMReportAdressen() {
  auto make = [](const char* sql) { return std::make_unique<TQueryPipeline>("", sql); };
  ppDBPipelineAdressKopf = make("select a.ID, a.ADRESSNUMMER, a.MATCHCODE, a.INFO1, a.INFO2, a.INFO3 from T_ADR a where a.ID = ?");
  AdresskopfCaptions(*ppDBPipelineAdressKopf);
  ppDBPipelineLieferanschrift = make("");
  ppDBPipelineRechnungsanschrift = make("");
  ppDBPipelineKontakteLiefer = make("");
  ppDBPipelineKontakteRechnug = make("");
  ppDBPipelineLieferantenKonditionen = make(
      "select f.FOS as \"FOS Kuerzel\", ak.KUNDENNUMMER as \"KundenNr\", k.AUFSCHLAGBASIS as \"Aufschlagsbasis\", "
      "k.KALKART as \"Kalkulationsart\", k.PROZ_AUFPREIS as \"proz. Aufpreis\", k.PROZ_AUFSCHLAG as \"proz. Aufschlag\", "
      "k.PROZ_EK as \"proz. EK\", k.PROZ_LIEFER as \"proz. Lieferaufschlag\", k.PROZ_MONTAGE as \"proz. Montageaufschlag\", "
      "k.PROZ_VERTRAGEN as \"proz. Vertrageaufschlag\" from T_ADR a "
      "left join T_ADR_FOS f on f.ID = a.ADR_FOS_ID join T_ADR_KONDITIONEN ak on ak.ADR_ID = a.ID "
      "join T_KONDITIONEN k on k.ID = ak.KONDITION_ID where a.ID = ?");
  ppDBPipelineWaehrung = make(
      "select w.FAKTOR as \"Waehrungsfaktor\", w.KUERZEL as \"Waehrungskuerzel\", w.NAME as \"Waehrung\" "
      "from T_ADR_WAEHRUNG w where w.ADR_ID = ?");
  ppDBPipelineZahlBed = make(
      "select z.SKONTO as \"Skonto\", z.SKONTO_TAGE as \"Skonto-Tage\", z.TAGE as \"Tage\", z.ZAHL_TEXT as \"Text\" "
      "from T_ADR_ZAHLBED z where z.ADR_ID = ?");
  // the contact pipelines follow the current postal address
  ppDBPipelineLieferanschrift->RecordChanged.push_back([this] {
    LoadKontakteLiefer(std::get<std::string>(ppDBPipelineLieferanschrift->Value("Anschrift ID")));
  });
  ppDBPipelineRechnungsanschrift->RecordChanged.push_back([this] {
    LoadKontakteRechnung(std::get<std::string>(ppDBPipelineRechnungsanschrift->Value("Anschrift ID")));
  });
  for (auto* p : AllPipelines()) p->ReopenOnFirst = false;
  SetPipelineNames("");
}

TDMReportAdressen::~TDMReportAdressen() { CloseDataSets(); }

std::vector<TQueryPipeline*> TDMReportAdressen::AllPipelines() const {
  return {ppDBPipelineAdressKopf.get(),      ppDBPipelineLieferanschrift.get(),
          ppDBPipelineRechnungsanschrift.get(), ppDBPipelineKontakteLiefer.get(),
          ppDBPipelineKontakteRechnug.get(),  ppDBPipelineLieferantenKonditionen.get(),
          ppDBPipelineWaehrung.get(),         ppDBPipelineZahlBed.get()};
}

bool TDMReportAdressen::Visible(const report::TReportPipeline* p) const {
  if (!allVisible_) return false;
  if (p == ppDBPipelineLieferantenKonditionen.get()) return showKonditionen_;
  if (p == ppDBPipelineWaehrung.get()) return showWaehrung_;
  if (p == ppDBPipelineZahlBed.get()) return showZahlBed_;
  return true;
}

std::vector<report::TReportPipeline*> TDMReportAdressen::Pipelines() const {
  std::vector<report::TReportPipeline*> out;
  for (auto* p : AllPipelines())
    if (Visible(p)) out.push_back(p);
  return out;
}

void TDMReportAdressen::SetPipelinesVisible(bool visible) { allVisible_ = visible; }

void TDMReportAdressen::CloseDataSets() {
  for (auto* p : AllPipelines()) p->Close();
}

void TDMReportAdressen::SetPipelineNames(const std::string& suffix) {
  ppDBPipelineAdressKopf->SetName(_("Adresskopf_") + suffix);
  ppDBPipelineLieferanschrift->SetName(_("Lieferanschrift_") + suffix);
  ppDBPipelineRechnungsanschrift->SetName(_("Rechnungsanschrift_") + suffix);
  ppDBPipelineKontakteLiefer->SetName(_("Kontakte_zur_Lieferanschrift_") + suffix);
  ppDBPipelineKontakteRechnug->SetName(_("Kontakte_zur_Rechnungsanschrift_") + suffix);
  ppDBPipelineLieferantenKonditionen->SetName(_("Lieferantenkonditionen_") + suffix);
  ppDBPipelineWaehrung->SetName(_("Waehrung_") + suffix);
  ppDBPipelineZahlBed->SetName(_("Zahlungsbedingungen_") + suffix);
}

void TDMReportAdressen::OpenFor(TQueryPipeline& p, const std::string& key) {
  p.SetTransaction(transaction_);
  p.Bind = [key](db::TStatement& s) {
    for (std::size_t i = 0; i < s.ParamCount(); ++i) s.Param(i).SetString(key);
  };
  p.Open();
}

void TDMReportAdressen::LoadAdresse(db::TTransaction* transaction, const std::string& id, unsigned char adressArt) {
  FAdressArt = adressArt;
  key_ = id;
  anschriftKey_.clear();
  if (adressArt != raKunde) FKontaktID.clear();
  CloseDataSets();
  transaction_ = transaction;
  for (auto* p : AllPipelines()) p->SetTransaction(transaction);
  showKonditionen_ = showWaehrung_ = showZahlBed_ = false;
  std::string suffix;
  switch (adressArt) {
    case raEigene: suffix = _("Eigene"); showZahlBed_ = true; break;
    case raKunde: suffix = _("Kunde"); showWaehrung_ = showZahlBed_ = true; break;
    case raLieferant: suffix = _("Lieferant"); showKonditionen_ = showZahlBed_ = true; break;
    case raVertreter: suffix = _("Vertreter"); break;
    case raBearbeiter: suffix = _("Bearbeiter"); break;
    default: break;
  }
  SetPipelineNames(suffix);
  if (adressArt == raVertreter || adressArt == raBearbeiter) {
    FKontaktID = id;
    key_.clear();
    db::TStatement s(transaction, "select an.ADR_ID, an.ID from T_ADR_KONTAKT k join T_ADR_ANSCHRIFTEN an on an.ID = k.ANSCHRIFT_ID "
                                  "where k.ID = ?");
    s.Param(0).SetString(id);
    if (s.Open()) {
      key_ = s.Field(0).AsString();
      anschriftKey_ = s.Field(1).AsString();
    } else {
      // no such contact: the queries below find nothing
      anschriftKey_ = "\x01";
    }
  }
  OpenFor(*ppDBPipelineAdressKopf, key_);
  if (showKonditionen_) OpenFor(*ppDBPipelineLieferantenKonditionen, key_);
  if (showWaehrung_) OpenFor(*ppDBPipelineWaehrung, key_);
  if (showZahlBed_) OpenFor(*ppDBPipelineZahlBed, key_);
  if (!anschriftKey_.empty()) {
    ppDBPipelineLieferanschrift->SetSQL(AnschriftSelect("where an.ID = ?"));
    ppDBPipelineRechnungsanschrift->SetSQL(AnschriftSelect("where an.ID = ?"));
    OpenFor(*ppDBPipelineLieferanschrift, anschriftKey_);
    OpenFor(*ppDBPipelineRechnungsanschrift, anschriftKey_);
  } else {
    ppDBPipelineLieferanschrift->SetSQL(AnschriftSelect("where an.ADR_ID = ? and an.LI_ANSCHRIFT = 'J'"));
    ppDBPipelineRechnungsanschrift->SetSQL(AnschriftSelect("where an.ADR_ID = ? and an.RE_ANSCHRIFT = 'J'"));
    OpenFor(*ppDBPipelineLieferanschrift, key_);
    OpenFor(*ppDBPipelineRechnungsanschrift, key_);
  }
  auto first = [](TQueryPipeline& p) {
    return p.RowCount() ? std::get<std::string>(p.Value("Anschrift ID")) : std::string("\x01");
  };
  LoadKontakteLiefer(first(*ppDBPipelineLieferanschrift));
  LoadKontakteRechnung(first(*ppDBPipelineRechnungsanschrift));
}

void TDMReportAdressen::LoadKontakte(TQueryPipeline& p, const std::string& anschriftID) {
  if (!FKontaktID.empty()) {
    p.SetSQL(kKontaktColumns + "where k.ID = ?");
    OpenFor(p, FKontaktID);
  } else {
    p.SetSQL(kKontaktColumns + "where k.ANSCHRIFT_ID = ? order by k.NAME1, k.ID");
    OpenFor(p, anschriftID);
  }
}

void TDMReportAdressen::LoadKontakteLiefer(const std::string& anschriftID) {
  LoadKontakte(*ppDBPipelineKontakteLiefer, anschriftID);
}

void TDMReportAdressen::LoadKontakteRechnung(const std::string& anschriftID) {
  LoadKontakte(*ppDBPipelineKontakteRechnug, anschriftID);
}

std::vector<std::string> ReportMailAdressen(db::TTransaction& t, const std::vector<std::string>& adressIDs) {
  std::vector<std::string> out;
  if (adressIDs.empty()) return out;
  std::string in;
  for (std::size_t i = 0; i < adressIDs.size(); ++i) in += i ? ", ?" : "?";
  db::TStatement s(&t, "select distinct an.E_MAIL1, an.E_MAIL2, k.E_MAIL from T_ADR_ANSCHRIFTEN an "
                       "left outer join T_ADR_KONTAKT k on k.ANSCHRIFT_ID = an.ID where an.ADR_ID in (" + in + ")");
  s.Prepare();
  for (std::size_t i = 0; i < adressIDs.size(); ++i) s.Param(i).SetString(adressIDs[i]);
  s.Execute();
  while (s.Fetch())
    for (int c = 0; c < 3; ++c) {
      std::string v = s.Field(c).AsString();
      if (!v.empty()) out.push_back(std::move(v));
    }
  return out;
}

}  // namespace kelmoria
