#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "RpcTransport.h"

namespace kelmoria::rpc {
namespace {

// Answers with its own number and a call count, so tests see which
// session served a call; dispid 2 throws, 3 sleeps.
std::atomic<int> g_sessions{0};

class TCountingSession : public IRpcSession {
 public:
  TCountingSession() : id_(++g_sessions) {}
  TRpcAnswer Call(TRpcRequest& request) override {
    if (request.DispId == 2) throw std::runtime_error("Absicht");
    if (request.DispId == 3) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ++calls_;
    TRpcAnswer a;
    a.Args = request.Args;
    a.Args.emplace_back(std::int32_t{id_});
    a.Args.emplace_back(std::int32_t{calls_});
    return a;
  }

 private:
  int id_;
  int calls_ = 0;
};

TRpcSessionFactory Factory() {
  return [] { return std::make_unique<TCountingSession>(); };
}

TRpcServerOptions AnyPort() {
  TRpcServerOptions o;
  o.Port = 0;
  o.MaxRequestBytes = 1024;
  return o;
}

TEST(RpcTransportTest, EachConnectionHasItsOwnSession) {
  TRpcTcpServer tcp(Factory(), AnyPort());
  TRpcHttpServer http(Factory(), AnyPort());
  tcp.Start();
  http.Start();
  TRpcTcpClient t1("127.0.0.1", tcp.Port()), t2("127.0.0.1", tcp.Port());
  TRpcHttpClient h1("127.0.0.1", http.Port()), h2("127.0.0.1", http.Port());
  const TRpcRequest req{1, {std::string("ä")}};
  auto session = [](const TRpcAnswer& a) { return std::get<std::int32_t>(a.Args[1]); };
  auto calls = [](const TRpcAnswer& a) { return std::get<std::int32_t>(a.Args[2]); };
  for (auto* client : {&t1, &t2}) {
    TRpcAnswer a = client->Call(req), b = client->Call(req);
    EXPECT_EQ(a.Code, 0);
    EXPECT_EQ(a.Args[0], TRpcValue(std::string("ä")));
    EXPECT_EQ(session(a), session(b));
    EXPECT_EQ(calls(b), 2);
  }
  EXPECT_NE(session(t1.Call(req)), session(t2.Call(req)));
  TRpcAnswer a = h1.Call(req), b = h1.Call(req), c = h2.Call(req);
  EXPECT_EQ(session(a), session(b));
  EXPECT_EQ(calls(b), 2);
  EXPECT_NE(session(a), session(c));
  EXPECT_EQ(http.SessionCount(), 2u);
  // an HTTP client keeps its session when its connection was closed in between
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  TRpcAnswer d = h1.Call(req);
  EXPECT_EQ(session(d), session(a));
  EXPECT_EQ(calls(d), 3);
}

// A stop right after the start, before the listening thread runs, used
// to leave that thread listening and the stop waiting for it for ever.
TEST(RpcTransportTest, StoppingRightAfterTheStartEnds) {
  for (int i = 0; i < 200; ++i) {
    TRpcHttpServer http(Factory(), AnyPort());
    TRpcTcpServer tcp(Factory(), AnyPort());
    http.Start();
    tcp.Start();
    tcp.Stop();
    http.Stop();
  }
}

TEST(RpcTransportTest, BadRequestsGetErrorAnswersAndTheServerGoesOn) {
  TRpcTcpServer tcp(Factory(), AnyPort());
  TRpcHttpServer http(Factory(), AnyPort());
  tcp.Start();
  http.Start();
  TRpcTcpClient t("127.0.0.1", tcp.Port());
  TRpcHttpClient h("127.0.0.1", http.Port());
  struct TCase {
    std::string payload;
    std::int32_t code;
  };
  const TCase cases[] = {
      {"kein Aufruf", kRpcBadRequest},
      {std::string("Q\0\0\0\0\1\0\2\2\0\0\0\xc3\x28", 14), kRpcBadRequest},
      {EncodeRequest({2, {}}), kRpcFailed},
  };
  for (const auto& c : cases) {
    for (int transport = 0; transport < 2; ++transport) {
      TRpcAnswer a = DecodeAnswer(transport ? h.Exchange(c.payload) : t.Exchange(c.payload));
      EXPECT_EQ(a.Code, c.code) << transport;
      EXPECT_FALSE(a.Message.empty());
    }
  }
  // the same connection still serves
  EXPECT_EQ(t.Call({1, {}}).Code, 0);
  EXPECT_EQ(h.Call({1, {}}).Code, 0);
}

TEST(RpcTransportTest, OversizedRequestsAreRefused) {
  TRpcTcpServer tcp(Factory(), AnyPort());
  TRpcHttpServer http(Factory(), AnyPort());
  tcp.Start();
  http.Start();
  const std::string big = EncodeRequest({1, {std::string(2000, 'x')}});
  TRpcTcpClient t("127.0.0.1", tcp.Port());
  TRpcAnswer a = DecodeAnswer(t.Exchange(big));
  EXPECT_EQ(a.Code, kRpcBadRequest);
  // the socket is closed after such a frame
  EXPECT_THROW(t.Exchange(EncodeRequest({1, {}})), ERpcError);
  TRpcHttpClient h("127.0.0.1", http.Port());
  EXPECT_THROW(h.Exchange(big), ERpcError);
  TRpcTcpClient t2("127.0.0.1", tcp.Port());
  EXPECT_EQ(t2.Call({1, {}}).Code, 0);
  EXPECT_EQ(h.Call({1, {}}).Code, 0);
}

int RawConnect(std::uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  return fd;
}

TEST(RpcTransportTest, ClientLeavingMidRequestEndsOnlyItsConnection) {
  TRpcTcpServer tcp(Factory(), AnyPort());
  tcp.Start();
  TRpcTcpClient other("127.0.0.1", tcp.Port());
  EXPECT_EQ(other.Call({1, {}}).Code, 0);
  const std::string halves[] = {std::string("\x20\0", 2), std::string("\x20\0\0\0Q\1", 6)};
  for (const auto& half : halves) {
    int fd = RawConnect(tcp.Port());
    ASSERT_EQ(::send(fd, half.data(), half.size(), 0), static_cast<ssize_t>(half.size()));
    ::close(fd);
  }
  for (int i = 0; i < 100 && tcp.ClientCount() > 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(tcp.ClientCount(), 1u);
  EXPECT_EQ(other.Call({1, {}}).Code, 0);
}

TEST(RpcTransportTest, ServersListenOnLoopbackByDefault) {
  EXPECT_EQ(TRpcServerOptions().BindAddress, "127.0.0.1");
  EXPECT_EQ(TRpcServerOptions().Port, 211);
  TRpcTcpServer tcp(Factory(), AnyPort());
  tcp.Start();
  TRpcTcpServer second(Factory(), [&] { auto o = AnyPort(); o.Port = tcp.Port(); return o; }());
  EXPECT_THROW(second.Start(), ERpcError);
}

}  // namespace
}  // namespace kelmoria::rpc
