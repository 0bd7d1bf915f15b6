// Article-data calls per second in process, over the socket transport and
// over HTTP, and 64 socket clients at once (throughput, p99 latency, and
// that every answer equals the single-client answer).
#include <benchmark/benchmark.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "CatalogueFixture.h"
#include "RpcTransport.h"
#include "Web_OCD.h"
#include "Web_OCDInvoke.h"

namespace {

using namespace kelmoria;
using namespace kelmoria::katalia;
using rpc::TRpcRequest;
using rpc::TRpcValue;

std::filesystem::path g_data;

// One data folder for the whole run, in a private settings root.
void PrepareOnce() {
  static bool done = [] {
    char tmpl[] = "/tmp/katalia-bench-XXXXXX";
    static std::filesystem::path root = ::mkdtemp(tmpl);
    // a run leaves no copy of the catalogue behind
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(root, ignored);
    });
    g_data = root / "daten";
    ::setenv("KELMORIA_REGISTRY_ROOT", (root / "registry").c_str(), 1);
    if (!std::getenv("FIREBIRD_LOCK")) ::setenv("FIREBIRD_LOCK", (root / "lock").c_str(), 1);
    fixture::InstallCatalogueFixture(root / "daten");
    return true;
  }();
  (void)done;
}

// 23 manufacturers installed, as at a dealer with a full catalogue.
void PrepareManyManufacturers() {
  PrepareOnce();
  static bool done = [] {
    for (int i = 0; i < 21; ++i) {
      std::string id = "H" + std::to_string(10 + i);
      fixture::CreateManufacturerDatabase(g_data, {id, "S" + id, 29, false});
    }
    return true;
  }();
  (void)done;
}

double ResidentMiB() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Processor time and context switches of the whole process so far: what a
// call costs, whatever else runs on the machine meanwhile.
struct TUsage {
  double cpuSeconds = 0;
  double switches = 0;
  static TUsage Now() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return {seconds(u.ru_utime) + seconds(u.ru_stime), static_cast<double>(u.ru_nvcsw + u.ru_nivcsw)};
  }
};

// Counters per call since before: cpu_us_per_call (server and clients, as
// they share the cores) and switches_per_call.
void CountPerCall(benchmark::State& state, const TUsage& before, double calls) {
  const TUsage after = TUsage::Now();
  state.counters["cpu_us_per_call"] = (after.cpuSeconds - before.cpuSeconds) * 1e6 / calls;
  state.counters["switches_per_call"] = (after.switches - before.switches) / calls;
}

double Percentile(std::vector<double> values, int percent) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() * static_cast<std::size_t>(percent) / 100];
}

std::vector<TRpcRequest> ArticleCalls() {
  auto s = [](const char* t) { return TRpcValue(std::string(t)); };
  const TRpcValue e{};
  return {
      {dispid::ocdGetSerie, {s("KEL"), s("BUERO"), s("DE"), e}},
      {dispid::ocdGetArticleBasics, {s("KEL"), s("BUERO"), s("TISCH-100"), s("DE"), e}},
      {dispid::ocdGetArticleProperties, {s("KEL"), s("1"), TRpcValue(std::int32_t{0}), e}},
      {dispid::ocdGetArticleRelationObj, {s("KEL"), s("BUERO"), TRpcValue(std::int32_t{3}), e}},
      {dispid::ocdGetArticleArtBase, {s("KEL"), s("BUERO"), s("TISCH-100"), e}},
      {dispid::ocdGetArticleScheme, {s("KEL"), s("BUERO"), s("SCH1"), e}},
      {dispid::ocdGetArticleSearch, {s("KEL"), s("%TISCH%"), s("DE"), e}},
      {dispid::ocdGetXCFCatalog, {s("KEL"), TRpcValue(std::int32_t{1}), s("DE"), e}},
  };
}

const TRpcRequest kSimple{dispid::ocdGetSerie, {std::string("KEL"), std::string("BUERO"), std::string("DE"), {}}};

std::unique_ptr<rpc::IRpcSession> NewSession() { return std::make_unique<TWeb_OCDSession>(new TWeb_OCD()); }

// the clients of a run all come from loopback: one address for many
rpc::TRpcServerOptions AnyPort() {
  rpc::TRpcServerOptions o;
  o.Port = 0;
  o.MaxClientsPerPeer = o.MaxClients;
  return o;
}

void BM_InProcessSimple(benchmark::State& state) {
  PrepareOnce();
  auto session = NewSession();
  TRpcRequest r = kSimple;
  for (auto _ : state) benchmark::DoNotOptimize(session->Call(r));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InProcessSimple)->Unit(benchmark::kMicrosecond);

void BM_InProcessEcho(benchmark::State& state) {
  PrepareOnce();
  auto session = NewSession();
  TRpcRequest r{dispid::tarvikGetEcho, {std::string("Test"), {}}};
  for (auto _ : state) benchmark::DoNotOptimize(session->Call(r));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InProcessEcho)->Unit(benchmark::kMicrosecond);

void BM_InProcessArticleMix(benchmark::State& state) {
  PrepareOnce();
  auto session = NewSession();
  auto calls = ArticleCalls();
  std::size_t k = 0;
  for (auto _ : state) benchmark::DoNotOptimize(session->Call(calls[k++ % calls.size()]));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InProcessArticleMix)->Unit(benchmark::kMicrosecond);

void BM_TcpSimple(benchmark::State& state) {
  PrepareOnce();
  rpc::TRpcTcpServer server(NewSession, AnyPort());
  server.Start();
  rpc::TRpcTcpClient client("127.0.0.1", server.Port());
  for (auto _ : state) benchmark::DoNotOptimize(client.Call(kSimple));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TcpSimple)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_HttpSimple(benchmark::State& state) {
  PrepareOnce();
  rpc::TRpcHttpServer server(NewSession, AnyPort());
  server.Start();
  rpc::TRpcHttpClient client("127.0.0.1", server.Port());
  for (auto _ : state) benchmark::DoNotOptimize(client.Call(kSimple));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HttpSimple)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The cores the run may use, split: the first four for the server (and
// for the in-process calls it is compared with), the rest for the
// clients, as workstations are machines of their own. With four cores or
// fewer there is nothing to split.
struct TCoreSplit {
  cpu_set_t all, server, clients;
  bool apart = false;
};

const TCoreSplit& Split() {
  static const TCoreSplit split = [] {
    TCoreSplit s;
    CPU_ZERO(&s.all);
    CPU_ZERO(&s.server);
    CPU_ZERO(&s.clients);
    ::sched_getaffinity(0, sizeof s.all, &s.all);
    int taken = 0;
    for (int c = 0; c < CPU_SETSIZE; ++c) {
      if (!CPU_ISSET(c, &s.all)) continue;
      CPU_SET(c, taken++ < 4 ? &s.server : &s.clients);
    }
    s.apart = CPU_COUNT(&s.clients) > 0;
    if (!s.apart) s.clients = s.server;
    return s;
  }();
  return split;
}

// The calling thread on the given cores while it lives; threads it starts
// meanwhile inherit them.
class TPinned {
 public:
  explicit TPinned(const cpu_set_t& cores) {
    ::sched_getaffinity(0, sizeof before_, &before_);
    ::sched_setaffinity(0, sizeof cores, &cores);
  }
  ~TPinned() { ::sched_setaffinity(0, sizeof before_, &before_); }
  TPinned(const TPinned&) = delete;
  TPinned& operator=(const TPinned&) = delete;

 private:
  cpu_set_t before_;
};

// 64 clients, each 1,000 mixed calls; counters: p99 latency in ms and the
// number of answers that differ from the single-client answer. Arg: the
// server's worker threads (0: one per core it may use). One untimed round
// first, so that every worker count meets the same warm database pools
// and caches, as the in-process figures do after their first iterations.
// apart: the server on the run's first four cores and the clients on the
// others; else all share the run's cores.
void Tcp64Clients(benchmark::State& state, bool apart) {
  PrepareOnce();
  const int clients = 64, perClient = 1000;
  auto calls = ArticleCalls();
  // encoded once: the clients' own work stays off the cores they share with the server
  std::vector<std::string> expected, payloads;
  {
    auto session = NewSession();
    for (auto r : calls) {
      payloads.push_back(rpc::EncodeRequest(r));
      expected.push_back(rpc::EncodeAnswer(session->Call(r)));
    }
  }
  rpc::TRpcServerOptions o = AnyPort();
  o.Workers = static_cast<std::size_t>(state.range(0));
  const TCoreSplit& split = Split();
  // one round of all clients against a new server: its p99 and wrong answers
  const auto round = [&](int calls_per_client, long& wrongAnswers) {
    rpc::TRpcTcpServer server(NewSession, o);
    {
      // the workers are made here and keep the cores they are made on
      std::optional<TPinned> onServerCores;
      if (apart) onServerCores.emplace(split.server);
      server.Start();
    }
    std::vector<std::vector<double>> latencies(clients);
    std::atomic<long> wrong{0};
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
      threads.emplace_back([&, c] {
        if (apart) ::sched_setaffinity(0, sizeof split.clients, &split.clients);
        rpc::TRpcTcpClient client("127.0.0.1", server.Port());
        latencies[c].reserve(static_cast<std::size_t>(calls_per_client));
        for (int i = 0; i < calls_per_client; ++i) {
          std::size_t k = static_cast<std::size_t>(i + c) % calls.size();
          auto t0 = std::chrono::steady_clock::now();
          std::string answer = client.Exchange(payloads[k]);
          latencies[c].push_back(
              std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
          if (answer != expected[k]) ++wrong;
        }
      });
    }
    for (auto& t : threads) t.join();
    std::vector<double> all;
    for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
    server.Stop();
    wrongAnswers += wrong;
    return Percentile(std::move(all), 99);
  };
  long mismatches = 0;
  round(perClient / 4, mismatches);
  double p99 = 0;
  const TUsage before = TUsage::Now();
  for (auto _ : state) p99 = round(perClient, mismatches);
  state.SetItemsProcessed(state.iterations() * clients * perClient);
  CountPerCall(state, before, static_cast<double>(state.iterations() * clients * perClient));
  state.counters["p99_ms"] = p99;
  state.counters["mismatches"] = static_cast<double>(mismatches);
}

void BM_Tcp64Clients(benchmark::State& state) { Tcp64Clients(state, false); }
BENCHMARK(BM_Tcp64Clients)
    ->Arg(0)
    ->Arg(2)
    ->Arg(4)
    ->Arg(6)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// The server on four cores of its own, the 64 clients on the run's other
// cores (run it on more than four, e.g. taskset -c 0-5); compare with
// BM_InProcessParallelMixOnServerCores.
void BM_Tcp64ClientsApart(benchmark::State& state) {
  if (!Split().apart) return state.SkipWithError("the run has no cores beyond the server's four");
  Tcp64Clients(state, true);
}
BENCHMARK(BM_Tcp64ClientsApart)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

namespace {
// Several modules in parallel in one process, each on its own thread.
void BM_InProcessParallelMix(benchmark::State& state) {
  PrepareOnce();
  auto session = NewSession();
  auto calls = ArticleCalls();
  std::size_t k = static_cast<std::size_t>(state.thread_index());
  static TUsage before;
  if (state.thread_index() == 0) before = TUsage::Now();
  for (auto _ : state) benchmark::DoNotOptimize(session->Call(calls[k++ % calls.size()]));
  state.SetItemsProcessed(state.iterations());
  if (state.thread_index() == 0)
    CountPerCall(state, before, static_cast<double>(state.iterations() * state.threads()));
}
BENCHMARK(BM_InProcessParallelMix)->Unit(benchmark::kMicrosecond)->Threads(1)->Threads(4)->Threads(16)->UseRealTime();

// Four threads on the server's four cores of a split run.
void BM_InProcessParallelMixOnServerCores(benchmark::State& state) {
  TPinned onServerCores(Split().server);
  BM_InProcessParallelMix(state);
}
BENCHMARK(BM_InProcessParallelMixOnServerCores)->Unit(benchmark::kMicrosecond)->Threads(4)->UseRealTime();
}  // namespace

namespace {
const TRpcRequest kManufacturerList{dispid::ocdGetManufacturerDB15, {TRpcValue{}}};

// HTTP clients that have each read the manufacturer list of 23 databases
// and now idle. Counters: resident growth in MiB for the first client (the
// databases opened), for 63 more at once (the pools grow to the number of
// workers) and for another 64 at once (what sessions alone cost).
void BM_Http64IdleSessionsMemory(benchmark::State& state) {
  PrepareManyManufacturers();
  double growth = 0, opened = 0, sessions = 0;
  for (auto _ : state) {
    rpc::TRpcHttpServer server(NewSession, AnyPort());
    server.Start();
    double start = ResidentMiB();
    rpc::TRpcHttpClient first("127.0.0.1", server.Port());
    if (first.Call(kManufacturerList).Code != 0) std::abort();
    double before = ResidentMiB();
    opened = before - start;
    std::vector<std::unique_ptr<rpc::TRpcHttpClient>> clients;
    // the clients' threads are made before the measure (their stacks stay
    // cached); eight at once, so the pools grow to the number of workers
    std::vector<std::thread> threads;
    std::atomic<int> next{0}, target{0};
    std::atomic<bool> finish{false};
    for (int c = 0; c < 127; ++c) clients.push_back(std::make_unique<rpc::TRpcHttpClient>("127.0.0.1", server.Port()));
    for (int t = 0; t < 8; ++t)
      threads.emplace_back([&] {
        while (!finish) {
          int k = next.load();
          if (k < target && next.compare_exchange_weak(k, k + 1)) {
            if (clients[static_cast<std::size_t>(k)]->Call(kManufacturerList).Code != 0) std::abort();
          } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
        }
      });
    auto callUpTo = [&](int n) {
      target = n;
      while (next < n) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the last calls end
    };
    before = ResidentMiB();
    callUpTo(63);
    growth = ResidentMiB() - before;
    before = ResidentMiB();
    callUpTo(127);
    finish = true;
    for (auto& t : threads) t.join();
    sessions = ResidentMiB() - before;
    if (server.SessionCount() != 128) state.SkipWithError("not every client has its session");
  }
  state.counters["first_mib"] = opened;
  state.counters["more_63_mib"] = growth;
  state.counters["another_64_mib"] = sessions;
}
BENCHMARK(BM_Http64IdleSessionsMemory)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// One warm client calls on while eight others come and go, each reading
// the manufacturer list and so opening databases. Counters: the warm
// client's p99 and longest call in ms. Arg: the worker threads (0: default).
void BM_WarmCallWhileOthersOpen(benchmark::State& state) {
  PrepareManyManufacturers();
  double p99 = 0, longest = 0;
  for (auto _ : state) {
    rpc::TRpcServerOptions o = AnyPort();
    o.Workers = static_cast<std::size_t>(state.range(0));
    rpc::TRpcTcpServer server(NewSession, o);
    server.Start();
    rpc::TRpcTcpClient warm("127.0.0.1", server.Port());
    warm.Call(kSimple);
    std::atomic<bool> done{false};
    std::vector<std::thread> others;
    for (int i = 0; i < 8; ++i)
      others.emplace_back([&] {
        while (!done) {
          rpc::TRpcTcpClient c("127.0.0.1", server.Port());
          c.Call(kManufacturerList);
        }
      });
    std::vector<double> latencies;
    for (int i = 0; i < 2000; ++i) {
      auto t0 = std::chrono::steady_clock::now();
      warm.Call(kSimple);
      latencies.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    done = true;
    for (auto& t : others) t.join();
    longest = *std::max_element(latencies.begin(), latencies.end());
    p99 = Percentile(std::move(latencies), 99);
  }
  state.counters["warm_p99_ms"] = p99;
  state.counters["warm_max_ms"] = longest;
}
BENCHMARK(BM_WarmCallWhileOthersOpen)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// 32 socket and 32 HTTP clients busy with the article mix, then both
// servers stop, as the daemon does on SIGTERM. Counter: stop_ms.
void BM_StopUnderLoad(benchmark::State& state) {
  PrepareOnce();
  auto calls = ArticleCalls();
  double stopMs = 0;
  for (auto _ : state) {
    rpc::TRpcTcpServer tcp(NewSession, AnyPort());
    rpc::TRpcHttpServer http(NewSession, AnyPort());
    tcp.Start();
    http.Start();
    std::atomic<long> answered{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < 64; ++c)
      clients.emplace_back([&, c] {
        try {
          std::unique_ptr<rpc::TRpcTcpClient> t;
          std::unique_ptr<rpc::TRpcHttpClient> h;
          if (c % 2)
            h = std::make_unique<rpc::TRpcHttpClient>("127.0.0.1", http.Port());
          else
            t = std::make_unique<rpc::TRpcTcpClient>("127.0.0.1", tcp.Port());
          for (std::size_t k = static_cast<std::size_t>(c);; ++k) {
            const TRpcRequest& r = calls[k % calls.size()];
            t ? t->Call(r) : h->Call(r);
            ++answered;
          }
        } catch (const std::exception&) {
        }
      });
    while (answered < 5000) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    auto t0 = std::chrono::steady_clock::now();
    tcp.Stop();
    http.Stop();
    stopMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    for (auto& t : clients) t.join();
  }
  state.counters["stop_ms"] = stopMs;
}
BENCHMARK(BM_StopUnderLoad)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace
namespace {
// The same without a transport: 64 modules made and asked one after
// another. Counters: resident growth in MiB, size of the list in KiB.
void BM_IdleModulesMemory(benchmark::State& state) {
  PrepareManyManufacturers();
  for (auto _ : state) {
    std::vector<std::unique_ptr<rpc::IRpcSession>> sessions;
    sessions.push_back(NewSession());
    TRpcRequest first = kManufacturerList;
    auto answer = sessions.back()->Call(first);
    state.counters["list_kib"] = static_cast<double>(std::get<std::string>(answer.Args[0]).size()) / 1024.0;
    double before = ResidentMiB();
    for (int i = 0; i < 64; ++i) {
      sessions.push_back(NewSession());
      TRpcRequest r = kManufacturerList;
      sessions.back()->Call(r);
    }
    state.counters["more_64_mib"] = ResidentMiB() - before;
  }
}
BENCHMARK(BM_IdleModulesMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
}  // namespace
