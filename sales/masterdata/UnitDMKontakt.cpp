/*
 * Reads contacts, each joined with its login account and commission row, into the memory table
 * CDSKontakte and writes the changes back to three database tables on Save. Load fills the table
 * for OpenKontakte, OpenQuery and OpenRecord, and ApplyFilter then narrows what is visible without
 * reading again. NewKontakt, EditKontakt and DeleteKontakt change memory only; Save passes the
 * collected changes to WriteChanges. The transaction is either the module's own IBT, started and
 * committed here, or a foreign one whose owner starts and ends it. Accounts and commissions are
 * written only while IsMitarbeiterModul holds.
 */
#include "UnitDMKontakt.h"

#include "UnitDMMain.h"
#include "UnitMessages.h"
#include "UnitBenutzerkonto.h"

namespace kelmoria {

using memtable::TFieldKind;
using memtable::TRowRef;
using memtable::TState;
using memtable::TUpdateStatus;
using namespace masterdata;

namespace {
// Asked anew at each use. With an empty slot NewKontakt and EditKontakt behave as if the user had
// cancelled.
const TKontaktDialogRunner& DialogRunner() { return SalesMasterdataSlots().KontaktDialog; }

// Re-enables in every case.
struct TControlsOff {
  memtable::TMemTable& t;
  explicit TControlsOff(memtable::TMemTable& table) : t(table) { t.DisableControls(); }
  ~TControlsOff() { t.EnableControls(); }
};
}  // namespace

TDMKontakt::TDMKontakt(TDMMain& dm, TLockDialogs* dialogs) : TCustomDataModul(dm, dialogs) {
  CDSKontakte.OnNewRecord = [this](memtable::TMemTable& t) {
    // Load sets this flag while it fills the table: those rows bring their own keys and values,
    // which must not be replaced by new ones.
    if (loading_) return;
    t.SetValue("ID", dm_.GetNewID());
    // The new contact joins what is shown at the moment. If the project and document keys are
    // empty, their columns stay null, and that is what OpenKontakte looks for when it is called
    // without these keys.
    if (!anschriftID_.empty()) t.SetValue("ANSCHRIFT_ID", anschriftID_.str());
    if (!projID_.empty()) t.SetValue("PROJ_ID", projID_.str());
    if (!vorgangID_.empty()) t.SetValue("VORGANG_ID", vorgangID_.str());
    // The account and commission keys are drawn here as well, so WriteChanges can insert three
    // rows that refer to each other without fetching a key in between.
    if (IsMitarbeiterModul()) {
      t.SetValue("MITARBEITER_ID", dm_.GetNewID());
      t.SetValue("BENUTZERGRUPPE", std::string("-1"));
      t.SetValue("PROV_ART", std::string("U"));
      t.SetValue("PROV_PROZ", 0.0);
      // The commission row gets its key here, so the table knows it after the save.
      t.SetValue("PROV_ID", dm_.GetNewID());
    }
    // The field is required, and ApplyFilter hides rows with any other value unless blocked
    // contacts are shown; without the default a new contact would drop out of the list.
    t.SetValue("GESPERRT", std::string("N"));
  };
  CDSKontakte.AddListener(this, [this] {
    if (OnDataChange) OnDataChange();
  });
  CreateFields();
}

TDMKontakt::~TDMKontakt() {
  // The listener holds a pointer to this module and was registered under it, so the same pointer
  // removes it.
  CDSKontakte.RemoveListener(this);
  loeschen_.clear();
}

// Clears first, so a repeated call rebuilds the table instead of adding the fields twice. The
// fields stand in the same order as the columns of Load's select, where p.ID takes the place of
// PROV_ID; keep both lists in step.
void TDMKontakt::CreateFields() {
  CDSKontakte.ClearFields();
  struct F {
    const char* name;
    TFieldKind kind;
    int size;
    bool required;
  };
  // KONTO_PW has room for 60 characters, the length of a bcrypt hash, which takes the place of the
  // typed password on saving.
  const F fields[] = {{"ID", TFieldKind::String, 30, true},         {"ANSCHRIFT_ID", TFieldKind::String, 30, true},
                      {"ANREDE", TFieldKind::String, 15, true},     {"TITEL", TFieldKind::String, 15, false},
                      {"NAME1", TFieldKind::String, 50, true},      {"NAME2", TFieldKind::String, 50, false},
                      {"VORNAME", TFieldKind::String, 50, false},   {"TELEFON", TFieldKind::String, 20, false},
                      {"MOBILFUNK", TFieldKind::String, 20, false}, {"E_MAIL", TFieldKind::String, 100, false},
                      {"BEMERKUNG", TFieldKind::Blob, 0, false},    {"MITARBEITER_ID", TFieldKind::String, 30, false},
                      {"PROJ_ID", TFieldKind::String, 30, false},   {"VORGANG_ID", TFieldKind::String, 30, false},
                      {"GESPERRT", TFieldKind::String, 1, true},    {"SPERRBEMERKUNG", TFieldKind::Blob, 0, false},
                      {"KONTO_NAME", TFieldKind::String, 15, false}, {"KONTO_PW", TFieldKind::String, 60, false},
                      {"KUERZEL", TFieldKind::String, 4, false},    {"BENUTZERGRUPPE", TFieldKind::String, 30, false},
                      {"PROV_ID", TFieldKind::String, 30, false},   {"PROV_ART", TFieldKind::String, 1, false}};
  for (const auto& f : fields) CDSKontakte.AddField({f.name, f.kind, f.size, f.required});
  CDSKontakte.AddField({"PROV_PROZ", TFieldKind::Float, 0, false, false, "0.00"});
  CDSKontakte.CreateDataSet();
}

// Without a configuration object the tenant's address counts as the full module. Where this is
// false, Save leaves the account and commission tables alone.
bool TDMKontakt::IsMitarbeiterModul() const {
  return Adresstyp == adMandant && !(qvoConfig && qvoConfig->ForceSalesLight);
}

void TDMKontakt::OpenKontakte(const std::string& kontaktID, const std::string& adrID, const std::string& projID,
                              const std::string& vorgangID) {
  // Empty keys mean two different things. An empty contact or address key sets no restriction,
  // while an empty project or document key demands that the column is null. With only the address
  // "A1" given, the result is the contacts of A1 that belong to no project and no document.
  kontaktID_ = kontaktID;
  adrID_ = adrID;
  projID_ = projID;
  vorgangID_ = vorgangID;
  std::string where;
  TParams params;
  if (!kontaktID_.empty()) {
    where += " and (k.ID = :K_ID)";
    params.emplace_back("K_ID", kontaktID_.str());
  }
  if (!adrID_.empty()) {
    where += " and (an.ADR_ID = :ADR_ID)";
    params.emplace_back("ADR_ID", adrID_.str());
  }
  // "|| ''" keeps the optimizer off the index of the (mostly empty) copy keys
  // when a contact or address key narrows the rows far better.
  const std::string kein = kontaktID_.empty() && adrID_.empty() ? "" : " || ''";
  // Concatenating to a null gives null again, so the variant with the suffix selects the same rows
  // and differs only in the access path.
  if (!projID_.empty()) {
    where += " and (k.PROJ_ID = :PROJ_ID)";
    params.emplace_back("PROJ_ID", projID_.str());
  } else {
    where += " and (k.PROJ_ID" + kein + " is null)";
  }
  if (!vorgangID_.empty()) {
    where += " and (k.VORGANG_ID = :VORGANG_ID)";
    params.emplace_back("VORGANG_ID", vorgangID_.str());
  } else {
    where += " and (k.VORGANG_ID" + kein + " is null)";
  }
  Load(where, params);
}

// The filter is put behind the where clause as it stands, so it has to begin with " and"; the id
// is not used.
void TDMKontakt::OpenQuery(const std::string& filter, const std::string&) { Load(filter, {}); }

void TDMKontakt::OpenRecord(const std::string& id) {
  // No condition on project or document here, so the contact is found by its key even if it
  // belongs to one of them.
  currentID_ = id;
  Load(" and (k.ID = :K_ID)", {{"K_ID", currentID_.str()}});
}

void TDMKontakt::Load(const std::string& restriction, const TParams& params) {
  TControlsOff off(CDSKontakte);
  loading_ = true;
  try {
    CDSKontakte.EmptyDataSet();
    // A foreign transaction is not started here. If its owner has not done so, the select is
    // skipped and the table ends up empty, without an error.
    if (Transaction() == &IBT) StartTransaction(&IBT);
    if (Transaction()->Active()) {
      const std::string sql =
          "select k.ID, k.ANSCHRIFT_ID, k.ANREDE, k.TITEL, k.NAME1, k.NAME2, k.VORNAME, k.TELEFON, k.MOBILFUNK, "
          "k.E_MAIL, k.BEMERKUNG, k.MITARBEITER_ID, k.PROJ_ID, k.VORGANG_ID, k.GESPERRT, k.SPERRBEMERKUNG, "
          "m.KONTO_NAME,  m.KONTO_PW, m.KUERZEL, m.BENUTZERGRUPPE, p.ID, p.PROV_ART, p.PROV_PROZ from "
          "T_ADR_KONTAKT k  join T_ADR_ANSCHRIFTEN an on k.ANSCHRIFT_ID=an.ID  left outer join T_ADR_MITARBEITER "
          "m on k.MITARBEITER_ID=m.ID  left outer join T_ADR_PROVISION p on k.ID=p.KONTAKT_ID where (k.ID is not "
          "null)" +
          restriction;
      AppendRows(CDSKontakte, SQL, sql, params);
    }
    // The rows just read must not count as changes: otherwise IsModified would be true right after
    // loading and Save would write them back.
    CDSKontakte.MergeChangeLog();
    ApplyFilter();
    CDSKontakte.First();
  } catch (...) {
    SQL.Close();
    // Left set, the flag would make OnNewRecord skip the keys and defaults of the next new
    // contact.
    loading_ = false;
    throw;
  }
  loading_ = false;
}

void TDMKontakt::ApplyFilter() {
  if (!CDSKontakte.Active()) return;
  // An open edit is stored first, so that it is judged by the new filter with its current values.
  CDSKontakte.Post();
  const std::string anschrift = anschriftID_.str();
  const bool gesperrte = gesperrteAnzeigen_;
  // The filter works on copies of both settings, so a changed setting takes effect only when this
  // method runs again.
  CDSKontakte.SetFilter([anschrift, gesperrte](const TRowRef& r) {
    if (!anschrift.empty() && r.AsString("ANSCHRIFT_ID") != anschrift) return false;
    if (!gesperrte && r.AsString("GESPERRT") != "N") return false;
    return true;
  });
  CDSKontakte.SetFiltered(true);
}

void TDMKontakt::SetAnschriftID(const std::string& id) {
  const TUID v(id);
  // The key is both the filter and the default address of new contacts; setting the same key again
  // neither filters anew nor posts an open edit.
  if (v == anschriftID_) return;
  anschriftID_ = v;
  ApplyFilter();
}

void TDMKontakt::SetGesperrteKontakteAnzeigen(bool on) {
  if (on == gesperrteAnzeigen_) return;
  gesperrteAnzeigen_ = on;
  ApplyFilter();
}

void TDMKontakt::SetNurLesen(bool on) {
  NurLesen_ = on;
  // No row has changed, but the same callback lets the view adapt to the new mode.
  if (OnDataChange) OnDataChange();
}

void TDMKontakt::Save(bool commit) {
  TControlsOff off(CDSKontakte);
  if (!commit) {
    // The open edit is dropped first, then everything already posted since the last load or save.
    CDSKontakte.Cancel();
    CDSKontakte.CancelUpdates();
    // Rows brought back by the discard must not be deleted by a later save.
    loeschen_.clear();
    return;
  }
  if (!CDSKontakte.Active()) return;
  CDSKontakte.Post();
  // Rows hidden by the filter can carry changes too, for example a contact blocked during this
  // session; they have to take part in the save. Both ways out switch the filter on again.
  CDSKontakte.SetFiltered(false);
  // The module's own transaction ends with each save; a foreign one is the owner's.
  try {
    if (Transaction() == &IBT && IsModified()) StartTransaction(&IBT);
    WriteChanges();
    if (Transaction() == &IBT && IBT.Active()) IBT.Commit();
  } catch (...) {
    CDSKontakte.SetFiltered(true);
    throw;
  }
  CDSKontakte.SetFiltered(true);
}

void TDMKontakt::WriteChanges() {
  // With nothing to write, no active transaction is demanded, so an owner may call Save on an
  // untouched module at any time.
  if (CDSKontakte.ChangeCount() == 0 && loeschen_.empty()) return;
  RequireActiveToSave(Transaction());
  const bool mitarbeiter = IsMitarbeiterModul();
  // New hashes per contact key: the table holds them after the save, never the typed password.
  std::vector<std::pair<std::string, std::string>> hashes;
  // The address key is passed only for inserts, since the update statement has no such parameter:
  // a stored contact keeps its address.
  auto kontaktParams = [](const TRowRef& r, bool withAnschrift) {
    TParams p;
    p.emplace_back("ID", P(r, "ID"));
    if (withAnschrift) p.emplace_back("ANSCHRIFT_ID", P(r, "ANSCHRIFT_ID"));
    for (const char* f : {"ANREDE", "TITEL", "NAME1", "NAME2", "VORNAME", "TELEFON", "MOBILFUNK", "E_MAIL",
                          "BEMERKUNG", "MITARBEITER_ID", "PROJ_ID", "VORGANG_ID", "GESPERRT", "SPERRBEMERKUNG"})
      p.emplace_back(f, P(r, f));
    return p;
  };
  // one account per login name, compared as the login compares it
  auto checkName = [&](const TRowRef& r) {
    // A contact without a login name is not checked, so several employees may have none.
    if (!r.IsNull("KONTO_NAME") && SQL.Transaction())
      CheckKontoNameFrei(*SQL.Transaction(), r.AsString("KONTO_NAME"), r.AsString("MITARBEITER_ID"));
  };
  // An empty password is stored as null, not as the hash of an empty text. Each new hash is also
  // noted for the write-back at the end.
  auto hash = [&](const TRowRef& r) -> db::TValue {
    if (r.IsNull("KONTO_PW")) return {};
    std::string h = BCryptHash(r.AsString("KONTO_PW"));
    hashes.emplace_back(r.AsString("ID"), h);
    return h;
  };
  // The pending deletions first: a failure here leaves the change log untouched.
  for (const auto& id : loeschen_) Exec(SQL, "delete from T_ADR_KONTAKT where ID=:ID", {{"ID", id.str()}});
  CDSKontakte.ApplyChanges({}, [&](const TRowRef& r) {
    switch (r.Status()) {
      case TUpdateStatus::Modified: {
        if (mitarbeiter) {
          checkName(r);
          db::TValue pw = r.Value("KONTO_PW");
          // An untouched field already holds the hash. Hashing it again would store the hash of a
          // hash, and the user's password would no longer match.
          if (r.OldValue("KONTO_PW") != r.Value("KONTO_PW")) pw = hash(r);
          Exec(SQL,
               "update T_ADR_MITARBEITER set KONTO_NAME=:KONTO_NAME,KONTO_PW=:KONTO_PW, KUERZEL=:KUERZEL, "
               "BENUTZERGRUPPE=:BENUTZERGRUPPE where ID=:ID",
               {{"KONTO_NAME", P(r, "KONTO_NAME")},
                {"KONTO_PW", pw},
                {"KUERZEL", P(r, "KUERZEL")},
                {"BENUTZERGRUPPE", P(r, "BENUTZERGRUPPE")},
                {"ID", P(r, "MITARBEITER_ID")}});
        }
        Exec(SQL,
             "update T_ADR_KONTAKT set ANREDE=:ANREDE, TITEL=:TITEL, NAME1=:NAME1, NAME2=:NAME2, VORNAME=:VORNAME, "
             "TELEFON=:TELEFON, MOBILFUNK=:MOBILFUNK, E_MAIL=:E_MAIL, BEMERKUNG=:BEMERKUNG, "
             "MITARBEITER_ID=:MITARBEITER_ID, PROJ_ID=:PROJ_ID, VORGANG_ID=:VORGANG_ID, GESPERRT=:GESPERRT, "
             "SPERRBEMERKUNG=:SPERRBEMERKUNG where ID=:ID",
             kontaktParams(r, false));
        if (mitarbeiter)
          Exec(SQL, "update T_ADR_PROVISION set PROV_ART=:PROV_ART, PROV_PROZ=:PROV_PROZ where ID=:ID",
               {{"PROV_ART", P(r, "PROV_ART")}, {"PROV_PROZ", P(r, "PROV_PROZ")}, {"ID", P(r, "PROV_ID")}});
        break;
      }
      case TUpdateStatus::Inserted:
        // Account before contact before commission: each refers to the one before.
        if (mitarbeiter) checkName(r);
        if (mitarbeiter)
          Exec(SQL,
               "INSERT INTO T_ADR_MITARBEITER (ID, KONTO_NAME, KONTO_PW, KUERZEL, BENUTZERGRUPPE ) VALUES ( :ID, "
               ":KONTO_NAME, :KONTO_PW, :KUERZEL, :BENUTZERGRUPPE)",
               {{"ID", P(r, "MITARBEITER_ID")},
                {"KONTO_NAME", P(r, "KONTO_NAME")},
                {"KONTO_PW", hash(r)},
                {"KUERZEL", P(r, "KUERZEL")},
                {"BENUTZERGRUPPE", P(r, "BENUTZERGRUPPE")}});
        Exec(SQL,
             "INSERT INTO T_ADR_KONTAKT (ID, ANSCHRIFT_ID, ANREDE, TITEL, NAME1, NAME2, VORNAME, TELEFON, "
             "MOBILFUNK, E_MAIL, BEMERKUNG, MITARBEITER_ID, PROJ_ID, VORGANG_ID, GESPERRT, SPERRBEMERKUNG) VALUES ( "
             ":ID, :ANSCHRIFT_ID, :ANREDE, :TITEL, :NAME1, :NAME2, :VORNAME, :TELEFON, :MOBILFUNK, :E_MAIL, "
             ":BEMERKUNG, :MITARBEITER_ID, :PROJ_ID, :VORGANG_ID, :GESPERRT, :SPERRBEMERKUNG)",
             kontaktParams(r, true));
        if (mitarbeiter)
          Exec(SQL,
               "INSERT INTO T_ADR_PROVISION (ID, KONTAKT_ID, PROV_ART, PROV_PROZ) VALUES ( :ID, :KONTAKT_ID, "
               ":PROV_ART, :PROV_PROZ)",
               {{"ID", P(r, "PROV_ID")},
                {"KONTAKT_ID", P(r, "ID")},
                {"PROV_ART", P(r, "PROV_ART")},
                {"PROV_PROZ", P(r, "PROV_PROZ")}});
        break;
      case TUpdateStatus::Deleted:
        // A contact removed through DeleteKontakt is already gone with loeschen_, so this
        // statement then matches no row. It does the work for rows deleted directly in
        // CDSKontakte.
        Exec(SQL, "delete from T_ADR_KONTAKT where ID=:ID", {{"ID", P(r, "ID")}});
        break;
      case TUpdateStatus::Unchanged:
        break;
    }
  });
  // Reached only when every statement succeeded; after a failure the keys stay noted for the next
  // save.
  loeschen_.clear();
  if (!hashes.empty()) {
    const bool filtered = CDSKontakte.Filtered();
    // Locate has to find hidden rows as well. The previous state is kept because Save has already
    // switched the filter off and restores it itself.
    CDSKontakte.SetFiltered(false);
    for (const auto& [id, h] : hashes) {
      if (!CDSKontakte.Locate("ID", id)) continue;
      CDSKontakte.Edit();
      // If the typed password stayed here, it would count as the old value at the next save, be
      // taken for an unchanged hash and reach the database in plain text.
      CDSKontakte.SetValue("KONTO_PW", h);
      CDSKontakte.Post();
    }
    // Setting the hash is itself a change to the row; merging keeps it from being saved once more.
    CDSKontakte.MergeChangeLog();
    CDSKontakte.SetFiltered(filtered);
  }
}

bool TDMKontakt::IsModified() { return CDSKontakte.Active() && CDSKontakte.ChangeCount() > 0; }

TUID TDMKontakt::GetRecordID() { return CDSKontakte.Active() ? TUID(CDSKontakte.AsString("ID")) : TUID(); }

// Contacts are not copied through this module; the empty key says that no record was made.
TUID TDMKontakt::CopyRecord(const std::string&, const std::string&) { return {}; }

std::string TDMKontakt::GetKontoPW() const {
  // For a loaded or saved row this is the hash, between an edit and its save the password as
  // typed.
  return CDSKontakte.Active() ? CDSKontakte.AsString("KONTO_PW") : std::string();
}

void TDMKontakt::NewKontakt() {
  // Append triggers OnNewRecord, so the dialog already sees the keys and defaults. After a
  // confirmed dialog the row is posted to memory; the database gets it with Save.
  CDSKontakte.Append();
  bool ok = false;
  try {
    const bool mandant = Adresstyp == adMandant;
    ok = DialogRunner() && DialogRunner()(*this, mandant, mandant, std::string());
    if (ok) CDSKontakte.Post();
  } catch (...) {
    CDSKontakte.Cancel();
    throw;
  }
  if (!ok) CDSKontakte.Cancel();
}

void TDMKontakt::EditKontakt() {
  CDSKontakte.Edit();
  bool ok = false;
  try {
    const bool mandant = Adresstyp == adMandant;
    // Unlike for a new contact, the dialog receives the present password value. Cancelling or an
    // exception restores the row as it was before Edit.
    ok = DialogRunner() && DialogRunner()(*this, mandant, mandant, GetKontoPW());
    if (ok) CDSKontakte.Post();
  } catch (...) {
    CDSKontakte.Cancel();
    throw;
  }
  if (!ok) CDSKontakte.Cancel();
}

void TDMKontakt::DeleteKontakt() {
  if (!CDSKontakte.Active() || CDSKontakte.IsNull("ID")) return;
  // During an insert or edit, deleting means giving up that entry: a new row disappears, an edited
  // one stays with its former values.
  if (CDSKontakte.State() != TState::Browse) {
    CDSKontakte.Cancel();
    return;
  }
  // The key is noted before Delete, because afterwards the cursor no longer stands on this row.
  loeschen_.emplace_back(CDSKontakte.AsString("ID"));
  CDSKontakte.Delete();
}

bool TDMKontakt::IsBearbeiter() {
  const std::string id = CDSKontakte.AsString("ID");
  // A short transaction of its own, so the question neither starts nor ends the one used for
  // loading and saving.
  StartTransaction(&IBTEinzel);
  bool found = false;
  try {
    // One row from either table is enough for a yes. The key is bound twice because each half of
    // the union has its own parameter.
    found = Open(SQLEinzel,
                 "select first 1 ID from T_PROJ where BEARBEITER_ID = :BEARBEITER_ID1 union select first 1 ID from "
                 "T_VORGANG where BEARBEITER_ID = :BEARBEITER_ID2",
                 {{"BEARBEITER_ID1", id}, {"BEARBEITER_ID2", id}});
    SQLEinzel.Close();
  } catch (...) {
    // The statement is closed before its transaction ends, on the failure path as well.
    SQLEinzel.Close();
    EndTransaction(&IBTEinzel, true);
    throw;
  }
  EndTransaction(&IBTEinzel, true);
  return found;
}

}  // namespace kelmoria
