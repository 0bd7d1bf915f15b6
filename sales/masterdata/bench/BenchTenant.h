#pragma once
// What the address benchmarks share: index statistics as a restored
// database has them, and the main data module on the bench tenant.
#include <filesystem>
#include <string>
#include <vector>

#include "Database.h"
#include "TenantSchema.h"
#include "UnitDMMain.h"
#include "UnitMessages.h"

namespace kelmoria::bench {

// The optimizer reads them; fresh inserts leave them unset.
inline void SetIndexStatistics(db::TAttachment& a) {
  db::TTransaction s(&a);
  s.Start();
  std::vector<std::string> indexes;
  db::TStatement q(&s, "select trim(RDB$INDEX_NAME) from RDB$INDICES where coalesce(RDB$SYSTEM_FLAG, 0) = 0");
  for (bool row = q.Open(); row; row = q.Fetch()) indexes.push_back(q.Field(0).AsString());
  q.Close();
  for (const auto& i : indexes) a.ExecuteImmediate("SET STATISTICS INDEX " + i, &s);
  s.Commit();
}

// A fresh tenant in the folder, filled by the statement, with statistics.
inline std::string CreateBenchTenant(const std::filesystem::path& dir, const std::string& fill) {
  std::filesystem::remove_all(dir);
  auto f = db::CreateTestTenantDatabase(dir).string();
  db::TAttachment a;
  a.Connect({f, "SYSDBA", "", "", "ISO8859_1"});
  db::TTransaction t(&a);
  t.Start();
  a.ExecuteImmediate(fill, &t);
  t.Commit();
  SetIndexStatistics(a);
  return f;
}

// A user with the right to read addresses, connected to the tenant.
inline TDMMain* NewBenchDM(const std::string& tenant) {
  if (!qvoConfig) qvoConfig = new TqvoConfig();
  BuildMessageTable();
  qvoConfig->AktUser = "anna";
  qvoConfig->AktRechte.ADR_LESEN = true;
  auto* m = new TDMMain();
  m->ConnectMandant(tenant);
  return m;
}

}  // namespace kelmoria::bench
