// What the servers cost under hostile and heavy load: memory of 256
// connections that each declare a 16 MiB request and send nothing of it
// (socket and HTTP), and how long a stop takes with every client busy.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

#include "RpcTransport.h"

namespace {

using namespace kelmoria::rpc;

// The second field of statm is the resident size in pages, so it is multiplied by the page size.
// If the file cannot be read, both fields stay 0 and the result is 0.
double ResidentMiB() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Returns a connected loopback socket that the caller must close, or -1 when the connection fails;
// in that case the descriptor is already closed here.
int Connect(std::uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

class TEchoSession : public IRpcSession {
 public:
  TRpcAnswer Call(TRpcRequest& request) override {
    // Only dispid 2 holds its caller for 5 ms; other calls are answered at once with their own
    // arguments.
    if (request.DispId == 2) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return {0, {}, request.Args};
  }
};

TRpcSessionFactory Echo() {
  return [] { return std::make_unique<TEchoSession>(); };
}

// Arg 0: socket transport, 1: HTTP. Counter: resident growth in MiB.
void BM_DeclaredBodiesThatNeverCome(benchmark::State& state) {
  const bool http = state.range(0) == 1;
  const int connections = 256;
  double growth = 0;
  for (auto _ : state) {
    TRpcServerOptions o;
    // Port 0 lets the system pick a free port, so Port() is read only after Start().
    o.Port = 0;
    o.MaxClientsPerPeer = connections;
    TRpcTcpServer tcp(Echo(), o);
    TRpcHttpServer web(Echo(), o);
    if (http)
      web.Start();
    else
      tcp.Start();
    std::uint16_t port = http ? web.Port() : tcp.Port();
    const std::uint32_t declared = 16u * 1024u * 1024u;
    // One body byte, 'Q', follows the declared length, so the request has begun but stays
    // unfinished. On the socket 16777216 (0x01000000) goes out low byte first, as 00 00 00 01.
    std::string header =
        http ? "POST /Katalia.Web_OCD HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(declared) + "\r\n\r\nQ"
             : std::string{static_cast<char>(declared & 0xFF), static_cast<char>((declared >> 8) & 0xFF),
                           static_cast<char>((declared >> 16) & 0xFF), static_cast<char>(declared >> 24), 'Q'};
    // Taken after the server has started, so its fixed cost is not part of the growth.
    double before = ResidentMiB();
    std::vector<int> fds;
    for (int i = 0; i < connections; ++i) {
      int fd = Connect(port);
      if (fd >= 0) {
        ::send(fd, header.data(), header.size(), MSG_NOSIGNAL);
        fds.push_back(fd);
      }
    }
    // Gives the server time to accept the connections and read what was sent before memory is
    // measured.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    growth = ResidentMiB() - before;
    // Must run before the descriptors are closed, because the count covers open connections. A
    // failed Connect() also shows up here as a count below 256.
    if ((http ? web.ConnectionCount() : tcp.ClientCount()) != static_cast<std::size_t>(connections))
      state.SkipWithError("not every connection was taken");
    for (int fd : fds) ::close(fd);
  }
  state.counters["rss_growth_mib"] = growth;
}
BENCHMARK(BM_DeclaredBodiesThatNeverCome)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// 64 busy clients on each transport (calls of 5 ms), then a stop of both.
// Counter: stop_ms, the time Stop() of both servers takes.
void BM_StopUnderLoad(benchmark::State& state) {
  double stopMs = 0;
  for (auto _ : state) {
    TRpcServerOptions o;
    o.Port = 0;
    o.MaxClientsPerPeer = 256;
    TRpcTcpServer tcp(Echo(), o);
    TRpcHttpServer web(Echo(), o);
    tcp.Start();
    web.Start();
    std::atomic<long> answered{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < 128; ++i) {
      // Odd numbers call over HTTP and even ones over the socket, 64 each. A client loops until
      // its call throws ERpcError, which is how the stop ends it.
      clients.emplace_back([&, i] {
        try {
          const TRpcRequest slow{2, {}};
          if (i % 2) {
            TRpcHttpClient c("127.0.0.1", web.Port());
            while (true) c.Call(slow), ++answered;
          } else {
            TRpcTcpClient c("127.0.0.1", tcp.Port());
            while (true) c.Call(slow), ++answered;
          }
        } catch (const ERpcError&) {
        }
      });
    }
    while (answered < 2000) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The clock starts only after 2000 answers, when the clients are well into their calls.
    auto t0 = std::chrono::steady_clock::now();
    tcp.Stop();
    web.Stop();
    stopMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    // Joined after the time is taken, so the clients' own ending does not count towards stop_ms.
    for (auto& t : clients) t.join();
  }
  state.counters["stop_ms"] = stopMs;
}
BENCHMARK(BM_StopUnderLoad)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
