#include "UnitMasterdataDB.h"

#include <stdexcept>

#include "Translation.h"

namespace kelmoria::masterdata {

namespace {
void Bind(db::TStatement& s, const std::string& sql, const TParams& params) {
  s.Close();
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
  const std::int64_t rows = statement.RowsAffected();
  statement.Close();
  return rows;
}

bool Open(db::TStatement& statement, const std::string& sql, const TParams& params) {
  Bind(statement, sql, params);
  return statement.Open();
}

std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::vector<db::TValue> RowValues(const db::TStatement& statement) {
  std::vector<db::TValue> values;
  auto& s = const_cast<db::TStatement&>(statement);
  const std::size_t n = s.FieldCount();
  values.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const db::TField& f = s.Field(i);
    if (f.IsNull()) {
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

void RequireActiveToSave(const db::TTransaction* transaction) {
  if (!transaction || !transaction->Active())
    throw std::runtime_error(
        _("Die Änderungen können nicht gespeichert werden, weil die Transaktion nicht aktiv ist. Die Änderungen "
          "bleiben erhalten."));
}

}  // namespace kelmoria::masterdata
