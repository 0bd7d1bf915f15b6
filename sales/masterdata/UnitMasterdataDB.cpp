/*
 * Runs parameterised SQL for the master-data modules and holds the shared handling of condition
 * rows. Exec, Open and ForEachRow all pass through Bind, which puts a statement into a fresh
 * state, so one statement object can serve many queries in turn. Exec and ForEachRow close the
 * statement themselves, while after Open the caller reads the fields and closes it. The condition
 * helpers share one set of column names, so table fields, defaults and SQL parameters must change
 * together.
 */
#include "UnitMasterdataDB.h"

#include <stdexcept>

#include "Translation.h"

namespace kelmoria::masterdata {

namespace {
void Bind(db::TStatement& s, const std::string& sql, const TParams& params) {
  s.Close();
  // The text is set only when it differs, so repeated runs of the same SQL keep the statement as
  // it is. Parameters are cleared each time, so no value of an earlier run remains.
  if (s.SQL() != sql) s.SetSQL(sql);
  s.ClearParams();
  for (const auto& [name, value] : params) s.Param(name).SetValue(value);
}
}  // namespace

std::int64_t Exec(db::TStatement& statement, const std::string& sql, const TParams& params) {
  Bind(statement, sql, params);
  try {
    statement.Execute();
  } catch (...) {
    statement.Close();
    throw;
  }
  // The count is taken before the statement is closed.
  const std::int64_t rows = statement.RowsAffected();
  statement.Close();
  return rows;
}

bool Open(db::TStatement& statement, const std::string& sql, const TParams& params) {
  Bind(statement, sql, params);
  return statement.Open();
}

void ForEachRow(db::TStatement& statement, const std::string& sql, const TParams& params,
                const std::function<void(db::TStatement& current)>& row) {
  try {
    // Open already stands on the first row, so Fetch comes only after the callback. The callback
    // gets this very statement and must not run other SQL on it, or the loop would lose its place.
    for (bool more = Open(statement, sql, params); more; more = statement.Fetch()) row(statement);
  } catch (...) {
    statement.Close();
    throw;
  }
  statement.Close();
}

void AppendRows(memtable::TMemTable& table, db::TStatement& statement, const std::string& sql, const TParams& params) {
  // Values are handed over by position, so the select must list its columns in the order of the
  // table's fields.
  ForEachRow(statement, sql, params, [&](db::TStatement& s) { table.AppendLoaded(RowValues(s)); });
}

std::vector<db::TValue> RowValues(const db::TStatement& statement) {
  std::vector<db::TValue> values;
  auto& s = const_cast<db::TStatement&>(statement);
  const std::size_t n = s.FieldCount();
  values.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const db::TField& f = s.Field(i);
    if (f.IsNull()) {
      // A null becomes an empty value and keeps its place, so the indexes still match the select
      // columns.
      values.emplace_back();
    } else if (f.Type() == db::TFieldType::String) {
      values.emplace_back(TrimRight(f.AsString()));
    } else if (f.Type() == db::TFieldType::BinaryBlob) {
      values.emplace_back(f.AsBytes());
    } else if (f.Type() == db::TFieldType::Numeric) {
      values.emplace_back(f.AsCurrency());
    } else {
      values.emplace_back(f.Value());
    }
  }
  return values;
}

void SaveAndClose(memtable::TMemTable& table, bool commit, const std::function<void()>& write) {
  // With an inactive table write is not called, even for a commit.
  if (!table.Active()) return;
  table.DisableControls();
  try {
    if (commit) {
      // Posting first puts the record still being edited into the table before write reads it. If
      // either step throws, Close is skipped and the changes remain for another try.
      table.Post();
      write();
    } else {
      table.Cancel();
      table.CancelUpdates();
    }
    table.Close();
  } catch (...) {
    table.EnableControls();
    throw;
  }
  table.EnableControls();
}

// The parameter names here and in the insert equal the names KonditionParams delivers; a new
// column has to be added in all three places.
const char* const kUpdateKondition =
    "update T_KONDITIONEN set KALKART=:KALKART, AUFSCHLAGBASIS=:AUFSCHLAGBASIS, PROZ_EK=:PROZ_EK, "
    "PROZ_AUFSCHLAG=:PROZ_AUFSCHLAG, PROZ_AUFPREIS=:PROZ_AUFPREIS, PROZ_LIEFER=:PROZ_LIEFER, "
    "PROZ_VERTRAGEN=:PROZ_VERTRAGEN, PROZ_MONTAGE=:PROZ_MONTAGE, PROZ_VK=:PROZ_VK where ID=:ID";
const char* const kInsertKondition =
    "INSERT INTO T_KONDITIONEN (ID, KALKART, AUFSCHLAGBASIS, PROZ_EK, PROZ_AUFSCHLAG, PROZ_AUFPREIS, "
    "PROZ_LIEFER, PROZ_VERTRAGEN, PROZ_MONTAGE, PROZ_VK ) VALUES ( :ID, :KALKART,:AUFSCHLAGBASIS, "
    ":PROZ_EK, :PROZ_AUFSCHLAG, :PROZ_AUFPREIS, :PROZ_LIEFER, :PROZ_VERTRAGEN, :PROZ_MONTAGE, :PROZ_VK )";

const char* const kKonditionSpalten =
    "k.KALKART, k.AUFSCHLAGBASIS, k.PROZ_EK, k.PROZ_AUFSCHLAG, k.PROZ_AUFPREIS, k.PROZ_LIEFER, k.PROZ_VERTRAGEN, "
    "k.PROZ_MONTAGE, k.PROZ_VK";

void AddKonditionFields(memtable::TMemTable& table) {
  table.AddField({"KALKART", memtable::TFieldKind::String, 1, true});
  table.AddField({"AUFSCHLAGBASIS", memtable::TFieldKind::String, 30, true});
  for (const char* p : kKonditionProzente) table.AddField({p, memtable::TFieldKind::Float, 0, true, false, "0.00"});
}

void SetKonditionDefaults(memtable::TMemTable& table) {
  for (const char* p : kKonditionProzente) table.SetValue(p, 0.0);
  table.SetValue("KALKART", std::string("L"));
  table.SetValue("AUFSCHLAGBASIS", std::string("EK_PREIS"));
}

TParams KonditionParams(const memtable::TRowRef& r) {
  // ID is filled from KONDITION_ID, the key of the condition, and not from the link row's own key.
  TParams p = {{"ID", r.Value("KONDITION_ID")}, {"KALKART", r.Value("KALKART")},
               {"AUFSCHLAGBASIS", r.Value("AUFSCHLAGBASIS")}};
  for (const char* f : kKonditionProzente) p.emplace_back(f, r.Value(f));
  return p;
}

void RequireActiveToSave(const db::TTransaction* transaction) {
  // A null transaction counts as not running.
  if (!transaction || !transaction->Active())
    throw std::runtime_error(
        _("Die Änderungen können nicht gespeichert werden, weil die Transaktion nicht aktiv ist. Die Änderungen "
          "bleiben erhalten."));
}

}  // namespace kelmoria::masterdata

namespace kelmoria {

std::string FillText(std::string templ, std::initializer_list<std::string> args) {
  std::size_t at = 0;
  for (const std::string& a : args) {
    at = templ.find("%s", at);
    if (at == std::string::npos) break;
    templ.replace(at, 2, a);
    // The search goes on behind the inserted text, so a "%s" inside an argument is not filled: "a
    // %s b %s" with "%s" and "x" gives "a %s b x". Surplus arguments are ignored, and surplus
    // placeholders stay in the text.
    at += a.size();
  }
  return templ;
}

}  // namespace kelmoria
