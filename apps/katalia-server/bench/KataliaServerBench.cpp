// The daemon under hostile and heavy load, as a dealer's network can bring
// it: a normal client while 256 silent connections from four addresses
// are open, SIGTERM while 64 clients are busy, and 2,000 wrong access keys.
// Before the idle time and the giving of places, the client was not
// served within 45 s; before the throttle, all 2,000 keys were checked on
// one connection in about 0.6 s.
#include <arpa/inet.h>
#include <fcntl.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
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
#include "UnitConfig.h"
#include "Web_OCDSessionGuard.h"

namespace {

using namespace kelmoria;
using Clock = std::chrono::steady_clock;

std::filesystem::path g_root;
const char* const kKey = "werkstatt-7f3a";

void PrepareOnce() {
  static bool done = [] {
    char tmpl[] = "/tmp/katalia-server-bench-XXXXXX";
    g_root = ::mkdtemp(tmpl);
    ::setenv("KELMORIA_REGISTRY_ROOT", (g_root / "registry").c_str(), 1);
    if (!std::getenv("FIREBIRD_LOCK")) ::setenv("FIREBIRD_LOCK", (g_root / "lock").c_str(), 1);
    katalia::fixture::InstallCatalogueFixture(g_root / "daten");
    const auto keyFile = g_root / "katalia.key";
    std::ofstream(keyFile) << kKey << "\n";
    std::filesystem::permissions(keyFile, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    TqvoConfig::WriteRegString(registry::THive::HKEY_LOCAL_MACHINE, "\\Software\\Tarvik\\Kelmoria5\\Katalia",
                               "AccessKeyFile", keyFile.string());
    return true;
  }();
  (void)done;
}

// The daemon on free ports, its log in a file of the run; stopped with
// SIGTERM when it goes.
struct TDaemon : katalia::testing::TKataliaDaemon {
  explicit TDaemon(const std::vector<std::string>& extra = {}) {
    // a free port may be taken by a client's connection meanwhile: new ports
    for (int attempt = 0; attempt < 5 && !ok; ++attempt)
      ok = !Launch(extra, nullptr, (g_root / "katalia-server.log").string()).empty();
  }
  // milliseconds from SIGTERM to the end of the process
  double StopMs() {
    double ms = -1;
    Stop(&ms);
    return ms;
  }
  bool ok = false;
};

int ConnectFrom(std::uint16_t port, const char* from) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  ::inet_pton(AF_INET, from, &local.sin_addr);
  ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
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

// One call over a raw connection from another loopback address; true
// when it was answered without error.
bool CallFrom(std::uint16_t port, const char* from, const rpc::TRpcRequest& request) {
  int fd = ConnectFrom(port, from);
  if (fd < 0) return false;
  const std::string payload = rpc::EncodeRequest(request);
  std::string frame(4, '\0');
  for (int i = 0; i < 4; ++i) frame[i] = static_cast<char>((payload.size() >> (8 * i)) & 0xFF);
  frame += payload;
  timeval wait{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  std::string in;
  bool ok = ::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(frame.size());
  char buf[65536];
  while (ok) {
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    in.append(buf, static_cast<std::size_t>(n));
    if (in.size() >= 4) {
      std::uint32_t length = 0;
      for (int i = 0; i < 4; ++i) length |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[i])) << (8 * i);
      if (in.size() >= 4 + length) break;
    }
  }
  ::close(fd);
  if (in.size() < 4) return false;
  try {
    return rpc::DecodeAnswer(in.substr(4)).Code == 0;
  } catch (const std::exception&) {
    return false;
  }
}

const rpc::TRpcRequest kSerie{katalia::dispid::ocdGetSerie,
                              {std::string("KEL"), std::string("BUERO"), std::string("DE"), std::monostate{}}};

// 256 connections from 127.0.0.1-4 that send nothing, then a client of a
// fifth address calls until it is served (at most 45 s). Counter: wait_ms.
void BM_ClientBesideSilentConnections(benchmark::State& state) {
  PrepareOnce();
  double waited = 0;
  for (auto _ : state) {
    TDaemon daemon;
    if (!daemon.ok) return state.SkipWithError("the daemon did not start");
    std::vector<int> silent;
    for (int i = 0; i < 256; ++i) {
      const std::string from = "127.0.0." + std::to_string(1 + i % 4);
      int fd = ConnectFrom(daemon.Port(), from.c_str());
      if (fd >= 0) silent.push_back(fd);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto t0 = Clock::now();
    bool served = false;
    while (!served && Clock::now() - t0 < std::chrono::seconds(45)) {
      served = CallFrom(daemon.Port(), "127.0.0.5", kSerie);
      if (!served) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    waited = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    state.counters["served"] = served;
    for (int fd : silent) ::close(fd);
  }
  state.counters["wait_ms"] = waited;
}
BENCHMARK(BM_ClientBesideSilentConnections)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// 32 socket and 32 HTTP clients busy with calls, then SIGTERM. Counters:
// exit_ms from the signal to the end of the process, torn: answers cut
// off in the middle instead of sent whole or not begun, and the longest
// call before the signal (a stop waits for the calls that run).
void BM_SigtermUnderLoad(benchmark::State& state) {
  PrepareOnce();
  double exitMs = 0, longestCall = 0;
  int torn = 0;
  for (auto _ : state) {
    TDaemon daemon;
    if (!daemon.ok) return state.SkipWithError("the daemon did not start");
    std::atomic<long> answered{0};
    std::atomic<int> cut{0};
    std::atomic<double> longest{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < 64; ++c)
      clients.emplace_back([&, c] {
        try {
          std::unique_ptr<rpc::TRpcTcpClient> t;
          std::unique_ptr<rpc::TRpcHttpClient> h;
          if (c % 2)
            h = std::make_unique<rpc::TRpcHttpClient>("127.0.0.1", daemon.HttpPort());
          else
            t = std::make_unique<rpc::TRpcTcpClient>("127.0.0.1", daemon.Port());
          while (true) {
            const auto begun = Clock::now();
            t ? t->Call(kSerie) : h->Call(kSerie);
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - begun).count();
            for (double seen = longest; ms > seen && !longest.compare_exchange_weak(seen, ms);) {
            }
            ++answered;
          }
        } catch (const rpc::ERpcError& e) {
          if (std::string(e.what()).find("mitten in einer Nachricht") != std::string::npos) ++cut;
        }
      });
    while (answered < 2000) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const double longestBefore = longest;
    exitMs = daemon.StopMs();
    for (auto& t : clients) t.join();
    torn = cut;
    longestCall = longestBefore;
  }
  state.counters["exit_ms"] = exitMs;
  state.counters["torn"] = torn;
  state.counters["longest_call_ms"] = longestCall;
}
BENCHMARK(BM_SigtermUnderLoad)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// 2,000 logons with wrong access keys from one address, for at most 10 s,
// reconnecting when the server closes. Counters: attempts answered,
// checked (keys the server compared; the others were refused unchecked
// while the address had to wait), connections it took, and the seconds.
void BM_WrongAccessKeys(benchmark::State& state) {
  PrepareOnce();
  int attempts = 0, checked = 0, connections = 0;
  double seconds = 0;
  for (auto _ : state) {
    TDaemon daemon({"--bind", "0.0.0.0"});
    if (!daemon.ok) return state.SkipWithError("the daemon did not start");
    const auto t0 = Clock::now();
    std::unique_ptr<rpc::TRpcTcpClient> client;
    attempts = checked = connections = 0;
    while (attempts < 2000 && Clock::now() - t0 < std::chrono::seconds(10)) {
      if (!client) {
        client = std::make_unique<rpc::TRpcTcpClient>("127.0.0.1", daemon.Port());
        ++connections;
      }
      try {
        const rpc::TRpcRequest logon{katalia::dispid::tarvikSessionLogon,
                                     {"falsch-" + std::to_string(attempts), std::string()}};
        const rpc::TRpcAnswer a = client->Call(logon);
        if (a.Code != katalia::kRpcAccessDenied) continue;
        ++attempts;
        // the refusal of a key that was compared (German or English)
        if (a.Message.find("ist falsch") != std::string::npos || a.Message.find("is wrong") != std::string::npos)
          ++checked;
      } catch (const rpc::ERpcError&) {
        client.reset();
      }
    }
    seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  }
  state.counters["attempts"] = attempts;
  state.counters["checked"] = checked;
  state.counters["connections"] = connections;
  state.counters["seconds"] = seconds;
}
BENCHMARK(BM_WrongAccessKeys)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
