/*
 * Keeps a list of project rows in memory, lets one of them be edited in a buffer and writes it
 * back through one long-lived transaction shared with the project's conditions. Open stores the
 * search and Reopen runs it: ListSQL builds the statement, the rows fill liste_, and the
 * conditions follow the current row. Append and Edit fill edit_, which stands in for the list row
 * until Save or Cancel returns the state to Browse. Customer, representative and archive
 * operations write at once and then reopen the list, which drops an edit in progress. The free
 * functions at the end read for display in short transactions of their own.
 */
#include "UnitDMProjekte.h"

#include <QString>

#include "UnitDMAdr.h"

#include <cctype>
#include <stdexcept>

#include "Translation.h"
#include "UnitDMMain.h"
#include "UnitDMVorgangKondition.h"
#include "UnitPflichtfelder.h"

namespace kelmoria {

namespace {

const char kCR = '\r';

// An empty text becomes SQL NULL, so clearing a field empties the column instead of storing a
// zero-length string.
db::TValue Opt(const std::string& s) { return s.empty() ? db::TValue() : db::TValue(s); }

// Works byte by byte. The cast to unsigned char is needed because toupper is undefined for
// negative char values, which bytes above 127 can be.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The project row as the required-field check sees it.
class TProjRecord : public TRequiredFieldRecord {
 public:
  // Keeps a reference, so the record must not outlive the project; the callers here build it as a
  // temporary for a single check.
  explicit TProjRecord(const TProjekt& p) : p_(p) {}
  bool HasField(const std::string& name) const override { return Value(name) != nullptr; }
  // A name that Value does not know counts as null too, so ask HasField first to tell an unknown
  // column from an empty one.
  bool IsNull(const std::string& name) const override {
    const std::string* v = Value(name);
    return !v || v->empty();
  }
  std::string DisplayName(const std::string& name) const override {
    const std::string u = Upper(name);
    if (u == "PROJ_IDENT") return _("Projektnummer");
    if (u == "TITEL") return _("Projekttitel");
    if (u == "MATCHCODE") return _("Matchcode");
    return name;
  }

 private:
  // Finds the column without regard to case and returns a pointer into the project, or null for a
  // column not listed here, such as BEARBEITER_ID or ARCHIV. A new column that can be required has
  // to be added here, or HasField denies it.
  const std::string* Value(const std::string& n) const {
    const std::string u = Upper(n);
    if (u == "PROJ_IDENT") return &p_.PROJ_IDENT;
    if (u == "MATCHCODE") return &p_.MATCHCODE;
    if (u == "TITEL") return &p_.TITEL;
    if (u == "BESCHREIBUNG") return &p_.BESCHREIBUNG;
    if (u == "KUNDEN_ID") return &p_.KUNDEN_ID.str();
    if (u == "VERTRETER_ID") return &p_.VERTRETER_ID.str();
    return nullptr;
  }
  const TProjekt& p_;
};

}  // namespace

// Text and values grow in step, since the markers are bound by position. Projektnummer "12" with
// Kunde "me" appends "12", "me" and "ME" for three markers; the ARCHIV condition between them
// takes no value.
std::string TProjektFilter::SQL(std::vector<std::string>& params) const {
  std::string s;
  if (!Projektnummer.empty()) {
    // Compared as typed, so case counts here, while match code and title are raised to upper case
    // on both sides.
    s += " and p.PROJ_IDENT starting with ?";
    params.push_back(Projektnummer);
  }
  if (!Matchcode.empty()) {
    s += " and upper(p.MATCHCODE) starting with ?";
    params.push_back(Upper(Matchcode));
  }
  if (!Titel.empty()) {
    s += " and upper(p.TITEL) starting with ?";
    params.push_back(Upper(Titel));
  }
  // Added whatever else is set: a filtered list shows either archived or open projects, not both.
  s += Archiv ? " and p.ARCHIV = 'J'" : " and p.ARCHIV = 'N'";
  if (!Kunde.empty()) {
    s += " and p.KUNDEN_ID in (select ID from T_ADR where ADRESSNUMMER containing ? or MATCHCODE containing ?)";
    params.push_back(Kunde);
    params.push_back(Upper(Kunde));
  }
  return s;
}

// The transaction is built from the parameter dm because IBTransaction1 is declared before dm_ and
// so is initialised earlier, when dm_ is not set yet.
TDMProjekte::TDMProjekte(TDMMain& dm, TVorgangDialogs* dialogs)
    : IBTransaction1(&dm.IBDatabase1, masterdata::ReadCommittedNowait()), dm_(dm), dialogs_(dialogs) {
  kondition_ = std::make_unique<TDMProjKondition>(dm, dialogs);
  // The conditions work in the same transaction, so Save commits or drops them together with the
  // project row. They are declared after it and are therefore destroyed before it.
  kondition_->SetTransaction(&IBTransaction1);
  // Static, so the pointer handed to TOrderBy stays valid for the whole run.
  static const int images = 0;
  orderBy_ = std::make_unique<TOrderBy>(&images);
  // The order texts use the aliases p and adr from ListSQL; renaming one there breaks the sorting
  // here. Two of the names carry two variants, one by number and one by match code.
  orderBy_->AddVariant("PROJ_MATCH", "order by p.PROJ_IDENT");
  orderBy_->AddVariant("PROJ_MATCH", "order by p.MATCHCODE");
  orderBy_->AddVariant("TITEL_BESCHREIBUNG", "order by p.TITEL");
  orderBy_->AddVariant("KUNDE", "order by adr.ADRESSNUMMER");
  orderBy_->AddVariant("KUNDE", "order by adr.MATCHCODE");
  orderBy_->Select("PROJ_MATCH");
  orderBy_->SetAscending(false);
}

TDMProjekte::~TDMProjekte() {
  // A destructor must not let an exception out, as that would end the program. Whatever was not
  // saved is rolled back.
  try {
    liste_.clear();
    state_ = TProjektState::Browse;
    if (IBTransaction1.Active()) IBTransaction1.Rollback();
  } catch (...) {
    // the connection may be gone already
  }
}

void TDMProjekte::Start() {
  // May be called before each piece of work; a running transaction is kept with its pending
  // changes.
  if (!IBTransaction1.Active()) IBTransaction1.Start();
}

void TDMProjekte::Changed(const std::string& field) {
  if (OnDataChange) OnDataChange(field);
}

std::string TDMProjekte::ListSQL(std::vector<std::string>& params) const {
  // Values of an earlier call would shift the positions of the markers, so the list starts empty.
  params.clear();
  // the invoice address belongs to the join: a customer copy without one is
  // listed with empty address columns instead of hiding its project
  std::string sql =
      "select p.ID, p.PROJ_IDENT, p.MATCHCODE, p.TITEL, p.BESCHREIBUNG, p.KUNDEN_ID, p.VERTRETER_ID, "
      "p.BEARBEITER_ID, p.ARCHIV, adr.ADRESSNUMMER, adr.MATCHCODE as MATCHCODE1, an.ANREDE, an.TITEL as TITEL1, "
      "an.NAME1, an.NAME2, an.NAME3, an.STRASSE, o.PLZ || ' ' || o.ORT as WOHNORT, an.TELEFON1, an.TELEFON2, "
      "an.MOBILFUNK, an.FAX, an.E_MAIL1, an.E_MAIL2 from T_PROJ p left outer join T_ADR adr on p.KUNDEN_ID=adr.ID "
      "left outer join T_ADR_ANSCHRIFTEN an on an.ADR_ID=p.KUNDEN_ID and an.RE_ANSCHRIFT='J' left outer join "
      "T_ADR_ORT o on an.LAND_PLZ_ORT=o.ID";
  // A given project ID replaces the whole filter, including the ARCHIV condition, so an archived
  // project can be opened by its key.
  if (!projFilter_.empty()) {
    sql += " where p.ID = ?";
    params.push_back(projFilter_);
  } else {
    // This condition holds for each row with a key and is there so that the filter can append its
    // parts, which begin with " and ".
    sql += " where (p.ID is not null)";
    sql += filter_.SQL(params);
  }
  sql += " " + orderBy_->GetOrderBy();
  return sql;
}

// Derives the display texts from the other fields. It has to run again after a change to any of
// them and relies on HatKunde being set before.
void TDMProjekte::CalcFields(TProjekt& p) const {
  p.PROJ_MATCH = p.PROJ_IDENT + kCR + p.MATCHCODE;
  // Two carriage returns end the title and line feeds separate the description lines: title "Haus"
  // with the lines "a" and "b" gives "Haus\r\ra\nb".
  p.TITEL_BESCHREIBUNG = p.TITEL + kCR + kCR;
  bool first = true;
  for (const auto& l : RichTextLines(p.BESCHREIBUNG)) {
    if (!first) p.TITEL_BESCHREIBUNG += '\n';
    p.TITEL_BESCHREIBUNG += l;
    first = false;
  }
  p.KUNDE = p.ADRESSNUMMER + kCR + p.MATCHCODE1;
  // Empty parts keep their blanks and labels: NAME1 "Abc" without NAME2 and NAME3 gives "Abc" and
  // two blanks. Without a customer the text is empty, so no bare "Tel.:" line shows.
  p.KUNDE1 = p.HatKunde ? p.NAME1 + " " + p.NAME2 + " " + p.NAME3 + kCR + p.STRASSE + " " + p.WOHNORT + kCR +
                              "Tel.:" + p.TELEFON1 + " Fax:" + p.FAX
                        : std::string();
}

// The names here must match the table in ProjektExpertWert, because a name missing there yields an
// empty value rather than an error.
const std::vector<std::string>& ProjektExpertFelder() {
  static const std::vector<std::string> felder = {"MATCHCODE", "TITEL",    "ADRESSNUMMER", "MATCHCODE1", "ANREDE",
                                                  "TITEL1",    "NAME1",    "NAME2",        "NAME3",      "STRASSE",
                                                  "WOHNORT",   "TELEFON1", "TELEFON2",     "MOBILFUNK",  "FAX",
                                                  "E_MAIL1",   "E_MAIL2"};
  return felder;
}

std::string ProjektExpertWert(const TProjekt& p, const std::string& feld) {
  // The table holds pointers into p and is built on each call; the matching value is returned as a
  // copy. Names are compared exactly, case included.
  const std::pair<const char*, const std::string*> felder[] = {
      {"MATCHCODE", &p.MATCHCODE}, {"TITEL", &p.TITEL},         {"ADRESSNUMMER", &p.ADRESSNUMMER},
      {"MATCHCODE1", &p.MATCHCODE1}, {"ANREDE", &p.ANREDE},     {"TITEL1", &p.TITEL1},
      {"NAME1", &p.NAME1},         {"NAME2", &p.NAME2},         {"NAME3", &p.NAME3},
      {"STRASSE", &p.STRASSE},     {"WOHNORT", &p.WOHNORT},     {"TELEFON1", &p.TELEFON1},
      {"TELEFON2", &p.TELEFON2},   {"MOBILFUNK", &p.MOBILFUNK}, {"FAX", &p.FAX},
      {"E_MAIL1", &p.E_MAIL1},     {"E_MAIL2", &p.E_MAIL2}};
  for (const auto& [name, wert] : felder)
    if (feld == name) return *wert;
  return {};
}

namespace {

// The conditions are joined by "and": the first one that does not match rejects the project.
// Values that are empty or just white space are skipped, so an empty search lets each project
// pass.
bool ExpertPasst(const std::vector<std::pair<std::string, std::string>>& expert, const TProjekt& p) {
  for (const auto& [feld, wert] : expert)
    if (!QString::fromStdString(wert).trimmed().isEmpty() && !ExpertFilterMatches(wert, ProjektExpertWert(p, feld)))
      return false;
  return true;
}

}  // namespace

void TDMProjekte::Open(const std::string& posID, const std::string& projID, const TProjektFilter& filter,
                       int formularID) {
  // Kept as members because Reopen repeats this search after each operation that changes the data.
  filter_ = filter;
  projFilter_ = projID;
  formularID_ = formularID;
  Reopen(posID);
}

// Reads the list anew and drops an edit in progress. An empty posID, or one that is not in the
// list, leaves the first row current. posID must not refer to a string inside liste_, since the
// list is cleared before Locate uses it; the operations below pass a copied ID.
void TDMProjekte::Reopen(const std::string& posID) {
  TWaitCursor wait(Dialogs());
  Start();
  std::vector<std::string> params;
  db::TStatement st(&IBTransaction1, ListSQL(params));
  // The values are bound in the order in which ListSQL placed the markers.
  for (std::size_t i = 0; i < params.size(); ++i) st.Param(i).SetString(params[i]);
  liste_.clear();
  cur_ = -1;
  // Must happen before Locate below, as SetRow refuses to move in any other state.
  state_ = TProjektState::Browse;
  for (bool row = st.Open(); row; row = st.Fetch()) {
    TProjekt p;
    auto s = [&](const char* n) { return FeldText(st.Field(n)); };
    p.ID = s("ID");
    p.PROJ_IDENT = s("PROJ_IDENT");
    p.MATCHCODE = s("MATCHCODE");
    p.TITEL = s("TITEL");
    p.BESCHREIBUNG = s("BESCHREIBUNG");
    p.KUNDEN_ID = s("KUNDEN_ID");
    p.VERTRETER_ID = s("VERTRETER_ID");
    p.BEARBEITER_ID = s("BEARBEITER_ID");
    p.ARCHIV = s("ARCHIV");
    // The join yields null here when the project has no customer copy, which FeldText alone could
    // not tell from an empty number.
    p.HatKunde = !st.Field("ADRESSNUMMER").IsNull();
    p.ADRESSNUMMER = s("ADRESSNUMMER");
    p.MATCHCODE1 = s("MATCHCODE1");
    p.ANREDE = s("ANREDE");
    p.TITEL1 = s("TITEL1");
    p.NAME1 = s("NAME1");
    p.NAME2 = s("NAME2");
    p.NAME3 = s("NAME3");
    p.STRASSE = s("STRASSE");
    p.WOHNORT = s("WOHNORT");
    p.TELEFON1 = s("TELEFON1");
    p.TELEFON2 = s("TELEFON2");
    p.MOBILFUNK = s("MOBILFUNK");
    p.FAX = s("FAX");
    p.E_MAIL1 = s("E_MAIL1");
    p.E_MAIL2 = s("E_MAIL2");
    CalcFields(p);
    // The expert search runs on the rows read, after the SQL filter. It is skipped for a project
    // opened by its key, so a leftover search cannot hide it.
    if (projFilter_.empty() && !ExpertPasst(filter_.Expert, p)) continue;
    liste_.push_back(std::move(p));
  }
  st.Close();
  if (!liste_.empty()) cur_ = 0;
  if (!posID.empty()) Locate(posID);
  // Needed although SetRow also opens the conditions: SetRow does nothing when the wanted row is
  // already current, as row 0 is at this point. With an empty list the ID is empty.
  kondition_->OpenForProjekt(GetProjID().str());
  Changed();
}

void TDMProjekte::Close() {
  Cancel();
  liste_.clear();
  cur_ = -1;
  TDMMain::EndTransaction(&IBTransaction1, true);
}

bool TDMProjekte::Locate(const std::string& id) {
  for (std::size_t i = 0; i < liste_.size(); ++i)
    if (liste_[i].ID == id) return SetRow(static_cast<int>(i));
  return false;
}

// Moves to a row and takes the conditions along. Rows outside the list are refused, as is a move
// during an edit, because the conditions must stay with the project being edited. Choosing the
// current row again succeeds without a notification.
bool TDMProjekte::SetRow(int row) {
  if (row < 0 || row >= static_cast<int>(liste_.size()) || state_ != TProjektState::Browse) return false;
  if (row != cur_) {
    cur_ = row;
    kondition_->OpenForProjekt(liste_[cur_].ID.str());
    Changed();
  }
  return true;
}

// The pointer leads to edit_ during an edit, otherwise into liste_. Reopen clears that list, so
// copy what is needed, usually the ID, before calling it.
const TProjekt* TDMProjekte::Current() const {
  if (state_ != TProjektState::Browse) return &edit_;
  return cur_ >= 0 && cur_ < static_cast<int>(liste_.size()) ? &liste_[cur_] : nullptr;
}

TUID TDMProjekte::GetProjID() const {
  const TProjekt* p = Current();
  return p ? p->ID : TUID();
}

std::string TDMProjekte::GetProjektnummer() const {
  const TProjekt* p = Current();
  return p ? p->PROJ_IDENT : std::string();
}

// Prepares a new project in the buffer without writing its row. The key is assigned now because
// the conditions, and in Save the address copies, refer to it. cur_ keeps the old row, which is
// current again after Cancel.
void TDMProjekte::Append() {
  Start();
  edit_ = TProjekt{};
  edit_.ID = TUID(dm_.GetNewID());
  edit_.PROJ_IDENT = dm_.GetNextProjektnummer();
  edit_.ARCHIV = "N";
  edit_.MATCHCODE = "NEU";
  state_ = TProjektState::Insert;
  kondition_->OpenForProjekt(edit_.ID.str());
  Changed();
}

void TDMProjekte::Edit() {
  // An edit or insert already running is kept; copying the list row again would overwrite what was
  // entered.
  if (state_ != TProjektState::Browse) return;
  const TProjekt* p = Current();
  if (!p) throw std::runtime_error(_("Kein Projekt ausgwählt!"));
  edit_ = *p;
  state_ = TProjektState::Edit;
}

// Asking for the buffer starts an edit, so IsModified reports true from then on even if no field
// changes. Use Current for reading.
TProjekt& TDMProjekte::EditBuffer() {
  if (state_ == TProjektState::Browse) Edit();
  return edit_;
}

// The project row needs no undoing in the database, since edits stay in edit_ until Save writes
// them.
void TDMProjekte::Cancel() { state_ = TProjektState::Browse; }

void TDMProjekte::CheckPflichtfelder() const {
  if (const TProjekt* p = Current()) dm_.GetUserDefinedRequiredFields().CheckDataSet("T_PROJ", TProjRecord(*p));
}

bool TDMProjekte::IsModified() {
  // Being in an edit counts as a change; the buffer is not compared with the stored row.
  return state_ != TProjektState::Browse || kondition_->IsModified();
}

// Both statements use the same parameter names, so one block of bindings serves insert and update.
void TDMProjekte::Write(const TProjekt& p, bool insert) {
  db::TStatement st(&IBTransaction1,
                    insert ? "insert into T_PROJ (ID, PROJ_IDENT, MATCHCODE, TITEL, BESCHREIBUNG, KUNDEN_ID, "
                             "VERTRETER_ID, BEARBEITER_ID, ARCHIV) values (:ID, :PROJ_IDENT, :MATCHCODE, :TITEL, "
                             ":BESCHREIBUNG, :KUNDEN_ID, :VERTRETER_ID, :BEARBEITER_ID, :ARCHIV)"
                           : "update T_PROJ set PROJ_IDENT=:PROJ_IDENT, MATCHCODE=:MATCHCODE, TITEL=:TITEL, "
                             "BESCHREIBUNG=:BESCHREIBUNG, KUNDEN_ID=:KUNDEN_ID, VERTRETER_ID=:VERTRETER_ID, "
                             "BEARBEITER_ID=:BEARBEITER_ID, ARCHIV=:ARCHIV where ID=:ID");
  st.Param("ID").SetString(p.ID.str());
  st.Param("PROJ_IDENT").SetString(p.PROJ_IDENT);
  // The cut counts bytes: of a match code of 34 bytes the first 30 are stored. Titles are cut at
  // 250.
  st.Param("MATCHCODE").SetValue(Opt(p.MATCHCODE.substr(0, 30)));
  st.Param("TITEL").SetValue(Opt(p.TITEL.substr(0, 250)));
  st.Param("BESCHREIBUNG").SetValue(Opt(p.BESCHREIBUNG));
  st.Param("KUNDEN_ID").SetValue(Opt(p.KUNDEN_ID.str()));
  st.Param("VERTRETER_ID").SetValue(Opt(p.VERTRETER_ID.str()));
  st.Param("BEARBEITER_ID").SetString(p.BEARBEITER_ID.str());
  st.Param("ARCHIV").SetString(p.ARCHIV);
  st.Execute();
  // deleted at another workstation meanwhile
  if (!insert && st.RowsAffected() == 0) throw std::runtime_error(_("Das Projekt gibt es nicht mehr."));
}

// Writes buffer and conditions and commits, or drops both. An exception from a check or a write
// leaves the edit state and the transaction open; Save(false, ...) then ends both.
bool TDMProjekte::Save(bool apply, bool hardCommit) {
  TWaitCursor wait(Dialogs());
  const TProjekt* cur = Current();
  // An archived project takes this path even with apply set, so its changes are dropped, and the
  // result is still true.
  if (!apply || !cur || cur->ARCHIV != "N") {
    kondition_->Post(false);
    state_ = TProjektState::Browse;
    if (IBTransaction1.Active()) {
      if (hardCommit)
        IBTransaction1.Rollback();
      else
        IBTransaction1.RollbackRetaining();
    }
    return true;
  }
  Start();
  // ID and state are copied because the log entry and the list update below need them after the
  // writing.
  const TUID projID = cur->ID;
  const TProjektState state = state_;
  if (state == TProjektState::Insert) {
    // Set on insert and not on update, so a later edit by someone else keeps the user entered at
    // creation.
    edit_.BEARBEITER_ID = dm_.GetBenutzerKontaktID();
    if (edit_.BEARBEITER_ID.empty()) throw std::runtime_error(_("Kann angemeldeten Benutzer nicht ins Projekt schreiben!"));
    // the wizard puts master records here; the project keeps its own copies
    if (!edit_.KUNDEN_ID.empty())
      edit_.KUNDEN_ID = dm_.CopyAdresse(edit_.KUNDEN_ID.str(), edit_.ID.str(), "", &IBTransaction1);
    if (!edit_.VERTRETER_ID.empty())
      edit_.VERTRETER_ID = dm_.CopyKontakt(edit_.VERTRETER_ID.str(), edit_.ID.str(), "", &IBTransaction1);
  }
  if (state != TProjektState::Browse) {
    if (edit_.PROJ_IDENT.empty()) throw std::runtime_error(_("Projektnummer muss einen Wert haben."));
    dm_.GetUserDefinedRequiredFields().CheckDataSet("T_PROJ", TProjRecord(edit_));
    if (state == TProjektState::Insert) {
      // the conditions refer to the project row
      Write(edit_, true);
      kondition_->Post(true);
    } else {
      // The project row already exists here, so the conditions need not wait for it as they do on
      // insert.
      kondition_->Post(true);
      Write(edit_, false);
    }
  } else {
    kondition_->Post(true);
  }
  const int aktion = state == TProjektState::Insert ? 2 : state == TProjektState::Edit ? 3 : 0;
  // Logged in the same transaction, so the entry exists exactly when the change was committed.
  dm_.InsertProjektLogInTransaction(aktion, projID.str(), "", &IBTransaction1);
  if (hardCommit)
    IBTransaction1.Commit();
  else
    IBTransaction1.CommitRetaining();
  // The list follows after the commit, so a failed save leaves the old values in it.
  if (state != TProjektState::Browse) {
    const TProjekt stored = edit_;
    state_ = TProjektState::Browse;
    bool found = false;
    for (auto& p : liste_)
      if (p.ID == stored.ID) {
        const TProjekt old = p;
        p = stored;
        // The joined address texts in the buffer came from the old list row. After a change of
        // customer they belong to the former one, so HatKunde turns false and KUNDE1 stays empty
        // until the next Reopen.
        p.HatKunde = old.HatKunde && old.KUNDEN_ID == stored.KUNDEN_ID;
        CalcFields(p);
        found = true;
      }
    // A new project goes to the end of the list whatever the sort order and becomes current: with
    // four rows before, it gets index 4.
    if (!found) {
      liste_.push_back(stored);
      cur_ = static_cast<int>(liste_.size()) - 1;
    }
  }
  Changed();
  return true;
}

// The column name becomes part of the statement text, so pass fixed names as the callers here do;
// the value is bound as a parameter and an empty one stores NULL.
void TDMProjekte::SetFeld(const char* column, const TUID& row, const std::string& value) {
  db::TStatement st(&IBTransaction1, std::string("update T_PROJ set ") + column + "=:V where ID=:ID");
  st.Param("V").SetValue(Opt(value));
  st.Param("ID").SetString(row.str());
  st.Execute();
}

namespace {

// One change of the project row in the module's transaction: committed
// retaining, or rolled back retaining and raised again.
template <typename F>
void Retaining(db::TTransaction& t, F&& work) {
  // The commit below covers whatever is pending in this transaction, not just the work passed in.
  if (!t.Active()) t.Start();
  try {
    work();
    t.CommitRetaining();
  } catch (...) {
    // A failing rollback is swallowed so that the first error, the one that explains the failure,
    // reaches the caller.
    try {
      t.RollbackRetaining();
    } catch (...) {
    }
    throw;
  }
}

}  // namespace

// Does nothing when the project already has a customer; RemoveKunde has to come first. The master
// address is copied in the same transaction, so a failed update takes the copy back too.
void TDMProjekte::SetKunde(const std::string& adrID) {
  const TProjekt* p = Current();
  if (!p || p->ID.empty() || !p->KUNDEN_ID.empty() || adrID.empty()) return;
  const TUID id = p->ID;
  Retaining(IBTransaction1, [&] { SetFeld("KUNDEN_ID", id, dm_.CopyAdresse(adrID, id.str(), "", &IBTransaction1).str()); });
  Reopen(id.str());
}

// Works like SetKunde, with a copied contact in place of the address.
void TDMProjekte::SetVertreter(const std::string& kontaktID) {
  const TProjekt* p = Current();
  if (!p || p->ID.empty() || !p->VERTRETER_ID.empty() || kontaktID.empty()) return;
  const TUID id = p->ID;
  Retaining(IBTransaction1,
            [&] { SetFeld("VERTRETER_ID", id, dm_.CopyKontakt(kontaktID, id.str(), "", &IBTransaction1).str()); });
  Reopen(id.str());
}

void TDMProjekte::RemoveKunde() {
  const TProjekt* p = Current();
  if (!p || p->KUNDEN_ID.empty()) return;
  const TUID id = p->ID, kunde = p->KUNDEN_ID;
  Retaining(IBTransaction1, [&] {
    // The reference is cleared before the delete, so the project row does not point at a deleted
    // address at any step. The delete also asks for this PROJ_ID, which leaves addresses of other
    // projects alone.
    SetFeld("KUNDEN_ID", id, "");
    // copies that documents hold (VORGANG_ID set) stay
    db::TStatement st(&IBTransaction1, "delete from T_ADR where ID=:ID and PROJ_ID=:PROJ_ID and VORGANG_ID is null");
    st.Param("ID").SetString(kunde.str());
    st.Param("PROJ_ID").SetString(id.str());
    st.Execute();
  });
  Reopen(id.str());
}

// The counterpart of RemoveKunde for the contact copy, with the same order of steps.
void TDMProjekte::RemoveVertreter() {
  const TProjekt* p = Current();
  if (!p || p->VERTRETER_ID.empty()) return;
  const TUID id = p->ID, vertreter = p->VERTRETER_ID;
  Retaining(IBTransaction1, [&] {
    SetFeld("VERTRETER_ID", id, "");
    db::TStatement st(&IBTransaction1,
                      "delete from T_ADR_KONTAKT where ID=:ID and PROJ_ID=:PROJ_ID and VORGANG_ID is null");
    st.Param("ID").SetString(vertreter.str());
    st.Param("PROJ_ID").SetString(id.str());
    st.Execute();
  });
  Reopen(id.str());
}

bool TDMProjekte::Archivieren() {
  const TProjekt* p = Current();
  if (!p) return false;
  if (!Dialogs().Confirm(_("Sind Sie sicher, dass Sie das aktuelle Projekt archivieren wollen? Archivierte Projekte "
                           "können nicht mehr bearbeitet werden! Alle dem Projekt zugeordneten Vorgänge werden "
                           "ebenfalls archiviert. Projekt archivieren?")))
    return false;
  const TUID id = p->ID;
  try {
    Start();
    // the T_PROJ trigger archives the project's documents
    db::TStatement st(&IBTransaction1, "update T_PROJ set ARCHIV='J' where ID=:PROJ_ID");
    st.Param("PROJ_ID").SetString(id.str());
    st.Execute();
    // A full commit ends the transaction, including anything else pending in it; Reopen starts a
    // new one.
    IBTransaction1.Commit();
  } catch (...) {
    if (IBTransaction1.Active()) IBTransaction1.Rollback();
    Dialogs().Error(_("Fehler beim Archivieren des Projektes!"));
    throw;
  }
  // No position is given, because the archived project drops out of a list that is filtered for
  // open ones.
  Reopen("");
  return true;
}

// Unlike Archivieren this asks no question and shows no message. On failure the list is read again
// before the error goes on to the caller.
void TDMProjekte::Dearchivieren() {
  const TProjekt* p = Current();
  if (!p) return;
  const TUID id = p->ID;
  try {
    Start();
    db::TStatement st(&IBTransaction1, "update T_PROJ set ARCHIV = :ARCHIV where ID = :PROJ_ID");
    st.Param("ARCHIV").SetString("N");
    st.Param("PROJ_ID").SetString(id.str());
    st.Execute();
    IBTransaction1.Commit();
  } catch (...) {
    if (IBTransaction1.Active()) IBTransaction1.Rollback();
    Reopen("");
    throw;
  }
  Reopen("");
}

bool TDMProjekte::Loeschen() {
  const TProjekt* p = Current();
  if (!p) return false;
  if (!Dialogs().WarnYesNo(_("Möchten Sie das aktuelle Projekt wirklich löschen?"))) return false;
  const TUID id = p->ID;
  // refused (with its message) while documents belong to the project
  if (!dm_.DeleteProjekt(id.str())) return false;
  // Ends the list's transaction after the deletion; Reopen then starts it again.
  TDMMain::EndTransaction(&IBTransaction1, true);
  Reopen("");
  return true;
}

// ---------------------------------------------------------------- reads for the windows

namespace {

// Runs a read in a transaction of its own; the statement gets its
// parameters from `bind` and each row goes to `row`.
template <class Bind, class Row>
void Lesen(TDMMain& dm, const std::string& sql, Bind bind, Row row) {
  // Separate from the project's transaction, so a window can read without committing or rolling
  // back a pending edit.
  db::TTransaction t(&dm.IBDatabase1, masterdata::ReadCommittedNowait());
  t.Start();
  db::TStatement st(&t, sql);
  bind(st);
  for (bool more = st.Open(); more; more = st.Fetch()) row(st);
  st.Close();
  t.Commit();
}

}  // namespace

std::string AnschriftText(TDMMain& dm, const std::string& adrID, bool re) {
  if (adrID.empty()) return {};
  std::string s;
  Lesen(
      dm,
      std::string("select an.NAME1, an.NAME2, an.STRASSE, o.PLZ, o.ORT from T_ADR_ANSCHRIFTEN an "
                  "left join T_ADR_ORT o on o.ID=an.LAND_PLZ_ORT where an.ADR_ID=:ID and an.") +
          (re ? "RE_ANSCHRIFT" : "LI_ANSCHRIFT") + "='J'",
      [&](db::TStatement& st) { st.Param("ID").SetString(adrID); },
      [&](db::TStatement& st) {
        // The text contains line feeds even when the fields are empty, so it is not empty after
        // the first row and the test is reliable.
        if (!s.empty()) return;  // the first row only
        auto f = [&](int i) { return FeldText(st.Field(i)); };
        // NAME2 brings its blank along when it is filled: "Abc", no NAME2, "Weg 1", "12345" and
        // "Ort" give "Abc", "Weg 1" and "12345 Ort" on three lines.
        s = f(0) + (f(1).empty() ? "" : " " + f(1)) + "\n" + f(2) + "\n" + f(3) + " " + f(4);
      });
  return s;
}

std::string KontaktText(TDMMain& dm, const std::string& kontaktID) {
  if (kontaktID.empty()) return {};
  std::string s;
  Lesen(
      dm, "select ANREDE, VORNAME, NAME1, TELEFON, E_MAIL from T_ADR_KONTAKT where ID=:ID",
      [&](db::TStatement& st) { st.Param("ID").SetString(kontaktID); },
      [&](db::TStatement& st) {
        if (!s.empty()) return;
        auto f = [&](int i) { return FeldText(st.Field(i)); };
        // Missing parts keep their separators, so a contact without ANREDE starts with a blank.
        s = f(0) + " " + f(1) + " " + f(2) + "\n" + f(3) + "\n" + f(4);
      });
  return s;
}

std::vector<std::vector<std::string>> ProjektVorgaenge(TDMMain& dm, const std::string& projID, bool archiv) {
  std::vector<std::vector<std::string>> rows;
  Lesen(
      dm,
      "select v.ID, v.VORGANGSART, v.VORGANGSNUMMER, v.MATCHCODE, v.TITEL, v.VORGANGSSTATUS, "
      "v.BEARBEITER, v.KUNDEN_ID from T_VORGANG v where v.PROJ_ID=:P and v.BACKUP_STATUS=0 and "
      "v.ARCHIV=:A order by v.ID",
      [&](db::TStatement& st) {
        st.Param("P").SetString(projID);
        st.Param("A").SetString(archiv ? "J" : "N");
      },
      [&](db::TStatement& st) {
        std::vector<std::string> row;
        // The row takes its width and order from the select list; callers that pick values by
        // position depend on that order.
        for (std::size_t c = 0; c < st.FieldCount(); ++c) row.push_back(FeldText(st.Field(c)));
        rows.push_back(std::move(row));
      });
  return rows;
}

std::vector<TProjektLogZeile> ProjektLog(TDMMain& dm, const std::string& projID) {
  std::vector<TProjektLogZeile> log;
  Lesen(
      dm,
      "select l.AKTION, va.VORGANGSART || ' ' || v.VORGANGSNUMMER || ' ' || coalesce(v.MATCHCODE, ''), "
      "l.ZEITPUNKT, l.BENUTZER from T_PROJ_LOG l left join T_VORGANG v on v.ID=l.VORGANG_ID left join "
      "T_VORGANG_ARTEN va on va.ID=v.VORGANGSART where l.PROJ_ID=:P order by l.ZEITPUNKT desc",
      [&](db::TStatement& st) { st.Param("P").SetString(projID); },
      [&](db::TStatement& st) {
        // The order of the values must match the members of TProjektLogZeile. The left joins keep
        // entries without a document. In SQL a null part makes the whole joined text null, which
        // is why the match code goes through coalesce.
        log.push_back({FeldText(st.Field(0)), FeldText(st.Field(1)), st.Field(2).AsDateTime(), FeldText(st.Field(3))});
      });
  return log;
}

std::vector<std::pair<std::string, std::string>> ProjektAuswahlListe(db::TAttachment& database) {
  std::vector<std::pair<std::string, std::string>> out;
  db::TTransaction t(&database, {db::TIsolation::ReadCommitted, false, 0, true});
  t.Start();
  // There is no ARCHIV condition, so archived projects can be chosen too.
  db::TStatement q(&t, "select ID, PROJ_IDENT, MATCHCODE, TITEL from T_PROJ order by PROJ_IDENT");
  // Trailing blanks are cut from key and number: "P17  " with "HAUS" and "Anbau" is shown as "P17
  // - HAUS Anbau".
  for (bool row = q.Open(); row; row = q.Fetch())
    out.emplace_back(blanks::TrimRight(q.Field("ID").AsString()), blanks::TrimRight(q.Field("PROJ_IDENT").AsString()) +
                                                                     " - " + q.Field("MATCHCODE").AsString() + " " +
                                                                     q.Field("TITEL").AsString());
  return out;
}

}  // namespace kelmoria
