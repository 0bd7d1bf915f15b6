/*
 * Keeps the supplier conditions attached to a project or a document in a memory table and writes
 * changes back to the database. The base class does the loading, editing, posting and removing;
 * the two derived classes supply the owner's ID, its filter and the check whether a supplier is in
 * use. Reads and writes run in the transaction handed in from outside and are not committed here,
 * while the usage counts run in the separate IBTEinzel. Changes gather in the table's change log
 * until Post(true) writes them. New links are made by a stored procedure and come in with the next
 * reload, which therefore has to write pending changes before it empties the table.
 */
#include "UnitDMVorgangKondition.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "Translation.h"
#include "UnitDMMain.h"

namespace kelmoria {

using memtable::TFieldKind;
using memtable::TRowRef;
using memtable::TUpdateStatus;
using namespace masterdata;

namespace {

// NUMERIC(15,4): eleven digits before the point.
constexpr double kProzentGrenze = 99999999999.9999;

}  // namespace

TDMPVKondition::TDMPVKondition(TDMMain& dm, bool projekt, TVorgangDialogs* dialogs)
    : TCustomDataModul(dm, nullptr), projekt_(projekt), dialogs_(dialogs) {
  CDSKondition.OnNewRecord = [this](memtable::TMemTable& t) {
    // Open sets loading_ while it fills the table, so that rows from the database do not get a
    // fresh ID or default percentages.
    if (loading_) return;
    t.SetValue("ID", dm_.GetNewID());
    const TUID& owner = projekt_ ? projID_ : vorgangID_;
    if (!owner.empty()) t.SetValue(OwnerColumn(), owner.str());
    t.SetValue("VISIBLE", std::string("J"));
    SetKonditionDefaults(t);
  };
  // Checks the percentages again at posting, because values can reach the row without passing
  // through SetProzent. Null percentages are left alone.
  CDSKondition.BeforePost = [](memtable::TMemTable& t) {
    for (const char* p : kKonditionProzente)
      if (!t.IsNull(p)) CheckProzent(p, t.AsFloat(p));
  };
  CDSKondition.OnCalcFields = [](memtable::TMemTable& t) {
    // Empty name parts still leave their blanks: with only NAME1 filled, ANSCHRIFT ends in two
    // blanks.
    t.SetValue("ANSCHRIFT", t.AsString("NAME1") + " " + t.AsString("NAME2") + " " + t.AsString("NAME3"));
  };
  CreateFields();
}

// The stored fields must stand in the same order as the select list in Open, since loaded rows are
// handed over as a plain list of values. ANSCHRIFT is calculated and comes last, so it needs no
// column there. Its 153 characters hold three names of 50 and the two blanks between them (152).
void TDMPVKondition::CreateFields() {
  CDSKondition.DisableControls();
  if (CDSKondition.Active()) CDSKondition.Close();
  CDSKondition.ClearFields();
  CDSKondition.AddField({"ID", TFieldKind::String, 30, true});
  CDSKondition.AddField({OwnerColumn(), TFieldKind::String, 30, true});
  CDSKondition.AddField({"ADR_ID", TFieldKind::String, 30, true});
  CDSKondition.AddField({"KONDITION_ID", TFieldKind::String, 30, true});
  CDSKondition.AddField({"VISIBLE", TFieldKind::String, 1, true});
  CDSKondition.AddField({"KUNDENNUMMER", TFieldKind::String, 50, true});
  AddKonditionFields(CDSKondition);
  CDSKondition.AddField({"ADRESSNUMMER", TFieldKind::String, 50, true});
  CDSKondition.AddField({"NAME1", TFieldKind::String, 50, true});
  CDSKondition.AddField({"NAME2", TFieldKind::String, 50, false});
  CDSKondition.AddField({"NAME3", TFieldKind::String, 50, false});
  CDSKondition.AddField({"ANSCHRIFT", TFieldKind::String, 153, false, true});
  CDSKondition.CreateDataSet();
  CDSKondition.EnableControls();
}

// The range applies to both signs. The isfinite test is needed because a comparison with NaN is
// false and would let it through.
void TDMPVKondition::CheckProzent(const std::string& field, double value) {
  if (!std::isfinite(value) || std::fabs(value) > kProzentGrenze)
    throw std::runtime_error(
        FillText(_("Der Prozentwert für '%s' liegt außerhalb des zulässigen Bereichs."), {field}));
}

// Takes a percentage as typed, with comma or point: " 12,5 " becomes 12.5. The whole text must be
// a number, so "12%" and "1.234,5" (two points after the replacement) are refused, as is an empty
// text. The row is touched only after all checks, and the value stays in the open edit until
// someone posts it.
void TDMPVKondition::SetProzent(const std::string& field, const std::string& text) {
  std::string t = text;
  for (char& c : t)
    if (c == ',') c = '.';
  while (!t.empty() && t.front() == ' ') t.erase(t.begin());
  while (!t.empty() && t.back() == ' ') t.pop_back();
  double v = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (t.empty() || ec != std::errc() || end != t.data() + t.size())
    throw std::runtime_error(FillText(_("'%s' ist kein gültiger Prozentwert."), {text}));
  CheckProzent(field, v);
  // A row already in Edit or Insert keeps its state, so several percentages can be set in one
  // edit.
  if (CDSKondition.State() == memtable::TState::Browse) CDSKondition.Edit();
  CDSKondition.SetValue(field, v);
}

// Appends the matching rows to those already in the table, so a caller that wants a fresh list
// empties it first. extraWhere is attached directly to the where clause and must start with "
// and". Without an active transaction nothing is read and no error is raised. The joins are inner
// ones: a supplier without a currency row or without an address marked RE_ANSCHRIFT='J' does not
// appear.
void TDMPVKondition::Open(const std::string& extraWhere, const TParams& params) {
  CDSKondition.DisableControls();
  loading_ = true;
  try {
    if (Transaction() && Transaction()->Active()) {
      const std::string table = projekt_ ? "T_PROJ_KONDITIONEN" : "T_VORGANG_KONDITIONEN";
      const std::string sql =
          std::string("select p.ID, p.") + OwnerColumn() +
          ", p.ADR_ID, p.KONDITION_ID, p.VISIBLE, ak.KUNDENNUMMER, " + kKonditionSpalten +
          ", ad.ADRESSNUMMER, an.NAME1, an.NAME2, an.NAME3, w.FAKTOR, w.KUERZEL from " +
          table +
          " p  join T_ADR_KONDITIONEN ak on p.ADR_ID=ak.ADR_ID  join T_KONDITIONEN k on p.KONDITION_ID=k.ID  join "
          "T_ADR ad on ad.ID=p.ADR_ID  join T_ADR_ANSCHRIFTEN an on ad.ID=an.ADR_ID join T_ADR_WAEHRUNG w on "
          "ad.ID=w.ADR_ID where (ak.ID is not null) and (an.RE_ANSCHRIFT='J')" +
          extraWhere;
      // FAKTOR and KUERZEL are read but not kept
      ForEachRow(SQL, sql, params, [&](db::TStatement& st) {
        auto v = RowValues(st);
        // Cuts exactly the last two columns; a column added to the select must go before FAKTOR
        // and have its field at the same place in CreateFields.
        v.resize(v.size() - 2);
        CDSKondition.AppendLoaded(v);
      });
    }
    CDSKondition.First();
    // The rows just loaded become the unchanged base, so that ChangeCount counts only later edits.
    CDSKondition.MergeChangeLog();
  } catch (...) {
    // Reset on failure too; otherwise rows added later would get no ID and no defaults.
    loading_ = false;
    CDSKondition.EnableControls();
    throw;
  }
  loading_ = false;
  CDSKondition.EnableControls();
}

void TDMPVKondition::OpenQuery(const std::string& filter, const std::string&) { Open(filter, {}); }

void TDMPVKondition::OpenByID(const std::string& id) { Open(" and (p.ID = :ID)", {{"ID", TUID(id).str()}}); }

// Writes first, then empties and reloads. If writing throws, the table has not been emptied yet
// and the edits are still there.
void TDMPVKondition::Refresh() {
  Post(true);
  if (!CDSKondition.Active()) CDSKondition.CreateDataSet();
  CDSKondition.EmptyDataSet();
  Reload();
}

// With apply, an open edit is finished and the change log written; without it, the open edit and
// all logged changes are dropped. Neither way ends the transaction.
void TDMPVKondition::Post(bool apply) {
  if (!CDSKondition.Active()) return;
  CDSKondition.DisableControls();
  // The destructor switches the controls on again even when ApplyChanges or a field check throws.
  struct TEnable {
    memtable::TMemTable& t;
    ~TEnable() { t.EnableControls(); }
  } enable{CDSKondition};
  if (apply) {
    if (CDSKondition.State() == memtable::TState::Edit || CDSKondition.State() == memtable::TState::Insert)
      CDSKondition.Post();
    ApplyChanges();
  } else {
    if (CDSKondition.State() != memtable::TState::Browse) CDSKondition.Cancel();
    CDSKondition.CancelUpdates();
  }
}

void TDMPVKondition::ApplyChanges() {
  // Leaving here first lets Post(true) and Refresh run without a transaction as long as nothing
  // was changed.
  if (CDSKondition.ChangeCount() == 0) return;
  // Without a running transaction nothing could be written: keep the changes.
  RequireActiveToSave(Transaction());
  const std::string del = std::string("delete from ") + (projekt_ ? "T_PROJ_KONDITIONEN" : "T_VORGANG_KONDITIONEN") +
                          " where ID=:ID";
  CDSKondition.ApplyChanges({}, [&](const TRowRef& r) {
    switch (r.Status()) {
      case TUpdateStatus::Modified:
        Exec(SQL, kUpdateKondition, KonditionParams(r));
        break;
      case TUpdateStatus::Deleted:
        // the condition record stays
        Exec(SQL, del, {{"ID", r.Value("ID")}});
        break;
      case TUpdateStatus::Inserted:  // rows come only from P_INSERT_PV_KONDITIONEN
      case TUpdateStatus::Unchanged:
        break;
    }
  });
}

bool TDMPVKondition::IsModified() { return CDSKondition.Active() && CDSKondition.ChangeCount() > 0; }

TUID TDMPVKondition::GetID() {
  if (!CDSKondition.Active() || CDSKondition.IsEmpty()) return {};
  return TUID(CDSKondition.AsString("ID"));
}

// Searches by moving the table's cursor and puts it back on the former row by its ID. A closed
// table answers true, so the supplier counts as present.
bool TDMPVKondition::HasLieferant(const std::string& adrID) {
  if (!CDSKondition.Active()) return true;
  CDSKondition.DisableControls();
  const std::string merk = CDSKondition.IsEmpty() ? std::string() : CDSKondition.AsString("ID");
  const bool found = CDSKondition.Locate("ADR_ID", TUID(adrID).str());
  if (!merk.empty()) CDSKondition.Locate("ID", merk);
  CDSKondition.EnableControls();
  return found;
}

// An unset selection slot counts as a cancelled choice. Inserting needs a project ID, and for a
// document its own ID as well; the procedure gets null as document when the list belongs to a
// project. The reload at the end runs in every case, even after a cancelled choice, and also
// writes pending edits.
void TDMPVKondition::AddLieferant() {
  if (!CDSKondition.Active()) return;
  const std::string adrID = SalesOrdersSlots().LieferantAuswahl ? SalesOrdersSlots().LieferantAuswahl() : "";
  if (!adrID.empty()) {
    if (HasLieferant(adrID)) {
      Dialogs().Error(_("Lieferant bereits hinzugefügt!"));
    } else if (!projID_.empty() && (projekt_ || !vorgangID_.empty())) {
      try {
        StartTransaction(Transaction());
        dm_.ExecStoredProc(Transaction(), "P_INSERT_PV_KONDITIONEN",
                           {projID_.str(), projekt_ ? db::TValue{} : db::TValue(vorgangID_.str()), TUID(adrID).str()});
      } catch (const std::exception&) {
        Dialogs().Error(
            _("Fehler beim hinzufügen eines Lieferanten zu einem Projekt! Evtl. ist der gewählte Lieferant schon "
              "zugeordnet!"));
      }
    }
  }
  Refresh();
}

// Refuses while the supplier is in use and asks only after that. Delete merely logs the removal;
// the Refresh at the end sends it to the database through Post(true).
void TDMPVKondition::DeleteLieferant() {
  if (!CDSKondition.Active() || CDSKondition.IsEmpty()) return;
  if (IsLieferantVerwendet(CDSKondition.AsString("ADR_ID"))) {
    Dialogs().Error(projekt_ ? _("Löschen nicht möglich! Lieferant wird in den Vorgängen des Projektes verwendet.")
                             : _("Löschen nicht möglich! Lieferant wird in den Vorgangszeilen verwendet."));
    return;
  }
  if (!Dialogs().Confirm(_("Möchten Sie den Lieferanten wirklich entfernen?"))) return;
  // A row still being inserted is not in the table yet, so cancelling it is enough.
  if (CDSKondition.State() == memtable::TState::Insert) {
    CDSKondition.Cancel();
  } else {
    if (CDSKondition.State() == memtable::TState::Edit) CDSKondition.Cancel();
    CDSKondition.Delete();
  }
  Refresh();
}

void TDMPVKondition::EditLieferant() {
  if (!CDSKondition.Active() || CDSKondition.IsEmpty()) return;
  if (!SalesOrdersSlots().AdresseBearbeiten) return;
  if (SalesOrdersSlots().AdresseBearbeiten(CDSKondition.AsString("ADR_ID"))) Refresh();
}

// Runs a counting query in its own short transaction, which ends on both paths, so the caller's
// transaction and its pending changes are left alone.
std::int64_t TDMPVKondition::ZaehleEinzel(const std::string& sql, const TParams& params) {
  StartTransaction(&IBTEinzel);
  std::int64_t n = 0;
  try {
    ForEachRow(SQLEinzel, sql, params, [&](db::TStatement& st) { n = st.Field(0).AsInt64(); });
  } catch (...) {
    EndTransaction(&IBTEinzel, false);
    throw;
  }
  EndTransaction(&IBTEinzel, true);
  return n;
}

// ---- document

TDMVorgangKondition::TDMVorgangKondition(TDMMain& dm, TVorgangDialogs* dialogs) : TDMPVKondition(dm, false, dialogs) {}

// Remembers both IDs for later reloads and for AddLieferant, which inserts nothing without a
// project. An empty projID is therefore looked up from the document, provided the transaction is
// active.
void TDMVorgangKondition::OpenForVorgang(const std::string& vorgangID, const std::string& projID) {
  vorgangID_ = vorgangID;
  std::string proj = TUID(projID).str();
  if (proj.empty() && Transaction() && Transaction()->Active()) {
    ForEachRow(SQL, "select PROJ_ID from T_VORGANG where ID=:ID", {{"ID", vorgangID_.str()}},
               [&](db::TStatement& st) { proj = TrimRight(st.Field(0).AsString()); });
  }
  projID_ = proj;
  TDMPVKondition::Open(" and (p.VORGANG_ID = :VORGANG_ID)", {{"VORGANG_ID", vorgangID_.str()}});
}

// A line counts when its article has any condition with this supplier, not just the default one
// that Kalkulieren changes.
bool TDMVorgangKondition::IsLieferantVerwendet(const std::string& adrID) {
  return ZaehleEinzel("select count(*) from T_ART_KONDITIONEN ak join T_VORGANGSZEILEN vz on vz.ART_ID=ak.ART_ID "
                      "where (vz.VORGANG_ID=:VORGANG_ID) and (ak.ADR_ID=:ADR_ID)",
                      {{"VORGANG_ID", vorgangID_.str()}, {"ADR_ID", TUID(adrID).str()}}) > 0;
}

// Carries the percentages of the current row over to the articles in the document's lines whose
// default condition (DEFAULTL='J') is with this supplier, and to those condition records. It
// changes the articles and conditions themselves, not the lines.
void TDMVorgangKondition::Kalkulieren() {
  if (!CDSKondition.Active() || CDSKondition.IsEmpty()) return;
  if (CDSKondition.AsString("VORGANG_ID").empty()) return;
  if (!Transaction() || !Transaction()->Active()) return;
  // Posting first runs the range check and settles the values read below. The row's own change
  // still waits in the change log for Post(true).
  if (CDSKondition.State() != memtable::TState::Browse) CDSKondition.Post();
  TParams p;
  for (const char* f : kKonditionProzente) p.emplace_back(f, CDSKondition.Value(f));
  p.emplace_back("VORGANG_ID", CDSKondition.Value("VORGANG_ID"));
  p.emplace_back("HERST_ADR_ID", CDSKondition.Value("ADR_ID"));
  const std::string werte =
      " set PROZ_EK=:PROZ_EK, PROZ_AUFSCHLAG=:PROZ_AUFSCHLAG, PROZ_AUFPREIS=:PROZ_AUFPREIS, PROZ_LIEFER=:PROZ_LIEFER, "
      "PROZ_VERTRAGEN=:PROZ_VERTRAGEN, PROZ_MONTAGE=:PROZ_MONTAGE, PROZ_VK=:PROZ_VK where ID in (select ";
  // Closes the subselect opened at the end of werte; the column put between them, a.ID or k.ID,
  // picks the records to update.
  const std::string auswahl =
      " from T_VORGANGsZEILEN vz join T_ART a on vz.ART_ID=a.ID join T_ART_KONDITIONEN ak on a.ID=ak.ART_ID join "
      "T_KONDITIONEN k on ak.KONDITION_ID=k.ID where (vz.VORGANG_ID=:VORGANG_ID) and (ak.ADR_ID=:HERST_ADR_ID) and "
      "(ak.DEFAULTL='J'))";
  Exec(SQL, "update T_ART" + werte + "a.ID" + auswahl, p);
  Exec(SQL, "update T_KONDITIONEN" + werte + "k.ID" + auswahl, p);
}

// Switches to another document and possibly another transaction. Nothing of the former document is
// written here, so its edits have to be posted before this call.
void TDMVorgangKondition::Open(const std::string& vorgangID, const std::string& projID, db::TTransaction& transaction) {
  if (Transaction() != &transaction) SetTransaction(&transaction);
  if (!CDSKondition.Active()) CDSKondition.CreateDataSet();
  CDSKondition.EmptyDataSet();
  OpenForVorgang(vorgangID, projID);
}

void TDMVorgangKondition::PostAndReload(bool save) {
  Post(save);
  if (!CDSKondition.Active()) CDSKondition.CreateDataSet();
  CDSKondition.EmptyDataSet();
  OpenForVorgang(vorgangID_, projID_);
}

// The table stays open but empty, and committing is left to the owner of the transaction.
void TDMVorgangKondition::Close(bool save) {
  Post(save);
  CDSKondition.EmptyDataSet();
}

// ---- project

TDMProjKondition::TDMProjKondition(TDMMain& dm, TVorgangDialogs* dialogs) : TDMPVKondition(dm, true, dialogs) {}

void TDMProjKondition::OpenForProjekt(const std::string& projID) {
  projID_ = projID;
  Open(" and (p.PROJ_ID = :PROJ_ID)", {{"PROJ_ID", projID_.str()}});
}

// Looks through the lines of all the project's documents, so one line in one document is enough to
// keep the supplier in the project.
bool TDMProjKondition::IsLieferantVerwendet(const std::string& adrID) {
  return ZaehleEinzel("select count(*) from T_ART_KONDITIONEN ak join T_VORGANGSZEILEN vz on vz.ART_ID=ak.ART_ID "
                      "join T_VORGANG v on v.ID=vz.VORGANG_ID where (v.PROJ_ID=:PROJ_ID) and (ak.ADR_ID=:ADR_ID)",
                      {{"PROJ_ID", projID_.str()}, {"ADR_ID", TUID(adrID).str()}}) > 0;
}

}  // namespace kelmoria
