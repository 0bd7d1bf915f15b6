/*
 * Repoints the rows of T_MANDANTEN in two stages. PlanTenantPaths reads them, builds a new path
 * for each one and looks whether its file is there; WriteTenantPaths then updates the rows the
 * plan did not mark as missing. The plan is a plain list of values, so a caller can inspect it
 * between the two calls. Each stage opens and closes its own attachment.
 */
#include "TenantPathUpdater.h"

#include <filesystem>
#include <utility>
#include <vector>

#include "Database.h"
#include "FirebirdMigrationUtilsqvo.h"

namespace kelmoria::dbtools {

namespace {

db::TConnectParams Params(const std::string& database, const TLogin& login) {
  db::TConnectParams p;
  p.Database = database;
  p.User = login.User;
  p.Password = login.Password;
  return p;
}

bool IsThisHost(const std::string& host) {
  const std::string h = LowerAscii(host);
  return h.empty() || h == "localhost" || h == LowerAscii(ComputerName());
}

// A file on another server is looked up through that server: an
// attachment that opens it proves it is there, one the server refuses
// with an I/O error says it is missing; anything else (server not
// reachable, login refused) leaves it unknown.
TPathCheck CheckThroughServer(const std::string& connection, const TLogin& login) {
  try {
    db::TAttachment a;
    a.Connect(Params(connection, login));
    a.Disconnect();
    return TPathCheck::Exists;
  } catch (const db::EDatabaseError& e) {
    return e.GdsCode() == db::gds::IoError ? TPathCheck::Missing : TPathCheck::Unchecked;
  }
}

}  // namespace

std::string GetLocalHostName() { return ComputerName(); }

// "srv:C:\Data\a.fdb" gives "a.fdb". A text without a separator comes back whole, one that ends in
// a separator gives an empty name.
std::string DatabaseFileNamePart(const std::string& path) {
  std::size_t p = path.find_last_of("\\/:");
  return p == std::string::npos ? path : path.substr(p + 1);
}

std::vector<TTenantPathChange> PlanTenantPaths(const std::string& database, const TLogin& login,
                                               const std::string& host, const std::string& folder) {
  db::TAttachment c;
  c.Connect(Params(database, login));
  std::vector<TTenantPathChange> changes;
  {
    // The inner block ends the statement and the transaction before the attachment is closed. The
    // rows are copied into strings, so the file lookups below need no open attachment to the
    // tenant list.
    db::TTransaction tr(&c, {db::TIsolation::Concurrency, false});
    tr.Start();
    db::TStatement s(&tr, "select M_NR, PFAD from T_MANDANTEN");
    s.Execute();
    while (s.Fetch()) changes.push_back({s.Field(0).AsString(), s.Field(1).AsString(), {}, TPathCheck::Unchecked});
    tr.Commit();
  }
  c.Disconnect();
  std::string dir = folder;
  // "/data" and "/data/" both give "/data/name.fdb"; an empty folder adds nothing before the name.
  if (!dir.empty() && dir.back() != '/') dir += '/';
  const bool local = IsThisHost(host);
  for (auto& ch : changes) {
    const std::string file = dir + DatabaseFileNamePart(ch.OldPath);
    ch.NewPath = host + ":" + file;
    std::error_code ec;
    // With the error code the lookup does not throw: a path that cannot be queried counts as
    // Missing, as does a directory of that name.
    ch.Check = local ? (std::filesystem::is_regular_file(file, ec) ? TPathCheck::Exists : TPathCheck::Missing)
                     : CheckThroughServer(ch.NewPath, login);
  }
  return changes;
}

int WriteTenantPaths(const std::string& database, const TLogin& login, const std::vector<TTenantPathChange>& changes) {
  db::TAttachment c;
  c.Connect(Params(database, login));
  db::TTransaction tr(&c, {db::TIsolation::Concurrency, false});
  tr.Start();
  int rows = 0;
  try {
    db::TStatement u(&tr, "update T_MANDANTEN set PFAD=:PFAD where M_NR=:M_NR");
    for (const auto& ch : changes) {
      // Unchecked rows are written too; only a file known to be absent keeps its old path.
      if (ch.Check == TPathCheck::Missing) continue;
      u.Param("PFAD").SetString(ch.NewPath);
      u.Param("M_NR").SetString(ch.Nr);
      u.Execute();
      ++rows;
    }
    // The commit stands inside the try block, so a failing commit takes the same rollback path as
    // a failing update.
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

int UpdateTenantPaths(const std::string& database, const TLogin& login, const std::string& host,
                      const std::string& folder) {
  // The plan is complete, and its attachment closed, before the writing starts.
  return WriteTenantPaths(database, login, PlanTenantPaths(database, login, host, folder));
}

}  // namespace kelmoria::dbtools
