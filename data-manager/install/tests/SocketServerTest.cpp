// The socket-server service is started again only when this run stopped it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "SocketServer.h"
#include "TestEnvironment.h"

using namespace kelmoria::datamanager;

namespace {

// Plays a service whose state follows the calls: a successful stop leaves it stopped and a start
// sets it running, while a failed stop changes nothing. Only stop and start are recorded, not the
// queries.
struct TFakeServices : IServiceControl {
  bool exists = true;
  TServiceState state = TServiceState::Running;
  bool stopWorks = true;
  std::vector<std::string> calls;
  bool ServiceExists(const std::string&) override { return exists; }
  TServiceState ServiceQueryStatus(const std::string&) override { return state; }
  bool ServiceStop(const std::string& n) override {
    calls.push_back("stop " + n);
    if (stopWorks) state = TServiceState::Stopped;
    return stopWorks;
  }
  bool ServiceStart(const std::string& n) override {
    calls.push_back("start " + n);
    state = TServiceState::Running;
    return true;
  }
};

}  // namespace

TEST(SocketServerTest, StopAndRestartByState) {
  // A missing, stopped or paused service needs no stop, which counts as success and leads to no
  // start later. Running and pending states are stopped and started again. When the stop fails, no
  // start follows, since this run did not stop the service.
  const struct {
    bool exists;
    TServiceState state;
    bool stopWorks;
    bool stopResult;
    std::vector<std::string> calls;
  } cases[] = {
      {false, TServiceState::Running, true, true, {}},
      {true, TServiceState::Stopped, true, true, {}},
      {true, TServiceState::Paused, true, true, {}},
      {true, TServiceState::Running, true, true, {"stop s", "start s"}},
      {true, TServiceState::StartPending, true, true, {"stop s", "start s"}},
      {true, TServiceState::ContinuePending, true, true, {"stop s", "start s"}},
      {true, TServiceState::Running, false, false, {"stop s"}},
  };
  for (const auto& c : cases) {
    TFakeServices fake;
    fake.exists = c.exists;
    fake.state = c.state;
    fake.stopWorks = c.stopWorks;
    TSocketServerGuard guard(fake, "s");
    EXPECT_EQ(guard.StopSocketServer(), c.stopResult);
    // Restarting reports success in each case, including those where it had nothing to start.
    EXPECT_TRUE(guard.RestartSocketServer());
    EXPECT_EQ(fake.calls, c.calls) << static_cast<int>(c.state);
  }
}

TEST(SocketServerTest, SystemctlIsAskedForStateAndActions) {
  // a stand-in systemctl that records its calls and answers from a file
  namespace fs = std::filesystem;
  const fs::path dir = kelmoria::testing::TempDir() / "bin";
  fs::create_directories(dir);
  const fs::path log = dir / "calls.log";
  const fs::path script = dir / "systemctl";
  // The patterns are tried in order against the joined arguments. Queries print "loaded" or the
  // content of the state file, and stop and start rewrite that file, so a later query sees the
  // effect of an earlier action.
  std::ofstream(script) << "#!/bin/sh\necho \"$@\" >> '" << log.string() << "'\n"
                        << "case \"$*\" in\n"
                        << "  *LoadState*) echo loaded ;;\n"
                        << "  *ActiveState*) cat '" << (dir / "state").string() << "' ;;\n"
                        << "  stop*) echo inactive > '" << (dir / "state").string() << "' ;;\n"
                        << "  start*) echo active > '" << (dir / "state").string() << "' ;;\n"
                        << "esac\n";
  // The script must be executable, as it is run in place of the real program.
  fs::permissions(script, fs::perms::owner_all);
  std::ofstream(dir / "state") << "active\n";
  TSystemdServiceControl control(script.string());
  TSocketServerGuard guard(control, "katalia-server.service");
  EXPECT_EQ(control.ServiceQueryStatus("katalia-server.service"), TServiceState::Running);
  EXPECT_TRUE(guard.StopSocketServer());
  EXPECT_EQ(control.ServiceQueryStatus("katalia-server.service"), TServiceState::Stopped);
  EXPECT_TRUE(guard.RestartSocketServer());
  EXPECT_EQ(control.ServiceQueryStatus("katalia-server.service"), TServiceState::Running);
  std::ifstream in(log);
  std::string all((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(all.find("stop katalia-server.service"), std::string::npos);
  EXPECT_NE(all.find("start katalia-server.service"), std::string::npos);

  // If the program can't be run, the service counts as not existing. Its state is given as
  // StartPending and not as Stopped, so a failed query is not mistaken for a service that is down.
  TSystemdServiceControl missing((dir / "no-such-program").string());
  EXPECT_FALSE(missing.ServiceExists("x"));
  EXPECT_EQ(missing.ServiceQueryStatus("x"), TServiceState::StartPending);
}
