// Conversions from eight workstations at once, each a process of its own
// on the tests' private Firebird server: every conversion draws its number
// as the wizard does, and a number another workstation took meanwhile
// gives way to the next free one.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "ArtikelZeilenSupport.h"
#include "FirebirdTestServer.h"
#include "OrdersTestSupport.h"
#include "UnitDMVZ.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;
using kelmoria::testing::TFirebirdTestServer;
using H = registry::THive;
namespace fs = std::filesystem;

namespace {

class WandelnServerTest : public OrdersDbTest {};

TEST_F(WandelnServerTest, EightWorkstationsConvertAtOnceWithDistinctNumbersAndEveryLine) {
  KELMORIA_REQUIRE_FIREBIRD_SERVER();
  constexpr int kWorkstations = 8, kEach = 15;
  TRecordingDialogs dialogs;
  ArtikelZeilen(*dm_, dialogs, "v1", {{"a1", 2}, {"a2", 3}, {"a3", 1}});  // a3: a parts list of two components
  const std::string zeilenJeAngebot = Q("select count(*) from T_VORGANGSZEILEN where VORGANG_ID='v1'");
  ASSERT_EQ(zeilenJeAngebot, "5");
  // the quotes of each workstation, copies of v1 under its matchcode
  std::vector<std::string> kopien;
  for (int w = 0; w < kWorkstations; ++w)
    for (int i = 0; i < kEach; ++i) {
      const std::string nr = "Q-" + std::to_string(w) + "-" + std::to_string(100 + i);
      kopien.push_back("execute procedure P_COPY_VORGANG_KOMPLETT(null, 'v1', -1, '" + nr + "', 'N', 'N', 'N')");
      kopien.push_back("update T_VORGANG set MATCHCODE='PLATZ" + std::to_string(w) + "' where VORGANGSNUMMER='" + nr +
                       "'");
    }
  Exec(tenant_, kopien);
  dm_.reset();  // the server alone has the file from here on

  auto& server = TFirebirdTestServer::Get();
  TqvoConfig::WriteRegString(H::HKEY_LOCAL_MACHINE, kKeyKelmoria5, "DB_SALES_USER", server.AdminUser());
  TqvoConfig::WriteRegString(H::HKEY_LOCAL_MACHINE, kKeyKelmoria5, "DB_SALES_PASSWORD", server.AdminPassword());
  const std::string connection = server.Connection(tenant_);
  const auto start = std::chrono::duration_cast<std::chrono::milliseconds>(
                         (std::chrono::system_clock::now() + std::chrono::seconds(3)).time_since_epoch())
                         .count();
  std::vector<pid_t> pids;
  for (int w = 0; w < kWorkstations; ++w) {
    const fs::path out = kelmoria::testing::TempDir() / ("platz" + std::to_string(w) + ".txt");
    const std::string matchcode = "PLATZ" + std::to_string(w), at = std::to_string(start);
    const pid_t pid = fork();
    if (pid == 0) {
      const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0) _exit(121);
      dup2(fd, 1);
      dup2(fd, 2);
      execl(KELMORIA_WANDELN_PROBE, KELMORIA_WANDELN_PROBE, connection.c_str(), matchcode.c_str(), at.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    ASSERT_GT(pid, 0);
    pids.push_back(pid);
  }
  for (int w = 0; w < kWorkstations; ++w) {
    int status = 0;
    waitpid(pids[w], &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "workstation " << w << ": "
        << kelmoria::testing::ReadFile(kelmoria::testing::TempDir() / ("platz" + std::to_string(w) + ".txt"));
  }

  const auto onServer = [&](const std::string& sql) {
    db::TAttachment a;
    a.Connect({connection, server.AdminUser(), server.AdminPassword(), "", "ISO8859_1"});
    db::TTransaction t(&a);
    t.Start();
    db::TStatement st(&t, sql);
    std::string v = st.Open() ? blanks::TrimRight(st.Field(0).AsString()) : std::string();
    st.Close();
    t.Commit();
    return v;
  };
  const std::string made = std::to_string(kWorkstations * kEach);
  EXPECT_EQ(onServer("select count(*) || '/' || count(distinct VORGANGSNUMMER) from T_VORGANG where VORGANGSART=-3"),
            made + "/" + made);
  // every source converted once, with every line, each target line naming its own source line
  EXPECT_EQ(onServer("select count(*) from T_VORGANG where MATCHCODE starting with 'PLATZ' and VORGANGSART=-1 and "
                     "VORGANGSSTATUS=2"),
            made);
  EXPECT_EQ(onServer("select count(*) from T_VORGANGSZEILEN z join T_VORGANG v on v.ID=z.VORGANG_ID join "
                     "T_VORGANGSZEILEN q on q.ID=z.ZEILENFOLGE join T_VORGANG qv on qv.ID=q.VORGANG_ID where "
                     "v.VORGANGSART=-3 and qv.MATCHCODE=v.MATCHCODE"),
            std::to_string(kWorkstations * kEach * 5));
  EXPECT_EQ(onServer("select count(*) from (select z.ZEILENFOLGE from T_VORGANGSZEILEN z join T_VORGANG v on "
                     "v.ID=z.VORGANG_ID where v.VORGANGSART=-3 group by z.ZEILENFOLGE having count(*) > 1)"),
            "0");
  // one address copy per target, none left from a refused try
  EXPECT_EQ(onServer("select count(*) from T_ADR a join T_VORGANG v on v.ID=a.VORGANG_ID where v.VORGANGSART=-3"), made);
  EXPECT_EQ(onServer("select count(*) from T_ADR where VORGANG_ID is not null and VORGANG_ID not in (select ID from "
                     "T_VORGANG)"),
            "0");
}

}  // namespace
