/*
 * Builds throwaway Firebird tenants for the benchmarks and clears their folders away at exit. The
 * first CreateBenchTenant call has Template() run the schema scripts; that call and later ones
 * copy the finished file, run seed and fill statements together in Exec, and refresh the index
 * statistics afterwards so that they count the filled rows. DocumentLines and PartsListArticles
 * only return SQL text, to be passed as a fill or to Exec. The exit cleanup covers folders that
 * came from BenchFolder; a folder a caller makes up itself stays the caller's to remove.
 */
#include "BenchTenant.h"

#include <unistd.h>

#include <cstdlib>
#include <mutex>

#include "TenantSchema.h"
#include "TenantSeedRows.h"
#include "UnitDMMain.h"
#include "UnitMessages.h"

namespace fs = std::filesystem;

namespace kelmoria::bench {

namespace {

std::vector<fs::path>& Folders() {
  static std::vector<fs::path> folders;
  return folders;
}

std::mutex& FoldersLock() {
  static std::mutex m;
  return m;
}

fs::path Remembered(fs::path folder) {
  std::lock_guard lock(FoldersLock());
  // The exit handler is registered once, with the first folder. The list and its mutex are
  // constructed before that, so they are destroyed only after the handler has run.
  if (Folders().empty())
    std::atexit([] {
      std::lock_guard lock(FoldersLock());
      for (const auto& f : Folders()) {
        std::error_code ec;
        fs::remove_all(f, ec);
      }
    });
  Folders().push_back(folder);
  return folder;
}

// Building a tenant from the scripts takes seconds, copying the closed
// file does not.
const fs::path& Template() {
  static const fs::path file = [] {
    auto dir = BenchFolder("template");
    return db::CreateTestTenantDatabase(dir);
  }();
  return file;
}

}  // namespace

fs::path BenchFolder(const std::string& name) {
  auto dir = fs::temp_directory_path() / ("kelmoria-bench-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return Remembered(dir);
}

void Exec(const std::string& tenant, const std::vector<std::string>& statements) {
  db::TAttachment a;
  a.Connect({tenant, "SYSDBA", "", "", "ISO8859_1"});
  db::TTransaction t(&a);
  t.Start();
  for (const auto& s : statements) a.ExecuteImmediate(s, &t);
  t.Commit();
}

void SetIndexStatistics(db::TAttachment& a) {
  db::TTransaction s(&a);
  s.Start();
  // The names are collected and the cursor is closed before the first SET STATISTICS. The trim
  // drops the blanks that pad RDB$INDEX_NAME.
  std::vector<std::string> indexes;
  db::TStatement q(&s, "select trim(RDB$INDEX_NAME) from RDB$INDICES where coalesce(RDB$SYSTEM_FLAG, 0) = 0");
  for (bool row = q.Open(); row; row = q.Fetch()) indexes.push_back(q.Field(0).AsString());
  q.Close();
  for (const auto& i : indexes) a.ExecuteImmediate("SET STATISTICS INDEX " + i, &s);
  s.Commit();
}

std::string CreateBenchTenant(const fs::path& folder, const std::vector<std::string>& fill,
                              const TBenchTenantOptions& options) {
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path file = folder / "tenant.fdb";
  fs::copy_file(Template(), file);
  std::vector<std::string> statements;
  if (options.seedRows) statements = testsupport::TenantSeedRows();
  statements.insert(statements.end(), fill.begin(), fill.end());
  if (!statements.empty()) Exec(file.string(), statements);
  if (options.indexStatistics) {
    db::TAttachment a;
    a.Connect({file.string(), "SYSDBA", "", "", "ISO8859_1"});
    SetIndexStatistics(a);
  }
  return file.string();
}

std::vector<std::string> DocumentLines(const std::string& vorgangID,
                                       const std::vector<std::pair<std::string, int>>& articles) {
  const std::string v = "'" + vorgangID + "'";
  // VZ_RUHE is set in the transaction's context, so the whole list has to run in one transaction.
  // It is cleared before the VAT and position procedures. The quantity 1 + mod(:i, 5) is 1 for i =
  // 0, 5 for i = 4 and 1 again for i = 5.
  std::vector<std::string> s = {
      "execute block as declare d integer; begin d = rdb$set_context('USER_TRANSACTION', 'VZ_RUHE', '1'); end"};
  for (const auto& [artikelID, count] : articles)
    s.push_back("execute block as declare i integer = 0; declare id char(30); begin while (i < " +
                std::to_string(count) + ") do begin execute procedure P_SELECT_VORGANGSZEILEN_INSERT(" + v + ", 0, '" +
                artikelID + "', null, null, null, 1 + mod(:i, 5), 'N', null, null) returning_values :id; i = i + 1; "
                "end end");
  s.push_back("execute block as declare d integer; begin d = rdb$set_context('USER_TRANSACTION', 'VZ_RUHE', null); end");
  s.push_back("execute procedure P_INSERT_VORGANG_MWST(" + v + ")");
  s.push_back("execute procedure P_ORDER_VZ(" + v + ")");
  return s;
}

std::vector<std::string> PartsListArticles(int count) {
  // A count of 3 gives set, s0000 and s0001; a count of 1 gives the set alone. The ids have four
  // digits, so they stay distinct up to i = 9999, which is a count of 10001.
  return {"insert into T_ART (ID, ARTIKELNUMMER_E, ARTIKELTYP, KALK_ART, AUFSCHLAGSBASIS, PREIS_LISTE, PROZ_MWST, "
          "BERECHNUNGSART) values ('set', 'S-1', 2, 'L', 'LISTEN_PREIS', 0, 19, 'A')",
          "execute block as declare i integer = 0; begin while (i < " + std::to_string(count - 1) +
              ") do begin insert into T_ART (ID, ARTIKELNUMMER_E, ARTIKELTYP, KALK_ART, AUFSCHLAGSBASIS, "
              "PREIS_LISTE, PROZ_MWST, PARENT) values ('s' || lpad(:i, 4, '0'), 'S-' || :i, 1, 'L', "
              "'LISTEN_PREIS', 1, 19, 'set'); i = i + 1; end end"};
}

TDMMain* NewBenchDM(const std::string& tenant) {
  if (!qvoConfig) qvoConfig = new TqvoConfig();
  BuildMessageTable();
  qvoConfig->AktUser = "anna";
  qvoConfig->AktRechte.ADR_LESEN = true;
  auto* m = new TDMMain();
  m->ConnectMandant(tenant);
  return m;
}

}  // namespace kelmoria::bench
