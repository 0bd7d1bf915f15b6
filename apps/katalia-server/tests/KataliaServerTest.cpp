#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "CatalogueFixture.h"
#include "Katalia_TLB.h"
#include "RpcTransport.h"
#include "TestEnvironment.h"
#include "UnitConfig.h"
#include "Web_OCDSessionGuard.h"

namespace kelmoria::katalia {
namespace {

constexpr const char* kKeyKataliaSettings = "\\Software\\Tarvik\\Kelmoria5\\Katalia";

std::uint16_t FreePort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

class KataliaServerTest : public ::testing::Test {
 protected:
  void SetUp() override { fixture::InstallCatalogueFixture(kelmoria::testing::TempDir() / "daten"); }
  // Starts the daemon; the first line it writes (empty when it ended first)
  // and, in exitCode, how it ended when it wrote none.
  std::string Launch(std::vector<std::string> extra = {}, int* exitCode = nullptr) {
    port_ = FreePort();
    httpPort_ = FreePort();
    int out[2];
    if (::pipe(out) != 0) return {};
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      ::close(out[0]);
      std::vector<std::string> args = {KATALIA_SERVER, "--port", std::to_string(port_), "--http-port",
                                       std::to_string(httpPort_), "--max-request", "4096"};
      args.insert(args.end(), extra.begin(), extra.end());
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(KATALIA_SERVER, argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    FILE* f = ::fdopen(out[0], "r");
    char line[128] = "";
    const bool got = std::fgets(line, sizeof line, f) != nullptr;
    std::fclose(f);
    if (!got) {
      int status = 0;
      ::waitpid(pid_, &status, 0);
      pid_ = -1;
      if (exitCode) *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      return {};
    }
    return line;
  }
  void Start() {
    const std::string line = Launch();
    EXPECT_EQ(line, "bereit " + std::to_string(port_) + " " + std::to_string(httpPort_) + "\n");
  }
  int Stop() {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  void TearDown() override {
    if (pid_ > 0) Stop();
  }
  pid_t pid_ = -1;
  std::uint16_t port_ = 0, httpPort_ = 0;
};

TEST_F(KataliaServerTest, ServesBothTransportsAndKeepsServingAfterBadClients) {
  Start();
  const rpc::TRpcRequest serie{dispid::ocdGetSerie,
                               {std::string("KEL"), std::string("BUERO"), std::string("DE"), std::monostate{}}};
  rpc::TRpcTcpClient tcp("127.0.0.1", port_);
  rpc::TRpcHttpClient http("127.0.0.1", httpPort_);
  rpc::TRpcAnswer a = tcp.Call(serie);
  ASSERT_EQ(a.Code, 0) << a.Message;
  EXPECT_EQ(std::get<std::string>(a.Args[3]).rfind("\"1\";\"BUERO\";", 0), 0u);
  EXPECT_EQ(http.Call(serie), a);

  // oversized, unknown method, path characters, a client gone mid-request
  rpc::TRpcTcpClient bad("127.0.0.1", port_);
  EXPECT_EQ(rpc::DecodeAnswer(bad.Exchange(rpc::EncodeRequest({326, {std::string(5000, 'x'), std::monostate{}}}))).Code,
            rpc::kRpcBadRequest);
  EXPECT_EQ(tcp.Call({12345, {}}).Code, rpc::kRpcUnknownMethod);
  EXPECT_NE(
      tcp.Call({dispid::ocdGetSerie, {std::string("../../x"), std::string("B"), std::string("DE"), std::monostate{}}})
          .Code,
      0);
  {
    rpc::TRpcTcpClient gone("127.0.0.1", port_);
    gone.Connect();
  }
  EXPECT_EQ(tcp.Call(serie), a);
  EXPECT_EQ(http.Call(serie), a);
  EXPECT_EQ(Stop(), 0);
}

// Under load the daemon stops on SIGTERM by closing its connections, also
// the half-sent ones, and ends cleanly.
TEST_F(KataliaServerTest, StopsOnSigtermWhileClientsAreBusy) {
  Start();
  const rpc::TRpcRequest serie{dispid::ocdGetSerie,
                               {std::string("KEL"), std::string("BUERO"), std::string("DE"), std::monostate{}}};
  rpc::TRpcTcpClient idle("127.0.0.1", port_);
  idle.Connect();
  int half = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port_);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(half, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::send(half, "\x20\0\0\0Q", 5, MSG_NOSIGNAL), 5);
  std::atomic<int> answered{0}, ended{0};
  std::vector<std::thread> busy;
  for (int i = 0; i < 8; ++i) {
    busy.emplace_back([&, i] {
      try {
        std::unique_ptr<rpc::TRpcTcpClient> tcp;
        std::unique_ptr<rpc::TRpcHttpClient> http;
        if (i % 2)
          http = std::make_unique<rpc::TRpcHttpClient>("127.0.0.1", httpPort_);
        else
          tcp = std::make_unique<rpc::TRpcTcpClient>("127.0.0.1", port_);
        while (true) {
          if ((tcp ? tcp->Call(serie) : http->Call(serie)).Code == 0) ++answered;
        }
      } catch (const std::exception&) {
        ++ended;
      }
    });
  }
  while (answered < 50) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(Stop(), 0);
  for (auto& t : busy) t.join();
  EXPECT_EQ(ended, 8);
  ::close(half);
}

// Beyond loopback the daemon starts only with the installation's key, and
// serves a client only after it has given that key.
TEST_F(KataliaServerTest, BeyondLoopbackOnlyWithTheAccessKey) {
  int code = 0;
  EXPECT_EQ(Launch({"--bind", "0.0.0.0"}, &code), "");
  EXPECT_EQ(code, 2);
  const auto keyFile = kelmoria::testing::TempDir() / "katalia.key";
  TqvoConfig::WriteRegString(registry::THive::HKEY_LOCAL_MACHINE, kKeyKataliaSettings, "AccessKeyFile",
                             keyFile.string());
  EXPECT_EQ(Launch({"--bind", "0.0.0.0"}, &code), "");  // named, but not there
  EXPECT_EQ(code, 2);
  std::ofstream(keyFile) << "werkstatt-7f3a\n";
  ASSERT_NE(Launch({"--bind", "0.0.0.0"}), "");

  const rpc::TRpcRequest serie{dispid::ocdGetSerie,
                               {std::string("KEL"), std::string("BUERO"), std::string("DE"), std::monostate{}}};
  const rpc::TRpcRequest logon{dispid::tarvikSessionLogon, {std::string("werkstatt-7f3a"), std::string()}};
  rpc::TRpcTcpClient tcp("127.0.0.1", port_);
  rpc::TRpcHttpClient http("127.0.0.1", httpPort_);
  EXPECT_EQ(tcp.Call(serie).Code, kRpcAccessDenied);
  EXPECT_EQ(http.Call(serie).Code, kRpcAccessDenied);
  EXPECT_EQ(tcp.Call(logon).Code, 0);
  EXPECT_EQ(http.Call(logon).Code, 0);
  EXPECT_EQ(tcp.Call(serie).Code, 0);
  EXPECT_EQ(http.Call(serie).Code, 0);
  EXPECT_EQ(Stop(), 0);
}

// The help speaks the user's language.
TEST(KataliaServerHelpTest, HelpIsTranslated) {
  struct TCase {
    const char* language;
    const char* firstLine;
    const char* option;
  };
  const TCase cases[] = {
      {"de", "Aufruf: katalia-server", "Sekunden, in denen eine begonnene Anfrage vollständig sein muss"},
      {"en", "Usage: katalia-server", "seconds within which a begun request must be complete"},
  };
  for (const auto& c : cases) {
    std::string command = std::string("LANGUAGE=") + c.language + " " + KATALIA_SERVER + " --help";
    FILE* p = ::popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[512];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    EXPECT_EQ(WEXITSTATUS(::pclose(p)), 0) << c.language;
    EXPECT_EQ(out.rfind(c.firstLine, 0), 0u) << c.language << ": " << out;
    EXPECT_NE(out.find(c.option), std::string::npos) << c.language;
    EXPECT_NE(out.find("--read-timeout"), std::string::npos) << c.language;
  }
}

}  // namespace
}  // namespace kelmoria::katalia
