/*
 * Builds the queries that feed one address to a report and opens them by role. LoadAdresse is the
 * entry point: it works out the address key and, for a contact, the postal address key, then opens
 * the pipelines on the caller's transaction. The contacts hang on the current postal address, so
 * they are loaded last and again whenever a postal address pipeline changes record. The column
 * helpers turn entries of the caption table into SQL aliases, which are the field names a report
 * sees. ReportMailAdressen stands apart and runs one query of its own.
 */
#include "UnitDMReportAdressen.h"

#include <stdexcept>

#include "Translation.h"
#include "UnitReportCaptions.h"

namespace kelmoria {

using report::TQueryPipeline;

// The pairing is by position: column i gets caption i, so the order of kAdresskopfSpalten must
// match the start of the caption table.
void AdresskopfCaptions(TQueryPipeline& p) {
  const auto& captions = ReportFieldCaptions();
  for (std::size_t i = 0; i < std::size(kAdresskopfSpalten); ++i) p.Captions[kAdresskopfSpalten[i]] = captions[i];
}

// For example, {"k.VORNAME", -1} followed by {"k.E_MAIL", 31} gives k.VORNAME, k.E_MAIL as "..."
// with caption 31 between the quotes. A position past the end of the table throws from at().
std::string CaptionColumns(std::initializer_list<TCaptionColumn> columns) {
  const auto& captions = ReportFieldCaptions();
  std::string out;
  for (const auto& c : columns) {
    if (!out.empty()) out += ", ";
    out += c.Expr;
    if (c.At < 0) continue;
    const std::string& caption = captions.at(static_cast<std::size_t>(c.At));
    // The empty test comes first because back() on an empty string is undefined.
    if (caption.empty() || caption.back() == ' ') throw std::logic_error("no alias for caption " + caption);
    out += " as \"" + caption + "\"";
  }
  return out;
}

// Both lists must carry the same positions in the same order, so that trimming changes the values
// but not the field names. A trimmed column is an expression and has its name only from the alias.
std::string AnschriftColumns(bool trim) {
  // the telephone columns are CHAR(20)
  if (trim)
    return CaptionColumns({{"an.ID", 7}, {"an.ANREDE", 8}, {"an.TITEL", 9}, {"an.NAME1", 10}, {"an.NAME2", 11},
                           {"an.NAME3", 12}, {"an.STRASSE", 13}, {"o.PLZ", 22}, {"o.ORT", 23}, {"o.LAND", 24},
                           {"an.POSTFACH", 14}, {"trim(an.TELEFON1)", 15}, {"trim(an.TELEFON2)", 16},
                           {"trim(an.MOBILFUNK)", 17}, {"trim(an.FAX)", 18}, {"an.E_MAIL1", 19}, {"an.E_MAIL2", 20},
                           {"an.BEMERKUNG", 21}});
  return CaptionColumns({{"an.ID", 7}, {"an.ANREDE", 8}, {"an.TITEL", 9}, {"an.NAME1", 10}, {"an.NAME2", 11},
                         {"an.NAME3", 12}, {"an.STRASSE", 13}, {"o.PLZ", 22}, {"o.ORT", 23}, {"o.LAND", 24},
                         {"an.POSTFACH", 14}, {"an.TELEFON1", 15}, {"an.TELEFON2", 16}, {"an.MOBILFUNK", 17},
                         {"an.FAX", 18}, {"an.E_MAIL1", 19}, {"an.E_MAIL2", 20}, {"an.BEMERKUNG", 21}});
}

namespace {

// The left join keeps a postal address whose town is not found; PLZ, ORT and LAND are then null.
// The aliases an and o are those used in AnschriftColumns.
const std::string kAnschriftFrom = " from T_ADR_ANSCHRIFTEN an left join T_ADR_ORT o on o.ID = an.LAND_PLZ_ORT ";
std::string KontaktSelect() {
  return "select " +
         CaptionColumns({{"k.ANREDE", 25}, {"k.TITEL", 26}, {"k.NAME1", 27}, {"k.NAME2", 28}, {"k.VORNAME", -1},
                         {"trim(k.TELEFON)", 29}, {"trim(k.MOBILFUNK)", 30}, {"k.E_MAIL", 31}, {"k.BEMERKUNG", 32}}) +
         " from T_ADR_KONTAKT k ";
}

// The ID breaks ties between equal names, which keeps the first row stable; LoadAdresse takes the
// contacts of that row.
std::string AnschriftSelect(const std::string& where) {
  return "select " + AnschriftColumns(true) + kAnschriftFrom + where + " order by an.NAME1, an.ID";
}

}  // namespace

TDMReportAdressen::TDMReportAdressen() {
  auto make = [](const std::string& sql) { return std::make_unique<TQueryPipeline>("", sql); };
  ppDBPipelineAdressKopf = make("select a.ID, a.ADRESSNUMMER, a.MATCHCODE, a.INFO1, a.INFO2, a.INFO3 from T_ADR a where a.ID = ?");
  AdresskopfCaptions(*ppDBPipelineAdressKopf);
  // These four start without SQL because their condition depends on the role and on FKontaktID; it
  // is set just before each opening.
  ppDBPipelineLieferanschrift = make("");
  ppDBPipelineRechnungsanschrift = make("");
  ppDBPipelineKontakteLiefer = make("");
  ppDBPipelineKontakteRechnug = make("");
  // FOS is optional through its left join, but the inner joins mean that an address without
  // conditions yields no row at all.
  ppDBPipelineLieferantenKonditionen = make(
      "select " +
      CaptionColumns({{"f.FOS", 162}, {"ak.KUNDENNUMMER", 163}, {"k.AUFSCHLAGBASIS", 152}, {"k.KALKART", 153},
                      {"k.PROZ_AUFPREIS", 154}, {"k.PROZ_AUFSCHLAG", 155}, {"k.PROZ_EK", 157}, {"k.PROZ_LIEFER", 158},
                      {"k.PROZ_MONTAGE", 160}, {"k.PROZ_VERTRAGEN", 161}}) +
      " from T_ADR a left join T_ADR_FOS f on f.ID = a.ADR_FOS_ID join T_ADR_KONDITIONEN ak on ak.ADR_ID = a.ID "
      "join T_KONDITIONEN k on k.ID = ak.KONDITION_ID where a.ID = ?");
  ppDBPipelineWaehrung = make("select " + CaptionColumns({{"w.FAKTOR", 33}, {"w.KUERZEL", 34}, {"w.NAME", 35}}) +
                              " from T_ADR_WAEHRUNG w where w.ADR_ID = ?");
  ppDBPipelineZahlBed = make(
      "select " + CaptionColumns({{"z.SKONTO", 36}, {"z.SKONTO_TAGE", 37}, {"z.TAGE", 38}, {"z.ZAHL_TEXT", 39}}) +
      " from T_ADR_ZAHLBED z where z.ADR_ID = ?");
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

// The general switch beats the role flags. Before the first LoadAdresse the three optional
// pipelines are hidden, as their flags start out false.
bool TDMReportAdressen::Visible(const report::TReportPipeline* p) const {
  if (!allVisible_) return false;
  if (p == ppDBPipelineLieferantenKonditionen.get()) return showKonditionen_;
  if (p == ppDBPipelineWaehrung.get()) return showWaehrung_;
  if (p == ppDBPipelineZahlBed.get()) return showZahlBed_;
  return true;
}

// Five pipelines are shown for every role; raKunde adds currency and payment terms and so gets
// seven.
std::vector<report::TReportPipeline*> TDMReportAdressen::Pipelines() const {
  std::vector<report::TReportPipeline*> out;
  for (auto* p : AllPipelines())
    if (Visible(p)) out.push_back(p);
  return out;
}

// Changes only what Visible and Pipelines report. Nothing is opened or closed, and the role flags
// survive, so switching back on restores the same selection.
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

// The key is captured by value since Bind stays in the pipeline after this call returns. Each
// parameter of the statement gets the same key.
void TDMReportAdressen::OpenFor(TQueryPipeline& p, const std::string& key) {
  p.SetTransaction(transaction_);
  p.Bind = [key](db::TStatement& s) {
    for (std::size_t i = 0; i < s.ParamCount(); ++i) s.Param(i).SetString(key);
  };
  p.Open();
}

// For raVertreter and raBearbeiter the id is that of a contact, for the other roles that of an
// address. The transaction is only borrowed and must outlive the open pipelines, because later
// record changes query through it again.
void TDMReportAdressen::LoadAdresse(db::TTransaction* transaction, const std::string& id, unsigned char adressArt) {
  FAdressArt = adressArt;
  key_ = id;
  anschriftKey_.clear();
  // Only raKunde keeps a contact set beforehand, which limits both contact pipelines to that one
  // person.
  if (adressArt != raKunde) FKontaktID.clear();
  // Closing comes before the new transaction is stored, so old data sets end under the one they
  // were opened with.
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
    // Cleared so that a failed lookup cannot leave the contact's ID standing as an address key.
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
  // With a contact, delivery and invoice both show the one postal address it belongs to. Otherwise
  // the LI_ANSCHRIFT and RE_ANSCHRIFT flags choose, and several rows may match.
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
  // Without a row there is no ID to read, so a key meant to match nothing opens the contact
  // pipeline empty.
  auto first = [](TQueryPipeline& p) {
    return p.RowCount() ? std::get<std::string>(p.Value("Anschrift ID")) : std::string("\x01");
  };
  LoadKontakteLiefer(first(*ppDBPipelineLieferanschrift));
  LoadKontakteRechnung(first(*ppDBPipelineRechnungsanschrift));
}

// A set FKontaktID wins and anschriftID is ignored, so moving to another postal address then
// reloads the same contact.
void TDMReportAdressen::LoadKontakte(TQueryPipeline& p, const std::string& anschriftID) {
  if (!FKontaktID.empty()) {
    p.SetSQL(KontaktSelect() + "where k.ID = ?");
    OpenFor(p, FKontaktID);
  } else {
    p.SetSQL(KontaktSelect() + "where k.ANSCHRIFT_ID = ? order by k.NAME1, k.ID");
    OpenFor(p, anschriftID);
  }
}

void TDMReportAdressen::LoadKontakteLiefer(const std::string& anschriftID) {
  LoadKontakte(*ppDBPipelineKontakteLiefer, anschriftID);
}

void TDMReportAdressen::LoadKontakteRechnung(const std::string& anschriftID) {
  LoadKontakte(*ppDBPipelineKontakteRechnug, anschriftID);
}

// Distinct applies to the three columns together, not to single addresses: one postal address with
// mail a and contacts b and c gives the rows a, b and a, c, so a is returned twice.
std::vector<std::string> ReportMailAdressen(db::TTransaction& t, const std::vector<std::string>& adressIDs) {
  std::vector<std::string> out;
  // An empty list would produce "in ()", which is not valid SQL.
  if (adressIDs.empty()) return out;
  std::string in;
  // Three IDs give "?, ?, ?"; the values are bound afterwards in the same order.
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
