#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "CatalogueFixture.h"
#include "Katalia_TLB.h"
#include "RpcTransport.h"
#include "TestEnvironment.h"

namespace kelmoria::katalia {
namespace {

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
  void SetUp() override {
    fixture::InstallCatalogueFixture(kelmoria::testing::TempDir() / "daten");
    port_ = FreePort();
    httpPort_ = FreePort();
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      ::close(out[0]);
      std::string p = std::to_string(port_), h = std::to_string(httpPort_);
      ::execl(KATALIA_SERVER, KATALIA_SERVER, "--port", p.c_str(), "--http-port", h.c_str(), "--max-request", "4096",
              nullptr);
      ::_exit(127);
    }
    ::close(out[1]);
    FILE* f = ::fdopen(out[0], "r");
    char line[128] = "";
    ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
    std::fclose(f);
    EXPECT_EQ(std::string(line), "bereit " + std::to_string(port_) + " " + std::to_string(httpPort_) + "\n");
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
  EXPECT_EQ(rpc::DecodeAnswer(bad.Exchange(rpc::EncodeRequest({326, {std::string(5000, 'x'), std::monostate{}}})))
                .Code,
            rpc::kRpcBadRequest);
  EXPECT_EQ(tcp.Call({12345, {}}).Code, rpc::kRpcUnknownMethod);
  EXPECT_NE(tcp.Call({dispid::ocdGetSerie, {std::string("../../x"), std::string("B"), std::string("DE"),
                                            std::monostate{}}})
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

}  // namespace
}  // namespace kelmoria::katalia
