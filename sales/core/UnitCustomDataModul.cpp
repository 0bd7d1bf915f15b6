#include "UnitCustomDataModul.h"

#include <algorithm>

#include "UnitBlanks.h"
#include "UnitDMMain.h"
#include "UnitMessages.h"

namespace kelmoria {

namespace {

// The lock statements put the table name into the text; only plain names pass.
const std::string& CheckTable(const std::string& table) {
  bool ok = !table.empty() && std::all_of(table.begin(), table.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
  if (!ok) throw std::invalid_argument("Ungültiger Tabellenname \"" + table + "\".");
  return table;
}

std::string Format(const std::string& templ, const std::string& value) {
  std::string s = templ;
  auto p = s.find("%s");
  if (p != std::string::npos) s.replace(p, 2, value);
  return s;
}

void Bind(db::TStatement& s, const std::vector<db::TValue>& values) {
  for (size_t i = 0; i < values.size(); ++i) s.Param(i).SetValue(values[i]);
}

const void* const kSortImages = "grid-title sort markers";

}  // namespace

TCustomDataModul::TCustomDataModul(TDMMain& dm, TLockDialogs* dialogs)
    : IBT(&dm.IBDatabase1, {db::TIsolation::ReadCommitted, false}),
      IBTEinzel(&dm.IBDatabase1, {db::TIsolation::Concurrency, false}),
      SQL(&IBT),
      SQLEinzel(&IBTEinzel),
      dm_(dm),
      dialogs_(dialogs),
      transaction_(&IBT) {
  OrderBy = std::make_unique<TOrderBy>(kSortImages);
}

void TCustomDataModul::SetDatabase(db::TAttachment* database) {
  SQL.Close();
  SQLEinzel.Close();
  IBT.SetDatabase(database);
  IBTEinzel.SetDatabase(database);
}

TCustomDataModul::~TCustomDataModul() {
  SQL.Close();
  SQLEinzel.Close();
  if (IBTEinzel.Active()) IBTEinzel.Rollback();
  if (IBT.Active()) IBT.Rollback();
}

void TCustomDataModul::SetTransaction(db::TTransaction* transaction) {
  if (!transaction) transaction = &IBT;
  if (transaction == transaction_) return;
  SQL.Close();
  if (transaction_->Active()) transaction_->Rollback();
  transaction_ = transaction;
  SQL.SetTransaction(transaction_);
  SQLEinzel.SetTransaction(&IBTEinzel);
}

void TCustomDataModul::OpenAll() { throw std::logic_error("Not implemented"); }

void TCustomDataModul::StartTransaction(db::TTransaction* transaction) { TDMMain::StartTransaction(transaction); }

void TCustomDataModul::EndTransaction(db::TTransaction* transaction, bool commit) {
  TDMMain::EndTransaction(transaction, commit);
}

void TCustomDataModul::ExecSQL(const std::string& sql, const std::vector<db::TValue>& values) {
  SQL.Close();
  SQL.SetSQL(sql);
  try {
    Bind(SQL, values);
    SQL.Execute();
  } catch (...) {
    SQL.Close();
    SQL.Unprepare();
    throw;
  }
  SQL.Close();
  SQL.Unprepare();
}

db::TStatement* TCustomDataModul::OpenSQL(const std::string& sql, const std::vector<db::TValue>& values) {
  SQL.Close();
  SQL.SetSQL(sql);
  try {
    Bind(SQL, values);
    SQL.Open();
    return &SQL;
  } catch (const std::exception&) {
    SQL.Close();
    SQL.Unprepare();
    return nullptr;
  }
}

void TCustomDataModul::CloseSQL(db::TStatement* statement) {
  if (!statement) return;
  statement->Close();
  statement->Unprepare();
}

bool TCustomDataModul::GetBearbeiter(const std::string& id, const std::string& table, std::string& name) {
  name.clear();
  bool held = false;
  StartTransaction(&IBTEinzel);
  try {
    SQLEinzel.Close();
    SQLEinzel.SetSQL("select BEARBEITER from " + CheckTable(table) + " where ID=:ID");
    SQLEinzel.Param("ID").SetString(id);
    if (SQLEinzel.Open() && !SQLEinzel.Field(0).IsNull()) {
      held = true;
      name = blanks::TrimRight(SQLEinzel.Field(0).AsString());
    }
    SQLEinzel.Close();
  } catch (...) {
    SQLEinzel.Close();
    EndTransaction(&IBTEinzel, true);
    throw;
  }
  EndTransaction(&IBTEinzel, true);
  return held;
}

void TCustomDataModul::ClearBearbeiter(const std::string& id, const std::string& table) {
  StartTransaction(&IBTEinzel);
  try {
    SQLEinzel.Close();
    SQLEinzel.SetSQL("update " + CheckTable(table) + " set BEARBEITER = null where ID=:ID");
    SQLEinzel.Param("ID").SetString(id);
    SQLEinzel.Execute();
  } catch (...) {
    EndTransaction(&IBTEinzel, true);
    throw;
  }
  EndTransaction(&IBTEinzel, true);
}

void TCustomDataModul::SetBearbeiter(const std::string& id, const std::string& table) {
  const std::string user = qvoConfig ? qvoConfig->AktUser.str() : std::string();
  std::string holder;
  if (GetBearbeiter(id, table, holder) && holder != user)
    throw ERecordLocked(Format(Msg(TMsg::DatensatzGesperrt), holder), holder);
  StartTransaction(transaction_);
  try {
    ExecSQL("update " + CheckTable(table) + " set BEARBEITER = ? where ID = ?", {user, id});
  } catch (const db::EDatabaseError& e) {
    if (e.GdsCode() != db::gds::LockConflict && e.GdsCode() != db::gds::UpdateConflict) throw;
    // Another connection writes the row right now (nowait): name whoever it shows.
    GetBearbeiter(id, table, holder);
    throw ERecordLocked(Format(Msg(TMsg::DatensatzGesperrt), holder), holder);
  }
  transaction_->CommitRetaining();
}

bool TCustomDataModul::CheckBearbeiter(const std::string& id, const std::string& table) {
  std::string holder;
  if (!GetBearbeiter(id, table, holder)) return true;
  if (dialogs_ && dialogs_->Confirm(Format(Msg(TMsg::DatensatzGesperrt), holder)) &&
      dialogs_->WarnYesNo(Msg(TMsg::DatensatzEntsperrenFrage))) {
    ClearBearbeiter(id, table);
    dialogs_->Information(Msg(TMsg::DatensatzEntsperrt));
  }
  return false;
}

}  // namespace kelmoria
