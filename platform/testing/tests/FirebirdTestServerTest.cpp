/*
 * Runs a private Firebird server and checks it from the client side: port and address, login,
 * backup and restore, user management and shutdown. The tests share the server behind Get(); only
 * the shutdown test starts another with StartNew, so that stopping it leaves the shared one
 * usable. Login and Scalar carry the repeated connect and query steps, and ListeningAddresses asks
 * the kernel instead of the server where a port is bound. Database files lie in the test's own
 * temporary folder.
 */
#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>
#include <sstream>

#include "Database.h"
#include "FirebirdTestServer.h"
#include "Services.h"
#include "TestEnvironment.h"

using namespace kelmoria::testing;
namespace kdb = kelmoria::db;

namespace {

kdb::TConnectParams Login(const std::string& database, const std::string& user, const std::string& password) {
  kdb::TConnectParams p;
  p.Database = database;
  p.User = user;
  p.Password = password;
  return p;
}

// Runs in a transaction of its own, so a query on the MON$ tables gets a fresh snapshot with each
// call. A query without a row gives an empty string, and the value is copied out before the
// commit.
std::string Scalar(kdb::TAttachment& db, const std::string& sql) {
  kdb::TTransaction tr(&db);
  tr.Start();
  kdb::TStatement s(&tr, sql);
  std::string r = s.Open() ? s.Field(0).AsString() : std::string();
  tr.Commit();
  return r;
}

// Local addresses (hex "ADDR:PORT") that listen on port, from /proc/net/tcp*.
std::vector<std::string> ListeningAddresses(int port) {
  std::vector<std::string> found;
  char portHex[8];
  // The kernel prints ports as four upper-case hex digits, so 3051 is looked up as "0BEB".
  std::snprintf(portHex, sizeof portHex, "%04X", port);
  for (const char* file : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::ifstream in(file);
    std::string line;
    // The first line holds the column titles.
    std::getline(in, line);
    while (std::getline(in, line)) {
      std::istringstream f(line);
      std::string slot, local, remote, state;
      f >> slot >> local >> remote >> state;
      // State 0A is LISTEN. From "0100007F:0BEB" the last four characters are compared with the
      // port, and cutting five, colon included, leaves the address "0100007F".
      if (state == "0A" && local.size() > 5 && local.substr(local.size() - 4) == portHex)
        found.push_back(local.substr(0, local.size() - 5));
    }
  }
  return found;
}

}  // namespace

TEST(FirebirdTestServer, ServesDatabasesOnItsOwnLoopbackPort) {
  KELMORIA_REQUIRE_FIREBIRD_SERVER();
  auto& server = TFirebirdTestServer::Get();
  ASSERT_TRUE(server.Running());
  EXPECT_EQ(server.Host(), "localhost/" + std::to_string(server.Port()));
  EXPECT_NE(server.Port(), 3050) << "never the port of the system service";

  std::string path = (TempDir() / "server.fdb").string();
  {
    // The block ends this attachment before the two clients below connect; otherwise the count of
    // remote attachments would be 3 instead of 2.
    kdb::TAttachment db;
    db.CreateDatabase(Login(server.Connection(path), server.AdminUser(), server.AdminPassword()));
    db.ExecuteImmediate("create table T (S varchar(10))");
    db.ExecuteImmediate("insert into T values ('Büro')");
    // the attachment is served by our process, not by some other server
    EXPECT_EQ(Scalar(db, "select MON$SERVER_PID from MON$ATTACHMENTS where MON$ATTACHMENT_ID = CURRENT_CONNECTION"),
              std::to_string(server.Pid()));
  }
  // a second client on the same database while the first is attached
  kdb::TAttachment a, b;
  a.Connect(Login(server.Connection(path), server.AdminUser(), server.AdminPassword()));
  b.Connect(Login(server.Connection(path), server.AdminUser(), server.AdminPassword()));
  EXPECT_EQ(Scalar(b, "select S from T"), "Büro");
  // Attachments without a remote protocol, such as the engine's own, are left out, so just a and b
  // count.
  EXPECT_EQ(Scalar(a, "select count(*) from MON$ATTACHMENTS where MON$REMOTE_PROTOCOL is not null"), "2");

  EXPECT_EQ(ListeningAddresses(server.Port()), std::vector<std::string>{"0100007F"}) << "bound to 127.0.0.1 only";
}

TEST(FirebirdTestServer, RefusesAWrongAdministratorPassword) {
  KELMORIA_REQUIRE_FIREBIRD_SERVER();
  auto& server = TFirebirdTestServer::Get();
  kdb::TAttachment db;
  try {
    // Only the password differs from a valid login, so the error code checked below can be tied to
    // it.
    db.CreateDatabase(Login(server.Connection(TempDir() / "x.fdb"), server.AdminUser(), server.AdminPassword() + "x"));
    FAIL() << "login with a wrong password accepted";
  } catch (const kdb::EDatabaseError& e) {
    EXPECT_EQ(e.GdsCode(), kdb::gds::LoginFailed) << e.what();
  }
  // The refusal must come before the server creates any file.
  EXPECT_FALSE(std::filesystem::exists(TempDir() / "x.fdb"));
}

TEST(FirebirdTestServer, ServiceManagerBacksUpRestoresAndManagesUsers) {
  KELMORIA_REQUIRE_FIREBIRD_SERVER();
  auto& server = TFirebirdTestServer::Get();
  std::string src = (TempDir() / "quelle.fdb").string(), fbk = (TempDir() / "quelle.fbk").string(),
              dst = (TempDir() / "ziel.fdb").string();
  {
    // Closed before the backup starts, so the source has no open client from this test.
    kdb::TAttachment db;
    db.CreateDatabase(Login(server.Connection(src), server.AdminUser(), server.AdminPassword()));
    db.ExecuteImmediate("create table T (N integer)");
    db.ExecuteImmediate("insert into T values (42)");
  }
  kdb::TServices svc;
  svc.Attach({server.Host(), server.AdminUser(), server.AdminPassword()});
  // Backup and restore get plain server-side paths without the host, because the service manager
  // opens the files itself; the attachments need server.Connection(...) instead.
  svc.Backup(src, fbk);
  svc.Restore(fbk, dst);

  kdb::TUserInfo user;
  user.UserName = "KELMORIA_TESTUSER";
  svc.AddUser(user, "geheim42");
  {
    kdb::TAttachment db;
    db.Connect(Login(server.Connection(dst), server.AdminUser(), server.AdminPassword()));
    EXPECT_EQ(Scalar(db, "select N from T"), "42");
  }
  // the new user logs in, and the security.db alias shows our own users
  {
    kdb::TAttachment db;
    db.Connect(Login(server.Connection(dst), "KELMORIA_TESTUSER", "geheim42"));
    EXPECT_EQ(Scalar(db, "select CURRENT_USER from RDB$DATABASE"), "KELMORIA_TESTUSER");
    kdb::TAttachment sec;
    sec.Connect(Login(server.Host() + ":security.db", server.AdminUser(), server.AdminPassword()));
    EXPECT_EQ(Scalar(sec, "select count(*) from SEC$USERS where SEC$USER_NAME = 'KELMORIA_TESTUSER'"), "1");
  }
  // The user lives in the server's security database, not in the test's folder, so it would
  // outlast this test on the shared server.
  svc.DeleteUser("KELMORIA_TESTUSER");
}

TEST(FirebirdTestServer, AnOwnServerStopsAndLeavesNothingBehind) {
  KELMORIA_REQUIRE_FIREBIRD_SERVER();
  auto& shared = TFirebirdTestServer::Get();
  // the folder of a test program that was killed is cleared by the next start
  const auto stale = shared.Folder().parent_path() / "999999999-abandoned";
  std::filesystem::create_directories(stale / "lock");
  auto own = TFirebirdTestServer::StartNew();
  EXPECT_FALSE(std::filesystem::exists(stale));
  EXPECT_TRUE(std::filesystem::exists(shared.Folder())) << "a living program's folder stays";
  EXPECT_NE(own->Port(), shared.Port());
  EXPECT_NE(own->AdminPassword(), shared.AdminPassword());
  // Read while the server still runs, for the checks after Stop.
  pid_t pid = own->Pid();
  auto folder = own->Folder();
  int port = own->Port();
  ASSERT_TRUE(std::filesystem::exists(folder / "security3.fdb"));
  own->Stop();
  // A second Stop must do nothing.
  own->Stop();
  EXPECT_FALSE(own->Running());
  // Signal 0 only asks whether the process exists. A child that has exited but was not waited for
  // still counts as existing, so this also shows that it was reaped.
  EXPECT_NE(::kill(pid, 0), 0) << "server process still there";
  EXPECT_FALSE(std::filesystem::exists(folder));
  EXPECT_TRUE(ListeningAddresses(port).empty());
  // the shared one is unaffected
  EXPECT_TRUE(shared.Running());
}
