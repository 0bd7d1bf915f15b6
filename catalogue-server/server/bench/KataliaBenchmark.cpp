// Article-data calls per second in process, over the socket transport and
// over HTTP, and 64 socket clients at once (throughput, p99 latency, and
// that every answer equals the single-client answer).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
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

// One data folder for the whole run, in a private settings root.
void PrepareOnce() {
  static bool done = [] {
    char tmpl[] = "/tmp/katalia-bench-XXXXXX";
    std::filesystem::path root = ::mkdtemp(tmpl);
    ::setenv("KELMORIA_REGISTRY_ROOT", (root / "registry").c_str(), 1);
    if (!std::getenv("FIREBIRD_LOCK")) ::setenv("FIREBIRD_LOCK", (root / "lock").c_str(), 1);
    fixture::InstallCatalogueFixture(root / "daten");
    return true;
  }();
  (void)done;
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

rpc::TRpcServerOptions AnyPort() {
  rpc::TRpcServerOptions o;
  o.Port = 0;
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

// 64 clients, each 1,000 mixed calls; counters: p99 latency in ms and the
// number of answers that differ from the single-client answer.
void BM_Tcp64Clients(benchmark::State& state) {
  PrepareOnce();
  const int clients = 64, perClient = 1000;
  auto calls = ArticleCalls();
  std::vector<std::string> expected;
  {
    auto session = NewSession();
    for (auto r : calls) expected.push_back(rpc::EncodeAnswer(session->Call(r)));
  }
  double p99 = 0;
  long mismatches = 0;
  for (auto _ : state) {
    rpc::TRpcTcpServer server(NewSession, AnyPort());
    server.Start();
    std::vector<std::vector<double>> latencies(clients);
    std::atomic<long> wrong{0};
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
      threads.emplace_back([&, c] {
        rpc::TRpcTcpClient client("127.0.0.1", server.Port());
        latencies[c].reserve(perClient);
        for (int i = 0; i < perClient; ++i) {
          std::size_t k = static_cast<std::size_t>(i + c) % calls.size();
          std::string payload = rpc::EncodeRequest(calls[k]);
          auto t0 = std::chrono::steady_clock::now();
          std::string answer = client.Exchange(payload);
          latencies[c].push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
          if (answer != expected[k]) ++wrong;
        }
      });
    }
    for (auto& t : threads) t.join();
    std::vector<double> all;
    for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
    std::sort(all.begin(), all.end());
    p99 = all[all.size() * 99 / 100];
    mismatches += wrong;
    server.Stop();
  }
  state.SetItemsProcessed(state.iterations() * clients * perClient);
  state.counters["p99_ms"] = p99;
  state.counters["mismatches"] = static_cast<double>(mismatches);
}
BENCHMARK(BM_Tcp64Clients)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

namespace {
// Several modules in parallel in one process, each on its own thread.
void BM_InProcessParallelMix(benchmark::State& state) {
  PrepareOnce();
  auto session = NewSession();
  auto calls = ArticleCalls();
  std::size_t k = static_cast<std::size_t>(state.thread_index());
  for (auto _ : state) benchmark::DoNotOptimize(session->Call(calls[k++ % calls.size()]));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InProcessParallelMix)->Unit(benchmark::kMicrosecond)->Threads(1)->Threads(4)->Threads(16)->UseRealTime();
}  // namespace
