#include "UnitDMAdrKondition.h"

#include "UnitDMMain.h"
#include "UnitMessages.h"

namespace kelmoria {

using memtable::TFieldKind;
using memtable::TRowRef;
using memtable::TUpdateStatus;
using namespace masterdata;

TDMAdrKondition::TDMAdrKondition(TDMMain& dm, TLockDialogs* dialogs) : TCustomDataModul(dm, dialogs) {
  CDSKondition.OnNewRecord = [this](memtable::TMemTable& t) {
    if (loading_) return;
    t.SetValue("ID", dm_.GetNewID());
    t.SetValue("KONDITION_ID", dm_.GetNewID());
    if (!adrID_.empty()) t.SetValue("ADR_ID", adrID_.str());
    t.SetValue("KUNDENNUMMER", std::string("0"));
    SetKonditionDefaults(t);
  };
  CDSKondition.BeforePost = [](memtable::TMemTable& t) {
    if (t.IsNull("KUNDENNUMMER")) throw std::runtime_error(Msg(TMsg::KundennummerLieferantLeer));
  };
  CreateFields();
}

void TDMAdrKondition::CreateFields() {
  CDSKondition.ClearFields();
  CDSKondition.AddField({"ID", TFieldKind::String, 30, true});
  CDSKondition.AddField({"ADR_ID", TFieldKind::String, 30, true});
  CDSKondition.AddField({"KONDITION_ID", TFieldKind::String, 30, true});
  CDSKondition.AddField({"KUNDENNUMMER", TFieldKind::String, 50, true});
  AddKonditionFields(CDSKondition);
  CDSKondition.CreateDataSet();
}

void TDMAdrKondition::OpenKonditionen(const std::string& adrID) {
  adrID_ = adrID;
  Load(" and (ak.ADR_ID = :ADR_ID)", {{"ADR_ID", adrID_.str()}});
}

void TDMAdrKondition::OpenQuery(const std::string& filter, const std::string&) { Load(filter, {}); }

void TDMAdrKondition::OpenRecord(const std::string& id) {
  currentID_ = id;
  Load(" and (ak.ID = :ID)", {{"ID", currentID_.str()}});
}

void TDMAdrKondition::Load(const std::string& restriction, const TParams& params) {
  // Not emptied when open: the owner loads once per editing and Save closes.
  if (!CDSKondition.Active()) CDSKondition.CreateDataSet();
  CDSKondition.DisableControls();
  loading_ = true;
  try {
    if (Transaction()->Active()) {
      const std::string sql = std::string("select ak.ID, ak.ADR_ID, ak.KONDITION_ID, ak.KUNDENNUMMER, ") +
                              kKonditionSpalten +
                              " from T_ADR_KONDITIONEN ak  join T_KONDITIONEN k on ak.KONDITION_ID=k.ID where (ak.ID "
                              "is not null)" +
                              restriction;
      AppendRows(CDSKondition, SQL, sql, params);
      CDSKondition.MergeChangeLog();
      CDSKondition.First();
    }
  } catch (...) {
    SQL.Close();
    loading_ = false;
    CDSKondition.EnableControls();
    throw;
  }
  loading_ = false;
  CDSKondition.EnableControls();
}

void TDMAdrKondition::Save(bool commit) {
  SaveAndClose(CDSKondition, commit, [this] { WriteChanges(); });
}

void TDMAdrKondition::WriteChanges() {
  if (CDSKondition.ChangeCount() == 0) return;
  RequireActiveToSave(Transaction());
  const bool lieferant = Adresstyp == adLieferant;
  CDSKondition.ApplyChanges({}, [&](const TRowRef& r) {
    const TParams kondition = KonditionParams(r);
    switch (r.Status()) {
      case TUpdateStatus::Modified:
        if (!lieferant) break;
        Exec(SQL, kUpdateKondition, kondition);
        Exec(SQL, "update T_ADR_KONDITIONEN set KUNDENNUMMER=:KUNDENNUMMER where ID=:ID",
             {{"KUNDENNUMMER", P(r, "KUNDENNUMMER")}, {"ID", P(r, "ID")}});
        break;
      case TUpdateStatus::Inserted:
        if (!lieferant) break;
        // The condition row first: the link refers to it.
        Exec(SQL, kInsertKondition, kondition);
        Exec(SQL,
             "INSERT INTO T_ADR_KONDITIONEN (ID, ADR_ID, KONDITION_ID, KUNDENNUMMER) VALUES ( :ID, :ADR_ID, "
             ":KONDITION_ID, :KUNDENNUMMER)",
             {{"ID", P(r, "ID")},
              {"ADR_ID", P(r, "ADR_ID")},
              {"KONDITION_ID", P(r, "KONDITION_ID")},
              {"KUNDENNUMMER", P(r, "KUNDENNUMMER")}});
        break;
      case TUpdateStatus::Deleted:
        Exec(SQL, "delete from T_ADR_KONDITIONEN where ID=:ID", {{"ID", P(r, "ID")}});
        break;
      case TUpdateStatus::Unchanged:
        break;
    }
  });
}

bool TDMAdrKondition::IsModified() { return CDSKondition.Active() && CDSKondition.ChangeCount() > 0; }

TUID TDMAdrKondition::GetRecordID() { return CDSKondition.Active() ? TUID(CDSKondition.AsString("ID")) : TUID(); }

TUID TDMAdrKondition::CopyRecord(const std::string&, const std::string&) { return {}; }

}  // namespace kelmoria
