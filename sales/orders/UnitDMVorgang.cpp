/*
 * Keeps the heads of documents: it loads a filtered list of T_VORGANG in pages, edits one head in
 * the buffer edit_ and converts a document into another. Init has to come before Open, Append or a
 * save. Append or Edit fills the buffer, PostVorgang writes it into the transaction IBT, and
 * CloseVorgang commits or rolls back. The mark that shows who edits a document goes through
 * IBTSperre, so it is committed at once and apart from the pending work. A conversion checks,
 * copies and commits in one run of WandelnAusfuehren. The lock on drawn numbers lasts until the
 * transaction that stored the number has ended.
 */
#include "UnitDMVorgang.h"

#include <algorithm>
#include <set>
#include <stdexcept>
#include <tuple>

#include "Translation.h"
#include "UnitBlanks.h"
#include "UnitCustomDataModul.h"
#include "SharedSlots.h"
#include "SalesOrdersSlots.h"
#include "UnitDMMain.h"
#include "UnitNummernmaske.h"
#include "UnitPflichtfelder.h"
#include "UnitVorgangOperationen.h"

namespace kelmoria {

namespace {


db::TValue Opt(const std::string& s) { return s.empty() ? db::TValue() : db::TValue(s); }

const char kCR = '\r';

// Puts the name in place of the first "%s". A translation without the placeholder is shown as it
// is.
std::string LockMessage(const std::string& name) {
  std::string t = _("Der aktuelle Datensatz wird bereits von einem anderen Benutzer bearbeitet und ist deshalb "
                    "gesperrt. Bearbeiter:\"%s\". Um den Datensatz zu entsperren drücken Sie auf \"Ja\".");
  const auto p = t.find("%s");
  if (p != std::string::npos) t.replace(p, 2, name);
  return t;
}

// The head as the required-field check sees it.
class TKopfRecord : public TRequiredFieldRecord {
 public:
  // Holds a reference to the head, not a copy, so a record may not outlive the head it was built
  // from; BeforePost uses it as a temporary within one call.
  explicit TKopfRecord(const TVorgangKopf& k) : k_(k) {}
  bool HasField(const std::string& name) const override { return Value(name) != nullptr; }
  bool IsNull(const std::string& name) const override {
    const std::string* v = Value(name);
    return !v || v->empty();
  }
  std::string DisplayName(const std::string& name) const override {
    if (name == "VORGANGSNUMMER") return _("Vorgangsnummer");
    if (name == "MATCHCODE") return _("Vorgang-Matchcode");
    if (name == "TITEL") return _("Vorgang-Titel");
    if (name == "DATUM") return _("Vorgangsdatum");
    return name;
  }

 private:
  // The single table of fields the check can see. Names are compared in upper case, so "Titel"
  // finds TITEL. A name that is not listed gives a null pointer, which HasField reports as absent
  // and IsNull as empty.
  const std::string* Value(const std::string& n) const {
    std::string u = n;
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (u == "VORGANGSNUMMER") return &k_.VORGANGSNUMMER;
    if (u == "MATCHCODE") return &k_.MATCHCODE;
    if (u == "TITEL") return &k_.TITEL;
    if (u == "BESCHREIBUNG") return &k_.BESCHREIBUNG;
    if (u == "KUNDEN_ID") return &k_.KUNDEN_ID.str();
    if (u == "VERTRETER_ID") return &k_.VERTRETER_ID.str();
    return nullptr;
  }
  const TVorgangKopf& k_;
};

// Ends a new number's lock on leaving the scope of its transaction.
struct TSperreFreigabe {
  // A reference to the pointer rather than the lock itself: the guard is set up before the lock
  // may exist, and a lock created later in the same scope is still released at its end.
  std::unique_ptr<TNummernSperre>& sperre;
  ~TSperreFreigabe() {
    if (sperre) sperre->Freigeben();
  }
};

}  // namespace

// Four separate transactions on one connection let the edit mark and the successor checks be
// committed without touching the pending head in IBT. No-wait mode makes a row held by another
// workstation fail at once, and Edit relies on that to report the lock.
TDMVorgang::TDMVorgang(TDMMain& dm, TVorgangDialogs* dialogs)
    : IBT(&dm.IBDatabase1, masterdata::ReadCommittedNowait()), IBTSperre(&dm.IBDatabase1, masterdata::ReadCommittedNowait()),
      IBTFolge(&dm.IBDatabase1, masterdata::ReadCommittedNowait()), IBTStorno(&dm.IBDatabase1, masterdata::ReadCommittedNowait()), dm_(dm),
      dialogs_(dialogs) {
  // Static because orderBy_ is given its address and lives longer than this constructor.
  static const int images = 0;
  orderBy_ = std::make_unique<TOrderBy>(&images);
  // The clauses use the aliases v and adr from ListSQL; renaming an alias there breaks sorting
  // here.
  orderBy_->AddVariant("VORGANGSART", "order by v.VORGANGSART");
  orderBy_->AddVariant("VORGNR_MATCHCODE", "order by v.VORGANGSNUMMER");
  orderBy_->AddVariant("VORGNR_MATCHCODE", "order by v.MATCHCODE");
  orderBy_->AddVariant("TITEL_BESCHREIBUNG", "order by v.TITEL");
  orderBy_->AddVariant("LIEFERTERMIN", "order by v.LIEFERTERMIN");
  orderBy_->AddVariant("VORGANGSSTATUS", "order by v.VORGANGSSTATUS");
  orderBy_->AddVariant("KUNDE", "order by adr.ADRESSNUMMER");
  orderBy_->AddVariant("KUNDE", "order by adr.MATCHCODE");
  orderBy_->AddVariant("DATUM_ANZEIGE", "order by v.DATUM");
  // The initial order is by VORGNR_MATCHCODE, descending.
  orderBy_->Select("VORGNR_MATCHCODE");
  orderBy_->SetAscending(false);
}

// An object destroyed without a close discards its pending work and removes its edit mark. The
// texts are set to Browse first, so that PostTexte does not reload them from the database.
// CloseVorgang is left out when Init was never called, since it would throw. No exception may
// leave the destructor.
TDMVorgang::~TDMVorgang() {
  vortext_.State = nachtext_.State = TVorgangText::Browse;
  try {
    if (projFilter_ != "-1") CloseVorgang(true, false);
  } catch (...) {
  }
  // Each transaction has its own try, so one failing rollback does not keep the others from being
  // ended.
  for (db::TTransaction* t : {&IBT, &IBTSperre, &IBTFolge, &IBTStorno}) try {
      if (t->Active()) t->Rollback();
    } catch (...) {
    }
}

void TDMVorgang::EnsureStarted() {
  if (!IBT.Active()) IBT.Start();
}

// The filters are cut to 30 characters. An empty project or document ID means no restriction by
// that column, whereas "-1" as project is the mark of an uninitialised module and is refused at
// the end.
void TDMVorgang::Init(const std::string& projID, const std::string& vorgangID, const std::string& backUpVorgang,
                      int formularID) {
  projFilter_ = projID.substr(0, 30);
  vorgangFilter_ = vorgangID.substr(0, 30);
  BackUpVorgang = backUpVorgang;
  formularID_ = formularID;
  CheckInitialisiert();
}

void TDMVorgang::CheckInitialisiert() const {
  if (projFilter_ == "-1") throw std::runtime_error(_("Datenmodul für Vorgänge wurde nicht initialisiert!"));
}

void TDMVorgang::Open(const std::string& extraWhere) { Open(extraWhere, {}); }

// The extra condition is appended to an existing where clause and therefore has to begin with
// "and". Its placeholders are positional and are filled from extraParams in order. Both are kept
// in members, as later pages are read with the same condition.
void TDMVorgang::Open(const std::string& extraWhere, std::vector<db::TValue> extraParams) {
  CheckInitialisiert();
  extraWhere_ = extraWhere;
  extraParams_ = std::move(extraParams);
  EnsureStarted();
  Refresh("");
}

// Builds the statement and lists the values for its question marks in the order in which they
// appear. Laden binds by position, so a condition added here has to push its value at the same
// place. The sort clause comes last.
std::string TDMVorgang::ListSQL(std::vector<std::string>& params) const {
  params.clear();
  std::string sql =
      "select v.ID, v.PROJ_ID, v.KUNDEN_ID, v.VERTRETER_ID, v.BEARBEITER_ID, v.VORGANGSART, v.VORGANGSNUMMER, "
      "v.MATCHCODE, v.TITEL, v.BESCHREIBUNG, v.VORTEXT, v.NACHTEXT, v.BACKUP_DATUM, v.BACKUP_STATUS, "
      "v.VORGANGSSTATUS, v.ARCHIV, v.BEARBEITER, v.LIEFERTERMIN, v.DATUM, adr.ADRESSNUMMER, adr.MATCHCODE as "
      "MATCHCODE1, adr.ADR_TYP, an.ANREDE, an.TITEL as TITEL1, an.NAME1, an.NAME2, an.NAME3, an.STRASSE, "
      "o.PLZ || ' ' || o.ORT as WOHNORT, an.TELEFON1, an.TELEFON2, an.MOBILFUNK, an.FAX, an.E_MAIL1, an.E_MAIL2, "
      "p.BMP2D";
  // the invoice address belongs to the join: a customer without one is
  // listed with empty address columns
  sql +=
      " from T_VORGANG v left outer join T_ADR adr on v.KUNDEN_ID=adr.ID left outer join T_ADR_ANSCHRIFTEN an on "
      "v.KUNDEN_ID=an.ADR_ID and an.RE_ANSCHRIFT='J' left outer join T_ADR_ORT o on an.LAND_PLZ_ORT=o.ID left "
      "outer join T_PLANUNGEN p on p.VORGANG_ID=v.ID";
  // True for every row; it lets all the conditions below start with "and" regardless of which of
  // them apply.
  sql += " where (v.ID is not null)";
  if (!projFilter_.empty()) {
    sql += " and v.PROJ_ID = ?";
    params.push_back(projFilter_);
  }
  // A document filter wins over a backup filter and shows the document whatever its backup status.
  // A backup number lists the backups of that document number, and without either the list holds
  // current documents only.
  if (!vorgangFilter_.empty()) {
    sql += " and v.ID = ?";
    params.push_back(vorgangFilter_);
  } else if (!BackUpVorgang.empty()) {
    sql += " and v.VORGANGSNUMMER = ? and v.BACKUP_STATUS <> 0";
    params.push_back(BackUpVorgang);
  } else {
    sql += " and v.BACKUP_STATUS = 0";
  }
  if (!extraWhere_.empty()) sql += " " + extraWhere_;
  sql += " " + orderBy_->GetOrderBy();
  return sql;
}

// Builds the two-line display columns, with a carriage return between the parts. Number "A-17" and
// matchcode "Meyer" give "A-17", a carriage return and "Meyer". The delivery date is added to the
// date only if there is one.
void TDMVorgang::CalcFields(TVorgangKopf& k) const {
  try {
    k.VORGNR_MATCHCODE = k.VORGANGSNUMMER + kCR + k.MATCHCODE;
    k.TITEL_BESCHREIBUNG = k.TITEL + kCR + kCR;
    bool first = true;
    for (const auto& l : RichTextLines(k.BESCHREIBUNG)) {
      if (!first) k.TITEL_BESCHREIBUNG += '\n';
      k.TITEL_BESCHREIBUNG += l;
      first = false;
    }
    k.KUNDE = k.ADRESSNUMMER + kCR + k.MATCHCODE1;
    k.KUNDE1 = k.NAME1 + " " + k.NAME2 + " " + k.NAME3 + kCR + k.STRASSE + " " + k.WOHNORT + kCR + "Tel.:" +
               k.TELEFON1 + " Fax:" + k.FAX;
    k.DATUM_ANZEIGE = k.DATUM.FormatDate();
    if (k.LIEFERTERMIN) k.DATUM_ANZEIGE += kCR + k.LIEFERTERMIN->FormatDate();
  } catch (...) {
    // the fields keep what was set before the error
  }
}

// Drops the loaded rows and starts again with the first page. Pointers taken from Current() are
// invalid afterwards, and an edit in progress is given up, as the state returns to Browse. If
// locateID is not found, the first row stays current.
void TDMVorgang::Refresh(const std::string& locateID) {
  TWaitCursor wait(Dialogs());
  EnsureStarted();
  liste_.clear();
  cur_ = -1;
  state_ = TKopfState::Browse;
  alleGeladen_ = false;
  Laden(SeitenGroesse);
  if (!liste_.empty()) cur_ = 0;
  if (!locateID.empty()) Locate(locateID);
  if (const TVorgangKopf* k = Current()) {
    // The conditions and both texts follow the current head, so they are opened after the row has
    // been settled.
    if (Kondition) Kondition->Open(k->ID, k->PROJ_ID, IBT);
    OpenTexte(k->VORTEXT, k->NACHTEXT);
  }
}

// Appends further rows to liste_: the next anzahl of them, or the whole rest for 0. The number of
// rows already held is the number to skip.
void TDMVorgang::Laden(int anzahl) {
  if (alleGeladen_) return;
  EnsureStarted();
  std::vector<std::string> params;
  std::string sql = ListSQL(params);
  // the next page only: the list's order index gives the first rows at once
  if (anzahl > 0)
    sql = "select first " + std::to_string(anzahl + 1) + " skip " + std::to_string(liste_.size()) + sql.substr(6);
  else if (!liste_.empty())
    sql = "select skip " + std::to_string(liste_.size()) + sql.substr(6);
  db::TStatement st(&IBT, sql);
  for (std::size_t i = 0; i < params.size(); ++i) st.Param(i).SetString(params[i]);
  // The extra values come after those of ListSQL, matching the place of the extra condition in the
  // statement.
  for (std::size_t i = 0; i < extraParams_.size(); ++i) st.Param(params.size() + i).SetValue(extraParams_[i]);
  int n = 0;
  bool row = st.Open();
  // The loop ends either with no row left or with the surplus row fetched but not stored. In the
  // second case row is still true.
  for (; row && (anzahl <= 0 || n < anzahl); row = st.Fetch(), ++n) {
    TVorgangKopf k;
    auto s = [&](const char* n) { return FeldText(st.Field(n)); };
    k.ID = s("ID");
    k.PROJ_ID = s("PROJ_ID");
    k.KUNDEN_ID = s("KUNDEN_ID");
    k.VERTRETER_ID = s("VERTRETER_ID");
    k.BEARBEITER_ID = s("BEARBEITER_ID");
    k.VORGANGSART = st.Field("VORGANGSART").AsInt32();
    k.VORGANGSNUMMER = s("VORGANGSNUMMER");
    k.MATCHCODE = s("MATCHCODE");
    k.TITEL = s("TITEL");
    k.BESCHREIBUNG = s("BESCHREIBUNG");
    k.VORTEXT = s("VORTEXT");
    k.NACHTEXT = s("NACHTEXT");
    k.BACKUP_DATUM = st.Field("BACKUP_DATUM").AsDateTime();
    k.BACKUP_STATUS = st.Field("BACKUP_STATUS").AsInt32();
    k.VORGANGSSTATUS = st.Field("VORGANGSSTATUS").AsInt32();
    k.ARCHIV = s("ARCHIV");
    k.BEARBEITER = s("BEARBEITER");
    if (!st.Field("LIEFERTERMIN").IsNull()) k.LIEFERTERMIN = st.Field("LIEFERTERMIN").AsDateTime();
    k.DATUM = st.Field("DATUM").AsDateTime();
    k.ADRESSNUMMER = s("ADRESSNUMMER");
    k.MATCHCODE1 = s("MATCHCODE1");
    if (!st.Field("ADR_TYP").IsNull()) k.ADR_TYP = st.Field("ADR_TYP").AsInt32();
    k.ANREDE = s("ANREDE");
    k.TITEL1 = s("TITEL1");
    k.NAME1 = s("NAME1");
    k.NAME2 = s("NAME2");
    k.NAME3 = s("NAME3");
    k.STRASSE = s("STRASSE");
    k.WOHNORT = s("WOHNORT");
    k.TELEFON1 = s("TELEFON1");
    k.TELEFON2 = s("TELEFON2");
    k.MOBILFUNK = s("MOBILFUNK");
    k.FAX = s("FAX");
    k.E_MAIL1 = s("E_MAIL1");
    k.E_MAIL2 = s("E_MAIL2");
    if (!st.Field("BMP2D").IsNull()) k.BMP2D = st.Field("BMP2D").AsBytes();
    // The display columns are derived from the fields filled above, so this call has to come last.
    CalcFields(k);
    liste_.push_back(std::move(k));
  }
  // With pages of 50, a 51st row leaves this false; exactly 50 remaining rows or fewer set it to
  // true, and no empty page is requested later.
  alleGeladen_ = !row;
  st.Close();
}

// Returns false once the list is complete and true when another page was read.
bool TDMVorgang::MehrLaden() {
  if (alleGeladen_) return false;
  const int cur = cur_;
  Laden(SeitenGroesse);
  cur_ = cur;
  return true;
}

void TDMVorgang::AllesLaden() {
  const int cur = cur_;
  Laden(0);
  cur_ = cur;
}

// Searches the loaded rows first and reads the rest of the list only if that fails, then searches
// once more. If the ID is still not found, the current row stays as it was.
bool TDMVorgang::Locate(const std::string& id) {
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t i = 0; i < liste_.size(); ++i)
      if (liste_[i].ID == id) {
        cur_ = static_cast<int>(i);
        return true;
      }
    // not among the rows loaded so far: the rest of the list is read
    if (alleGeladen_ || pass == 1) break;
    const int cur = cur_;
    Laden(0);
    cur_ = cur;
  }
  return false;
}

// During an edit the buffer is the current head, so callers see unsaved values. In Browse the
// pointer leads into liste_ and may become invalid with the next load or refresh; callers that
// continue past one have to copy what they need.
const TVorgangKopf* TDMVorgang::Current() const {
  if (state_ != TKopfState::Browse) return &edit_;
  return cur_ >= 0 ? &liste_[static_cast<std::size_t>(cur_)] : nullptr;
}

TUID TDMVorgang::GetVorgangID() const { return Current() ? Current()->ID : TUID(); }
TUID TDMVorgang::GetProjID() const { return Current() ? Current()->PROJ_ID : TUID(); }
std::string TDMVorgang::GetMatchcode() const { return Current() ? Current()->MATCHCODE : std::string(); }
// Status 3 counts as printed, and so does 4, which NeuerVorgangsstatus gives when 2 and 3 come
// together.
bool TDMVorgang::IstGedruckt() const {
  return Current() && (Current()->VORGANGSSTATUS == 3 || Current()->VORGANGSSTATUS == 4);
}
bool TDMVorgang::IstRechnung() const { return Current() && Current()->VORGANGSART == vaRechnung; }

// True if the customer's address is of type 0. A missing customer or a NULL type gives false. A
// transaction started here is left open for the caller to end.
bool TDMVorgang::IstEigeneAdresse(db::TTransaction* transaction, const std::string& vorgangID) {
  db::TTransaction* t = transaction ? transaction : &IBT;
  if (!t->Active()) t->Start();
  db::TStatement st(t, "select a.ADR_TYP from T_ADR a join T_VORGANG v on a.ID=v.KUNDEN_ID where v.ID=:ID");
  st.Param("ID").SetString(vorgangID);
  return st.Open() && !st.Field(0).IsNull() && st.Field(0).AsInt32() == 0;
}

// ---------------------------------------------------------------- editing

void TDMVorgang::Append() {
  CheckInitialisiert();
  if (NurLesen) throw std::runtime_error(_("Der Vorgang ist schreibgeschützt."));
  EnsureStarted();
  edit_ = TVorgangKopf{};
  // Forgets a number drawn for an earlier head; otherwise the same number typed by the user would
  // be taken for a drawn one and could be replaced on saving.
  gezogeneNummer_.clear();
  edit_.ID = dm_.GetNewID();
  edit_.BACKUP_DATUM = TDateTime::Now();
  edit_.BACKUP_STATUS = 0;
  edit_.DATUM = TDateTime::Date();
  edit_.VORGANGSSTATUS = 1;
  edit_.ARCHIV = "N";
  // The state has to be set before the project's addresses are taken over, because
  // ProjektAdressenUebernehmen does nothing outside Insert.
  state_ = TKopfState::Insert;
  if (!projFilter_.empty()) {
    edit_.PROJ_ID = projFilter_;
    ProjektAdressenUebernehmen(projFilter_);
  }
  OpenTexte("", "");
}

// Copies the current head into the buffer after marking it as edited by this user. A second call
// during an edit has no effect. If the mark cannot be set, the state stays Browse.
void TDMVorgang::Edit() {
  if (state_ != TKopfState::Browse) return;
  const TVorgangKopf* k = Current();
  if (!k) throw std::runtime_error(_("Kein Datensatz ausgewählt!"));
  if (NurLesen) throw std::runtime_error(_("Der Vorgang ist schreibgeschützt."));
  edit_ = *k;
  // No new mark is needed for a document this object already holds, and one whose ARCHIV is not
  // "N" is edited without a mark.
  if (gesperrt_ != k->ID && k->ARCHIV == "N") {
    // the mark goes through the lock transaction alone: pending work of the
    // head transaction stays pending
    std::int64_t rows = 0;
    try {
      IBTSperre.Start();
      // Testing and setting happen in one statement, so two workstations cannot both find the
      // field empty. One changed row means the mark is ours; none means somebody else has it or
      // the document is gone.
      db::TStatement st(&IBTSperre,
                        "update T_VORGANG set BEARBEITER=:B where ID=:ID and (BEARBEITER is null or BEARBEITER='')");
      st.Param("B").SetString(qvoConfig ? std::string(qvoConfig->AktUser) : std::string());
      st.Param("ID").SetString(std::string(k->ID));
      st.Execute();
      rows = st.RowsAffected();
      IBTSperre.Commit();
    } catch (const db::EDatabaseError& e) {
      if (IBTSperre.Active()) IBTSperre.Rollback();
      // Only another workstation writing the row right now is a lock; any
      // other failure is reported as it is.
      if (e.GdsCode() != db::gds::LockConflict && e.GdsCode() != db::gds::UpdateConflict) throw;
      rows = 0;
    }
    // GetBearbeiter tells the two cases apart: no row means the document was deleted, otherwise
    // the name goes into the message and the exception.
    if (rows == 0) {
      std::string name;
      if (!GetBearbeiter(k->ID, name))
        throw std::runtime_error(_("Der Vorgang ist nicht mehr vorhanden. Bitte aktualisieren Sie die Liste."));
      throw ERecordLocked(LockMessage(name), name);
    }
    // Remembered so that Freigeben knows which mark to remove and a further edit does not run into
    // our own mark. The buffer was copied before the mark was written and is brought up to date by
    // hand.
    gesperrt_ = k->ID;
    edit_.BEARBEITER = qvoConfig ? std::string(qvoConfig->AktUser) : std::string();
  }
  state_ = TKopfState::Edit;
}

// Starts an edit if none is running, so a write access may throw for a locked or write-protected
// document.
TVorgangKopf& TDMVorgang::EditBuffer() {
  if (state_ == TKopfState::Browse) Edit();
  return edit_;
}

// Changes one field by its column name and begins the edit if necessary. An empty delivery date
// removes the date. Names not listed raise an error instead of being ignored.
void TDMVorgang::SetFeld(const std::string& field, const std::string& value) {
  TVorgangKopf& k = EditBuffer();
  if (field == "VORGANGSNUMMER")
    k.VORGANGSNUMMER = value;
  else if (field == "MATCHCODE")
    k.MATCHCODE = value;
  else if (field == "TITEL")
    k.TITEL = value;
  else if (field == "BESCHREIBUNG")
    k.BESCHREIBUNG = value;
  else if (field == "LIEFERTERMIN")
    k.LIEFERTERMIN = value.empty() ? std::nullopt : std::optional<TDateTime>(TDateTime::ParseDate(value));
  else if (field == "DATUM")
    k.DATUM = TDateTime::ParseDate(value);
  else
    throw std::runtime_error(_("Das Feld kann nicht geändert werden: ") + field);
  if (OnDataChange) OnDataChange(field);
}

// Runs before the head is written. The required fields are checked first, while nothing has been
// copied yet. On an insert the customer and the representative are copied for this document, and
// the head then points to the copies. logCode_ is used by PostVorgang for the project log.
void TDMVorgang::BeforePost(TVorgangKopf& k) {
  dm_.GetUserDefinedRequiredFields().CheckDataSet("T_VORGANG", TKopfRecord(k));
  logCode_ = state_ == TKopfState::Insert ? 2 : 3;
  if (state_ == TKopfState::Insert) {
    const TUID kontakt = dm_.GetBenutzerKontaktID();
    if (kontakt.empty()) throw std::runtime_error(_("Kann angemeldeten Benutzer nicht ins Projekt schreiben!"));
    k.BEARBEITER_ID = kontakt;
    if (!k.KUNDEN_ID.empty()) k.KUNDEN_ID = dm_.CopyAdresse(k.KUNDEN_ID, k.PROJ_ID, k.ID, &IBT);
    if (!k.VERTRETER_ID.empty()) k.VERTRETER_ID = dm_.CopyKontakt(k.VERTRETER_ID, k.PROJ_ID, k.ID, &IBT);
  }
  PostTexte(true);
}

// Stores the head as a new row or over the existing one. The column BEARBEITER is left out on
// purpose of the lock: it is written by Edit, Freigeben and Entsperren through IBTSperre. VORTEXT
// and NACHTEXT hold IDs of rows in T_TXT, not the texts.
void TDMVorgang::WriteHead(const TVorgangKopf& k, bool insert) {
  const std::string cols =
      "PROJ_ID=:PROJ_ID, KUNDEN_ID=:KUNDEN_ID, VERTRETER_ID=:VERTRETER_ID, BEARBEITER_ID=:BEARBEITER_ID, "
      "VORGANGSART=:VORGANGSART, VORGANGSNUMMER=:VORGANGSNUMMER, MATCHCODE=:MATCHCODE, TITEL=:TITEL, "
      "BESCHREIBUNG=:BESCHREIBUNG, VORTEXT=:VORTEXT, NACHTEXT=:NACHTEXT, BACKUP_DATUM=:BACKUP_DATUM, "
      "BACKUP_STATUS=:BACKUP_STATUS, VORGANGSSTATUS=:VORGANGSSTATUS, ARCHIV=:ARCHIV, LIEFERTERMIN=:LIEFERTERMIN, "
      "DATUM=:DATUM";
  db::TStatement st(&IBT, insert ? "insert into T_VORGANG (ID, PROJ_ID, KUNDEN_ID, VERTRETER_ID, BEARBEITER_ID, "
                                   "VORGANGSART, VORGANGSNUMMER, MATCHCODE, TITEL, BESCHREIBUNG, VORTEXT, NACHTEXT, "
                                   "BACKUP_DATUM, BACKUP_STATUS, VORGANGSSTATUS, ARCHIV, LIEFERTERMIN, DATUM) values "
                                   "(:ID, :PROJ_ID, :KUNDEN_ID, :VERTRETER_ID, :BEARBEITER_ID, :VORGANGSART, "
                                   ":VORGANGSNUMMER, :MATCHCODE, :TITEL, :BESCHREIBUNG, :VORTEXT, :NACHTEXT, "
                                   ":BACKUP_DATUM, :BACKUP_STATUS, :VORGANGSSTATUS, :ARCHIV, :LIEFERTERMIN, :DATUM)"
                                 : "update T_VORGANG set " + cols + " where ID=:ID");
  st.Param("ID").SetString(std::string(k.ID));
  st.Param("PROJ_ID").SetString(std::string(k.PROJ_ID));
  st.Param("KUNDEN_ID").SetValue(Opt(k.KUNDEN_ID));
  st.Param("VERTRETER_ID").SetValue(Opt(k.VERTRETER_ID));
  st.Param("BEARBEITER_ID").SetValue(Opt(k.BEARBEITER_ID));
  st.Param("VORGANGSART").SetInt32(k.VORGANGSART);
  st.Param("VORGANGSNUMMER").SetString(k.VORGANGSNUMMER);
  st.Param("MATCHCODE").SetValue(Opt(k.MATCHCODE));
  st.Param("TITEL").SetValue(Opt(k.TITEL));
  st.Param("BESCHREIBUNG").SetValue(Opt(k.BESCHREIBUNG));
  st.Param("VORTEXT").SetValue(Opt(k.VORTEXT));
  st.Param("NACHTEXT").SetValue(Opt(k.NACHTEXT));
  st.Param("BACKUP_DATUM").SetDateTime(k.BACKUP_DATUM);
  st.Param("BACKUP_STATUS").SetInt32(k.BACKUP_STATUS);
  st.Param("VORGANGSSTATUS").SetInt32(k.VORGANGSSTATUS);
  st.Param("ARCHIV").SetString(k.ARCHIV);
  if (k.LIEFERTERMIN)
    st.Param("LIEFERTERMIN").SetDateTime(*k.LIEFERTERMIN);
  else
    st.Param("LIEFERTERMIN").SetNull();
  st.Param("DATUM").SetDateTime(k.DATUM);
  st.Execute();
}

// Writes pending texts and the head into IBT without committing. save is passed by reference: in a
// write-protected module it becomes false, and CloseVorgang then rolls back.
void TDMVorgang::PostVorgang(bool& save) {
  CheckInitialisiert();
  if (NurLesen) save = false;
  // Done before the state is examined, since a text can be changed while the head itself is not
  // being edited.
  PostTexte(save);
  if (!save || state_ == TKopfState::Browse) {
    state_ = TKopfState::Browse;
    return;
  }
  EnsureStarted();
  // The work is done on a copy, so edit_ and the state survive a failed save and the user can
  // correct the input and try again.
  TVorgangKopf k = edit_;
  const bool insert = state_ == TKopfState::Insert;
  if (insert && !gezogeneNummer_.empty() && k.VORGANGSNUMMER == gezogeneNummer_) {
    // the number was drawn for this head, not chosen by the user
    MitGezogenerNummerSpeichern(gezogeneArt_, gezogeneNummer_, [&](const std::string& nummer) {
      // Starts again from the buffer at every attempt. A refused attempt has already replaced the
      // address IDs in k by copies that the savepoint has removed, while edit_ still has the
      // originals.
      k = edit_;
      k.VORGANGSNUMMER = nummer;
      WriteNewOrChanged(k, true);
    });
    gezogeneNummer_.clear();
  } else {
    WriteNewOrChanged(k, insert);
  }
  state_ = TKopfState::Browse;
  edit_ = k;
  // The log entry is optional; a failure there must not turn a stored head into an error.
  try {
    dm_.InsertProjektLog(logCode_, k.PROJ_ID, k.ID);
  } catch (...) {
  }
  Refresh(k.ID);
  if (!Locate(k.ID)) {
    // outside the filters (another project): keep it current all the same
    liste_.push_back(k);
    cur_ = static_cast<int>(liste_.size()) - 1;
  }
}

// A new head's address and contact copies live and die with its insert: a
// refused insert (a taken number) leaves none behind for the retry to make
// a second time.
void TDMVorgang::WriteNewOrChanged(TVorgangKopf& k, bool insert) {
  // The savepoint is used for an insert alone, since an update makes no address copies.
  db::TAttachment& a = *IBT.Database();
  if (insert) a.ExecuteImmediate("SAVEPOINT VORGANG_NEU", &IBT);
  try {
    BeforePost(k);  // an exception leaves the head in its edit mode
    WriteHead(k, insert);
    if (insert) a.ExecuteImmediate("RELEASE SAVEPOINT VORGANG_NEU", &IBT);
  } catch (...) {
    // Without an active transaction there is no savepoint to return to, and the statement would
    // hide the original error behind a new one.
    if (insert && IBT.Active()) a.ExecuteImmediate("ROLLBACK TO SAVEPOINT VORGANG_NEU", &IBT);
    throw;
  }
}

// Ends the work on the document. With final true the transaction ends and the edit mark is
// removed; otherwise the retaining variants keep IBT open and the mark stays, so that editing can
// go on. save false discards the pending changes.
void TDMVorgang::CloseVorgang(bool final, bool save) {
  // the lock of a new head's number ends with the transaction that stored it
  TSperreFreigabe freigabe{nummernSperre_};
  // May set save to false, so the branches below have to use the variable after this call and not
  // the caller's wish.
  PostVorgang(save);
  if (final) {
    if (Kondition) Kondition->Close(save);
    if (IBT.Active()) {
      if (save)
        IBT.Commit();
      else
        IBT.Rollback();
    }
    // Comes after the commit: another user can take the document only once the saved values are
    // visible.
    Freigeben();
  } else {
    if (Kondition) Kondition->PostAndReload(save);
    if (IBT.Active()) {
      if (save)
        IBT.CommitRetaining();
      else
        IBT.RollbackRetaining();
    }
  }
}

// Removes our own mark. The condition on the user leaves a mark alone that somebody else has set
// after unlocking the document. gesperrt_ is cleared only after success, so a failed release can
// be repeated.
void TDMVorgang::Freigeben() {
  if (gesperrt_.empty()) return;
  try {
    IBTSperre.Start();
    db::TStatement st(&IBTSperre, "update T_VORGANG set BEARBEITER=null where ID=:ID and BEARBEITER=:B");
    st.Param("ID").SetString(std::string(gesperrt_));
    st.Param("B").SetString(qvoConfig ? std::string(qvoConfig->AktUser) : std::string());
    st.Execute();
    IBTSperre.Commit();
  } catch (...) {
    if (IBTSperre.Active()) IBTSperre.Rollback();
    throw;
  }
  gesperrt_.clear();
}

// Replaces the text completely. For an empty or unknown ID it remains empty with Open false.
void TDMVorgang::LoadText(TVorgangText& t, const std::string& id) {
  t = TVorgangText{};
  if (id.empty()) return;
  EnsureStarted();
  db::TStatement st(&IBT, "select ID, KATEGORIE, VORGANG_ID, VORGANGZEILE_ID, KURZTEXT, TEXT from T_TXT where ID=:ID");
  st.Param("ID").SetString(id);
  if (st.Open()) {
    t.ID = FeldText(st.Field("ID"));
    t.KATEGORIE = FeldText(st.Field("KATEGORIE"));
    t.VORGANG_ID = FeldText(st.Field("VORGANG_ID"));
    t.VORGANGZEILE_ID = FeldText(st.Field("VORGANGZEILE_ID"));
    t.KURZTEXT = FeldText(st.Field("KURZTEXT"));
    t.TEXT = FeldText(st.Field("TEXT"));
    t.Open = true;
  }
}

// "-1" leaves a text as it is, while an empty ID clears it; that way one of the two can be
// reloaded alone.
void TDMVorgang::OpenTexte(const std::string& vortextID, const std::string& nachtextID) {
  if (vortextID != "-1") LoadText(vortext_, vortextID);
  if (nachtextID != "-1") LoadText(nachtext_, nachtextID);
}

// The ID is created here and not by the insert, so the head can point to the text straight away.
// The row in T_TXT is written by the next PostText.
void TDMVorgang::NewText(bool vortext) {
  TVorgangKopf& k = EditBuffer();
  TVorgangText& t = vortext ? vortext_ : nachtext_;
  t = TVorgangText{};
  t.ID = dm_.GetNewID();
  t.VORGANG_ID = k.ID;
  t.KURZTEXT = _("Text aus ") + k.VORGANGSNUMMER;
  t.State = TVorgangText::Insert;
  t.Open = true;
  (vortext ? k.VORTEXT : k.NACHTEXT) = t.ID;
}

// Stores a changed text or, if it is not to be saved, returns to the stored version. A new text
// has no stored version and is reset to empty. The state changes after the statement has run, so a
// failed write stays pending.
void TDMVorgang::PostText(TVorgangText& t, bool save) {
  if (t.State == TVorgangText::Browse) return;
  if (save && !NurLesen) {
    EnsureStarted();
    db::TStatement st(&IBT, t.State == TVorgangText::Insert
                                ? "insert into T_TXT (ID, KATEGORIE, VORGANG_ID, VORGANGZEILE_ID, KURZTEXT, TEXT) "
                                  "values (:ID, :KATEGORIE, :VORGANG_ID, :VORGANGZEILE_ID, :KURZTEXT, :TEXT)"
                                : "update T_TXT set KATEGORIE=:KATEGORIE, VORGANG_ID=:VORGANG_ID, "
                                  "VORGANGZEILE_ID=:VORGANGZEILE_ID, KURZTEXT=:KURZTEXT, TEXT=:TEXT where ID=:ID");
    st.Param("ID").SetString(std::string(t.ID));
    st.Param("KATEGORIE").SetValue(Opt(t.KATEGORIE));
    st.Param("VORGANG_ID").SetValue(Opt(t.VORGANG_ID));
    st.Param("VORGANGZEILE_ID").SetValue(Opt(t.VORGANGZEILE_ID));
    st.Param("KURZTEXT").SetString(t.KURZTEXT);
    st.Param("TEXT").SetValue(Opt(t.TEXT));
    st.Execute();
    t.State = TVorgangText::Browse;
  } else {
    const std::string id = t.State == TVorgangText::Insert ? std::string() : std::string(t.ID);
    LoadText(t, id);
  }
}

void TDMVorgang::TextVonVorlage(bool vortext) {
  if (!Current()) return;
  const std::string vorlage = Dialogs().TextbausteinAuswahl();
  if (vorlage.empty()) return;
  TVorgangText& t = vortext ? vortext_ : nachtext_;
  // The old text is about to be deleted; left in Edit or Insert, it would be written by the next
  // PostTexte.
  t.State = TVorgangText::Browse;
  if (!t.ID.empty() && t.Open) {
    EnsureStarted();
    db::TStatement st(&IBT, "delete from T_TXT where ID=:ID");
    st.Param("ID").SetString(t.ID.str());
    st.Execute();
  }
  TVorgangKopf& k = EditBuffer();
  // The head gets a copy of its own, so later changes to the text do not alter the template.
  const TUID neu = dm_.CopyText(vorlage, k.ID, "", &IBT);
  (vortext ? k.VORTEXT : k.NACHTEXT) = neu;
  LoadText(t, neu);
}

void TDMVorgang::PostTexte(bool save) {
  PostText(vortext_, save);
  PostText(nachtext_, save);
}

// Draws a number for the head being edited and remembers it with its kind. By comparing the two,
// PostVorgang can tell whether the user has kept the drawn number, which may be replaced if it is
// taken, or typed another one, which may not.
void TDMVorgang::SetNaechsteVorgangsnummer(int vorgangsart) {
  CheckInitialisiert();
  if (state_ == TKopfState::Browse) return;
  edit_.VORGANGSNUMMER = dm_.GetNextVorgangsnummer(vorgangsart);
  gezogeneNummer_ = edit_.VORGANGSNUMMER;
  gezogeneArt_ = vorgangsart;
}

// Status 4 unites 2 and 3 and is never left again: 2 followed by 3 gives 4, as does 3 followed by
// 2, and 4 followed by 1 stays 4. Any other change takes the new value, for example 1 followed by
// 2 gives 2.
int TDMVorgang::NeuerVorgangsstatus(int alt, int neu) {
  if (alt == 4) return 4;
  if ((alt == 2 && neu == 3) || (alt == 3 && neu == 2)) return 4;
  return neu;
}

// The change is written but not committed; that is left to CloseVorgang.
void TDMVorgang::SetVorgangsstatus(int alt, int neu) {
  EditBuffer().VORGANGSSTATUS = NeuerVorgangsstatus(alt, neu);
  bool save = true;
  PostVorgang(save);
}

// Takes the IDs from the project as they are. The copies for this document are made by BeforePost
// on saving, so an abandoned new head leaves no copied addresses.
void TDMVorgang::ProjektAdressenUebernehmen(const std::string& projID) {
  if (state_ != TKopfState::Insert) return;
  EnsureStarted();
  db::TStatement st(&IBT, "select BEARBEITER_ID, KUNDEN_ID, VERTRETER_ID from T_PROJ where ID=:ID");
  st.Param("ID").SetString(projID);
  if (!st.Open()) return;
  edit_.KUNDEN_ID = FeldText(st.Field("KUNDEN_ID"));
  edit_.VERTRETER_ID = FeldText(st.Field("VERTRETER_ID"));
  edit_.BEARBEITER_ID = FeldText(st.Field("BEARBEITER_ID"));
}

TUID TDMVorgang::GetProjektKunde(const std::string& projID) {
  EnsureStarted();
  db::TStatement st(&IBT, "select KUNDEN_ID from T_PROJ where ID=:ID");
  st.Param("ID").SetString(projID);
  return st.Open() ? TUID(FeldText(st.Field(0))) : TUID();
}

// An existing representative is not replaced; RemoveVertreter has to be called first. The document
// gets a copy of the contact.
void TDMVorgang::SetVertreter(const std::string& kontaktID) {
  const TVorgangKopf* k = Current();
  if (!k || !k->VERTRETER_ID.empty()) return;
  try {
    TVorgangKopf& e = EditBuffer();
    e.VERTRETER_ID = dm_.CopyKontakt(kontaktID, e.PROJ_ID, e.ID, &IBT);
    bool save = true;
    PostVorgang(save);
  } catch (...) {
    state_ = TKopfState::Browse;
    throw;
  }
}

void TDMVorgang::RemoveVertreter() {
  const TVorgangKopf* k = Current();
  if (!k || k->VERTRETER_ID.empty()) return;
  // Both IDs are copied, because saving refreshes the list and k then no longer points to a valid
  // head.
  const TUID alt = k->VERTRETER_ID;
  const TUID id = k->ID;
  EditBuffer().VERTRETER_ID.clear();
  bool save = true;
  PostVorgang(save);
  // The contact is deleted after the head has stopped referring to it. The condition on the
  // document protects contacts that belong to the project or to another document.
  db::TStatement st(&IBT, "delete from T_ADR_KONTAKT where ID=:ID and VORGANG_ID = :VORGANG_ID");
  st.Param("ID").SetString(std::string(alt));
  st.Param("VORGANG_ID").SetString(std::string(id));
  st.Execute();
}

// ---------------------------------------------------------------- lock and chain

bool TDMVorgang::GetBearbeiter(const std::string& vorgangID, std::string& name) {
  // False means that the document does not exist. True with an empty name means that it exists and
  // nobody is editing it.
  name.clear();
  EnsureStarted();
  db::TStatement st(&IBT, "select BEARBEITER from T_VORGANG where ID=:ID");
  st.Param("ID").SetString(vorgangID);
  if (!st.Open()) return false;
  name = FeldText(st.Field(0));
  return true;
}

// Answers whether the document can be edited. A foreign mark is removed only after two
// confirmations, as the other user may still have unsaved changes.
bool TDMVorgang::CheckBearbeiter() {
  const TVorgangKopf* k = Current();
  if (!k) {
    Dialogs().Information(_("Kein Datensatz ausgewählt!"));
    return false;
  }
  const TUID id = k->ID;
  std::string name;
  GetBearbeiter(id, name);
  if (name.empty()) return true;
  if (!Dialogs().Confirm(LockMessage(name))) return false;
  if (!Dialogs().WarnYesNo(_("Sind Sie sicher, dass Sie den Datensatz entsperren wollen? Eventuelle Änderungen können "
                             "unwirksam sein! Sind Sie sicher?")))
    return false;
  if (!Entsperren(id)) return false;
  Dialogs().Information(_("Datensatz erfolgreich entsperrt!"));
  return true;
}

// Unlike Freigeben it removes the mark of any user. Errors are reported through the result, not as
// an exception.
bool TDMVorgang::Entsperren(const std::string& vorgangID) {
  try {
    IBTSperre.Start();
    db::TStatement st(&IBTSperre, "update T_VORGANG set BEARBEITER=null where ID=:ID");
    st.Param("ID").SetString(vorgangID);
    st.Execute();
    IBTSperre.Commit();
    return true;
  } catch (...) {
    if (IBTSperre.Active()) IBTSperre.Rollback();
    return false;
  }
}

// Counts lines of current documents that continue a line of this one; backups do not count.
// IBTFolge sees committed data, so lines written in IBT are not included before its commit.
bool TDMVorgang::HatFolgezeilen(const std::string& vorgangID) {
  IBTFolge.Start();
  std::int64_t n = 0;
  {
    db::TStatement st(&IBTFolge,
                      "select Count(*) from T_VORGANGSZEILEN vz join T_VORGANGSZEILEN vz1 on vz.ZEILENFOLGE = vz1.ID "
                      "join T_VORGANG f on f.ID = vz.VORGANG_ID where vz1.VORGANG_ID=:VORGANG_ID and "
                      "f.BACKUP_STATUS = 0");
    st.Param("VORGANG_ID").SetString(vorgangID);
    if (st.Open()) n = st.Field(0).AsInt64();
  }
  IBTFolge.Commit();
  return n > 0;
}

// Counts the lines still open and reports true when there are none. With three lines of which two
// have a successor elsewhere, one is open and the result is false. A successor within the same
// document does not count.
bool TDMVorgang::IstKomplettGewandelt(const std::string& vorgangID) {
  IBTFolge.Start();
  std::int64_t offen = 0;
  {
    // lines without any successor in another document
    db::TStatement st(&IBTFolge,
                      "select Count(*) from T_VORGANGSZEILEN vz1 where vz1.VORGANG_ID=:VORGANG_ID and not exists "
                      "(select 1 from T_VORGANGSZEILEN vz join T_VORGANG f on f.ID = vz.VORGANG_ID where vz.ZEILENFOLGE = "
                      "vz1.ID and vz.VORGANG_ID <> vz1.VORGANG_ID and f.BACKUP_STATUS = 0)");
    st.Param("VORGANG_ID").SetString(vorgangID);
    if (st.Open()) offen = st.Field(0).AsInt64();
  }
  IBTFolge.Commit();
  return offen == 0;
}

// Follows the links between lines from document to document, depth first. Predecessors are put at
// the front and successors at the end, so both lists run from old to new. If A became B and B
// became C, the predecessors of C are A, B and the successors of A are B, C. A document reached on
// two ways is listed twice.
void TDMVorgang::Chain(const std::string& vorgangID, bool vorgaenger, std::vector<std::string>& nummern,
                       std::vector<std::string>& eintraege, std::vector<std::string>& pfad) {
  struct TRow {
    std::string id, nummer, matchcode;
  };
  // The rows are collected and the statement is closed before the recursion, so that there is no
  // open cursor for every level of the chain.
  std::vector<TRow> rows;
  {
    EnsureStarted();
    db::TStatement st(&IBT, vorgaenger
                                ? "select distinct v.ID, v.VORGANGSNUMMER, v.MATCHCODE from T_VORGANG v join "
                                  "T_VORGANGSZEILEN vz on vz.VORGANG_ID = v.ID where vz.ID in (select ZEILENFOLGE from "
                                  "T_VORGANGSZEILEN where VORGANG_ID = :ID)"
                                : "select distinct v.ID, v.VORGANGSNUMMER, v.MATCHCODE from T_VORGANG v join "
                                  "T_VORGANGSZEILEN vz on vz.VORGANG_ID = v.ID where vz.ZEILENFOLGE in (select ID from "
                                  "T_VORGANGSZEILEN where VORGANG_ID = :ID)");
    st.Param("ID").SetString(vorgangID);
    for (bool row = st.Open(); row; row = st.Fetch())
      rows.push_back({FeldText(st.Field(0)), FeldText(st.Field(1)), FeldText(st.Field(2))});
  }
  for (const auto& r : rows) {
    const std::string eintrag = r.nummer + "\t" + r.matchcode;
    if (vorgaenger) {
      nummern.insert(nummern.begin(), r.nummer);
      eintraege.insert(eintraege.begin(), eintrag);
    } else {
      nummern.push_back(r.nummer);
      eintraege.push_back(eintrag);
    }
    // a document already on this path closes a cycle: not entered again
    if (r.id != vorgangID && std::find(pfad.begin(), pfad.end(), r.id) == pfad.end()) {
      // pfad holds the documents between the start and the current one, not everything visited;
      // removing the entry after the call lets the same document appear on another branch.
      pfad.push_back(r.id);
      Chain(r.id, vorgaenger, nummern, eintraege, pfad);
      pfad.pop_back();
    }
  }
}

void TDMVorgang::GetVorgaengerListe(const std::string& vorgangID, std::vector<std::string>* nummern,
                                    std::vector<std::string>* eintraege) {
  if (!nummern || !eintraege) return;
  // The path begins with the start document, so a cycle that leads back to it ends there. Results
  // are added to the lists, which are not cleared.
  std::vector<std::string> pfad{vorgangID};
  Chain(vorgangID, true, *nummern, *eintraege, pfad);
}

void TDMVorgang::GetNachfolgerListe(const std::string& vorgangID, std::vector<std::string>* nummern,
                                    std::vector<std::string>* eintraege) {
  if (!nummern || !eintraege) return;
  std::vector<std::string> pfad{vorgangID};
  Chain(vorgangID, false, *nummern, *eintraege, pfad);
}

}  // namespace kelmoria

namespace kelmoria {

// Keeps a parts list together when one of its lines is marked, since it is converted as a whole.
// Marking one component with "J" marks its parent and the other components as well; marking the
// parent marks its components. Lines without an article are left out, because their empty ID would
// match every line that has no parent.
void WandelnMarkeAbgleichen(std::vector<TWandelnZeile>& zeilen, std::size_t i) {
  if (i >= zeilen.size() || zeilen[i].ART_ID.empty()) return;
  // Copied, because the loops below write to the same elements.
  const std::string marke = zeilen[i].WANDELN;
  TUID parentArt = zeilen[i].ART_ID;
  if (!zeilen[i].PARENT.empty()) {
    // a component: its parent takes the mark and hands it to all components
    parentArt = zeilen[i].PARENT;
    for (auto& z : zeilen)
      if (z.ART_ID == parentArt) {
        z.WANDELN = marke;
        break;
      }
  }
  for (auto& z : zeilen)
    if (z.PARENT == parentArt) z.WANDELN = marke;
}

// Reads by position and so depends on the order of the columns in the query of WandelnZeilen. NULL
// in the quantity, price or graphic becomes 0.
TWandelnZeile WandelnZeileAus(const db::TStatement& st) {
  TWandelnZeile z;
  z.ID = TUID(FeldText(st.Field(0)));
  z.PARENT = TUID(FeldText(st.Field(1)));
  z.ART_ID = TUID(FeldText(st.Field(2)));
  z.POSITION = FeldText(st.Field(3));
  z.ARTIKELNUMMER = FeldText(st.Field(4));
  z.KURZTEXT = FeldText(st.Field(5));
  z.MENGE = st.Field(6).IsNull() ? 0 : st.Field(6).AsInt32();
  z.PREIS = st.Field(7).IsNull() ? 0 : st.Field(7).AsDouble();
  z.GRAFIK_ID = st.Field(8).IsNull() ? 0 : st.Field(8).AsInt32();
  return z;
}

// The target has to lie in the range from vaGutschrift to vaAngebot, and an invoice can become
// nothing but a credit note.
bool TDMVorgang::WandelnErlaubt(int quellArt, int zielArt) {
  if (zielArt > vaAngebot || zielArt < vaGutschrift) return false;
  return quellArt != vaRechnung || zielArt == vaGutschrift;
}

// Lists the lines that can still be converted, leaving out those with a successor in a current
// document. The query runs in its own short transaction, so showing the list does not start or
// prolong IBT.
std::vector<TWandelnZeile> TDMVorgang::WandelnZeilen(const std::string& vorgangID) {
  std::vector<TWandelnZeile> zeilen;
  db::TTransaction t(IBT.Database());
  t.Start();
  {
    db::TStatement st(&t,
                      "select z.ID, z.PARENT, z.ART_ID, z.\"POSITION\", z.ARTIKELNUMMER_H, z.KURZTEXT, z.MENGE, "
                      "z.GESAMTPREIS, z.GRAFIK_ID, z.BESCHREIBUNG from P_SELECT_VORGANGSZEILEN(:VORGANG_ID) z where not exists "
                      "(select 1 from T_VORGANGSZEILEN f join T_VORGANG fv on fv.ID = f.VORGANG_ID where f.ZEILENFOLGE = z.ID "
                      "and fv.BACKUP_STATUS = 0)");
    st.Param("VORGANG_ID").SetString(vorgangID);
    for (bool row = st.Open(); row; row = st.Fetch()) {
      TWandelnZeile z = WandelnZeileAus(st);
      // article and text lines have no short text: the first line of their description
      if (z.KURZTEXT.empty() && !st.Field(9).IsNull()) {
        const auto lines = RichTextLines(st.Field(9).AsString());
        if (!lines.empty()) z.KURZTEXT = lines.front();
      }
      zeilen.push_back(std::move(z));
    }
  }
  t.Commit();
  return zeilen;
}

// Decides from values read beforehand and makes no query of its own, so nothing has been written
// when it throws. The result names the kind and project of the target.
TWandelnZiel WandelnPruefen(const TVorgangKopf& quelle, const TWandelnAuswahl& a, const TWandelnLage& lage) {
  if (!a.NeuerVorgang && a.ZielVorgangID.empty()) throw std::runtime_error(_("Kein Vorgang ausgewählt!"));
  if (a.NeuerVorgang && (a.Vorgangsart == 0 || blanks::Trim(a.Vorgangsnummer).empty()))
    throw std::runtime_error(_("Die Eingabe darf nicht leer sein!"));
  if (lage.EigeneAdresse) throw std::runtime_error(_("Eine Lagerbestellung kann nicht gewandelt werden."));
  if ((quelle.VORGANGSART == vaBestellungKunde || quelle.VORGANGSART == vaLieferschein ||
       quelle.VORGANGSART == vaRechnung) &&
      lage.KomplettGewandelt)
    throw std::runtime_error(
        _("Dieser Vorgang wurde bereits in einen anderen Vorgang gewandelt. Sie müssen diesen zuerst stornieren, um "
          "den aktuellen Vorgang erneut wandeln zu können."));
  // the target's kind decides what may be converted into it
  TWandelnZiel ziel{a.Vorgangsart, quelle.PROJ_ID};
  // For an existing target the kind and project come from its row in the database and not from the
  // selection. They are used only after ZielGefunden has been checked, as they are not filled in
  // otherwise.
  if (!a.NeuerVorgang) {
    if (!lage.ZielGefunden) throw std::runtime_error(_("Der gewählte Vorgang ist nicht mehr vorhanden oder archiviert."));
    ziel = {lage.ZielArt, lage.ZielProjID};
  }
  if (!TDMVorgang::WandelnErlaubt(quelle.VORGANGSART, ziel.Art))
    throw std::runtime_error(_("Eine Rechnung kann nur in eine Gutschrift gewandelt werden."));
  if (!a.NeuerVorgang && a.ZielVorgangID == quelle.ID)
    throw std::runtime_error(_("Ein Vorgang kann nicht an sich selbst angehängt werden."));
  return ziel;
}

// Turns the marked lines into the lists for copying. Components are not copied on their own, since
// they come with their parent, but their graphics are. A parent with graphic 5 followed by its
// component with graphic 7 gives one line to copy, the graphics 5 and 7, and the line index 0 for
// both.
TWandelnPlan WandelnZeilenWaehlen(const std::vector<TWandelnZeile>& zeilen, const std::set<std::string>& eigene,
                                  const std::set<std::string>& gewandelt) {
  TWandelnPlan plan;
  for (const auto& z : zeilen) {
    if (z.WANDELN != "J") continue;
    if (z.PARENT.empty()) {
      // The marks were set some time ago in the dialog. A line that has since been converted, or
      // no longer belongs to the source, stops the conversion here.
      if (!eigene.count(z.ID.str()) || gewandelt.count(z.ID.str()))
        throw std::runtime_error(_("Mindestens eine Vorgangszeile wurde bereits in einen anderen Vorgang gewandelt."));
      plan.Kopieren.push_back(z.ID);
    }
    if (z.GRAFIK_ID != 0) {
      plan.Grafiken.push_back(z.GRAFIK_ID);
      // Index of the latest line chosen for copying, so a component has to follow its parent. If
      // none has been chosen yet, the index is -1.
      plan.GrafikZeile.push_back(static_cast<int>(plan.Kopieren.size()) - 1);
    }
  }
  return plan;
}

// Compares old and new graphics position by position. Old 5 and 7 with new 12 and 0 give two
// changes: the first line goes from 5 to 12, the second loses graphic 7. Equal IDs need no change.
// An entry without an old ID clears the line whatever graphic it has.
std::vector<TWandelnGrafikAenderung> WandelnGrafikAenderungen(const TVZGrafikIDArray& paare,
                                                              const std::vector<std::int32_t>& alt,
                                                              const std::vector<std::int32_t>& neu) {
  std::vector<TWandelnGrafikAenderung> aenderungen;
  // no graphic copied (the source has no planning): the lines must not point at unrelated graphics
  if (neu.empty()) {
    for (const auto& p : paare) aenderungen.push_back({p.VZID, std::nullopt, 0});
    return aenderungen;
  }
  // lists of different length cannot be paired: nothing of the conversion is kept
  if (neu.size() != alt.size() || paare.size() != alt.size())
    throw std::runtime_error(_("Die Grafik-IDs konnten nicht zugeordnet werden: die Listen sind verschieden lang."));
  for (std::size_t i = 0; i < neu.size(); ++i)
    if (neu[i] != alt[i]) aenderungen.push_back({paare[i].VZID, paare[i].GrafikID, neu[i]});  // 0: not copied
  return aenderungen;
}

// Gathers the facts WandelnPruefen needs. The count of open lines is read just for the three kinds
// where the check uses it. An archived target counts as not found.
TWandelnLage TDMVorgang::WandelnLageLesen(const TVorgangKopf& quelle, const TWandelnAuswahl& a) {
  EnsureStarted();
  TWandelnLage lage;
  lage.EigeneAdresse = IstEigeneAdresse(&IBT, quelle.ID.str());
  if (quelle.VORGANGSART == vaBestellungKunde || quelle.VORGANGSART == vaLieferschein ||
      quelle.VORGANGSART == vaRechnung)
    lage.KomplettGewandelt = IstKomplettGewandelt(quelle.ID.str());
  if (!a.NeuerVorgang && !a.ZielVorgangID.empty()) {
    db::TStatement st(&IBT, "select VORGANGSART, PROJ_ID from T_VORGANG where ID=:ID and ARCHIV='N'");
    st.Param("ID").SetString(a.ZielVorgangID.str());
    if (st.Open()) {
      lage.ZielGefunden = true;
      lage.ZielArt = st.Field(0).AsInt32();
      lage.ZielProjID = TUID(FeldText(st.Field(1)));
    }
  }
  return lage;
}

// Stores a head under the drawn number or, if that is refused, under a following one, with at most
// kNummernVersuche attempts. store has to undo its own changes when it throws, since it is called
// again. The result is the number actually used.
std::string TDMVorgang::MitGezogenerNummerSpeichern(int art, const std::string& gezogen,
                                                    const std::function<void(const std::string&)>& store) {
  // Taken meanwhile by another workstation (committed or not), the next
  // number is drawn and stored without troubling the user, who never
  // chose it. Under the lock (held until the head's transaction ends) the
  // draw sees every number stored before: drawn again, the first try fits.
  if (!nummernSperre_) nummernSperre_ = std::make_unique<TNummernSperre>(dm_);
  const bool gesperrt = nummernSperre_->Vorgangsnummern(art);
  try {
    return StoreWithDrawnNumber(
        [&](const std::string& refused) {
          // The first attempt has no refused number. With the lock a fresh number is drawn, which
          // may differ from the one shown to the user; without it the shown number is tried. Later
          // attempts continue after the refused one.
          if (refused.empty()) return gesperrt ? dm_.GetNextVorgangsnummer(art) : gezogen;
          return GetNextVorgangsnummerNach(dm_, art, refused);
        },
        store, kNummernVersuche);
  } catch (...) {
    nummernSperre_->Freigeben();  // nothing was stored
    throw;
  }
}

// Creates the target's head from the source, with its own number, date, kind and status. The ID is
// fixed outside store, so all attempts use the same one and it can be returned afterwards.
TUID TDMVorgang::WandelnKopfAnlegen(const TVorgangKopf& quelle, const TWandelnAuswahl& a, int zielArt) {
  EnsureStarted();
  TVorgangKopf k = quelle;
  k.ID = dm_.GetNewID();
  k.VORGANGSART = zielArt;
  k.VORGANGSSTATUS = 1;
  k.ARCHIV = "N";
  k.DATUM = a.Datum;
  // the copies live and die with the head: a refused number leaves none behind
  const auto store = [&](const std::string& nummer) {
    // A new copy for each attempt: k keeps the IDs of the source's addresses and texts, while
    // those in n belong to copies that a refused number takes away again.
    TVorgangKopf n = k;
    n.VORGANGSNUMMER = nummer;
    if (!n.KUNDEN_ID.empty()) n.KUNDEN_ID = dm_.CopyAdresse(n.KUNDEN_ID, n.PROJ_ID, n.ID, &IBT);
    if (!n.VERTRETER_ID.empty()) n.VERTRETER_ID = dm_.CopyKontakt(n.VERTRETER_ID, n.PROJ_ID, n.ID, &IBT);
    if (!n.VORTEXT.empty()) n.VORTEXT = dm_.CopyText(n.VORTEXT, n.ID, "", &IBT);
    if (!n.NACHTEXT.empty()) n.NACHTEXT = dm_.CopyText(n.NACHTEXT, n.ID, "", &IBT);
    WriteHead(n, true);
    // Comes after WriteHead, so the conditions refer to a head that already exists.
    CopyKonditionen(quelle.ID.str(), n.ID.str());
  };
  WandelnMitNummerSpeichern(zielArt, a, store);
  return k.ID;
}

// The new head of a conversion under the number it has: a drawn number
// under the number lock (the next free one where it was taken meanwhile), a
// typed one only when no document has it. store leaves nothing behind when
// it throws: it works inside the savepoint WANDELN_KOPF.
void TDMVorgang::WandelnMitNummerSpeichern(int zielArt, const TWandelnAuswahl& a,
                                           const std::function<void(const std::string&)>& store) {
  db::TAttachment& db = *IBT.Database();
  const auto inSavepoint = [&](const std::string& nummer) {
    db.ExecuteImmediate("SAVEPOINT WANDELN_KOPF", &IBT);
    try {
      store(nummer);
      db.ExecuteImmediate("RELEASE SAVEPOINT WANDELN_KOPF", &IBT);
    } catch (...) {
      if (IBT.Active()) db.ExecuteImmediate("ROLLBACK TO SAVEPOINT WANDELN_KOPF", &IBT);
      throw;
    }
  };
  // Equal numbers mean that the user has left the proposal unchanged, and another number may then
  // be used. A typed number is stored exactly as entered or refused.
  if (!a.GezogeneNummer.empty() && a.Vorgangsnummer == a.GezogeneNummer) {
    MitGezogenerNummerSpeichern(zielArt, a.Vorgangsnummer, inSavepoint);
  } else {
    if (dm_.IsVorgangsnummerVorhanden(a.Vorgangsnummer)) throw std::runtime_error(_("Vorgangsnummer bereits vorhanden."));
    inSavepoint(a.Vorgangsnummer);
  }
}

// Copies the whole document in one call and then sets the chosen date. neu is assigned inside
// store, so after a repeated attempt it holds the ID of the copy that was kept.
TUID TDMVorgang::WandelnKomplett(const TVorgangKopf& quelle, const TWandelnAuswahl& a, int zielArt) {
  EnsureStarted();
  TUID neu;
  const auto store = [&](const std::string& nummer) {
    neu = TVorgangOperationen::CopyVorgangKomplett(IBT, "", quelle.ID.str(), zielArt, nummer, false, true, true);
    db::TStatement st(&IBT, "update T_VORGANG set DATUM = :DATUM where ID = :ID");
    st.Param("DATUM").SetDateTime(a.Datum);
    st.Param("ID").SetString(neu.str());
    st.Execute();
  };
  WandelnMitNummerSpeichern(zielArt, a, store);
  return neu;
}

// Reads the state of the lines again at the moment of conversion. eigene holds the IDs of the
// source's lines, gewandelt those with a successor in a current document; the subquery gives NULL
// for a line without one.
TWandelnPlan TDMVorgang::WandelnPlan(const TVorgangKopf& quelle, const TWandelnAuswahl& a) {
  EnsureStarted();
  // the source's lines and those of them already carried over, read once
  std::set<std::string> eigene, gewandelt;
  db::TStatement st(&IBT,
                    "select q.ID, (select first 1 f.ID from T_VORGANGSZEILEN f join T_VORGANG fv on fv.ID = "
                    "f.VORGANG_ID where f.ZEILENFOLGE = q.ID and fv.BACKUP_STATUS = 0) from T_VORGANGSZEILEN q "
                    "where q.VORGANG_ID=:VORGANG_ID");
  st.Param("VORGANG_ID").SetString(quelle.ID.str());
  for (bool row = st.Open(); row; row = st.Fetch()) {
    const std::string id = FeldText(st.Field(0));
    eigene.insert(id);
    if (!st.Field(1).IsNull()) gewandelt.insert(id);
  }
  return WandelnZeilenWaehlen(a.Zeilen, eigene, gewandelt);
}

// Copies the chosen lines into the target. The result is parallel to plan.Kopieren, and
// WandelnGrafikenKopieren relies on this when it uses the indexes in GrafikZeile.
std::vector<TUID> TDMVorgang::WandelnZeilenKopieren(const TWandelnPlan& plan, const TUID& ziel) {
  EnsureStarted();
  // the line triggers keep still while the lines come in; the target's sums follow once
  const auto ruhe = [&](const char* wert) {
    db::TStatement ctx(&IBT, std::string("select RDB$SET_CONTEXT('USER_TRANSACTION', 'VZ_RUHE', ") + wert +
                                 ") from RDB$DATABASE");
    ctx.Open();
  };
  ruhe("'1'");
  std::vector<TUID> neu;
  {
    db::TStatement copy(&IBT,
                        "execute procedure P_COPY_VORGANGSZEILE(:VORGANGZEILE_ID, :VORGANG_ID, 'J', null, -1, 'J')");
    for (const TUID& id : plan.Kopieren) {
      copy.Param("VORGANGZEILE_ID").SetString(id.str());
      copy.Param("VORGANG_ID").SetString(ziel.str());
      copy.Execute();
      neu.push_back(TUID(FeldText(copy.Field("NEU_VZ_ID"))));
    }
  }
  // Removed before the two closing procedures run, and they run once per conversion instead of
  // once per line.
  ruhe("null");
  for (const char* sql : {"execute procedure P_INSERT_VORGANG_MWST(:V)", "execute procedure P_ORDER_VZ(:V)"}) {
    db::TStatement st(&IBT, sql);
    st.Param("V").SetString(ziel.str());
    st.Execute();
  }
  return neu;
}

// Has the planner copy the graphics and then points the new lines to the copies. Until then the
// copied lines still carry the graphics of the source. Nothing happens without graphics or without
// a planner.
void TDMVorgang::WandelnGrafikenKopieren(const TVorgangKopf& quelle, const TWandelnZiel& zielDaten, const TUID& ziel,
                                         const TWandelnPlan& plan, const std::vector<TUID>& neueZeilen) {
  if (plan.Grafiken.empty() || !SharedSlots().CopyPlanungGrafiken) return;
  TVZGrafikIDArray paare;
  for (std::size_t i = 0; i < plan.Grafiken.size(); ++i) {
    // -1 comes from WandelnZeilenWaehlen for a graphic without a line to copy; the empty ID then
    // matches no line, but the entry keeps paare as long as plan.Grafiken.
    const int z = plan.GrafikZeile[i];
    paare.push_back({z >= 0 ? neueZeilen.at(static_cast<std::size_t>(z)) : TUID(), plan.Grafiken[i]});
  }
  // The graphics go into the target's planning, which may belong to another project.
  const auto neu = SharedSlots().CopyPlanungGrafiken(quelle.ID.str(), quelle.PROJ_ID.str(), ziel.str(),
                                                     zielDaten.ProjID.str(), plan.Grafiken, IBT);
  // a copied parts list's sub-article lines carry their graphic as the line does
  const std::string mitKindern =
      " and (ID=:ID or ART_ID in (select a.ID from T_ART a where a.PARENT = (select p.ART_ID from T_VORGANGSZEILEN p "
      "where p.ID=:PID)))";
  db::TStatement loesen(&IBT, "Update T_VORGANGSZEILEN set GRAFIK_ID=null where VORGANG_ID=:VORGANG_ID" + mitKindern);
  db::TStatement up(&IBT,
                    "Update T_VORGANGSZEILEN set GRAFIK_ID=:GRAFIK_ID where GRAFIK_ID=:OLD_GRAFIK_ID and "
                    "VORGANG_ID=:VORGANG_ID" + mitKindern);
  for (const auto& c : WandelnGrafikAenderungen(paare, plan.Grafiken, neu)) {
    // A change with an old ID touches just the lines that carry this graphic, so a component with
    // another graphic is not affected. One without an old ID clears the line and its components.
    db::TStatement& st = c.Alt ? up : loesen;
    if (c.Alt) {
      // a graphic the planner did not copy: the line loses it
      if (c.Neu == 0) st.Param("GRAFIK_ID").SetNull();
      else st.Param("GRAFIK_ID").SetInt32(c.Neu);
      st.Param("OLD_GRAFIK_ID").SetInt32(*c.Alt);
    }
    st.Param("VORGANG_ID").SetString(ziel.str());
    // ID and PID get the same value: one selects the line itself, the other finds its components
    // through its article.
    st.Param("ID").SetString(c.VZID.str());
    st.Param("PID").SetString(c.VZID.str());
    st.Execute();
  }
}

// Converts the current document into a new one or appends it to an existing one, and returns the
// ID of the target. Checking, copying and the new status of the source form one transaction, so an
// error before the commit leaves neither a partial target nor a changed source.
TUID TDMVorgang::WandelnAusfuehren(const TWandelnAuswahl& a) {
  CheckInitialisiert();
  const TVorgangKopf* cur = Current();
  if (!cur) throw std::runtime_error(_("Kein Vorgang ausgewählt!"));
  // A copy, since the refresh replaces the list that cur points into, and the source is still
  // needed after the commit and in the error branch.
  const TVorgangKopf quelle = *cur;
  EnsureStarted();
  // a new number's lock ends with the transaction that stored it
  TSperreFreigabe freigabe{nummernSperre_};
  try {
    // Comes before the first write, so a refused conversion has nothing to undo.
    const TWandelnZiel zielDaten = WandelnPruefen(quelle, a, WandelnLageLesen(quelle, a));
    TUID ziel;
    // every line into a new document while none is carried over yet: the
    // whole document at once, without a graphics step
    const bool alle = a.AlleAuswaehlen && std::all_of(a.Zeilen.begin(), a.Zeilen.end(),
                                                      [](const TWandelnZeile& z) { return z.WANDELN == "J"; });
    // The shortcut copies the source as it stands, which is why it must not be taken when some
    // lines are unmarked or have already been carried over.
    if (WaehleKopierWeg(a.NeuerVorgang, alle, HatFolgezeilen(quelle.ID.str())) == TKopierWeg::Komplett) {
      ziel = WandelnKomplett(quelle, a, zielDaten.Art);
    } else {
      ziel = a.NeuerVorgang ? WandelnKopfAnlegen(quelle, a, zielDaten.Art) : a.ZielVorgangID;
      const TWandelnPlan plan = WandelnPlan(quelle, a);
      const std::vector<TUID> neueZeilen = WandelnZeilenKopieren(plan, ziel);
      WandelnGrafikenKopieren(quelle, zielDaten, ziel, plan, neueZeilen);
    }
    // An archived source keeps its status and is not archived a second time below. For others,
    // status 3 becomes 4 and status 1 becomes 2.
    if (quelle.ARCHIV != "J") {
      db::TStatement st(&IBT, "update T_VORGANG set VORGANGSSTATUS=:S where ID=:ID");
      st.Param("S").SetInt32(NeuerVorgangsstatus(quelle.VORGANGSSTATUS, 2));
      st.Param("ID").SetString(quelle.ID.str());
      st.Execute();
    }
    IBT.Commit();
    // The number is visible to others after the commit, so the lock can go now and is not held
    // during the archiving, logging and refresh that follow.
    if (nummernSperre_) nummernSperre_->Freigeben();
    // Has to wait for the commit, because the check runs in IBTFolge and would not see the new
    // lines before it.
    if (quelle.ARCHIV != "J" && IstKomplettGewandelt(quelle.ID.str())) WriteArchivJ(quelle.ID.str());
    // One log entry for the source with code 5 and one for the target with code 2, each in its own
    // project. The conversion is already committed, so a failure to log is ignored.
    for (const auto& [code, proj, id] :
         {std::tuple{5, quelle.PROJ_ID, quelle.ID}, std::tuple{2, zielDaten.ProjID, ziel}}) {
      try {
        dm_.InsertProjektLog(code, proj, id);
      } catch (...) {
      }
    }
    Refresh(ziel.str());
    return ziel;
  } catch (...) {
    if (IBT.Active()) IBT.Rollback();
    // A failing refresh is swallowed so that the caller receives the error that stopped the
    // conversion.
    try {
      Refresh(quelle.ID.str());
    } catch (...) {
    }
    throw;
  }
}

// Gives the new document its own copies of the source's conditions, so a change in one does not
// affect the other.
void TDMVorgang::CopyKonditionen(const std::string& vonID, const std::string& nachID) {
  struct TRow {
    std::string adr, kondition, visible;
  };
  // All rows are read before the first insert, as the loop writes to the same table it was reading
  // from.
  std::vector<TRow> rows;
  {
    db::TStatement st(&IBT, "select ADR_ID, KONDITION_ID, VISIBLE from T_VORGANG_KONDITIONEN where VORGANG_ID=:V");
    st.Param("V").SetString(vonID);
    for (bool row = st.Open(); row; row = st.Fetch())
      rows.push_back({FeldText(st.Field(0)), FeldText(st.Field(1)), FeldText(st.Field(2))});
  }
  db::TStatement kopie(&IBT, "execute procedure P_COPY_KONDITIONEN(:K)");
  db::TStatement ins(&IBT,
                     "insert into T_VORGANG_KONDITIONEN (VORGANG_ID, ADR_ID, KONDITION_ID, VISIBLE) values (:V, :A, :K, "
                     ":S)");
  for (const auto& r : rows) {
    std::string kondition;
    // A row without a condition is carried over with NULL; there is nothing to copy for it.
    if (!r.kondition.empty()) {
      kopie.Param("K").SetString(r.kondition);
      kopie.Execute();
      kondition = FeldText(kopie.Field("NEU_KONDITION_ID"));
    }
    ins.Param("V").SetString(nachID);
    auto text = [&ins](const char* p, const std::string& s) {
      if (s.empty())
        ins.Param(p).SetNull();
      else
        ins.Param(p).SetString(s);
    };
    text("A", r.adr);
    text("K", kondition);
    text("S", r.visible);
    ins.Execute();
  }
}

// Commits IBT itself and with it whatever else is pending there. It should be called when the
// other work has been committed, as WandelnAusfuehren does.
void TDMVorgang::WriteArchivJ(const std::string& vorgangID) {
  EnsureStarted();
  {
    db::TStatement st(&IBT, "update T_VORGANG set ARCHIV='J' where ID=:ID");
    st.Param("ID").SetString(vorgangID);
    st.Execute();
  }
  IBT.Commit();
}

}  // namespace kelmoria
