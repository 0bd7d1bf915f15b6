/*
 * Checks how the module manages its database connections, settings and short names, rather than
 * the contents of its answers. A request borrows a connection to the manufacturer's database and
 * gives it back when it ends, also on failure, which shows as equal total and free counts.
 * Connections are shared by all modules with the same settings and path, and KeepUnused decides
 * how long they outlive the last module. That period is shared state, so the sharing test sets it
 * back to zero before it ends. The last test uses a server that never answers to prove that a
 * hanging open does not block other sessions.
 */
#include "KataliaTestBase.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "Database.h"

namespace kelmoria::katalia::testing {
namespace {

class ModuleTest : public TKataliaTest {};

TEST_F(ModuleTest, RepeatedRequestsReuseOneConnectionAndGiveItBack) {
  std::string serie;
  // The spellings differ only in case and must all lead to the one file kel.fdb; a connection per
  // spelling would make the count below larger than 1.
  for (const char* id : {"KEL", "KEL", "kel", "KeL"}) {
    ASSERT_TRUE(module_->ocdGetSerie(id, "BUERO", "DE", serie).Ok()) << id;
    EXPECT_FALSE(serie.empty());
  }
  EXPECT_EQ(module_->ConnectionCount(), 1u);
  EXPECT_EQ(module_->FreeConnectionCount(), 1u);
  EXPECT_EQ(module_->ConnectionAt(0)->Database, (data_ / "ocd" / "kel.fdb").string());
}

TEST_F(ModuleTest, ManufacturerListOverTenDatabasesLeavesTenFreeConnections) {
  // Eight new databases join KEL and MINI from the fixture, which gives the ten expected below.
  for (int i = 0; i < 8; ++i)
    fixture::CreateManufacturerDatabase(data_, {"M" + std::to_string(i), "S" + std::to_string(i), 29, false});
  std::string xml;
  ASSERT_TRUE(module_->ocdGetManufacturerDB15(xml).Ok());
  EXPECT_EQ(module_->ConnectionCount(), 10u);
  EXPECT_EQ(module_->FreeConnectionCount(), 10u);
  ASSERT_TRUE(module_->ocdGetManufacturerDB15(xml).Ok());
  // The second run has to find all ten connections again instead of adding to them.
  EXPECT_EQ(module_->ConnectionCount(), 10u);
}

// Only installed manufacturers open: ids that name other files are refused.
TEST_F(ModuleTest, ManufacturerIdsOutsideTheCatalogueFolderAreRefused) {
  // a real database one level up that a crafted id could reach
  fixture::CreateManufacturerDatabase(data_ / "geheim", {"ZIEL", "ZI", 29, false});
  // Some of these ids would lead to a real file if they were simply joined to the folder: the
  // first to the database created above, "kel/../kel" to the installed kel.fdb. They are refused
  // with the same message as FEHLT, which is a plain name that is not installed. "langename9" has
  // ten characters.
  const char* ids[] = {
      "../geheim/ocd/ziel", "..",   "kel/../kel", "ocd\\kel", "/etc/passwd", "kel:x", "", "FEHLT", "kel.fdb",
      "langename9",         "k\nel"};
  for (const char* id : ids) {
    std::string serie = "alt";
    TOcdResult r = module_->ocdGetSerie(id, "BUERO", "DE", serie);
    EXPECT_FALSE(r.Ok()) << id;
    EXPECT_NE(r.Message.find("nicht installiert"), std::string::npos) << id << ": " << r.Message;
    // The out text is cleared on refusal too, so a caller cannot take "alt" for an answer.
    EXPECT_EQ(serie, "") << id;
  }
  EXPECT_EQ(module_->ConnectionCount(), 0u);
}

TEST_F(ModuleTest, DatabaseThatCannotBeOpenedFailsTwiceWithTheSameKeptConnection) {
  // The name is a proper one and the file exists, so the id is accepted and the failure comes only
  // when the database is opened.
  kelmoria::testing::WriteFile(data_ / "ocd" / "kaputt.fdb", "keine Datenbank");
  std::string serie;
  TOcdResult first = module_->ocdGetSerie("KAPUTT", "BUERO", "DE", serie);
  TOcdResult second = module_->ocdGetSerie("KAPUTT", "BUERO", "DE", serie);
  EXPECT_FALSE(first.Ok());
  EXPECT_FALSE(first.Message.empty());
  EXPECT_EQ(first.Message, second.Message);
  // The count of 1 after two failures shows that the unopened connection goes back to the free
  // ones and is tried again; otherwise each failing request would add another.
  ASSERT_EQ(module_->ConnectionCount(), 1u);
  EXPECT_EQ(module_->FreeConnectionCount(), 1u);
  EXPECT_FALSE(module_->ConnectionAt(0)->Attachment.Connected());
}

TEST_F(ModuleTest, FailingBuilderFreesItsQueriesAndTheConnection) {
  std::string xml;
  // series LAGER holds a relation column that is no bzip2
  TOcdResult r = module_->ocdGetArticleRelationObj("KEL", "LAGER", 99, xml);
  EXPECT_FALSE(r.Ok());
  EXPECT_FALSE(r.Message.empty());
  EXPECT_EQ(xml, "");
  ASSERT_EQ(module_->ConnectionCount(), 1u);
  EXPECT_EQ(module_->FreeConnectionCount(), 1u);
  // Queries left behind on a connection would still be there for the next borrower, so the failing
  // path has to empty the list before giving the connection back.
  EXPECT_TRUE(module_->ConnectionAt(0)->Queries.empty());
  // and the next request goes through on it
  EXPECT_TRUE(module_->ocdGetArticleRelationObj("KEL", "BUERO", 1, xml).Ok());
  EXPECT_NE(xml.find("VOR_BREITE"), std::string::npos);
}

TEST_F(ModuleTest, CatalogueConnectionsOnlyRead) {
  std::string serie;
  ASSERT_TRUE(module_->ocdGetSerie("KEL", "BUERO", "DE", serie).Ok());
  // ConnectionAt gives read access only. The cast is needed because the statement below works on
  // the connection's own transaction.
  auto& c = const_cast<TOcdConnection&>(*module_->ConnectionAt(0));
  const auto& p = c.Transaction.Params();
  EXPECT_TRUE(p.ReadOnly);
  EXPECT_EQ(p.Isolation, db::TIsolation::ReadCommitted);
  EXPECT_FALSE(p.Wait);
  // The update is valid SQL, so the exception comes from running it in a read-only transaction.
  db::TStatement st(&c.Transaction, "update SERIES set SVERSION = 'x'");
  EXPECT_THROW(st.Execute(), db::EDatabaseError);
}

TEST_F(ModuleTest, ReadOnlyLoginIsUsedWhereConfigured) {
  using registry::THive;
  // Both logins are configured here, and the one for reading must win over DBUser.
  TqvoConfig::WriteRegString(THive::HKEY_LOCAL_MACHINE, kKeyKatalia, "DBUser", "QVO_ADMIN");
  TqvoConfig::WriteRegString(THive::HKEY_LOCAL_MACHINE, kKeyKatalia, "DBReadUser", "KATALIA_LESER");
  // The line break at the end of the file is not part of the password, as the check of s.Password
  // shows.
  kelmoria::testing::WriteFile(kelmoria::testing::TempDir() / "pw", "geheim\n");
  TqvoConfig::WriteRegString(THive::HKEY_LOCAL_MACHINE, kKeyKatalia, "DBReadPasswordFile",
                             (kelmoria::testing::TempDir() / "pw").string());
  TKataliaSettings s = TKataliaSettings::FromRegistry();
  EXPECT_EQ(s.User, "KATALIA_LESER");
  EXPECT_EQ(s.Password, "geheim");
  EXPECT_EQ(s.Server, "");
  // the reader may select what the server needs, nothing more
  auto m = TModulePtr(new TWeb_OCD(s));
  std::string serie;
  ASSERT_TRUE(m->ocdGetSerie("KEL", "BUERO", "DE", serie).Ok());
  EXPECT_FALSE(serie.empty());
  auto& c = const_cast<TOcdConnection&>(*m->ConnectionAt(0));
  // This transaction is not read-only, unlike those the module uses. The update must therefore
  // fail on the rights of the login and not on the kind of transaction.
  db::TTransaction writer(&c.Attachment, {db::TIsolation::ReadCommitted, false, 0, false});
  writer.Start();
  db::TStatement st(&writer, "update SERIES set SVERSION = 'x'");
  EXPECT_THROW(st.Execute(), db::EDatabaseError);
}

TEST_F(ModuleTest, ConfiguredServerIsAskedInsteadOfTheEmbeddedEngine) {
  TKataliaSettings s;
  s.Server = "127.0.0.1/1";  // nobody listens there
  auto m = TModulePtr(new TWeb_OCD(s));
  std::string serie;
  EXPECT_FALSE(m->ocdGetSerie("KEL", "BUERO", "DE", serie).Ok());
  // The failed connection stays in the list, which makes the parameters it was opened with
  // available to the checks below.
  ASSERT_EQ(m->ConnectionCount(), 1u);
  // With a server set, the database name is the server, a colon and the full local path of the
  // file.
  EXPECT_EQ(m->ConnectionAt(0)->Attachment.Params().Database, "127.0.0.1/1:" + (data_ / "ocd" / "kel.fdb").string());
  EXPECT_EQ(m->ConnectionAt(0)->Attachment.Params().Charset, "UTF8");
}

TEST_F(ModuleTest, EmptyVersionTableReadsAsVersionZero) {
  {
    // The inner block closes this attachment before the module opens the same file.
    db::TAttachment att;
    att.Connect({(data_ / "ocd" / "mini.fdb").string(), "SYSDBA", {}, {}, "UTF8"});
    att.ExecuteImmediate("delete from VERSION");
  }
  std::string serie;
  ASSERT_TRUE(module_->ocdGetSerie("MINI", "EINS", "DE", serie).Ok());
  // below 27 there is no twentieth field
  EXPECT_EQ(std::count(serie.begin(), serie.end(), ';'), 19);
  // DatabaseVersion needs a borrowed connection, so it is called inside WithManufacturer, which
  // lends one for the length of the callback.
  module_->WithManufacturer("MINI", [&](TOcdConnection& c) { EXPECT_EQ(module_->DatabaseVersion(c), 0); });
}

TEST_F(ModuleTest, ShortNamePlaceholderGivesWayToTheRealShortName) {
  std::string list;
  ASSERT_TRUE(module_->ocdGetManufacturer(list).Ok());
  // The line list knows no short names, so it records the id in their place. FindShortName only
  // looks at what has been recorded, which is why "ke" is not found yet.
  EXPECT_EQ(module_->FindShortName("KEL"), "KEL");
  EXPECT_EQ(module_->FindShortName("ke"), "");
  // the lookup runs the manufacturer list, whose real short names now win
  EXPECT_EQ(module_->ResolveShortName("ke"), "KEL");
  EXPECT_EQ(module_->ResolveShortName("MI"), "MINI");
  // The real short name KE has replaced the placeholder, so the id is no longer found as a short
  // name.
  EXPECT_EQ(module_->FindShortName("KEL"), "");
  EXPECT_EQ(module_->ResolveShortName("NIRGENDS"), "");
  // a real short name stays once recorded
  module_->RecordShortName("KEL", "ANDERS");
  EXPECT_EQ(module_->FindShortName("ANDERS"), "");
}

// Connections belong to the database, not to a session: one session's
// connection serves the next, a second one is made only while the first is
// busy, and they close when the last session goes.
TEST_F(ModuleTest, SessionsShareTheConnectionsOfADatabase) {
  auto other = NewModule();
  std::string serie;
  ASSERT_TRUE(module_->ocdGetSerie("KEL", "BUERO", "DE", serie).Ok());
  ASSERT_TRUE(other->ocdGetSerie("KEL", "BUERO", "DE", serie).Ok());
  ASSERT_EQ(other->ConnectionCount(), 1u);
  EXPECT_EQ(other->ConnectionAt(0), module_->ConnectionAt(0));
  // The callback holds the first connection for as long as it runs, so the request of the other
  // session has to open a second one. That one is already free again when it is counted, which
  // leaves one free of two.
  module_->WithManufacturer("KEL", [&](TOcdConnection& busy) {
    ASSERT_TRUE(other->ocdGetSerie("KEL", "BUERO", "DE", serie).Ok());
    EXPECT_EQ(other->ConnectionCount(), 2u);
    EXPECT_NE(other->ConnectionAt(1), &busy);
    EXPECT_EQ(other->FreeConnectionCount(), 1u);
  });
  EXPECT_EQ(module_->FreeConnectionCount(), 2u);
  const std::string path = (data_ / "ocd" / "kel.fdb").string();
  const TOcdConnection* first = module_->ConnectionAt(0);
  // The other session still uses the database, so both connections must survive this; only its own
  // reset below brings the count to 0.
  module_.reset();
  EXPECT_EQ(TOcdDatabase::Shared(TKataliaSettings::FromRegistry(), path)->Count(), 2u);
  other.reset();
  EXPECT_EQ(TOcdDatabase::Shared(TKataliaSettings::FromRegistry(), path)->Count(), 0u);
  // kept for the next clients when asked to
  TOcdDatabase::KeepUnused(std::chrono::seconds(60));
  // With a keeping time of 60 seconds, the connection outlives the module that opened it, and the
  // next module must receive the very same object.
  module_ = NewModule();
  ASSERT_TRUE(module_->ocdGetSerie("KEL", "BUERO", "DE", serie).Ok());
  first = module_->ConnectionAt(0);
  module_.reset();
  auto next = NewModule();
  ASSERT_TRUE(next->ocdGetSerie("KEL", "BUERO", "DE", serie).Ok());
  EXPECT_EQ(next->ConnectionAt(0), first);
  // The time is set back before the last module goes, so that its connection is closed at once and
  // does not carry over into later tests.
  TOcdDatabase::KeepUnused(std::chrono::seconds(0));
  next.reset();
  EXPECT_EQ(TOcdDatabase::Shared(TKataliaSettings::FromRegistry(), path)->Count(), 0u);
}

// A database server that takes connections and never answers: opening a
// database on it hangs until the test lets it go.
class TSilentServer {
 public:
  // The port is left at 0, so the system picks a free one, and getsockname then tells which;
  // Address needs it.
  TSilentServer() {
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    ::listen(listen_, 8);
    thread_ = std::thread([this] {
      while (!stop_) {
        // The wait is limited to 20 ms so that the loop looks at stop_ regularly; an accept
        // without it could block forever and Release could not join the thread.
        pollfd p{listen_, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        int fd = ::accept(listen_, nullptr, nullptr);
        // The socket is kept open on purpose. Closing it would end the client's attempt at once
        // instead of leaving it waiting.
        if (fd >= 0) accepted_.push_back(fd);
        taken_ = true;
      }
    });
  }
  ~TSilentServer() { Release(); }
  // Can be called more than once: after the join the thread is no longer joinable, so the
  // destructor does nothing after an explicit call. The join comes before the sockets are closed
  // because the thread is the one that fills accepted_, which has no lock.
  void Release() {
    if (thread_.joinable()) {
      stop_ = true;
      thread_.join();
      for (int fd : accepted_) ::close(fd);
      ::close(listen_);
    }
  }
  std::string Address() const { return "127.0.0.1/" + std::to_string(port_); }
  bool Taken() const { return taken_; }

 private:
  int listen_ = -1;
  std::uint16_t port_ = 0;
  std::thread thread_;
  std::atomic<bool> stop_{false}, taken_{false};
  std::vector<int> accepted_;
};

TEST_F(ModuleTest, OpeningADatabaseDoesNotHoldUpOtherSessions) {
  std::string serie;
  // Opens KEL before the slow client starts, so that the first request of the warm thread needs no
  // new connection while the second has to open MINI.
  ASSERT_TRUE(module_->ocdGetSerie("KEL", "BUERO", "DE", serie).Ok());
  TSilentServer silent;
  TKataliaSettings s;
  s.Server = silent.Address();
  std::atomic<bool> slowDone{false};
  std::thread slow([&] {
    auto m = TModulePtr(new TWeb_OCD(s));
    std::string answer;
    EXPECT_FALSE(m->ocdGetSerie("KEL", "BUERO", "DE", answer).Ok());
    slowDone = true;
  });
  // Waits up to 5 seconds, 500 times 10 ms, until the server has taken the connection; only then
  // is the slow open known to be under way.
  for (int i = 0; i < 500 && !silent.Taken(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(silent.Taken());
  // a warm database and one opened now, while the other open hangs
  std::atomic<bool> warmDone{false};
  std::thread warm([&] {
    EXPECT_TRUE(module_->ocdGetSerie("KEL", "BUERO", "DE", serie).Ok());
    EXPECT_TRUE(module_->ocdGetSerie("MINI", "EINS", "DE", serie).Ok());
    warmDone = true;
  });
  for (int i = 0; i < 1000 && !warmDone; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // Both halves are needed: the warm requests are through, and the slow one is still hanging, so
  // they did not merely wait for it to end.
  EXPECT_TRUE(warmDone && !slowDone);
  // Letting the slow client go must come before its join, which would otherwise wait for an open
  // that gets no answer.
  silent.Release();
  slow.join();
  warm.join();
}

}  // namespace
}  // namespace kelmoria::katalia::testing
