/*
 * Writes an offer with the rows it refers to into an XML exchange document and reads such a
 * document back into a database. On export, WriteRows walks a static description of the tables and
 * nests referenced and dependent rows inside each row. On import, ImportVorgangXML settles which
 * order receives the data, and ImportKinder passes child elements to registered importer
 * functions. Statements run in the transaction behind current_, so that pointer must be set first.
 * Product groups and suppliers already met are remembered in the object, which shortens repeats.
 */
#include "UnitDMVorgangExport.h"

#include <unistd.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <map>

#include "ImportFile.h"
#include "Streams.h"
#include "Translation.h"
#include "UnitBase64.h"
#include "UnitDMMain.h"
#include "UnitNummernmaske.h"

namespace kelmoria {

using TParams = std::vector<std::pair<std::string, db::TValue>>;

namespace {

// Decides how FetchRows turns a column into text and how WriteRows writes it: F is a float, B a
// blob in Base64, D a date, R a key whose row is nested inside the element. Plain takes the string
// as the database gives it, apart from the trimming of key columns.
enum class TKind { Plain, F, B, D, R };

// Ref has to be set for R columns, because WriteReference looks the table up by it; the other
// kinds leave it null.
struct TCol {
  const char* Name;
  TKind Kind = TKind::Plain;
  const char* Ref = nullptr;  // the referenced table of an R column
};

// A dependent table whose rows are nested in their owner's element. ByColumn holds the owner's
// key. Extra and Order are appended to the SQL as they stand after the key condition, so each
// needs its leading blank, and Extra must begin with " and".
struct TSub {
  const char* Table;
  const char* ByColumn;
  const char* Extra = "";  // further conditions
  const char* Order = "";
};


// Raised when the file holds data for a table whose importer slot is empty. As it throws,
// ImportVorgang rolls the whole transaction back instead of saving an order with parts left out.
[[noreturn]] void NichtVerfuegbar(const char* table) {
  ExchangeFail(WithArgs(_("Die Datei enthält Daten (%1), deren Import dieses Programm nicht kennt. Es wurde nichts importiert."),
                {table}));
}

// Writes text into fileName through a temporary file beside it, so a
// failure leaves the old file (or none) and never a torn one.
void WriteFileAtomically(const std::string& fileName, const std::string& data) {
  // The temporary file has to lie in the target's own directory, since rename replaces a file in
  // one step only within one file system. A bare file name has an empty parent path, so "." stands
  // in for it.
  std::filesystem::path target(fileName);
  std::string pattern = (target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path()) /
                        ("." + target.filename().string() + ".XXXXXX");
  // mkstemp overwrites the XXXXXX in place, so it needs a writable buffer ending in a zero byte
  // and not the string's constant data.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0)
    ExchangeFail(WithArgs(_("Die Datei \"%1\" kann nicht angelegt werden: %2"), {fileName, std::strerror(errno)}));
  const std::string tmp = name.data();
  bool ok = true;
  // write may take fewer bytes than offered, so the loop goes on from where it stopped: with 10000
  // bytes of which 4096 were taken, the next call offers the remaining 5904. Empty data skips the
  // loop and gives an empty file.
  for (std::size_t done = 0; ok && done < data.size();) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  // Kept now because fsync and close below can overwrite errno, and the message should name the
  // first cause.
  const int err = ok ? 0 : errno;
  // The call stands to the left of "&& ok" so that it runs even after a failed write; the same
  // order in the next line makes sure the descriptor is closed. Flushing before the rename keeps
  // the final name from pointing at data that has not reached the disk.
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  // mkstemp gave 0600; the file gets the mode a plain create would give
  if (ok) {
    // The mask can only be read by setting it, hence the change to 0 and straight back. With a
    // mask of 022 the file ends up as 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(tmp.c_str(), 0666 & ~mask);
    // Up to this point the old file is untouched; the rename is the single step that makes the new
    // content visible.
    ok = std::rename(tmp.c_str(), fileName.c_str()) == 0;
  }
  if (!ok) {
    // err is 0 when the writes succeeded and a later step failed; errno is used in that case.
    const int e = err ? err : errno;
    ::unlink(tmp.c_str());
    ExchangeFail(WithArgs(_("Die Datei \"%1\" kann nicht geschrieben werden: %2"), {fileName, std::strerror(e)}));
  }
}

}  // namespace

// Describes one table for both the SELECT and the XML. Keyed tables have an ID column, written as
// an attribute and as a child element. Without a key, AttrColumn may name a column to serve as the
// attribute; if that is null too, as for T_VORGANG_MWST, the element carries no ID. The order of
// Cols is the order of the elements in the file.
struct TDMVorgangExport::TTable {
  const char* Name;
  bool Keyed = true;                 // attribute ID and key child ID
  const char* AttrColumn = nullptr;  // keyless rows whose attribute ID is this column
  std::vector<TCol> Cols;
  std::vector<TSub> Subs;
};

namespace {

using TTable = TDMVorgangExport::TTable;
// Short names that keep the table list below readable; they mean the same as the TKind values.
constexpr TKind P = TKind::Plain, F = TKind::F, B = TKind::B, D = TKind::D, R = TKind::R;

// The tables of the format, each with its columns in file order and its
// sub-tables. The article's REINIT text lives in the blob COMQVO_REINIT
// of the tenant schema; the file carries that blob under its own name.
const std::map<std::string, TTable>& Tables() {
  // Built once on first use and kept until the program ends, so references from Table() and the
  // TCol pointers that WriteRows collects stay valid.
  static const std::map<std::string, TTable> tables = [] {
    // Each table named as a Ref or in a sub-table needs an entry of its own here, because Table()
    // is asked for it during the export. A column added to a table also changes the SELECT, so it
    // has to exist in the database.
    std::vector<TTable> list = {
        {"T_VORGANG", true, nullptr,
         {{"PROJ_ID"}, {"KUNDEN_ID", R, "T_ADR"}, {"VERTRETER_ID", R, "T_ADR_KONTAKT"}, {"BEARBEITER_ID"},
          {"VORGANGSART"}, {"VORGANGSNUMMER"}, {"MATCHCODE"}, {"TITEL"}, {"BESCHREIBUNG", B},
          {"VORTEXT", R, "T_TXT"}, {"NACHTEXT", R, "T_TXT"}, {"BACKUP_DATUM", D}, {"BACKUP_STATUS"},
          {"VORGANGSSTATUS"}, {"ARCHIV"}, {"BEARBEITER"}, {"LIEFERTERMIN", D}, {"DATUM", D}},
         {{"T_VORGANGSZEILEN", "VORGANG_ID", "", " order by P_POS_ORDER"},
          {"T_VORGANG_KONDITIONEN", "VORGANG_ID"},
          {"T_NOTIZEN", "VORGANG_ID"},
          {"T_PLANUNGEN", "VORGANG_ID"},
          {"T_VORGANG_MWST", "VORGANG_ID", " and RABATT <> 0"}}},
        {"T_VORGANGSZEILEN", true, nullptr,
         {{"VORGANG_ID"}, {"TYP"}, {"ART_ID", R, "T_ART"}, {"TXT_NR", R, "T_TXT"}, {"GRAFIK_ID"}, {"PLANUNG_ID"},
          {"MENGE"}, {"ZEILENGESAMTPREIS_B", F}, {"ZEILENGESAMTPREIS_N", F}, {"RABATT", F}, {"ZEILENFOLGE"},
          {"O_GEBAEUDE"}, {"O_ETAGE"}, {"O_RAUM"}, {"INVENTAR_NR"}, {"P_POS_ORDER"}, {"P_PLAN_NR"}, {"P_TITEL_NR"},
          {"P_POSITION"}, {"P_SUBPOSITION"}, {"P_POS"}, {"ART_LAGER"}, {"ALTERNATIV"}, {"OPTIONAL"},
          {"MENGENEINHEIT"}, {"BESTELL_LAGER_NR"}},
         {}},
        {"T_ART", true, nullptr,
         {{"VORGANGZEILE_ID"}, {"ARTIKELNUMMER_E"}, {"ARTIKELNUMMER_H"}, {"ARTIKELTYP"},
          {"WARENGRUPPE", R, "T_ART_WARENGRUPPE"}, {"ARTIKEL_BIN", B}, {"MATCHCODE"}, {"KURZTEXT"},
          {"TEXT_STAMM", B}, {"TEXT_VARI", B}, {"TEXT_USER", B}, {"KALK_ART"}, {"AUFSCHLAGSBASIS"},
          {"PROZ_AUFSCHLAG", F}, {"PROZ_EK", F}, {"PROZ_VK", F}, {"PROZ_LIEFER", F}, {"PROZ_VERTRAGEN", F},
          {"PROZ_MONTAGE", F}, {"PROZ_MWST", F}, {"PROZ_AUFPREIS", F}, {"PREIS_LISTE", F}, {"PREIS_LISTE1", F},
          {"PREIS_ZUSCHLAG", F}, {"PREIS_EK", F}, {"PREIS_EK1", F}, {"PREIS_VK", F}, {"PREIS_BRUTTO", F},
          {"PREIS_LIEFER", F}, {"PREIS_VERTRAGEN", F}, {"PREIS_MONTAGE", F}, {"PREIS_MWST", F},
          {"PREIS_ERLOES", F}, {"PREIS_ERLOES1", F}, {"PREIS_AUFSCHLAG", F}, {"WAEHRUNGSKUERZEL"},
          {"WAEHRUNGSFAKTOR", F}, {"ANZAHL"}, {"BILD", B}, {"INFO1"}, {"INFO2"}, {"INFO3"}, {"M_X"}, {"M_Y"},
          {"M_Z"}, {"GEWICHT", F}, {"MENGE", F}, {"MENGENEINHEIT"}, {"PARENT", R, "T_ART"}, {"BEARBEITER"},
          {"BERECHNUNGSART"}, {"URSPRUNG", R, "T_ART"}, {"LAGERFAEHIG"}, {"GESPERRT"}, {"SPERRBEMERKUNG", B},
          {"SONDERANFERTIGUNG"}, {"COMQVO_HERST_ID"}, {"COMQVO_SERIE_ID"}, {"COMQVO_BASIS_ART_NR"},
          {"COMQVO_GRAFIK_ART_NR"}, {"COMQVO_REINIT", B}, {"COMQVO_ART_VERSION"}, {"COMQVO_SERIE_TEXT"}},
         {{"T_ART_KONDITIONEN", "ART_ID"}}},
        {"T_ART_WARENGRUPPE", true, nullptr,
         {{"NAME"}, {"PARENT", R, "T_ART_WARENGRUPPE"}, {"READONLY"}},
         {}},
        {"T_ART_KONDITIONEN", true, nullptr,
         {{"ART_ID"}, {"KONDITION_ID", R, "T_KONDITIONEN"}, {"ADR_ID", R, "T_ADR"}, {"ARTIKELNUMMER"},
          {"PREIS_EK", F}, {"PREIS_LISTE", F}, {"DEFAULTL"}},
         {}},
        {"T_VORGANG_KONDITIONEN", true, nullptr,
         {{"VORGANG_ID"}, {"ADR_ID", R, "T_ADR"}, {"KONDITION_ID", R, "T_KONDITIONEN"}, {"VISIBLE"}},
         {}},
        {"T_KONDITIONEN", true, nullptr,
         {{"KALKART"}, {"AUFSCHLAGBASIS"}, {"PROZ_EK", F}, {"PROZ_AUFSCHLAG", F}, {"PROZ_AUFPREIS", F},
          {"PROZ_LIEFER", F}, {"PROZ_VERTRAGEN", F}, {"PROZ_MONTAGE", F}, {"PROZ_VK", F}},
         {}},
        {"T_TXT", true, nullptr,
         {{"VORGANG_ID"}, {"VORGANGZEILE_ID"}, {"KATEGORIE", R, "T_TXT_KAT"}, {"KURZTEXT"}, {"TEXT", B}},
         {}},
        {"T_TXT_KAT", true, nullptr, {{"KAT_NAME"}, {"PARENT", R, "T_TXT_KAT"}}, {}},
        {"T_NOTIZEN", true, nullptr, {{"PROJ_ID"}, {"VORGANG_ID"}, {"NOTIZ", B}}, {}},
        {"T_PLANUNGEN", true, nullptr,
         {{"PROJ_ID"}, {"VORGANG_ID"}, {"MATCHCODE"}, {"TITEL"}, {"BESCHREIBUNG", B}, {"PLANUNG_BIN", B},
          {"PLANUNG_BIN_2D", B}, {"PLANUNG_BIN_3D", B}, {"PLANUNG_BIN_BP", B}, {"PLANUNG_BIN_RES", B},
          {"PLANUNG_BIN1", B}, {"PLANUNG_BIN2", B}, {"PLANUNG_BIN3", B}, {"VERSION"}, {"BMP2D", B}, {"BMP3D", B},
          {"JPG2D", B}, {"JPG3D", B}},
         {}},
        {"T_VORGANG_MWST", false, nullptr, {{"MWST", F}, {"RABATT", F}}, {}},
        {"T_ADR", true, nullptr,
         {{"PROJ_ID"}, {"VORGANG_ID"}, {"ADR_TYP"}, {"ADRESSNUMMER"}, {"MATCHCODE"}, {"INFO1"}, {"INFO2"},
          {"INFO3"}, {"BEARBEITER"}, {"GESPERRT"}, {"SPERRBEMERKUNG", B}, {"ADR_FOS_ID", R, "T_ADR_FOS"}},
         {{"T_ADR_ANSCHRIFTEN", "ADR_ID"},
          {"T_ADR_ZAHLBED", "ADR_ID"},
          {"T_ADR_WAEHRUNG", "ADR_ID"},
          {"T_ADR_ZUSVERTRETER", "ADR_NR"},
          {"T_ADR_KONDITIONEN", "ADR_ID"},
          {"T_ADR_VK", "ADR_ID"}}},
        {"T_ADR_FOS", true, nullptr, {{"FOS"}}, {}},
        {"T_ADR_ANSCHRIFTEN", true, nullptr,
         {{"ADR_ID"}, {"ANREDE"}, {"TITEL"}, {"NAME1"}, {"NAME2"}, {"NAME3"}, {"STRASSE"},
          {"LAND_PLZ_ORT", R, "T_ADR_ORT"}, {"POSTFACH"}, {"TELEFON1"}, {"TELEFON2"}, {"MOBILFUNK"}, {"FAX"},
          {"E_MAIL1"}, {"E_MAIL2"}, {"BEMERKUNG", B}, {"RE_ANSCHRIFT"}, {"LI_ANSCHRIFT"}},
         {{"T_ADR_KONTAKT", "ANSCHRIFT_ID", " and PROJ_ID is null and VORGANG_ID is null"}}},
        {"T_ADR_ORT", true, nullptr, {{"PLZ"}, {"ORT"}, {"LAND"}}, {}},
        {"T_ADR_KONTAKT", true, nullptr,
         {{"ANSCHRIFT_ID"}, {"ANREDE"}, {"TITEL"}, {"NAME1"}, {"NAME2"}, {"VORNAME"}, {"TELEFON"}, {"MOBILFUNK"},
          {"E_MAIL"}, {"BEMERKUNG", B}, {"MITARBEITER_ID"}, {"PROJ_ID"}, {"VORGANG_ID"}},
         {{"T_ADR_PROVISION", "KONTAKT_ID"}}},
        {"T_ADR_PROVISION", true, nullptr, {{"KONTAKT_ID"}, {"PROV_ART"}, {"PROV_PROZ", F}}, {}},
        {"T_ADR_ZAHLBED", true, nullptr,
         {{"ZAHL_TEXT"}, {"ADR_ID"}, {"SKONTO"}, {"SKONTO_TAGE"}, {"TAGE"}},
         {}},
        {"T_ADR_WAEHRUNG", true, nullptr,
         {{"ADR_ID"}, {"KUERZEL"}, {"NAME"}, {"FAKTOR", F}, {"DEFAULTW"}},
         {}},
        {"T_ADR_ZUSVERTRETER", false, "ADR_NR", {{"ADR_NR"}, {"VERT_ID", R, "T_ADR_KONTAKT"}}, {}},
        {"T_ADR_KONDITIONEN", true, nullptr,
         {{"ADR_ID"}, {"KONDITION_ID", R, "T_KONDITIONEN"}, {"KUNDENNUMMER"}},
         {}},
        {"T_ADR_VK", true, nullptr,
         {{"ADR_ID"}, {"WARENGRUPPE_ID", R, "T_ART_WARENGRUPPE"}, {"VK_RABATT", F}},
         {}},
    };
    std::map<std::string, TTable> m;
    for (auto& t : list) m.emplace(t.Name, std::move(t));
    return m;
  }();
  return tables;
}

// at() throws std::out_of_range for a name that has no entry, so a misspelt table stops the export
// rather than dropping rows silently.
const TTable& Table(const char* name) { return Tables().at(name); }

// Plain columns that hold a row key: written as the key (without the
// blanks of the CHAR(30) column), as the reference elements are.
bool KeyColumn(std::string_view name) {
  // For example PROJ_ID and ART_ID match by their ending, while ZEILENFOLGE and ADR_NR have to be
  // named one by one. A new key column without the _ID ending must be added here, or its padding
  // blanks go into the file and no longer match the trimmed ID attributes.
  return name.ends_with("_ID") || name == "ZEILENFOLGE" || name == "BESTELL_LAGER_NR" || name == "ADR_NR";
}

// One fetched cell, already in the form its element takes.
struct TCell {
  // For a null cell Text stays empty and Date keeps its default. FetchRows makes one exception: a
  // null F column becomes the text "0" and counts as not null.
  bool Null = true;
  std::string Text;  // plain, F and B text; the key of R
  TDateTime Date;
};

}  // namespace

// The one shared registry of importer functions, created on first call so that it does not depend
// on the order in which static objects are built. The constructor takes its slots over, so they
// should be filled before a TDMVorgangExport is created.
TVorgangTabellenImport& VorgangTabellenImport() {
  static TVorgangTabellenImport importer;
  return importer;
}

// Without dialogs from the caller the object creates its own, so dialogs_ is not null afterwards.
// IBT is created without a database; ExportVorgang and ImportVorgang set one before they start it.
// The two function members below get defaults that go through the global objects and can be
// replaced by the caller.
TDMVorgangExport::TDMVorgangExport(TVorgangExportDialogs* dialogs)
    : dialogs_(dialogs), IBT(nullptr, {db::TIsolation::Concurrency, false}), current_(&IBT) {
  if (!dialogs_) {
    ownDialogs_ = std::make_unique<TVorgangExportDialogs>();
    dialogs_ = ownDialogs_.get();
  }
  SalesLight = qvoConfig && qvoConfig->ForceSalesLight;
  // Evaluated at the time of the call, not here, so a login that happens after construction still
  // counts. With neither DMMain nor qvoConfig the result is an empty key, which InsertVorgangskopf
  // stores as null.
  BenutzerKontaktID = [] {
    if (DMMain) return DMMain->GetBenutzerKontaktID();
    return qvoConfig ? qvoConfig->AktKontaktIDVomAngemeldetenBenutzer : TUID();
  };
  // Passes the current transaction on, so the number is drawn in the same transaction as the
  // import that uses it. Without DMMain the result is an empty string.
  NextAdressnummer = [](TDMVorgangExport& ex, int typ) -> std::string {
    if (!DMMain) return {};
    return GetNextAdressnummer(*DMMain, static_cast<TAdresstyp>(typ), &ex.CurrentTransaction());
  };
  Importer = VorgangTabellenImport();
}

TDMVorgangExport::~TDMVorgangExport() {
  // The cached statements are bound to a transaction, so they go before the rollback and before
  // the members are destroyed. An exception leaving a destructor would end the program, which is
  // why the rollback error is swallowed.
  statements_.clear();
  try {
    if (IBT.Active()) IBT.Rollback();
  } catch (...) {
  }
}

// ---------------------------------------------------------------- shared

std::unique_ptr<db::TStatement> TDMVorgangExport::OpenQuery(const std::string& sql, const TParams& params, bool open) {
  // Creates a statement of its own, outside the cache, for callers that keep a cursor open or run
  // a query rarely. With open set to false it is only prepared and bound, so that the caller can
  // call Open itself and learn from the result whether there is a row.
  auto q = std::make_unique<db::TStatement>(current_, sql);
  for (const auto& [name, value] : params) q->Param(name).SetValue(value);
  if (open) q->Open();
  return q;
}

// Finds or creates the statement for this exact SQL text and hands it out closed. Two users of the
// same text share one statement, so a cursor must not stay open while code runs that may ask for
// the same SQL; FetchRows reads to the end for that reason. The reference belongs to the cache and
// is not to be kept.
db::TStatement& TDMVorgangExport::Cached(const std::string& sql) {
  std::unique_ptr<db::TStatement>& st = statements_[sql];
  if (!st) st = std::make_unique<db::TStatement>(current_, sql);
  // The object can change between its own transaction and one supplied by the caller, as
  // ExportVorgangszeilenToStream does, so a statement prepared earlier is moved to the current
  // one.
  if (st->Transaction() != current_) st->SetTransaction(current_);
  st->Close();
  return *st;
}

// The importers run these thousands of times per quote: prepared once.
bool TDMVorgangExport::RowExists(const std::string& sql, const TParams& params) {
  // Closes the cursor before it returns, so a caller may go on to change the row it asked about.
  db::TStatement& q = Cached(sql);
  for (const auto& [name, value] : params) q.Param(name).SetValue(value);
  const bool found = q.Open();
  q.Close();
  return found;
}

void TDMVorgangExport::Exec(const std::string& sql, const TParams& params) {
  db::TStatement& q = Cached(sql);
  for (const auto& [name, value] : params) q.Param(name).SetValue(value);
  q.Execute();
}

// Takes the next key from the database instead of making one locally. It is trimmed, because keys
// are compared without the padding of their fixed-width columns.
TUID TDMVorgangExport::NewUID() {
  db::TStatement& q = Cached("select UID from P_SELECT_UID");
  q.Open();
  const TUID key(ExchangeTrimKey(q.Field("UID").AsString()));
  q.Close();
  return key;
}

int TDMVorgangExport::NextPosOrder(const TUID& vorgangID) {
  db::TStatement& q = Cached("select max(P_POS_ORDER) from T_VORGANGSZEILEN where VORGANG_ID=:ID");
  q.Param("ID").SetString(vorgangID.str());
  q.Open();
  // max() over no lines gives one row holding null, hence the start at 1. With a highest position
  // of 7 the result is 8; gaps below it are not filled.
  const int next = q.Field(0).IsNull() ? 1 : q.Field(0).AsInt32() + 1;
  q.Close();
  return next;
}

// An unknown order gives an empty key instead of an error.
TUID TDMVorgangExport::GetProjectOfOrder(const TUID& vorgangID) {
  auto q = OpenQuery("select PROJ_ID from T_VORGANG where ID=:ID", {{"ID", vorgangID.str()}}, false);
  return q->Open() ? TUID(ExchangeTrimKey(q->Field(0).AsString())) : TUID();
}

// Looks for the key used in the file, not for the key of the stored row. The two differ when
// ImportWarengruppeRow had to give the group a new key; RowID then holds the stored one.
bool TDMVorgangExport::FindWarengruppe(const TUID& id, int& index) const {
  for (std::size_t i = 0; i < warengruppen_.size(); ++i)
    if (warengruppen_[i].ID == id) {
      index = static_cast<int>(i);
      return true;
    }
  index = -1;
  return false;
}

void TDMVorgangExport::AddWarengruppe(const TUID& id, const std::string& name, const std::string& readOnly,
                                      const std::string& parent, const TUID& rowID) {
  // Without a rowID the group is stored under its own key. The cuts to 200 and 1 apply to this
  // list only and do not touch what goes into the database or the file.
  warengruppen_.push_back({id, rowID.empty() ? id : rowID, name.substr(0, 200), readOnly.substr(0, 1), parent});
}

// Suppliers count as the same when their FOS codes agree after ExchangeUpper and the cut to 160,
// even if their address keys differ. A supplier without a code matches only an entry that also has
// none and has the same address key; otherwise every supplier without a code would pass for the
// first one.
bool TDMVorgangExport::FindLieferantFOS(const std::string& fos, const TUID& adrID, int& index) const {
  const std::string code = ExchangeUpper(fos).substr(0, 160);
  for (std::size_t i = 0; i < lieferanten_.size(); ++i)
    if (code.empty() ? lieferanten_[i].FOS.empty() && lieferanten_[i].ID == adrID : lieferanten_[i].FOS == code) {
      index = static_cast<int>(i);
      return true;
    }
  index = -1;
  return false;
}

void TDMVorgangExport::AddLieferantFOS(const TUID& adrID, const std::string& fos) {
  // Stored in the same form in which FindLieferantFOS builds its search code; a change to one has
  // to be made in the other.
  lieferanten_.push_back({adrID, ExchangeUpper(fos).substr(0, 160)});
}

// ---------------------------------------------------------------- writer

void TDMVorgangExport::WriteReference(pugi::xml_node parent, const char* column, const char* table,
                                      const std::string& key) {
  // The element is appended even for an empty key, because the import treats a missing column as
  // an error. The ID attribute is set before the row is looked up, so the reference survives when
  // WriteRows adds nothing, for instance in a cycle.
  pugi::xml_node e = parent.append_child(column);
  if (key.empty()) return;
  e.append_attribute("ID") = key.c_str();
  WriteRows(Table(table), e, "ID", key);
}

// One row copied out of the cursor. Cells runs parallel to the table's Cols, and WriteRows
// addresses both by the same index. By is the value of the column the rows were selected by.
struct TDMVorgangExport::TFetchedRow {
  std::string By, ID;
  std::vector<TCell> Cells;
};

// Covered is separate from Rows so that a key that was fetched and has no rows can be told from
// one that was not fetched: the first needs no further query, the second does.
struct TDMVorgangExport::TPrefetched {
  std::set<std::string> Covered;  // keys whose rows are all here
  std::multimap<std::string, TFetchedRow> Rows;
};

std::vector<TDMVorgangExport::TFetchedRow> TDMVorgangExport::FetchRows(const TTable& table, const char* byColumn,
                                                                       const std::string& where,
                                                                       const std::string& key,
                                                                       const std::string& tail) {
  // The selecting column is often among Cols as well, for example VORGANG_ID, so it is fetched a
  // second time under an alias that clashes with no column.
  std::string sql = std::string("select ") + byColumn + " as BY_KEY";
  if (table.Keyed) sql += ", ID";
  for (const auto& c : table.Cols) sql += std::string(", ") + c.Name;
  sql += std::string(" from ") + table.Name + " where " + where + tail;
  std::vector<TFetchedRow> rows;
  db::TStatement& q = Cached(sql);
  // where must refer to the key as :K. PrefetchLines uses the same parameter inside its subselect.
  q.Param("K").SetString(key);
  for (bool row = q.Open(); row; row = q.Fetch()) {
    TFetchedRow r;
    r.By = ExchangeTrimKey(q.Field("BY_KEY").AsString());
    r.ID = table.Keyed ? ExchangeTrimKey(q.Field("ID").AsString())
           : table.AttrColumn ? ExchangeTrimKey(q.Field(table.AttrColumn).AsString())
                              : std::string();
    for (const TCol& c : table.Cols) {
      const db::TField& f = q.Field(c.Name);
      TCell cell;
      cell.Null = f.IsNull();
      if (!cell.Null) switch (c.Kind) {
          case TKind::Plain: cell.Text = KeyColumn(c.Name) ? ExchangeTrimKey(f.AsString()) : f.AsString(); break;
          case TKind::F: cell.Text = FloatToExchangeStr(f.AsDouble()); break;
          case TKind::B: {
            const db::TBytes b = f.AsBytes();
            cell.Text = Base64Encode(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
            break;
          }
          case TKind::D: cell.Date = f.AsDateTime(); break;
          // The round through TUID gives the key the same form that WriteRows uses for its own
          // keys, which the cycle check and the prefetch lookup compare as text.
          case TKind::R: cell.Text = TUID(ExchangeTrimKey(f.AsString())).str(); break;
        }
      // Floats have no null in the file. A null price is exported as 0 and comes back as 0.
      if (cell.Null && c.Kind == TKind::F) {
        cell.Null = false;
        cell.Text = "0";
      }
      r.Cells.push_back(std::move(cell));
    }
    rows.push_back(std::move(r));
  }
  q.Close();
  return rows;
}

// Reads the articles, article conditions and texts of the selected lines in bulk, so that
// WriteRows finds them in memory. This takes two queries for each of the three plans, six in all,
// whether the order has 5 lines or 500, instead of single queries for each line. Articles reached
// only through PARENT or URSPRUNG are not covered and are still read one by one.
void TDMVorgangExport::PrefetchLines(const std::string& linesWhere, const std::string& key) {
  struct TPlan {
    const char* table;
    const char* by;
    const char* lineColumn;  // the lines' column that names the rows
  } plans[] = {{"T_ART", "ID", "ART_ID"}, {"T_ART_KONDITIONEN", "ART_ID", "ART_ID"}, {"T_TXT", "ID", "TXT_NR"}};
  for (const TPlan& p : plans) {
    // The same text serves as a query of its own, to learn the covered keys, and as the subselect
    // that fetches their rows. linesWhere must therefore hold its key as :K.
    const std::string keys = std::string("select ") + p.lineColumn + " from T_VORGANGSZEILEN where " + linesWhere;
    auto pre = std::make_shared<TPrefetched>();
    {
      db::TStatement& q = Cached(keys);
      q.Param("K").SetString(key);
      for (bool row = q.Open(); row; row = q.Fetch())
        if (!q.Field(0).IsNull()) pre->Covered.insert(TUID(ExchangeTrimKey(q.Field(0).AsString())).str());
      q.Close();
    }
    // The empty tail means that neither Extra nor Order of a sub-table is applied. That is right
    // for these three, which have none; a table that uses them cannot simply be added to the
    // plans.
    for (TFetchedRow& r : FetchRows(Table(p.table), p.by, std::string(p.by) + " in (" + keys + ")", key, ""))
      pre->Rows.emplace(r.By, std::move(r));
    prefetched_[std::string(p.table) + "|" + p.by] = std::move(pre);
  }
}

// Writes the rows of a table whose byColumn equals the key and calls itself, directly or through
// WriteReference, for what hangs on them. It serves two cases: byColumn "ID" fetches a single
// referenced row, another column fetches the dependent rows of an owner. Without a matching row,
// with an empty key or with a DateiVersion other than the current one, nothing is appended.
void TDMVorgangExport::WriteRows(const TTable& table, pugi::xml_node parent, const char* byColumn,
                                 const std::string& rawKey) {
  const std::string key = TUID(ExchangeTrimKey(rawKey)).str();
  if (key.empty() || DateiVersion != VorgangExportDateiVersion) return;
  const std::string name = table.Name;
  const bool byKey = std::string_view(byColumn) == "ID";
  // Example: group A has parent B and B has parent A. While A is being written its key is in
  // writing_, so inside B the PARENT element gets A's ID as an attribute but no nested row, and
  // the recursion ends.
  if (byKey && writing_.count({name, key})) return;  // a cycle: the reference stays empty
  int index;
  if (byKey && name == "T_ART_WARENGRUPPE" && FindWarengruppe(TUID(key), index)) {
    // met before: the key alone, without asking the database again
    pugi::xml_node e = parent.append_child(table.Name);
    e.append_attribute("ID") = key.c_str();
    // The ID child is needed as well as the attribute: the import skips elements without child
    // elements and reads the group's key from this one.
    e.append_child("ID").text().set(key.c_str());
    return;
  }
  const TSub* sub = nullptr;
  // Finds the entry that links this table to its owner by this column, for its Extra and Order.
  // They are applied only to dependent rows. A contact fetched by ID is written even if it belongs
  // to a project, while the list under an address leaves such contacts out.
  for (const auto& [n, t] : Tables())
    for (const auto& s : t.Subs)
      if (name == s.Table && std::string_view(byColumn) == s.ByColumn) sub = &s;

  std::vector<const TCol*> cols;
  for (const auto& c : table.Cols) cols.push_back(&c);
  // all rows first: the nested writers run their own queries
  std::vector<TFetchedRow> rows;
  auto pre = prefetched_.find(name + "|" + byColumn);
  if (pre != prefetched_.end() && pre->second->Covered.count(key)) {
    auto [from, to] = pre->second->Rows.equal_range(key);
    for (auto it = from; it != to; ++it) rows.push_back(it->second);
  } else {
    rows = FetchRows(table, byColumn, std::string(byColumn) + "=:K", key,
                     sub && !byKey ? std::string(sub->Extra) + sub->Order : std::string());
  }

  // The nested calls below append to the document and query the database, but rows is a local
  // copy, so they cannot disturb this loop.
  for (auto& [by, id, cells] : rows) {
    // the binding by another name: clang before 16 cannot capture a structured binding
    auto column = [&, &rowCells = cells](const char* n) -> TCell& {
      for (std::size_t i = 0; i < cols.size(); ++i)
        if (std::string_view(cols[i]->Name) == n) return rowCells[i];
      // Reached only if the code asks for a column that the table's description lacks, which is a
      // mistake in the program and not in the data.
      throw std::logic_error(n);
    };
    pugi::xml_node e = parent.append_child(table.Name);
    if (table.Keyed || table.AttrColumn) e.append_attribute("ID") = id.c_str();

    // repeated rows: the supplier by its FOS code, the group by its key
    std::string fos;
    const bool lieferant = name == "T_ADR" && column("ADR_TYP").Text == "1";
    if (lieferant) {
      const std::string fosID = column("ADR_FOS_ID").Text;
      if (!fosID.empty()) {
        db::TStatement& q = Cached("select FOS from T_ADR_FOS where ID=:ID");
        q.Param("ID").SetString(fosID);
        // fos stays empty if the address has no code or the code row is missing; the supplier is
        // then recognised by its address key.
        if (q.Open()) fos = q.Field(0).AsString();
        q.Close();
      }
      if (FindLieferantFOS(fos, TUID(id), index)) {
        // A supplier met before gets a short element: the ID attribute and the FOS reference, with
        // no ID child, further columns or sub-tables. The code is what identifies it.
        WriteReference(e, "ADR_FOS_ID", "T_ADR_FOS", fosID);
        continue;
      }
    }

    // Set before the columns are written, so that references from inside this row back to it are
    // noticed. It is removed after the sub-tables, since the same row may properly appear again
    // elsewhere in the document.
    writing_.insert({name, id});
    if (table.Keyed) e.append_child("ID").text().set(id.c_str());
    for (std::size_t i = 0; i < cols.size(); ++i) {
      const TCol& c = *cols[i];
      const TCell& cell = cells[i];
      // The check sits here because the type is known only once the row has been read. A null type
      // has empty text and is refused too.
      if (name == "T_VORGANG" && std::string_view(c.Name) == "VORGANGSART" && cell.Text != "-1")
        ExchangeFail(_("Der zu exportierende Vorgang ist kein Angebot. Es können nur Angebote exportiert werden."));
      switch (c.Kind) {
        case TKind::D: WriteDate(e, c.Name, cell.Null ? nullptr : &cell.Date); break;
        case TKind::R: WriteReference(e, c.Name, c.Ref, cell.Null ? std::string() : cell.Text); break;
        default: {
          pugi::xml_node v = e.append_child(c.Name);
          // Null and empty text both give an element without content, which PlainValue reads back
          // as null.
          if (!cell.Null && !cell.Text.empty()) v.text().set(cell.Text.c_str());
        }
      }
    }
    // Entered after its columns, so the parent nested in PARENT is already in the list. Until then
    // writing_ guards against a second visit.
    if (name == "T_ART_WARENGRUPPE")
      AddWarengruppe(TUID(id), column("NAME").Text, column("READONLY").Text, column("PARENT").Text, TUID(id));
    for (const TSub& s : table.Subs) WriteRows(Table(s.Table), e, s.ByColumn, id);
    if (lieferant) AddLieferantFOS(TUID(id), fos);
    writing_.erase({name, id});
  }
}

void TDMVorgangExport::WriteVorgang(pugi::xml_node root, const TUID& vorgangID) {
  // WriteRows does not report a missing row. Comparing the last child before and after shows
  // whether an order element was added; without this check an unknown ID would give a file with
  // only the version in it.
  pugi::xml_node before = root.last_child();
  PrefetchLines("VORGANG_ID=:K", TUID(ExchangeTrimKey(vorgangID.str())).str());
  WriteRows(Table("T_VORGANG"), root, "ID", vorgangID.str());
  if (root.last_child() == before)
    ExchangeFail(WithArgs(_("Fehler beim Speichern des Vorgangs! Vorgangsdaten nicht vorhanden (ID=%1)"), {vorgangID.str()}));
}

bool TDMVorgangExport::ExportVorgang(db::TAttachment& database, const TUID& vorgangID, bool compressed,
                                     const std::string& fileName) {
  // Errors of every step below end in one dialog and the result false, including those raised
  // while the file is written.
  try {
    // an empty key would write a file that holds VERSION alone
    if (ExchangeTrimKey(vorgangID.str()).empty()) ExchangeFail(_("Es wurde kein Vorgang zum Exportieren angegeben."));
    IBT.SetDatabase(&database);
    current_ = &IBT;
    IBT.Start();
    std::string text;
    try {
      InitExchangeDocument(xml_);
      pugi::xml_node root = xml_.child(VorgangExportRoot);
      WriteVersion(root, DateiVersion);
      WriteVorgang(root, vorgangID);
      // The document is turned into text while the transaction is still open, and the file is
      // touched only after the rollback. A failure while reading therefore leaves an existing
      // target file as it was, and slow disk access does not keep the transaction open.
      text = SaveExchangeDocument(xml_);
      xml_.reset();
    } catch (...) {
      xml_.reset();
      IBT.Rollback();
      throw;
    }
    IBT.Rollback();  // the export never writes
    WriteFileAtomically(fileName, compressed ? CompressExchangeText(text) : text);
    return true;
  } catch (const std::exception& e) {
    dialogs_->Error(_("Fehler beim Export des Vorgangs! ") + "\n\r" + e.what());
    return false;
  }
}

void TDMVorgangExport::ExportVorgangszeilenToStream(db::TTransaction& transaction, db::TBytes& xml,
                                                    const db::TBytes* block, const TUIDArray& vzIDs,
                                                    const std::string&) {
  current_ = &transaction;
  // A transaction that the caller has already started is left running, also after an error. Only
  // one started here is rolled back here, which loses nothing because the export just reads.
  const bool started = !transaction.Active();
  if (started) transaction.Start();
  try {
    InitExchangeDocument(xml_);
    pugi::xml_node root = xml_.child(VorgangExportRoot);
    WriteVersion(root, DateiVersion);
    // The lines appear directly under the root in the order of vzIDs, without a T_VORGANG around
    // them. Empty keys are skipped.
    for (const TUID& id : vzIDs)
      if (!ExchangeTrimKey(id.str()).empty()) WriteRows(Table("T_VORGANGSZEILEN"), root, "ID", id.str());
    if (block)
      root.append_child("T_BLOCK").append_child("BLOCKDATA").text().set(
          Base64Encode(std::string_view(reinterpret_cast<const char*>(block->data()), block->size())).c_str());
    const std::string text = SaveExchangeDocument(xml_);
    // Assigned only when the document is complete, so after an exception the caller's buffer still
    // has its old content.
    xml.assign(text.begin(), text.end());
  } catch (...) {
    if (started && transaction.Active()) transaction.Rollback();
    throw;
  }
  if (started) transaction.Rollback();
}

// The lines file is compressed in every case; unlike ExportVorgang there is no switch for it.
void TDMVorgangExport::ExportVorgangszeilenToFile(db::TTransaction& transaction, const std::string& fileName,
                                                  const db::TBytes* block, const TUIDArray& vzIDs,
                                                  const std::string& vorgangID) {
  db::TBytes xml;
  ExportVorgangszeilenToStream(transaction, xml, block, vzIDs, vorgangID);
  WriteFileAtomically(fileName,
                      CompressExchangeText(std::string_view(reinterpret_cast<const char*>(xml.data()), xml.size())));
}

// ---------------------------------------------------------------- values

pugi::xml_node TDMVorgangExport::Column(pugi::xml_node row, const char* name) {
  // Tells a missing element from an empty one. The writer creates an element even for a null
  // value, so an absent one means that the file does not fit the format, and the import stops.
  pugi::xml_node c = row.child(name);
  if (!c) ExchangeFail(WithArgs(_("Das Feld %1 fehlt im Element %2 der Datei."), {name, row.name()}));
  return c;
}

// Empty text becomes null, so an empty string in the source database comes back as null.
db::TValue TDMVorgangExport::PlainValue(pugi::xml_node row, const char* name) {
  const std::string text = Column(row, name).text().get();
  if (text.empty()) return {};
  return text;
}

db::TValue TDMVorgangExport::FloatValue(pugi::xml_node row, const char* name) {
  return ExchangeStrToFloat(Column(row, name).text().get(), name);
}

db::TValue TDMVorgangExport::DateValue(pugi::xml_node row, const char* name) {
  const TDateTime d = ReadDate(Column(row, name));
  // A date value of 0 stands for no date and is stored as null.
  if (d.Value() == 0) return {};
  return d;
}

// An empty element gives a blob of length zero and not a null.
db::TValue TDMVorgangExport::BlobValue(pugi::xml_node row, const char* name) {
  const std::string bytes = Base64Decode(Column(row, name).text().get());
  return db::TBytes(bytes.begin(), bytes.end());
}

// Updates the row if the key exists and inserts it otherwise; an update leaves columns that are
// not listed unchanged. insertOnly skips the lookup, so the caller must know that the key is free.
// Column names go into the SQL as they stand, so they have to come from the code and not from the
// file. Rows with the same column list produce the same text and share one prepared statement.
void TDMVorgangExport::Upsert(const char* table, const TUID& id, const TParams& columns, bool insertOnly) {
  const std::string t = table;
  // a delimited column name ("VERSION") takes a parameter without quotes
  auto param = [](std::string n) {
    // The column is written with its quotes and the parameter without them: "VERSION"=:VERSION.
    std::erase(n, '"');
    return n;
  };
  TParams params;
  for (const auto& [n, v] : columns) params.emplace_back(param(n), v);
  params.emplace_back("ID", id.str());
  if (!insertOnly && RowExists("select ID from " + t + " where ID=:ID", {{"ID", id.str()}})) {
    std::string sql = "update " + t + " set ";
    for (std::size_t i = 0; i < columns.size(); ++i)
      sql += (i ? ", " : "") + columns[i].first + "=:" + param(columns[i].first);
    Exec(sql + " where ID=:ID", params);
    return;
  }
  std::string names = "ID", values = ":ID";
  for (const auto& [n, v] : columns) {
    names += ", " + n;
    values += ", :" + param(n);
  }
  Exec("insert into " + t + " (" + names + ") values (" + values + ")", params);
}

// ---------------------------------------------------------------- import frame

TUID TDMVorgangExport::ImportVorgangFromFile(db::TAttachment& database, const std::string& fileName, bool compressed) {
  // Read before the try block, so an exception from reading the file goes to the caller, while
  // errors of the import itself are shown in the dialog and give an empty key.
  std::string data = ReadImportFile(fileName);
  try {
    return ImportVorgang(database, data, compressed);
  } catch (const std::exception& e) {
    dialogs_->Error(_("Fehler beim Import!") + "\n\r" + e.what());
    return {};
  }
}

// Runs the whole import in one transaction and returns the key of the saved order, or an empty key
// if nothing was saved. Errors are thrown on after the rollback, so a caller that uses this method
// directly has to handle them.
TUID TDMVorgangExport::ImportVorgang(db::TAttachment& database, const std::string& data, bool compressed) {
  TUID vorgangID;
  IBT.SetDatabase(&database);
  current_ = &IBT;
  IBT.Start();
  try {
    xml_.reset();
    if (compressed)
      LoadExchangeDocument(xml_, DecompressExchangeText(data));
    else
      LoadExchangeDocument(xml_, data);
    pugi::xml_node root = FirstChildElement(xml_);
    // Must come before ImportVorgangXML: the import methods compare DateiVersion with the version
    // they know and do nothing if it differs.
    DateiVersion = CheckVersion(root);
    if (ImportVorgangXML(root, vorgangID)) {
      // The question is put while the transaction is still open, so a no can undo the complete
      // import. In SalesLight mode the import is saved without asking.
      if (SalesLight || dialogs_->Confirm(_("Import erfolgreich. Möchten Sie die Änderungen speichern?"))) {
        IBT.Commit();
      } else {
        IBT.Rollback();
        vorgangID = TUID();
      }
    } else {
      IBT.Rollback();
      vorgangID = TUID();
    }
  } catch (...) {
    if (IBT.Active()) IBT.Rollback();
    throw;
  }
  return vorgangID;
}

// The file brings the document's plannings under new keys: the replaced
// document's own go with it, or every replace would add them once more.
// The head goes first, so its lines follow by the cascade without a
// recalculation of VAT rows and positions per line.
void TDMVorgangExport::DeleteVorhandenenVorgang(const TUID& vorgangID) {
  // Plannings and VAT rows are deleted by hand and ahead of the head, while they can still be
  // found by the order's key.
  Exec("delete from T_PLANUNGEN where VORGANG_ID=:ID", {{"ID", vorgangID.str()}});
  Exec("delete from T_VORGANG_MWST where VORGANG_ID=:ID", {{"ID", vorgangID.str()}});
  Exec("delete from T_VORGANG where ID=:ID", {{"ID", vorgangID.str()}});
}

// Returns true if data was written and the caller should commit, false if the user declined or the
// version does not match; vorgangID is then empty. An ordinary file keeps its own order key. A
// file made in SalesLight mode and read outside it goes into an existing order with the same key
// or into one that the user creates.
bool TDMVorgangExport::ImportVorgangXML(pugi::xml_node root, TUID& vorgangID) {
  vorgangID = TUID();
  if (DateiVersion != VorgangExportDateiVersion) return false;
  pugi::xml_node vorgang = root.child("T_VORGANG");
  if (!vorgang) ExchangeFail(_("Kein Vorgang in Datei!"));
  if (!HasChildElements(vorgang)) ExchangeFail(_("Keine Vorgangsdaten in Datei!"));
  const TUID fileID(ExchangeTrimKey(vorgang.attribute("ID").value()));
  zielVorgangID_ = fileID;
  const std::string replaceText =
      _("Möchten Sie den Vorhandenen Vorgang \"%s - %s\" durch den zu importierenden Vorgang \"%s - %s\" ersetzen?");
  // Fills the four %s from left to right: number and match code of the existing order, then number
  // and match code from the file. A translation with fewer placeholders is accepted, since the
  // loop stops when none is left.
  auto replaceQuestion = [&](const std::string& nummer, const std::string& matchcode) {
    std::string text = replaceText;
    for (const std::string& v : {nummer, matchcode, std::string(vorgang.child("VORGANGSNUMMER").text().get()),
                                 std::string(vorgang.child("MATCHCODE").text().get())}) {
      const std::size_t at = text.find("%s");
      if (at == std::string::npos) break;
      text.replace(at, 2, v);
    }
    return dialogs_->ConfirmYesNoAbort(text);
  };
  const std::string keepWarning = _(
      "Es wurde kein Vorgang importiert. Um den Vorgang importieren zu können, muss der vorhandene Vorgang "
      "überschrieben werden.");

  const bool salesLightFile = !SalesLight && ExchangeTrimKey(vorgang.child("PROJ_ID").text().get()) == SalesLightProjektID;
  if (!salesLightFile) {
    auto q = OpenQuery("select ID, VORGANGSNUMMER, MATCHCODE from T_VORGANG where ID=:ID", {{"ID", fileID.str()}},
                       false);
    const bool exists = q->Open();
    // Ja is the starting value because a new order needs no question, and SalesLight mode replaces
    // an existing one without asking.
    TVorgangExportDialogs::TAntwort answer = TVorgangExportDialogs::TAntwort::Ja;
    if (exists && !SalesLight)
      answer = replaceQuestion(q->Field("VORGANGSNUMMER").AsString(), q->Field("MATCHCODE").AsString());
    // Releases the cursor on the old order before that row is deleted.
    q.reset();
    if (answer == TVorgangExportDialogs::TAntwort::Nein) dialogs_->Warning(keepWarning);
    if (answer != TVorgangExportDialogs::TAntwort::Ja) return false;
    // The old order has to go first, because InsertVorgangskopf inserts under the same key without
    // looking for an existing row.
    if (exists) DeleteVorhandenenVorgang(fileID);
    InsertVorgangskopf(vorgang, vorgangID);
    ImportKinderRuhig(vorgang, vorgangID, TUID(), true, true);
    return true;
  }

  // a file of the planning-only mode: its single project means nothing here
  auto q = OpenQuery("select ID, PROJ_ID, VORGANGSNUMMER, MATCHCODE from T_VORGANG where ID=:ID",
                     {{"ID", fileID.str()}}, false);
  // Starts as Abbrechen, so closing the VorgangAnlegen dialog without a choice leads to the empty
  // result at the end.
  TVorgangExportDialogs::TAntwort answer = TVorgangExportDialogs::TAntwort::Abbrechen;
  if (!q->Open()) {
    q.reset();
    if (auto neu = dialogs_->VorgangAnlegen()) {
      answer = TVorgangExportDialogs::TAntwort::Ja;
      // The order already exists with its own head here, so the head from the file is not used;
      // only the children are brought into it.
      vorgangID = zielVorgangID_ = neu->VorgangID;
      zielProjID_ = neu->ProjID;
    }
  } else {
    vorgangID = zielVorgangID_ = TUID(ExchangeTrimKey(q->Field("ID").AsString()));
    // Set before the question, but replaced again by InsertVorgangskopf if the order is exchanged.
    zielProjID_ = TUID(ExchangeTrimKey(q->Field("PROJ_ID").AsString()));
    answer = replaceQuestion(q->Field("VORGANGSNUMMER").AsString(), q->Field("MATCHCODE").AsString());
    q.reset();
    if (answer == TVorgangExportDialogs::TAntwort::Ja) {
      DeleteVorhandenenVorgang(vorgangID);
      InsertVorgangskopf(vorgang, vorgangID);
    } else if (answer == TVorgangExportDialogs::TAntwort::Nein) {
      dialogs_->Warning(keepWarning);
    }
  }
  if (vorgangID.empty() || answer != TVorgangExportDialogs::TAntwort::Ja) {
    vorgangID = TUID();
    return false;
  }
  // Other than above, the target key is also given for the lines, since it can differ from the one
  // in the file. Notes are left out and no progress is shown.
  ImportKinderRuhig(vorgang, vorgangID, vorgangID, false, false);
  return true;
}

void TDMVorgangExport::ImportKinder(pugi::xml_node vorgang, const TUID& vorgangID, const TUID& zeilenVorgangID,
                                    bool notizen, bool progress) {
  // Counts the head's columns as well as the nested rows, because the loop below advances for
  // every element. With 30 elements the range is 0 to 29.
  int count = 0;
  for (pugi::xml_node c = vorgang.first_child(); c; c = c.next_sibling()) count += c.type() == pugi::node_element;
  if (progress) dialogs_->InitProgress(0, count - 1, _("Lade Artikelliste"));
  int index = 0;
  for (pugi::xml_node c = vorgang.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    const std::string_view n = c.name();
    // Plain columns have no child elements and are passed over. References such as KUNDEN_ID do
    // have them but match no name below; InsertVorgangskopf deals with those.
    if (HasChildElements(c)) {
      if (n == "T_VORGANGSZEILEN") {
        if (!Importer.Vorgangszeile) NichtVerfuegbar("T_VORGANGSZEILEN");
        Importer.Vorgangszeile(*this, c, zeilenVorgangID, false);
      } else if (n == "T_VORGANG_KONDITIONEN") {
        if (!Importer.VorgangKondition) NichtVerfuegbar("T_VORGANG_KONDITIONEN");
        Importer.VorgangKondition(*this, c, vorgangID);
      } else if (n == "T_NOTIZEN" && notizen) {
        if (!Importer.Notiz) NichtVerfuegbar("T_NOTIZEN");
        Importer.Notiz(*this, c);
      } else if (n == "T_PLANUNGEN") {
        if (!Importer.Planung) NichtVerfuegbar("T_PLANUNGEN");
        Importer.Planung(*this, c, vorgangID);
      } else if (n == "T_VORGANG_MWST") {
        if (!Importer.VorgangMwSt) NichtVerfuegbar("T_VORGANG_MWST");
        Importer.VorgangMwSt(*this, c, vorgangID);
      }
    }
    if (progress) dialogs_->SetProgress(index);
    ++index;
  }
  if (progress) dialogs_->SetProgress(0);
}

// Collects the columns of the order's head, importing the referenced rows on the way, and inserts
// the head last so that what it points to is already there. The key comes from the ID element, and
// no order may exist under it. Anything thrown in between relies on the rollback in ImportVorgang.
void TDMVorgangExport::InsertVorgangskopf(pugi::xml_node v, TUID& vorgangID) {
  TParams cols;
  const TUID id(ExchangeTrimKey(Column(v, "ID").text().get()));
  vorgangID = id;

  TUID proj(ExchangeTrimKey(Column(v, "PROJ_ID").text().get()));
  // The file's project is kept if this database has it. Otherwise SalesLight mode takes its fixed
  // project and the normal mode asks the user; without a choice the import fails, because an order
  // needs a project.
  if (proj.empty() || !RowExists("select ID from T_PROJ where ID=:ID", {{"ID", proj.str()}})) {
    if (SalesLight) {
      proj = TUID(SalesLightProjektID);
    } else {
      dialogs_->Information(
          _("Es wurde kein Projekt gefunden, in das der Vorgang importiert werden soll. Wählen Sie im folgenden "
            "Dialog ein Projekt aus, in welches der Vorgang importiert werden soll."));
      std::optional<TUID> chosen = dialogs_->ProjektAuswahl();
      if (!chosen || chosen->empty()) ExchangeFail(_("Kein Projekt ausgewählt!"));
      proj = *chosen;
    }
  }
  // Has to be known before the customer is imported, as the address importer receives it.
  zielProjID_ = proj;
  cols.emplace_back("PROJ_ID", proj.str());

  db::TValue kunde;
  if (pugi::xml_node k = FirstChildElement(Column(v, "KUNDEN_ID"))) {
    if (!Importer.Adresse) NichtVerfuegbar("T_ADR");
    const TUID key = Importer.Adresse(*this, k, zielProjID_, id, false);
    if (!key.empty()) kunde = key.str();
  }
  cols.emplace_back("KUNDEN_ID", kunde);

  db::TValue vertreter;
  if (pugi::xml_node k = FirstChildElement(Column(v, "VERTRETER_ID"))) {
    if (!Importer.Kontakt) NichtVerfuegbar("T_ADR_KONTAKT");
    const TUID key = Importer.Kontakt(*this, k, TUID(), false);
    if (!key.empty()) vertreter = key.str();
  }
  cols.emplace_back("VERTRETER_ID", vertreter);

  const std::string bearbeiterID = ExchangeTrimKey(Column(v, "BEARBEITER_ID").text().get());
  // The person in charge is taken over only if the contact exists here. Otherwise the logged-in
  // user's contact takes the place, and if that is empty too, the next step stores null.
  if (!bearbeiterID.empty() && RowExists("select ID from T_ADR_KONTAKT where ID=:ID", {{"ID", bearbeiterID}}))
    cols.emplace_back("BEARBEITER_ID", bearbeiterID);
  else
    cols.emplace_back("BEARBEITER_ID", BenutzerKontaktID ? BenutzerKontaktID().str() : std::string());
  // Both branches above put a string into the value, so std::get cannot fail here.
  if (std::get<std::string>(cols.back().second).empty()) cols.back().second = db::TValue();

  const std::string art = ExchangeTrimKey(Column(v, "VORGANGSART").text().get());
  if (art != "-1")
    ExchangeFail(_("Der zu importierende Vorgang ist kein Angebot. Es können nur Angebote importiert werden."));
  cols.emplace_back("VORGANGSART", std::int32_t(-1));
  for (const char* c : {"VORGANGSNUMMER", "MATCHCODE", "TITEL"}) cols.emplace_back(c, PlainValue(v, c));
  cols.emplace_back("BESCHREIBUNG", BlobValue(v, "BESCHREIBUNG"));
  for (const char* c : {"VORTEXT", "NACHTEXT"}) {
    pugi::xml_node e = Column(v, c);
    // The attribute gives the key of the reference, and ImportText stores the row under the same
    // key because newKeys is false. A reference without a nested row keeps its key.
    const std::string key = ExchangeTrimKey(e.attribute("ID").value());
    if (pugi::xml_node t = FirstChildElement(e)) {
      TUID ignored;
      ImportText(t, TUID(), ignored, false, TUID());
    }
    cols.emplace_back(c, key.empty() ? db::TValue() : db::TValue(TUID(key).str()));
  }
  cols.emplace_back("BACKUP_DATUM", DateValue(v, "BACKUP_DATUM"));
  for (const char* c : {"BACKUP_STATUS", "VORGANGSSTATUS", "ARCHIV"}) cols.emplace_back(c, PlainValue(v, c));
  // the edit lock of a user of the other database means nothing here
  Column(v, "BEARBEITER");
  // The Column call above still insists that the element is present; only its value is dropped.
  cols.emplace_back("BEARBEITER", db::TValue());
  cols.emplace_back("LIEFERTERMIN", DateValue(v, "LIEFERTERMIN"));
  cols.emplace_back("DATUM", DateValue(v, "DATUM"));
  Upsert("T_VORGANG", id, cols, true);
}

// ---------------------------------------------------------------- tables

void TDMVorgangExport::ImportKondition(pugi::xml_node element, bool newKeys, TUID& id, const TUID& givenID) {
  if (!element) return;
  // A given key goes before the one in the file, and newKeys goes before both. id is assigned only
  // after the row is stored, so the caller's value stays unchanged when there is nothing to
  // import.
  TUID key = !givenID.empty() ? givenID : TUID(ExchangeTrimKey(element.child("ID").text().get()));
  if (DateiVersion != VorgangExportDateiVersion || !HasChildElements(element)) return;
  TParams cols;
  for (const char* c : {"KALKART", "AUFSCHLAGBASIS"}) cols.emplace_back(c, PlainValue(element, c));
  for (const char* c : {"PROZ_EK", "PROZ_AUFSCHLAG", "PROZ_AUFPREIS", "PROZ_LIEFER", "PROZ_VERTRAGEN", "PROZ_MONTAGE"})
    cols.emplace_back(c, FloatValue(element, c));
  // PROZ_VK is read more leniently than its neighbours: a missing element or an unreadable number
  // gives 0 and does not stop the import.
  double vk = 0;
  if (pugi::xml_node e = element.child("PROZ_VK")) {
    try {
      vk = ExchangeStrToFloat(e.text().get(), "PROZ_VK");
    } catch (const EVorgangExportError&) {
      vk = 0;
    }
  }
  cols.emplace_back("PROZ_VK", vk);
  if (newKeys) key = NewUID();
  Upsert("T_KONDITIONEN", key, cols, newKeys);
  id = key;
}

TUID TDMVorgangExport::ImportWarengruppe(pugi::xml_node element) { return ImportWarengruppeRow(element, 0); }

// Returns the key under which the group is stored here, which may differ from the key in the file.
// Groups already handled are answered from the list, and this is also how the shortened elements
// holding only an ID are resolved. depth counts the PARENT steps.
TUID TDMVorgangExport::ImportWarengruppeRow(pugi::xml_node element, int depth) {
  if (!element || DateiVersion != VorgangExportDateiVersion || !HasChildElements(element)) return {};
  const TUID fileID(ExchangeTrimKey(Column(element, "ID").text().get()));
  int index;
  if (FindWarengruppe(fileID, index)) return warengruppen_[static_cast<std::size_t>(index)].RowID;
  // a chain that comes back to itself stops here
  if (depth > 64) ExchangeFail(_("Die Warengruppen der Datei verweisen im Kreis auf sich selbst."));
  auto q = OpenQuery("select NAME from T_ART_WARENGRUPPE where ID=:ID", {{"ID", fileID.str()}}, false);
  const bool exists = q->Open();
  const std::string name = exists ? q->Field(0).AsString() : std::string();
  q.reset();
  if (exists && !name.empty()) {
    // Entered before the parents are visited, so a cycle among existing groups ends at the lookup
    // above. The parents are visited although this group needs no change, because later elements
    // may name them by key alone.
    AddWarengruppe(fileID, "", "", "", fileID);
    if (pugi::xml_node p = element.child("PARENT"); p && HasChildElements(p))
      ImportWarengruppeRow(FirstChildElement(p), depth + 1);
    return fileID;
  }
  const db::TValue groupName = PlainValue(element, "NAME");
  const db::TValue readOnly = PlainValue(element, "READONLY");
  db::TValue parent;
  if (pugi::xml_node p = element.child("PARENT"); p && HasChildElements(p)) {
    const TUID key = ImportWarengruppeRow(FirstChildElement(p), depth + 1);
    if (!key.empty()) parent = key.str();
  }
  // Here an existing row has an empty name. It is not overwritten; the file's group gets a new
  // key, and the list leads from the file's key to that one.
  const TUID rowID = exists ? NewUID() : fileID;
  // Parents are stored first, since the recursion above has already returned, so PARENT points at
  // an existing row.
  Upsert("T_ART_WARENGRUPPE", rowID, {{"NAME", groupName}, {"PARENT", parent}, {"READONLY", readOnly}}, true);
  auto text = [](const db::TValue& v) { return db::IsNull(v) ? std::string() : std::get<std::string>(v); };
  AddWarengruppe(fileID, text(groupName), text(readOnly), text(parent), rowID);
  return rowID;
}

void TDMVorgangExport::ImportText(pugi::xml_node element, const TUID& vorgangID, TUID& id, bool newKeys,
                                  const TUID& vzID) {
  if (!element || DateiVersion != VorgangExportDateiVersion || !HasChildElements(element)) return;
  // Without newKeys the row keeps the key from the file, and a text that occurs twice is updated
  // the second time instead of inserted again.
  const TUID key = newKeys ? NewUID() : TUID(ExchangeTrimKey(Column(element, "ID").text().get()));
  TParams cols;
  // A given order or line key replaces the one in the file. Empty arguments, as passed for the
  // texts of the head, keep the file's values.
  cols.emplace_back("VORGANG_ID", !vorgangID.empty() ? db::TValue(vorgangID.str()) : PlainValue(element, "VORGANG_ID"));
  cols.emplace_back("VORGANGZEILE_ID", !vzID.empty() ? db::TValue(vzID.str()) : PlainValue(element, "VORGANGZEILE_ID"));
  db::TValue kategorie;
  if (pugi::xml_node k = element.child("KATEGORIE"); k && HasChildElements(k)) {
    const TUID katID = ImportTextKategorie(FirstChildElement(k));
    if (!katID.empty()) kategorie = katID.str();
  }
  cols.emplace_back("KATEGORIE", kategorie);
  db::TValue kurz = PlainValue(element, "KURZTEXT");
  // A text without a short text is stored with "-" in place of null.
  cols.emplace_back("KURZTEXT", db::IsNull(kurz) ? db::TValue(std::string("-")) : kurz);
  cols.emplace_back("TEXT", BlobValue(element, "TEXT"));
  Upsert("T_TXT", key, cols, newKeys);
  id = key;
}

TUID TDMVorgangExport::ImportTextKategorie(pugi::xml_node element) { return ImportTextKategorieRow(element, 0); }

// Categories are matched by name and not by key: if one with the same name exists, its key is
// returned and nothing is written. Parents are therefore imported only for categories that are new
// here.
TUID TDMVorgangExport::ImportTextKategorieRow(pugi::xml_node element, int depth) {
  if (!element || DateiVersion != VorgangExportDateiVersion || !HasChildElements(element)) return {};
  // A new category is stored after its parent, so the name lookup cannot see a cycle among new
  // ones; the depth limit ends it. 65 nested levels, 0 to 64, are accepted.
  if (depth > 64) ExchangeFail(_("Die Textkategorien der Datei verweisen im Kreis auf sich selbst."));
  const db::TValue name = PlainValue(element, "KAT_NAME");
  {
    auto q = OpenQuery("select ID from T_TXT_KAT where KAT_NAME=:N", {{"N", name}}, false);
    if (!db::IsNull(name) && q->Open()) return TUID(ExchangeTrimKey(q->Field(0).AsString()));
  }
  const TUID fileID(ExchangeTrimKey(Column(element, "ID").text().get()));
  // The file's key is used if it is free. If it is missing or belongs to a category with another
  // name, a new one is drawn so that the existing row is not touched.
  const TUID key =
      fileID.empty() || RowExists("select ID from T_TXT_KAT where ID=:ID", {{"ID", fileID.str()}}) ? NewUID() : fileID;
  db::TValue parent;
  if (pugi::xml_node p = element.child("PARENT"); p && HasChildElements(p)) {
    const TUID k = ImportTextKategorieRow(FirstChildElement(p), depth + 1);
    if (!k.empty()) parent = k.str();
  }
  Upsert("T_TXT_KAT", key, {{"KAT_NAME", name}, {"PARENT", parent}}, true);
  return key;
}

}  // namespace kelmoria

#include "SalesExchangeSlots.h"

namespace kelmoria {

// The single shared set of slots, created on first use, so code that fills it during program start
// does not depend on the order of initialisation. It is handed out by reference, and changes are
// seen by every user.
TSalesExchangeSlots& SalesExchangeSlots() {
  static TSalesExchangeSlots slots;
  return slots;
}

}  // namespace kelmoria
