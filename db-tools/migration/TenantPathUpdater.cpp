#include "TenantPathUpdater.h"

#include <utility>
#include <vector>

#include "Database.h"
#include "FirebirdMigrationUtilsqvo.h"

namespace kelmoria::dbtools {

std::string GetLocalHostName() { return ComputerName(); }

std::string DatabaseFileNamePart(const std::string& path) {
  std::size_t p = path.find_last_of("\\/:");
  return p == std::string::npos ? path : path.substr(p + 1);
}

int UpdateTenantPaths(const std::string& database, const TLogin& login, const std::string& host,
                      const std::string& folder) {
  db::TAttachment c;
  db::TConnectParams p;
  p.Database = database;
  p.User = login.User;
  p.Password = login.Password;
  c.Connect(p);
  db::TTransaction tr(&c, {db::TIsolation::Concurrency, false});
  tr.Start();
  std::string dir = folder;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  int rows = 0;
  try {
    std::vector<std::pair<std::string, std::string>> tenants;
    {
      db::TStatement s(&tr, "select M_NR, PFAD from T_MANDANTEN");
      s.Execute();
      while (s.Fetch()) tenants.emplace_back(s.Field(0).AsString(), s.Field(1).AsString());
    }
    db::TStatement u(&tr, "update T_MANDANTEN set PFAD=:PFAD where M_NR=:M_NR");
    for (const auto& [nr, pfad] : tenants) {
      u.Param("PFAD").SetString(host + ":" + dir + DatabaseFileNamePart(pfad));
      u.Param("M_NR").SetString(nr);
      u.Execute();
      ++rows;
    }
    tr.Commit();
  } catch (...) {
    // all rows or none: a half-repointed tenant list is worse than the old one
    tr.Rollback();
    c.Disconnect();
    throw;
  }
  c.Disconnect();
  return rows;
}

}  // namespace kelmoria::dbtools
