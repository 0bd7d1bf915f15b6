// The planning-only services: counting the running copies of the program
// (with a second live copy of this test program), emptying the working
// documents only as the last copy, and deleting one working document.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "MasterdataTestSupport.h"
#include "UnitTelefonliste.h"

extern char** environ;

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

// Run by the second copy only: waits until its input closes.
TEST(ProgramInstancesHelper, WaitsForItsInputToClose) {
  if (!std::getenv("KELMORIA_INSTANCE_HELPER")) GTEST_SKIP() << "only as the second copy";
  char c;
  while (::read(0, &c, 1) > 0) {
  }
}

// A second copy of this program, alive until the object goes.
class TSecondCopy {
 public:
  TSecondCopy() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.emplace_back("KELMORIA_INSTANCE_HELPER=1");
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string filter = "--gtest_filter=ProgramInstancesHelper.*";
    char* argv[] = {self.data(), filter.data(), nullptr};
    if (posix_spawn(&pid_, self.c_str(), &actions, nullptr, argv, envp.data()) != 0) throw std::runtime_error("spawn");
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[0]);
    input_ = fds[1];
  }
  ~TSecondCopy() { Stop(); }
  void Stop() {
    if (pid_ <= 0) return;
    ::close(input_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
};

int WaitForCount(int wanted) {
  int n = 0;
  for (int i = 0; i < 200; ++i) {
    n = TDMMain::CountProgramInstances();
    if (n == wanted) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return n;
}

TEST(ProgramInstances, CountsTheLiveCopiesOfThisProgram) {
  EXPECT_EQ(TDMMain::CountProgramInstances(), 1);
  {
    TSecondCopy second;
    EXPECT_EQ(WaitForCount(2), 2);
  }
  EXPECT_EQ(TDMMain::CountProgramInstances(), 1) << "an ended copy is not counted";
  EXPECT_EQ(CountProcessesNamed(""), 0);
  EXPECT_EQ(CountProcessesNamed("kein-solches-programm"), 0);
  // the name compares in upper case
  std::string own = OwnExecutableName();
  for (char& c : own) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(CountProcessesNamed(own), 1);
}

class PlanungsdatenTest : public MasterdataDbTest {
 protected:
  void SetUp() override {
    MasterdataDbTest::SetUp();
    Exec(tenant_, {"insert into T_PROJ (ID, PROJ_IDENT, ARCHIV) values ('p1', 'qvo_nimbo', 'N')",
                   "insert into T_VORGANG (ID, PROJ_ID, VORGANGSART, VORGANGSNUMMER, ARCHIV) values ('v1', 'p1', 1, "
                   "'A-1', 'N')",
                   "insert into T_VORGANG (ID, PROJ_ID, VORGANGSART, VORGANGSNUMMER, ARCHIV) values ('v2', 'p1', 1, "
                   "'A-2', 'N')",
                   "insert into T_VORGANGSZEILEN (ID, VORGANG_ID) values ('z1', 'v1')",
                   "insert into T_VORGANGSZEILEN (ID, VORGANG_ID) values ('z2', 'v2')",
                   "insert into T_VORGANG_MWST (ID, VORGANG_ID, MWST) values ('m1', 'v1', 19)",
                   "insert into T_PROJ_KONDITIONEN (ID, PROJ_ID) values ('k1', 'p1')"});
  }
  std::string Counts() {
    return Q("select (select count(*) from T_VORGANG) || '/' || (select count(*) from T_VORGANGSZEILEN) || '/' || "
             "(select count(*) from T_VORGANG_MWST) || '/' || (select count(*) from T_PROJ_KONDITIONEN) from "
             "RDB$DATABASE");
  }
};

TEST_F(PlanungsdatenTest, EmptiedOnlyByTheLastCopyInThePlanningOnlyMode) {
  dm_->ClearPlanungsdaten();
  EXPECT_EQ(Counts(), "2/2/1/1") << "sales mode";
  qvoConfig->ForceSalesLight = true;
  {
    TSecondCopy second;
    ASSERT_EQ(WaitForCount(2), 2);
    dm_->ClearPlanungsdaten();
    EXPECT_EQ(Counts(), "2/2/1/1") << "another copy still runs";
  }
  ASSERT_EQ(WaitForCount(1), 1);
  dm_->ClearPlanungsdaten();
  EXPECT_EQ(Counts(), "0/0/0/0");
  EXPECT_EQ(Q("select count(*) from T_PROJ"), "1") << "the fixed project stays";
  EXPECT_FALSE(dm_->IBTransaction1.Active());
}

TEST_F(PlanungsdatenTest, DeletingOneWorkingDocument) {
  dm_->DeleteVorgang("v1");
  EXPECT_EQ(Counts(), "2/2/1/1") << "does nothing in sales mode";
  qvoConfig->ForceSalesLight = true;
  dm_->DeleteVorgang("   ");
  EXPECT_EQ(Counts(), "2/2/1/1");
  dm_->DeleteVorgang(" v1 ");
  EXPECT_EQ(Counts(), "1/1/0/1");
  EXPECT_EQ(Q("select ID from T_VORGANG"), "v2");
}

}  // namespace
