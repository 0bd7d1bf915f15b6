#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <poll.h>
#include <sched.h>

#include <atomic>
#include <thread>
#include <vector>

#include "LogCapture.h"
#include "RpcTransport.h"

namespace kelmoria::rpc {
namespace {

// Answers with its own number and a call count, so tests see which
// session served a call; dispid 2 throws, 3 sleeps, 4 sleeps longer.
std::atomic<int> g_sessions{0};

class TCountingSession : public IRpcSession {
 public:
  TCountingSession() : id_(++g_sessions) {}
  TRpcAnswer Call(TRpcRequest& request) override {
    if (request.DispId == 2) throw std::runtime_error("Absicht");
    if (request.DispId == 3) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (request.DispId == 4) std::this_thread::sleep_for(std::chrono::milliseconds(500));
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

// A plain socket to the server, from another loopback address when asked.
int RawConnect(std::uint16_t port, const char* from = nullptr) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (from) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &local.sin_addr);
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
  }
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  return fd;
}

void SendAll(int fd, const std::string& data) {
  ASSERT_EQ(::send(fd, data.data(), data.size(), MSG_NOSIGNAL), static_cast<ssize_t>(data.size()));
}

// Everything the server sends until it closes; "closed" false when it had
// not closed within the wait.
std::string ReadUntilClosed(int fd, bool& closed, std::chrono::milliseconds wait = std::chrono::seconds(5)) {
  std::string got;
  auto end = std::chrono::steady_clock::now() + wait;
  closed = false;
  while (std::chrono::steady_clock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0) continue;
    char buf[4096];
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) {
      closed = true;
      break;
    }
    got.append(buf, static_cast<std::size_t>(n));
  }
  return got;
}

bool ClosedNow(int fd) {
  char c;
  ssize_t n = ::recv(fd, &c, 1, MSG_DONTWAIT);
  return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

std::string Framed(const std::string& payload) {
  std::string out;
  auto n = static_cast<std::uint32_t>(payload.size());
  for (int i = 0; i < 4; ++i) out += static_cast<char>((n >> (8 * i)) & 0xFF);
  return out + payload;
}

std::string HttpPost(const std::string& body, const std::string& more = "", bool keepAlive = false) {
  return std::string("POST /Katalia.Web_OCD HTTP/1.1\r\nHost: x\r\n") + (keepAlive ? "" : "Connection: close\r\n") +
         more + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

using kelmoria::testing::TLogCapture;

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

// A client that leaves where a request may begin, before its first one or
// after an answer (to a request that came in two pieces), leaves no log
// line; one that leaves in the middle of a request is told of once.
TEST(RpcTransportTest, OnlyAClientLeavingMidRequestIsLogged) {
  TRpcTcpServer tcp(Factory(), AnyPort());
  TRpcHttpServer http(Factory(), AnyPort());
  tcp.Start();
  http.Start();
  const std::string frame = Framed(EncodeRequest({1, {}}));
  const std::string post = HttpPost(EncodeRequest({1, {}}), "", true);
  struct TCase {
    const char* name;
    bool http;
    std::string first, second;  // sent 50 ms apart; the client leaves after an answer to both
    bool logged;
  };
  const TCase cases[] = {
      {"socket, silent", false, "", "", false},
      {"socket, after an answer", false, frame.substr(0, 3), frame.substr(3), false},
      {"socket, mid frame", false, frame.substr(0, 5), "", true},
      {"HTTP, silent", true, "", "", false},
      {"HTTP, after an answer", true, post.substr(0, 10), post.substr(10), false},
      {"HTTP, mid header", true, post.substr(0, 20), "", true},
  };
  for (const auto& c : cases) {
    TLogCapture log;
    int fd = RawConnect(c.http ? http.Port() : tcp.Port());
    if (!c.first.empty()) SendAll(fd, c.first);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!c.second.empty()) {
      SendAll(fd, c.second);
      bool closed = false;
      EXPECT_NE(ReadUntilClosed(fd, closed, std::chrono::milliseconds(200)), "") << c.name;
      EXPECT_FALSE(closed) << c.name;
    }
    ::close(fd);
    auto open = [&] { return c.http ? http.ConnectionCount() : tcp.ClientCount(); };
    for (int i = 0; i < 100 && open() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(open(), 0u) << c.name;
    EXPECT_EQ(log.Count("beendet"), c.logged ? 1u : 0u) << c.name;
    EXPECT_EQ(log.Count("mitten in einer Nachricht"), c.logged ? 1u : 0u) << c.name;
  }
}

// The answers of n frames on a raw connection, each decoded; fewer when
// the server closes or takes longer than the wait.
std::vector<TRpcAnswer> ReadAnswers(int fd, std::size_t n, std::chrono::milliseconds wait = std::chrono::seconds(5)) {
  std::vector<TRpcAnswer> answers;
  std::string got;
  auto end = std::chrono::steady_clock::now() + wait;
  while (answers.size() < n && std::chrono::steady_clock::now() < end) {
    while (got.size() >= 4) {
      std::uint32_t length = 0;
      for (int i = 0; i < 4; ++i) length |= static_cast<std::uint32_t>(static_cast<unsigned char>(got[i])) << (8 * i);
      if (got.size() < 4 + length) break;
      answers.push_back(DecodeAnswer(std::string_view(got).substr(4, length)));
      got.erase(0, 4 + length);
    }
    if (answers.size() == n) break;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0) continue;
    char buf[65536];
    ssize_t r = ::recv(fd, buf, sizeof buf, 0);
    if (r <= 0) break;
    got.append(buf, static_cast<std::size_t>(r));
  }
  return answers;
}

// However the frames of one connection arrive, cut anywhere or several in
// one piece, each is answered once, in order, by the connection's session;
// an answer the socket does not take at once goes out whole before the
// next frame is read, also while the client does not read yet.
TEST(RpcTransportTest, FramesInPiecesAndBackToBackAreAnsweredInOrder) {
  auto o = AnyPort();
  o.MaxRequestBytes = 8u * 1024u * 1024u;
  TRpcTcpServer tcp(Factory(), o);
  tcp.Start();
  const std::string small = Framed(EncodeRequest({1, {std::string("abc")}}));
  const std::string other = Framed(EncodeRequest({5, {std::int32_t{7}, TRpcBytes{1, 2}}}));
  const std::string wide = Framed(EncodeRequest({6, {std::string(10000, 'w')}}));
  const std::string huge = Framed(EncodeRequest({7, {std::string(6u * 1024u * 1024u, 'h')}}));
  struct TCase {
    const char* name;
    std::vector<std::string> pieces;  // sent 20 ms apart
    std::vector<std::int32_t> dispIds;
    bool readLate = false;            // the client reads only after 300 ms
  };
  const TCase cases[] = {
      {"whole", {small}, {1}},
      {"cut in the length", {small.substr(0, 2), small.substr(2)}, {1}},
      {"cut in the body", {small.substr(0, 7), small.substr(7, 3), small.substr(10)}, {1}},
      {"two in one piece", {small + other}, {1, 5}},
      {"three, the last cut", {small + other + wide.substr(0, 5000), wide.substr(5000)}, {1, 5, 6}},
      {"beyond the first buffer", {wide.substr(0, 3), wide.substr(3)}, {6}},
      {"large answers not read at once", {huge + small + huge}, {7, 1, 7}, true},
  };
  for (const auto& c : cases) {
    int fd = RawConnect(tcp.Port());
    std::thread sender([&] {
      for (const auto& piece : c.pieces) {
        for (std::size_t sent = 0; sent < piece.size();) {
          ssize_t n = ::send(fd, piece.data() + sent, piece.size() - sent, MSG_NOSIGNAL);
          if (n <= 0) return;
          sent += static_cast<std::size_t>(n);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    });
    if (c.readLate) std::this_thread::sleep_for(std::chrono::milliseconds(300));
    auto answers = ReadAnswers(fd, c.dispIds.size());
    sender.join();
    ASSERT_EQ(answers.size(), c.dispIds.size()) << c.name;
    for (std::size_t i = 0; i < answers.size(); ++i) {
      EXPECT_EQ(answers[i].Code, 0) << c.name;
      ASSERT_GE(answers[i].Args.size(), 2u) << c.name;
      // the session's call count: one session, every call once
      EXPECT_EQ(answers[i].Args.back(), TRpcValue(static_cast<std::int32_t>(i + 1))) << c.name << " " << i;
    }
    // what was sent comes back: the decoded request of each frame
    if (c.dispIds[0] == 7) {
      EXPECT_EQ(std::get<std::string>(answers[0].Args[0]).size(), 6u * 1024u * 1024u) << c.name;
      EXPECT_EQ(answers[1].Args[0], TRpcValue(std::string("abc"))) << c.name;
    }
    if (c.dispIds.size() > 1 && c.dispIds[1] == 5) {
      EXPECT_EQ(answers[0].Args[0], TRpcValue(std::string("abc"))) << c.name;
      EXPECT_EQ(answers[1].Args[0], TRpcValue(std::int32_t{7})) << c.name;
      EXPECT_EQ(answers[1].Args[1], TRpcValue(TRpcBytes{1, 2})) << c.name;
    }
    ::close(fd);
  }
}

// The client reads an answer's length and start with one read: answers
// shorter and longer than that read, and one that ends right at it, come
// back whole, one after another on the same connection.
TEST(RpcTransportTest, TheClientReadsAnswersOfEverySize) {
  auto o = AnyPort();
  o.MaxRequestBytes = 1024 * 1024;
  TRpcTcpServer tcp(Factory(), o);
  tcp.Start();
  TRpcTcpClient client("127.0.0.1", tcp.Port());
  // the answer of a text of n bytes: 'A', code, message, count, the text
  // and the two numbers of the session (5 + 4 + 2 + 5 + n + 10 bytes)
  const std::size_t atTheRead = 16 * 1024 - 4 - 26;
  std::int32_t call = 0;
  for (std::size_t size : {std::size_t(0), std::size_t(10), atTheRead - 1, atTheRead, atTheRead + 1,
                           std::size_t(200000), std::size_t(3)}) {
    const std::string text(size, 'x');
    TRpcAnswer a = client.Call({1, {text}});
    ++call;
    ASSERT_EQ(a.Args.size(), 3u) << size;
    EXPECT_EQ(a.Args[0], TRpcValue(text)) << size;
    EXPECT_EQ(a.Args[2], TRpcValue(call)) << size;
  }
}

TEST(RpcTransportTest, ServersListenOnLoopbackByDefault) {
  EXPECT_EQ(TRpcServerOptions().BindAddress, "127.0.0.1");
  EXPECT_EQ(TRpcServerOptions().Port, 211);
  TRpcTcpServer tcp(Factory(), AnyPort());
  tcp.Start();
  TRpcTcpServer second(Factory(), [&] {
    auto o = AnyPort();
    o.Port = tcp.Port();
    return o;
  }());
  EXPECT_THROW(second.Start(), ERpcError);
}

// A request that has begun must be complete within the read timeout, also
// when its bytes drip in; a connection that only waits is left alone for
// its idle time.
TEST(RpcTransportTest, UnfinishedRequestsAreClosedAfterTheReadTimeout) {
  TLogCapture log;
  auto o = AnyPort();
  o.ReadTimeout = std::chrono::milliseconds(300);
  TRpcTcpServer tcp(Factory(), o);
  TRpcHttpServer http(Factory(), o);
  tcp.Start();
  http.Start();
  const std::string request = EncodeRequest({1, {std::string("abc")}});
  const std::string head = "POST /Katalia.Web_OCD HTTP/1.1\r\nHost: x\r\n";
  struct TCase {
    const char* name;
    bool http;
    std::string bytes;
    bool drip;  // one byte each 100 ms
  };
  const TCase cases[] = {
      {"half length", false, std::string("\x20\0", 2), false},
      {"length only", false, std::string("\x20\0\0\0", 4), false},
      {"half body", false, std::string("\x20\0\0\0Q\1", 6), false},
      {"dripping frame", false, Framed(request), true},
      {"half header", true, head, false},
      {"half body", true, head + "Content-Length: 50\r\n\r\nQ", false},
      {"half chunk", true, head + "Transfer-Encoding: chunked\r\n\r\n5\r\nQ", false},
      {"dripping header", true, HttpPost(request), true},
  };
  for (const auto& c : cases) {
    int fd = RawConnect(c.http ? http.Port() : tcp.Port());
    bool closed = false;
    std::string answer;
    if (c.drip) {
      std::size_t sent = 0;
      for (; sent < c.bytes.size() && !ClosedNow(fd); ++sent) {
        ::send(fd, c.bytes.data() + sent, 1, MSG_NOSIGNAL);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      closed = sent < c.bytes.size();
    } else {
      SendAll(fd, c.bytes);
      answer = ReadUntilClosed(fd, closed);
    }
    EXPECT_TRUE(closed) << c.name;
    EXPECT_EQ(answer, "") << c.name;
    ::close(fd);
  }
  EXPECT_TRUE(log.Has("keine vollständige Nachricht in 300 ms"));
  EXPECT_TRUE(log.Has("keine vollständige Anfrage in 300 ms"));
  TRpcTcpClient waiting("127.0.0.1", tcp.Port());
  waiting.Connect();
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  EXPECT_EQ(waiting.Call({1, {}}).Code, 0);
  for (int i = 0; i < 100 && tcp.ClientCount() > 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(tcp.ClientCount(), 1u);
}

// One address holds at most its share of the places and the server at
// most its total. Where the places are taken, a newcomer gets the place of
// the connection that waits longest for a request (one that never sent any
// first); only when every connection works on a request is it refused.
TEST(RpcTransportTest, OneAddressCannotTakeEverySlot) {
  TLogCapture log;
  auto o = AnyPort();
  o.MaxClients = 4;
  o.MaxClientsPerPeer = 2;
  TRpcTcpServer tcp(Factory(), o);
  TRpcHttpServer http(Factory(), o);
  tcp.Start();
  http.Start();
  const std::string request = EncodeRequest({1, {}});
  // true when the connection is served; then it waits a moment, so the
  // server has it waiting for the next request
  auto served = [&](bool overHttp, int fd) {
    SendAll(fd, overHttp ? HttpPost(request, "", true) : Framed(request));
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 2000) <= 0) return false;
    char buf[512];
    const bool got = ::recv(fd, buf, sizeof buf, 0) > 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    return got;
  };
  auto closedSoon = [](int fd) {
    bool closed = false;
    ReadUntilClosed(fd, closed, std::chrono::milliseconds(2000));
    return closed;
  };
  for (bool overHttp : {false, true}) {
    SCOPED_TRACE(overHttp ? "HTTP" : "socket");
    const std::uint16_t port = overHttp ? http.Port() : tcp.Port();
    // an address at its limit: its silent connection gives way, not the
    // one that was served
    int served1 = RawConnect(port);
    EXPECT_TRUE(served(overHttp, served1));
    int silent1 = RawConnect(port);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    int third1 = RawConnect(port);
    EXPECT_TRUE(served(overHttp, third1));
    EXPECT_TRUE(closedSoon(silent1));
    EXPECT_TRUE(served(overHttp, served1));
    // a full server: the connection that waits longest gives way, whatever its address
    int first2 = RawConnect(port, "127.0.0.2"), second2 = RawConnect(port, "127.0.0.2");
    EXPECT_TRUE(served(overHttp, first2));
    EXPECT_TRUE(served(overHttp, second2));
    int first3 = RawConnect(port, "127.0.0.3");
    EXPECT_TRUE(served(overHttp, first3));
    EXPECT_TRUE(closedSoon(third1));
    EXPECT_TRUE(served(overHttp, served1));
    // every connection at work on a request: newcomers are refused
    const std::string half = overHttp ? std::string("POST /Katalia.Web_OCD HTTP/1.1\r\n") : std::string("\x20\0\0\0Q", 5);
    for (int fd : {served1, first2, second2, first3}) SendAll(fd, half);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    int third2 = RawConnect(port, "127.0.0.2");
    EXPECT_FALSE(served(overHttp, third2));
    int first4 = RawConnect(port, "127.0.0.4");
    EXPECT_FALSE(served(overHttp, first4));
    // a place given back can be had again
    ::close(served1);
    bool again = false;
    for (int i = 0; i < 100 && !again; ++i) {
      int next = RawConnect(port);
      again = served(overHttp, next);
      ::close(next);
    }
    EXPECT_TRUE(again);
    for (int fd : {silent1, third1, first2, second2, first3, third2, first4}) ::close(fd);
  }
  EXPECT_TRUE(log.Has("zu viele Verbindungen dieser Adresse"));
  EXPECT_TRUE(log.Has("zu viele Clients"));
  EXPECT_TRUE(log.Has("wartet am längsten ohne Anfrage"));
}

// A connection that sends nothing is closed after the idle time, counted
// from the accept and from each answer; while it works on a request the
// idle time does not count.
TEST(RpcTransportTest, SilentConnectionsAreClosedAfterTheIdleTime) {
  auto o = AnyPort();
  o.IdleTimeout = std::chrono::milliseconds(300);
  o.ReadTimeout = std::chrono::milliseconds(2000);
  TRpcTcpServer tcp(Factory(), o);
  TRpcHttpServer http(Factory(), o);
  tcp.Start();
  http.Start();
  for (bool overHttp : {false, true}) {
    SCOPED_TRACE(overHttp ? "HTTP" : "socket");
    const std::uint16_t port = overHttp ? http.Port() : tcp.Port();
    const auto t0 = std::chrono::steady_clock::now();
    int silent = RawConnect(port);
    bool closed = false;
    ReadUntilClosed(silent, closed, std::chrono::milliseconds(3000));
    EXPECT_TRUE(closed) << "from the accept";
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(2000));
    ::close(silent);

    int client = RawConnect(port);
    const std::string request = EncodeRequest({1, {}});
    SendAll(client, overHttp ? HttpPost(request, "", true) : Framed(request));
    pollfd p{client, POLLIN, 0};
    ASSERT_GT(::poll(&p, 1, 2000), 0);
    char buf[512];
    ASSERT_GT(::recv(client, buf, sizeof buf, 0), 0);
    ReadUntilClosed(client, closed, std::chrono::milliseconds(3000));
    EXPECT_TRUE(closed) << "after an answer";
    ::close(client);
  }
  // a call longer than the idle time is answered, and a client that calls
  // again within the idle time keeps its connection and session
  TRpcTcpClient slow("127.0.0.1", tcp.Port());
  for (int i = 0; i < 3; ++i) {
    TRpcAnswer a = slow.Call({i == 0 ? 4 : 1, {}});
    EXPECT_EQ(a.Code, 0);
    if (i == 2) EXPECT_EQ(std::get<std::int32_t>(a.Args[1]), 3) << "one session for all three calls";
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
  for (int i = 0; i < 100 && tcp.ClientCount() + http.ConnectionCount() > 1; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(tcp.ClientCount(), 1u);
}

TEST(RpcTransportTest, HttpBodiesAreBoundedWhateverTheirCoding) {
  TLogCapture log;
  TRpcHttpServer http(Factory(), AnyPort());  // at most 1024 bytes
  http.Start();
  const std::string request = EncodeRequest({1, {std::string("abc")}});
  const std::string head = "POST /Katalia.Web_OCD HTTP/1.1\r\nHost: x\r\nConnection: close\r\n";
  const std::string chunked = head + "Transfer-Encoding: chunked\r\n\r\n";
  auto hex = [](std::size_t n) {
    char t[20];
    std::snprintf(t, sizeof t, "%zx", n);
    return std::string(t);
  };
  struct TCase {
    const char* name;
    std::string bytes;
    int status;
  };
  const TCase cases[] = {
      {"length", HttpPost(request), 200},
      {"chunks",
       chunked + "3\r\n" + request.substr(0, 3) + "\r\n" + hex(request.size() - 3) + ";x=1\r\n" + request.substr(3) +
           "\r\n0\r\nTrailer: t\r\n\r\n",
       200},
      {"continue", HttpPost(request, "Expect: 100-continue\r\n"), 200},
      {"length too big", head + "Content-Length: 5000\r\n\r\n", 413},
      {"chunks too big together",
       chunked + "258\r\n" + std::string(600, 'x') + "\r\n258\r\n" + std::string(600, 'x') + "\r\n0\r\n\r\n", 413},
      {"chunk too big", chunked + "c800000\r\nxyz", 413},
      {"chunk size too long", chunked + "fffffffffffffffff\r\n", 400},
      {"chunk size no number", chunked + "zz\r\n", 400},
      {"chunk without its end", chunked + "3\r\nabcde\r\n", 400},
      {"length no number", head + "Content-Length: 12a\r\n\r\n", 400},
      {"length and chunks", head + "Content-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n", 400},
      {"two lengths", head + "Content-Length: 3\r\nContent-Length: 300\r\n\r\nabc", 400},
      {"other coding", head + "Transfer-Encoding: gzip\r\n\r\n", 501},
      {"header too long", head + "X-Lang: " + std::string(20000, 'a') + "\r\n\r\n", 431},
      {"not HTTP", "HALLO\r\n\r\n", 400},
      {"other version", "POST /Katalia.Web_OCD HTTP/2.0\r\n\r\n", 400},
      {"GET", "GET /Katalia.Web_OCD HTTP/1.1\r\nConnection: close\r\n\r\n", 405},
      {"other path", "POST /geheim HTTP/1.1\r\nContent-Length: 0\r\n\r\n", 404},
  };
  for (const auto& c : cases) {
    int fd = RawConnect(http.Port());
    ::send(fd, c.bytes.data(), c.bytes.size(), MSG_NOSIGNAL);
    bool closed = false;
    std::string got = ReadUntilClosed(fd, closed);
    ::close(fd);
    EXPECT_TRUE(closed) << c.name;
    if (got.rfind("HTTP/1.1 100 Continue\r\n\r\n", 0) == 0) got.erase(0, 25);
    EXPECT_EQ(got.substr(0, 12), "HTTP/1.1 " + std::to_string(c.status)) << c.name << ": " << got.substr(0, 80);
    std::size_t body = got.find("\r\n\r\n");
    ASSERT_NE(body, std::string::npos) << c.name;
    if (c.status == 200) {
      TRpcAnswer a = DecodeAnswer(got.substr(body + 4));
      EXPECT_EQ(a.Code, 0) << c.name;
      EXPECT_EQ(a.Args[0], TRpcValue(std::string("abc"))) << c.name;
    } else {
      EXPECT_GT(got.size(), body + 5) << c.name << ": the reason is told";
      EXPECT_TRUE(log.Has(": " + std::to_string(c.status) + " ")) << c.name;
    }
  }
}

// A stop sends the answers of the calls that run: every call a session
// finished reaches its client whole, and no client sees an answer cut off.
TEST(RpcTransportTest, StopSendsTheAnswersOfTheCallsThatRun) {
  std::atomic<int> finished{0}, answered{0}, torn{0};
  struct TSlowSession : IRpcSession {
    std::atomic<int>& finished;
    explicit TSlowSession(std::atomic<int>& f) : finished(f) {}
    TRpcAnswer Call(TRpcRequest& request) override {
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
      ++finished;
      return {0, {}, {std::string(100000, 'a')}};
    }
  };
  auto factory = [&] { return std::make_unique<TSlowSession>(finished); };
  TRpcTcpServer tcp(factory, AnyPort());
  TRpcHttpServer http(factory, AnyPort());
  tcp.Start();
  http.Start();
  std::vector<std::thread> clients;
  for (int i = 0; i < 16; ++i) {
    clients.emplace_back([&, i] {
      try {
        std::unique_ptr<TRpcTcpClient> t;
        std::unique_ptr<TRpcHttpClient> h;
        if (i % 2)
          h = std::make_unique<TRpcHttpClient>("127.0.0.1", http.Port());
        else
          t = std::make_unique<TRpcTcpClient>("127.0.0.1", tcp.Port());
        while (true) {
          TRpcAnswer a = t ? t->Call({1, {}}) : h->Call({1, {}});
          if (a.Code == 0 && std::get<std::string>(a.Args[0]).size() == 100000) ++answered;
        }
      } catch (const ERpcError& e) {
        if (std::string(e.what()).find("mitten in einer Nachricht") != std::string::npos) ++torn;
      }
    });
  }
  while (answered < 48) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::thread stopHttp([&] { http.Stop(); });
  tcp.Stop();
  stopHttp.join();
  for (auto& c : clients) c.join();
  EXPECT_EQ(answered.load(), finished.load());
  EXPECT_EQ(torn.load(), 0);
}

// Stopping closes the connections that wait, half-sent ones and busy ones
// alike, instead of waiting for their clients.
TEST(RpcTransportTest, StopEndsWhileClientsHoldConnections) {
  auto tcp = std::make_unique<TRpcTcpServer>(Factory(), AnyPort());
  auto http = std::make_unique<TRpcHttpServer>(Factory(), AnyPort());
  tcp->Start();
  http->Start();
  TRpcTcpClient idle("127.0.0.1", tcp->Port());
  idle.Connect();
  int half = RawConnect(tcp->Port()), halfHttp = RawConnect(http->Port());
  SendAll(half, std::string("\x20\0\0\0Q", 5));
  SendAll(halfHttp, "POST /Katalia.Web_OCD HTTP/1.1\r\n");
  std::atomic<bool> ended{false};
  std::vector<std::thread> busy;
  for (int i = 0; i < 8; ++i) {
    busy.emplace_back([&, i] {
      try {
        if (i % 2) {
          TRpcHttpClient c("127.0.0.1", http->Port());
          while (true) c.Call({3, {}});
        } else {
          TRpcTcpClient c("127.0.0.1", tcp->Port());
          while (true) c.Call({3, {}});
        }
      } catch (const ERpcError&) {
        ended = true;
      }
    });
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  tcp->Stop();
  http->Stop();
  for (auto& t : busy) t.join();
  EXPECT_TRUE(ended);
  bool closed = false;
  ReadUntilClosed(half, closed, std::chrono::milliseconds(500));
  EXPECT_TRUE(closed);
  ReadUntilClosed(halfHttp, closed, std::chrono::milliseconds(500));
  EXPECT_TRUE(closed);
  EXPECT_THROW(idle.Call({1, {}}), ERpcError);
  ::close(half);
  ::close(halfHttp);
}

}  // namespace
}  // namespace kelmoria::rpc

// A server pinned to a few cores of a large machine counts those cores.
TEST(RpcTransportTest, WorkersFollowTheCoresTheProcessMayUse) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  std::vector<int> usable;
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &all)) usable.push_back(c);
  struct TRestore {
    cpu_set_t set;
    ~TRestore() { sched_setaffinity(0, sizeof set, &set); }
  } restore{all};
  for (std::size_t pinned : {std::size_t(1), std::size_t(4)}) {
    if (usable.size() < pinned) continue;
    cpu_set_t few;
    CPU_ZERO(&few);
    for (std::size_t i = 0; i < pinned; ++i) CPU_SET(usable[i], &few);
    ASSERT_EQ(sched_setaffinity(0, sizeof few, &few), 0);
    EXPECT_EQ(kelmoria::UsableCores(), pinned);
  }
  struct TCase {
    std::size_t cores, workers;
  };
  for (const TCase c : {TCase{1, 2}, TCase{4, 4}, TCase{6, 6}, TCase{15, 8}, TCase{64, 8}})
    EXPECT_EQ(kelmoria::rpc::DefaultWorkers(c.cores), c.workers) << c.cores;
}
