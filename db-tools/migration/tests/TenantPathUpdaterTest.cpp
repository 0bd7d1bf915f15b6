/*
 * Runs the path updater against real tenant lists on the test server and compares the rows before
 * and after. A test creates a fresh list with NewTenantList, fills it with AddTenantToList where
 * it needs rows, and lets UpdateTenantPaths, or PlanTenantPaths followed by WriteTenantPaths, work
 * on it with the sales login. Paths then reads the outcome back. These tests depend on a Firebird
 * server, while the one for DatabaseFileNamePart needs none.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "Database.h"
#include "InstallationSupport.h"
#include "TenantPathUpdater.h"
#include "TenantSchema.h"
#include "TestEnvironment.h"

using namespace kelmoria::dbtools;
using namespace kelmoria::dbtools::testsupport;
using kelmoria::testing::TempDir;
using kelmoria::testing::TFirebirdTestServer;
namespace kdb = kelmoria::db;
namespace fs = std::filesystem;

namespace {

// Reads the list over an attachment of its own with the test server's admin login, so it sees what
// was committed and not what another connection still holds open. The map is keyed by tenant name;
// indexing it with a name that is not there gives an empty string.
std::map<std::string, std::string> Paths(const std::string& list) {
  auto& s = TFirebirdTestServer::Get();
  kdb::TAttachment a;
  a.Connect({s.Connection(list), s.AdminUser(), s.AdminPassword(), "", "ISO8859_1"});
  kdb::TTransaction tr(&a);
  tr.Start();
  kdb::TStatement st(&tr, "select MANDANT, PFAD from T_MANDANTEN");
  st.Execute();
  std::map<std::string, std::string> r;
  while (st.Fetch()) r[st.Field(0).AsString()] = st.Field(1).AsString();
  tr.Commit();
  return r;
}

const TLogin kSales{"QVO_SALES", "tornelga"};

// A new tenant list in the test's folder, served by the test server.
std::string NewTenantList() {
  // The list is created below through a local path, a route that adds no server users, so both
  // logins have to be on the server before a test connects with kSales.
  EnsureServerUser("QVO_SALES", "tornelga");
  EnsureServerUser("QVO_ADMIN", "quiverbolt");
  const std::string list = (TempDir() / "mandanten.fdb").string();
  kdb::CreateTenantListDatabase(list);
  return list;
}

}  // namespace

TEST(DatabaseFileNamePart, AfterTheLastSeparatorOfAnyForm) {
  // Slash, backslash and colon all end the part before the name: srv:m.fdb has only the colon, and
  // srv:C:\Daten\mandant1.fdb is cut at its last backslash.
  struct Case {
    const char* path;
    const char* name;
  } cases[] = {{"srv:C:\\Daten\\mandant1.fdb", "mandant1.fdb"}, {"srv:/daten/m.fdb", "m.fdb"},
               {"/daten/m.fdb", "m.fdb"},                      {"srv:m.fdb", "m.fdb"},
               {"m.fdb", "m.fdb"}};
  for (const auto& c : cases) EXPECT_EQ(DatabaseFileNamePart(c.path), c.name) << c.path;
}

TEST(TenantPathUpdater, PointsEveryTenantToTheProgramFolderOnThisHost) {
  KELMORIA_REQUIRE_FIREBIRD_SERVER();
  auto& s = TFirebirdTestServer::Get();
  const std::string list = NewTenantList();
  const std::map<std::string, std::string> rows = {{"A", "srv:C:\\Daten\\mandant1.fdb"},
                                                   {"B", "/daten/mandant2.fdb"},
                                                   {"C", "srv:/daten/mandant3.fdb"},
                                                   {"D", "localhost/3051:/x/mandant4.fdb"}};
  for (const auto& [name, pfad] : rows) kdb::AddTenantToList(list, name, pfad);

  // The second run starts from paths that are already new. It must still report 4 rows and must
  // not put the host or the folder in front once more.
  for (int run = 0; run < 2; ++run) {
    EXPECT_EQ(UpdateTenantPaths(s.Connection(list), kSales, "ws01", "/opt/kelmoria"), 4);
    auto now = Paths(list);
    EXPECT_EQ(now["A"], "ws01:/opt/kelmoria/mandant1.fdb");
    EXPECT_EQ(now["B"], "ws01:/opt/kelmoria/mandant2.fdb");
    EXPECT_EQ(now["C"], "ws01:/opt/kelmoria/mandant3.fdb");
    EXPECT_EQ(now["D"], "ws01:/opt/kelmoria/mandant4.fdb");
  }
}

TEST(TenantPathUpdater, AFailingRowLeavesEveryRowAsItWas) {
  KELMORIA_REQUIRE_FIREBIRD_SERVER();
  auto& s = TFirebirdTestServer::Get();
  const std::string list = NewTenantList();
  kdb::AddTenantToList(list, "A", "srv:/daten/kurz.fdb");
  // its new text is longer than the column
  kdb::AddTenantToList(list, "Z", "srv:/" + std::string(200, 'n') + ".fdb");
  const auto before = Paths(list);
  // Row Z would grow from 209 to 275 characters: host, folder and slash make 71 and the file name
  // 204. Row A would need only 79, so it shows that a row which fits is left unchanged along with
  // the failing one.
  EXPECT_THROW(UpdateTenantPaths(s.Connection(list), kSales, "ws01", "/opt/" + std::string(60, 'k')),
               kdb::EDatabaseError);
  EXPECT_EQ(Paths(list), before);

  // a refused login changes nothing either
  EXPECT_THROW(UpdateTenantPaths(s.Connection(list), {"QVO_SALES", "falsch"}, "ws01", "/opt"), kdb::EDatabaseError);
  EXPECT_EQ(Paths(list), before);
}

TEST(TenantPathUpdater, AnEmptyListIsOpenedAndClosed) {
  KELMORIA_REQUIRE_FIREBIRD_SERVER();
  auto& s = TFirebirdTestServer::Get();
  const std::string list = NewTenantList();
  // A list without rows is a normal outcome with the count 0, not an error.
  EXPECT_EQ(UpdateTenantPaths(s.Connection(list), kSales, "ws01", "/opt"), 0);
}

TEST(TenantPathUpdater, ANewPathIsWrittenOnlyWhenItsFileIsThere) {
  KELMORIA_REQUIRE_FIREBIRD_SERVER();
  auto& s = TFirebirdTestServer::Get();
  const std::string list = NewTenantList();
  kdb::AddTenantToList(list, "A", "srv:/daten/da.fdb");
  kdb::AddTenantToList(list, "B", "srv:/daten/fehlt.fdb");
  const auto prog = TempDir() / "programm";
  // a real database, so that a server can open it too
  fs::create_directories(prog);
  // Only da.fdb is created in the program folder, so tenant B's file is the missing one for each
  // host that can be asked.
  kdb::CreateTenantListDatabase((prog / "da.fdb").string());

  struct Case {
    std::string host;
    TPathCheck a, b;
  } cases[] = {
      {GetLocalHostName(), TPathCheck::Exists, TPathCheck::Missing},
      {"localhost", TPathCheck::Exists, TPathCheck::Missing},
      // another server is asked
      {s.Host(), TPathCheck::Exists, TPathCheck::Missing},
      // one that does not answer cannot be asked
      {"localhost/1", TPathCheck::Unchecked, TPathCheck::Unchecked},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host);
    const auto plan = PlanTenantPaths(s.Connection(list), kSales, c.host, prog.string());
    ASSERT_EQ(plan.size(), 2u);
    // A row is recognised by its old path, so the order of the plan does not matter here.
    for (const auto& ch : plan) {
      EXPECT_EQ(ch.Check, ch.OldPath.find("da.fdb") != std::string::npos ? c.a : c.b) << ch.OldPath;
      EXPECT_EQ(ch.NewPath, c.host + ":" + (prog / DatabaseFileNamePart(ch.OldPath)).string());
    }
  }
  // nothing is written by the plan; the write leaves the missing one alone
  EXPECT_EQ(Paths(list)["A"], "srv:/daten/da.fdb");
  const std::string host = GetLocalHostName();
  // The whole plan is handed over, the Missing row included. The write has to skip that row by
  // itself and count only what it wrote, which makes 1 of 2.
  EXPECT_EQ(WriteTenantPaths(s.Connection(list), kSales, PlanTenantPaths(s.Connection(list), kSales, host, prog.string())),
            1);
  auto now = Paths(list);
  EXPECT_EQ(now["A"], host + ":" + (prog / "da.fdb").string());
  EXPECT_EQ(now["B"], "srv:/daten/fehlt.fdb");
}
