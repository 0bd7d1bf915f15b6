// The automation interface end to end: the client class starts the
// converter as its child and talks to it over JSON lines.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>

#include "CadopusClient.h"
#include "FakeConversionService.h"
#include "Registry.h"
#include "SampleDrawing.h"
#include "TestEnvironment.h"
#include "UnitConfig.h"
#include "UnitCadopus.h"
#include "ClientModuleUnit1.h"

namespace kelmoria::cadopus {
namespace {

using testing::TFakeConversionService;

struct TAutomationFixture : ::testing::Test {
  TFakeConversionService service;
  std::vector<std::string> finished;
  int closed = 0;
  std::string drawing;

  void SetUp() override {
    TqvoConfig::WriteRegString(registry::THive::HKEY_LOCAL_MACHINE, kKeyCadopus, "ServiceHost", service.Address());
    service.Dump = testing::kSampleDump;
    drawing = (kelmoria::testing::TempDir() / "Büro.dxf").string();
    kelmoria::testing::WriteFile(drawing, "0\nEOF\n");
  }
  void Connect(TCadopusClient& c) {
    c.OnCadopusFinished = [this](const std::string& b) { finished.push_back(b); };
    c.OnCadopusClosed = [this] { ++closed; };
  }
  bool WaitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      QThread::msleep(5);
    }
    return done();
  }
};

TEST_F(TAutomationFixture, CallReturnsAtOnceAndTheBlockFollows) {
  TCadopusClient client(QStringLiteral(CADOPUS_SCRIPTED));
  Connect(client);
  ASSERT_TRUE(client.Start());
  client.Advise();
  EXPECT_EQ(client.Cadopus(drawing, true, "planer-token"), 0);
  EXPECT_TRUE(service.Calls().empty());  // the load waits for the timer
  ASSERT_TRUE(WaitFor([&] { return client.Process().state() == QProcess::NotRunning; }, 30000));
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_EQ(finished[0].rfind("<?xml", 0), 0u);
  EXPECT_NE(finished[0].find("<blockname>2D - Wände</blockname>"), std::string::npos);
  EXPECT_NE(finished[0].find("<text>Büro 1</text>"), std::string::npos);
  EXPECT_EQ(closed, 2);  // "Abbrechen", then the window's end
  EXPECT_EQ(service.Calls()[2].Params.at(0), "planer-token");
  EXPECT_EQ(client.Process().exitCode(), 0);
}

TEST_F(TAutomationFixture, WithoutASinkTheConversionRunsButNothingArrives) {
  TCadopusClient client(QStringLiteral(CADOPUS_SCRIPTED));
  Connect(client);
  ASSERT_TRUE(client.Start());
  EXPECT_EQ(client.Cadopus(drawing, false, ""), 0);
  client.Advise();  // too late: the window took the sink at the call
  ASSERT_TRUE(WaitFor([&] { return client.Process().state() == QProcess::NotRunning; }, 30000));
  EXPECT_FALSE(service.Calls().empty());
  EXPECT_TRUE(finished.empty());
  EXPECT_EQ(closed, 0);
}

TEST_F(TAutomationFixture, TheProgramAnswersTheCallBeforeItLoads) {
  // the program itself: the call comes back before the converter looks at
  // the (missing) file
  TCadopusClient client(QStringLiteral(CADOPUS_PROGRAM));
  ASSERT_TRUE(client.Start());
  client.Advise();
  QElapsedTimer t;
  t.start();
  EXPECT_EQ(client.Cadopus((kelmoria::testing::TempDir() / "fehlt.dwg").string(), true, ""), 0);
  EXPECT_LT(t.elapsed(), 5000);
  EXPECT_TRUE(service.Calls().empty());
  client.Process().kill();
  client.Process().waitForFinished(5000);
}

// A living process, not a zombie waiting to be reaped.
bool Alive(qint64 aPid) {
  std::ifstream stat("/proc/" + std::to_string(aPid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const auto pos = line.rfind(')');
  return pos != std::string::npos && pos + 2 < line.size() && line[pos + 2] != 'Z';
}

TEST_F(TAutomationFixture, ReleasingTheClientLeavesTheConverterRunning) {
  // the planner frees its client after the first block; the converter's
  // window must stay until the user closes it
  qint64 pid = 0;
  {
    auto client = std::make_unique<TCadopusClient>(QStringLiteral(CADOPUS_PROGRAM));
    Connect(*client);
    ASSERT_TRUE(client->Start());
    client->Advise();
    EXPECT_EQ(client->Cadopus((kelmoria::testing::TempDir() / "fehlt.dwg").string(), true, ""), 0);
    pid = client->Process().processId();
  }
  ASSERT_GT(pid, 0);
  WaitFor([] { return false; }, 500);
  EXPECT_TRUE(Alive(pid));
  ::kill(static_cast<pid_t>(pid), SIGKILL);
  // once it ends, the released process object reaps it
  EXPECT_TRUE(WaitFor([&] { return !std::filesystem::exists("/proc/" + std::to_string(pid)); }, 10000));
}

TEST_F(TAutomationFixture, AConverterThatNeverAnswersIsEndedWithTheError) {
  const auto program = kelmoria::testing::TempDir() / "stumm.sh";
  kelmoria::testing::WriteFile(program.string(), "#!/bin/sh\nexec sleep 60\n");
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  qint64 pid = 0;
  {
    TCadopusClient client(QString::fromStdString(program.string()));
    ASSERT_TRUE(client.Start());
    pid = client.Process().processId();
    EXPECT_THROW(client.Cadopus(drawing, true, "", 300), std::runtime_error);
  }
  EXPECT_FALSE(Alive(pid));
}

// The protocol object alone: malformed lines are refused, the sink is
// taken at the call and cleared with the object.
struct TWindowDouble : ICadopusWindow {
  std::shared_ptr<ICadopusEvents> Events;
  bool Remote = false;
  std::vector<std::string> Calls;
  void SetEvents(std::shared_ptr<ICadopusEvents> e) override { Events = std::move(e); }
  void SetRemoteStarted() override { Remote = true; }
  void DoCadopus(const std::string& f, bool a2D, const std::string& t) override {
    Calls.push_back(f + (a2D ? "|2D|" : "|3D|") + t);
  }
};

TEST(AutomationProtocol, LinesAndSink) {
  TWindowDouble window;
  std::vector<std::string> out;
  {
    TCadopus server(window, [&](const std::string& l) { out.push_back(l); });
    server.HandleLine("kein json");
    server.HandleLine(R"({"op":"call","dispid":201,"aFileName":5,"a2DMode":true})");
    server.HandleLine("");
    EXPECT_EQ(out, (std::vector<std::string>{R"({"result":-2147467259})", R"({"result":-2147467259})"}));
    EXPECT_TRUE(window.Calls.empty());
    server.HandleLine(R"({"op":"call","dispid":201,"method":"Cadopus","aFileName":"a.dwg","a2DMode":false,"aToken":"t"})");
    EXPECT_EQ(window.Calls, std::vector<std::string>{"a.dwg|3D|t"});
    EXPECT_TRUE(window.Remote);
    EXPECT_EQ(window.Events, nullptr);  // no sink yet
    server.HandleLine(R"({"op":"advise"})");
    server.HandleLine(R"({"op":"call","dispid":201,"method":"Cadopus","aFileName":"b.dxf","a2DMode":true})");
    ASSERT_NE(window.Events, nullptr);
    window.Events->OnCadopusClosed();
    window.Events->OnCadopusFinished("<XML/>");
    EXPECT_EQ(out.back(), R"({"aqvoBlock":"<XML/>","dispid":201,"event":"OnCadopusFinished"})");
    EXPECT_EQ(out[out.size() - 2], R"({"dispid":202,"event":"OnCadopusClosed"})");
  }
  EXPECT_EQ(window.Events, nullptr);  // the released object takes the sink away
}

// At the program's end the window goes before the object: a call that
// still arrives fails, and the object's end leaves the window alone.
TEST(AutomationProtocol, ObjectOutlivesItsWindow) {
  auto window = std::make_unique<TWindowDouble>();
  std::vector<std::string> out;
  TCadopus server(*window, [&](const std::string& l) { out.push_back(l); });
  server.HandleLine(R"({"op":"advise"})");
  window.reset();
  server.DetachWindow();
  server.HandleLine(R"({"op":"call","dispid":201,"aFileName":"a.dwg","a2DMode":true})");
  EXPECT_EQ(out, std::vector<std::string>{R"({"dispid":201,"result":-2147467259})"});
}

}  // namespace
}  // namespace kelmoria::cadopus
