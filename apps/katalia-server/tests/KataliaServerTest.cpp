/*
 * Starts the daemon as a child process and talks to it over real loopback sockets, partly through
 * the TCP and HTTP clients and partly through bare sockets that stay silent or stop halfway. The
 * fixture installs catalogue data, launches the daemon and copies its two ports, so a launch has
 * to come before a client is built. Tests then compare answers across both transports and read the
 * exit code to see how the daemon ended. The help test needs no running daemon: it calls the
 * program through a shell and reads its output.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "CatalogueFixture.h"
#include "KataliaDaemon.h"
#include "Katalia_TLB.h"
#include "RpcTransport.h"
#include "TestEnvironment.h"
#include "UnitConfig.h"
#include "Web_OCDSessionGuard.h"

namespace kelmoria::katalia {
namespace {

// The access-key test names the key file here before a launch; no command-line option in that test
// carries the path.
constexpr const char* kKeyKataliaSettings = "\\Software\\Tarvik\\Kelmoria5\\Katalia";

class KataliaServerTest : public ::testing::Test {
 protected:
  void SetUp() override { fixture::InstallCatalogueFixture(kelmoria::testing::TempDir() / "daten"); }
  std::string Launch(std::vector<std::string> extra = {}, int* exitCode = nullptr) {
    // Every launch caps requests at 4096, which is why the 5000-character string sent in the first
    // test counts as oversized.
    extra.insert(extra.begin(), {"--max-request", "4096"});
    // Launching again stops the previous daemon and picks new ports, so clients built for an
    // earlier launch can't be used afterwards.
    const std::string line = daemon_.Launch(extra, exitCode);
    port_ = daemon_.Port();
    httpPort_ = daemon_.HttpPort();
    return line;
  }
  void Start() {
    const std::string line = Launch();
    // Launch returns once this line has been read, so clients can connect without a sleep. The
    // newline belongs to the comparison because fgets keeps it.
    EXPECT_EQ(line, "bereit " + std::to_string(port_) + " " + std::to_string(httpPort_) + "\n");
  }
  int Stop() { return daemon_.Stop(); }
  // Its destructor stops a daemon that is still running, so a failed ASSERT that leaves the test
  // early leaves no child process behind.
  testing::TKataliaDaemon daemon_;
  std::uint16_t port_ = 0, httpPort_ = 0;
};

TEST_F(KataliaServerTest, ServesBothTransportsAndKeepsServingAfterBadClients) {
  Start();
  // The empty fourth argument is the slot for the result: the answer's text is read from Args[3].
  const rpc::TRpcRequest serie{dispid::ocdGetSerie,
                               {std::string("KEL"), std::string("BUERO"), std::string("DE"), std::monostate{}}};
  rpc::TRpcTcpClient tcp("127.0.0.1", port_);
  rpc::TRpcHttpClient http("127.0.0.1", httpPort_);
  rpc::TRpcAnswer a = tcp.Call(serie);
  ASSERT_EQ(a.Code, 0) << a.Message;
  // rfind with position 0 tests the start only, so 0 means the text begins with this prefix.
  EXPECT_EQ(std::get<std::string>(a.Args[3]).rfind("\"1\";\"BUERO\";", 0), 0u);
  EXPECT_EQ(http.Call(serie), a);

  // oversized, unknown method, path characters, a client gone mid-request
  rpc::TRpcTcpClient bad("127.0.0.1", port_);
  // Sent through a client of its own, so whatever the oversized request does to that connection,
  // tcp stays usable for the calls below.
  EXPECT_EQ(rpc::DecodeAnswer(bad.Exchange(rpc::EncodeRequest({326, {std::string(5000, 'x'), std::monostate{}}}))).Code,
            rpc::kRpcBadRequest);
  EXPECT_EQ(tcp.Call({12345, {}}).Code, rpc::kRpcUnknownMethod);
  EXPECT_NE(
      tcp.Call({dispid::ocdGetSerie, {std::string("../../x"), std::string("B"), std::string("DE"), std::monostate{}}})
          .Code,
      0);
  {
    // The block destroys this client right after it has connected, before the daemon is asked
    // again.
    rpc::TRpcTcpClient gone("127.0.0.1", port_);
    gone.Connect();
  }
  // The same two clients as at the start must still get the identical answer, after the refused
  // calls on tcp as well.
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
  // The length is given as 5 because the bytes contain zeros, which would end a C string early.
  ASSERT_EQ(::send(half, "\x20\0\0\0Q", 5, MSG_NOSIGNAL), 5);
  std::atomic<int> answered{0}, ended{0}, torn{0};
  std::vector<std::thread> busy;
  for (int i = 0; i < 8; ++i) {
    // i is captured by value since the loop goes on changing it; the counters are shared by
    // reference and outlive the threads through the join below.
    busy.emplace_back([&, i] {
      try {
        std::unique_ptr<rpc::TRpcTcpClient> tcp;
        std::unique_ptr<rpc::TRpcHttpClient> http;
        if (i % 2)
          http = std::make_unique<rpc::TRpcHttpClient>("127.0.0.1", httpPort_);
        else
          tcp = std::make_unique<rpc::TRpcTcpClient>("127.0.0.1", port_);
        // Left only by an exception, which a call throws once the daemon has closed the
        // connection. Each thread therefore adds exactly one to ended.
        while (true) {
          if ((tcp ? tcp->Call(serie) : http->Call(serie)).Code == 0) ++answered;
        }
      } catch (const std::exception& e) {
        ++ended;
        // an answer is sent whole or not begun
        if (std::string(e.what()).find("mitten in einer Nachricht") != std::string::npos) ++torn;
      }
    });
  }
  while (answered < 50) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // At least 50 answers have come back by now, so the signal meets clients in the middle of their
  // calls.
  EXPECT_EQ(Stop(), 0);
  for (auto& t : busy) t.join();
  EXPECT_EQ(ended, 8);
  EXPECT_EQ(torn, 0);
  ::close(half);
}

// A connection that sends nothing is closed after the idle time the
// option gives; the others are served as before.
TEST_F(KataliaServerTest, SilentConnectionsGoAfterTheIdleTime) {
  EXPECT_NE(Launch({"--idle-timeout", "1"}), "");
  int silent = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port_);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(silent, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  // Bounds the wait: if the daemon kept the connection open, recv would give -1 after 5 seconds
  // instead of blocking for good.
  timeval wait{5, 0};
  ::setsockopt(silent, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  const auto t0 = std::chrono::steady_clock::now();
  char c;
  EXPECT_EQ(::recv(silent, &c, 1, 0), 0) << "closed by the server";
  // 4 seconds leaves slack above the idle time of 1 second and stays below the 5 seconds of the
  // receive timeout.
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(4));
  ::close(silent);
  rpc::TRpcTcpClient tcp("127.0.0.1", port_);
  EXPECT_EQ(tcp.Call({dispid::tarvikGetEcho, {std::string("Test"), std::monostate{}}}).Code, 0);
  int code = 0;
  // An idle time of 0 is refused at start: the daemon ends before its first line, so Launch
  // returns an empty string and the exit code 2.
  EXPECT_EQ(Launch({"--idle-timeout", "0"}, &code), "");
  EXPECT_EQ(code, 2);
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
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the next launch. Its trailing newline is no part of the key: the logon below sends the key
  // without one.
  std::ofstream(keyFile) << "werkstatt-7f3a\n";
  // a key others may read is refused, as ssh refuses such a private key
  std::filesystem::permissions(keyFile, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                            std::filesystem::perms::group_read);
  EXPECT_EQ(Launch({"--bind", "0.0.0.0"}, &code), "");
  EXPECT_EQ(code, 2);
  std::filesystem::permissions(keyFile, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  ASSERT_NE(Launch({"--bind", "0.0.0.0"}), "");

  const rpc::TRpcRequest serie{dispid::ocdGetSerie,
                               {std::string("KEL"), std::string("BUERO"), std::string("DE"), std::monostate{}}};
  const rpc::TRpcRequest logon{dispid::tarvikSessionLogon, {std::string("werkstatt-7f3a"), std::string()}};
  rpc::TRpcTcpClient tcp("127.0.0.1", port_);
  rpc::TRpcHttpClient http("127.0.0.1", httpPort_);
  // The same two clients call before and after the logon, so the change from denied to 0 comes
  // from the key alone.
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
    // The assignment in front of the command sets the language for this one run and leaves the
    // test's own environment alone.
    std::string command = std::string("LANGUAGE=") + c.language + " " + KATALIA_SERVER + " --help";
    FILE* p = ::popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[512];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    // pclose returns a wait status, from which WEXITSTATUS takes the exit code.
    EXPECT_EQ(WEXITSTATUS(::pclose(p)), 0) << c.language;
    EXPECT_EQ(out.rfind(c.firstLine, 0), 0u) << c.language << ": " << out;
    EXPECT_NE(out.find(c.option), std::string::npos) << c.language;
    EXPECT_NE(out.find("--read-timeout"), std::string::npos) << c.language;
  }
}

}  // namespace
}  // namespace kelmoria::katalia
