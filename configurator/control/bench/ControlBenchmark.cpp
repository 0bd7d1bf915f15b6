// The configurator's side of the catalogue server: all graphics of a
// series (200 graphics, 5 MB) in one call in process and over the socket;
// 1,000 relation-object look-ups with a warm and a cold definition cache,
// beside raw libbz2 on the same compressed columns.
#include <benchmark/benchmark.h>
#include <bzlib.h>
#include <stdlib.h>

#include <filesystem>
#include <random>

#include "CatalogueFixture.h"
#include "ComConnection.h"
#include "Database.h"
#include "OCDCacheManager.h"
#include "RpcTransport.h"
#include "Web_OCD.h"
#include "Web_OCDInvoke.h"

namespace {

using namespace kelmoria;
using namespace kelmoria::configurator;
using rpc::TRpcValue;

constexpr int kGraphics = 200;
// 25,600 bytes each, so one call for 200 graphics moves 5,120,000 bytes before any text encoding.
constexpr std::size_t kGraphicBytes = 25 * 1024;  // random: does not compress
constexpr int kRelations = 1000;

// Empty until PrepareOnce has filled it, so a benchmark that reads it must call that first.
std::vector<db::TBytes>& Columns() {
  static std::vector<db::TBytes> c;
  return c;
}

// One data folder for the run; the big series is added to the fixture.
void PrepareOnce() {
  // The initialiser of a local static runs once per process, so the benchmarks share one database
  // and later calls return at once.
  static bool done = [] {
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/control-bench-XXXXXX";
    std::filesystem::path root = ::mkdtemp(tmpl);
    ::setenv("KELMORIA_REGISTRY_ROOT", (root / "registry").c_str(), 1);
    // A value from outside is kept. It has to be set before the connection below, since the
    // Firebird client takes it from the environment.
    if (!std::getenv("FIREBIRD_LOCK")) ::setenv("FIREBIRD_LOCK", (root / "lock").c_str(), 1);
    katalia::fixture::InstallCatalogueFixture(root / "daten");
    db::TAttachment att;
    att.Connect({(root / "daten" / "ocd" / "kel.fdb").string(), "SYSDBA", {}, {}, "UTF8"});
    db::TTransaction tr(&att);
    tr.Start();
    // The fixed seed gives the same bytes in every run, which keeps results comparable.
    std::mt19937 rng(7);
    // The rows go in under series counter 2 and are asked for as series LAGER, so the fixture must
    // join the two.
    db::TStatement g(&tr, "insert into ODB_GRAPHICS (SERIES_COUNTER, NAME, TYP, GRAPHIC, HASH) values (2, ?, 'EGM', ?, 'h')");
    for (int i = 0; i < kGraphics; ++i) {
      db::TBytes b(kGraphicBytes);
      for (auto& x : b) x = static_cast<std::uint8_t>(rng());
      g.Param(0).SetString("G" + std::to_string(i));
      g.Param(1).SetBytes(std::move(b));
      g.Execute();
    }
    db::TStatement r(&tr, "insert into RELATIONS_XML (SERIES_COUNTER, RELOBJID, XML) values (2, ?, ?)");
    for (int i = 0; i < kRelations; ++i) {
      // The id in the document equals the RELOBJID of its row. For i = 5 that is 1005, and the
      // four entries compare HOEHE with 5, 6, 7 and 8.
      std::string xml = "<?xml version=\"1.0\"?><XML><RelObj><RoId>" + std::to_string(1000 + i) + "</RoId>";
      for (int k = 0; k < 4; ++k)
        xml += "<ReObI><Na>R" + std::to_string(k) + "</Na><Typ>3</Typ><Dom>C</Dom><Rel><Co>BREITE IN ('120', '140')"
               "</Co><Co>AND FARBE &lt;&gt; 'EICHE' OR HOEHE = '" + std::to_string(i + k) + "'</Co></Rel></ReObI>";
      xml += "</RelObj></XML>";
      std::string z = katalia::fixture::CompressedCp1252(xml);
      Columns().emplace_back(z.begin(), z.end());
      r.Param(0).SetInt32(1000 + i);
      // Passes the entry just added as a copy source; moving it out would leave the raw bzip2
      // benchmark with nothing to decompress.
      r.Param(1).SetBytes(Columns().back());
      r.Execute();
    }
    // Other connections see none of the inserted rows before this commit, so it comes ahead of any
    // benchmark call.
    tr.Commit();
    ConfiguratorControlSlots().LocalServer = [] { return static_cast<katalia::IWeb_OCD*>(new katalia::TWeb_OCD()); };
    return true;
  }();
  (void)done;
}

// Asks for G0 to G199, the names PrepareOnce inserted, in a single document and so in a single
// call.
std::string GraphicsDocument() {
  std::string doc = "<G>";
  for (int i = 0; i < kGraphics; ++i)
    doc += "<odbgsI><OSe>LAGER</OSe><ONa>G" + std::to_string(i) + "</ONa><OFt>EGM</OFt></odbgsI>";
  return doc + "</G>";
}

void GraphicsOfASeries(benchmark::State& state, TComConnection& con) {
  const std::string doc = GraphicsDocument();
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto a = CallOCD(&con, katalia::dispid::odbGraphics, {std::string("KEL"), doc});
    bytes = AnswerText(*a, 1).size();
    benchmark::DoNotOptimize(bytes);
  }
  // Expects at least two characters of answer text per graphic byte, that is 10,240,000. The check
  // stands after the loop, so it costs no measured time, and looks at the last answer.
  if (bytes < kGraphics * kGraphicBytes * 2) state.SkipWithError("graphics missing");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kGraphics * kGraphicBytes);
}

void BM_GraphicsInProcess(benchmark::State& state) {
  PrepareOnce();
  TComConnection con(TConInterf::ciOCD, TConType::ctLocal, DefaultConProperties());
  GraphicsOfASeries(state, con);
}
BENCHMARK(BM_GraphicsInProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GraphicsSocket(benchmark::State& state) {
  PrepareOnce();
  rpc::TRpcServerOptions o;
  // Port 0 lets the system pick a free port; the real number is read from the server after Start.
  o.Port = 0;
  rpc::TRpcTcpServer server([] { return std::make_unique<katalia::TWeb_OCDSession>(new katalia::TWeb_OCD()); }, o);
  server.Start();
  TCon_Properties p = DefaultConProperties();
  p.Network_NameOrIP = "127.0.0.1";
  p.Network_Port = server.Port();
  {
    TComConnection con(TConInterf::ciOCD, TConType::ctSocket, p);
    GraphicsOfASeries(state, con);
  }
  // The inner block has already destroyed the client connection, so the server stops with no
  // client of this benchmark attached.
  server.Stop();
}
// Real time is needed here: the server works on other threads, whose share the CPU time of the
// benchmark thread would miss.
BENCHMARK(BM_GraphicsSocket)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DefinitionCacheWarm(benchmark::State& state) {
  PrepareOnce();
  TComConnection con(TConInterf::ciOCD, TConType::ctLocal, DefaultConProperties());
  TOCDManufacturerRec m;
  m.ManufacturerID = "KEL";
  TOCD_CacheManager cache(&con, &m);
  // An untimed first pass loads ids 1000 to 1999, so the timed look-ups of the same ids find them
  // cached.
  for (int i = 0; i < kRelations; ++i) cache.GetRelationObjectClass("LAGER", 1000 + i);
  for (auto _ : state)
    for (int i = 0; i < kRelations; ++i) benchmark::DoNotOptimize(cache.GetRelationObjectClass("LAGER", 1000 + i));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kRelations);
}
BENCHMARK(BM_DefinitionCacheWarm)->Unit(benchmark::kMicrosecond);

void BM_DefinitionCacheCold(benchmark::State& state) {
  PrepareOnce();
  TComConnection con(TConInterf::ciOCD, TConType::ctLocal, DefaultConProperties());
  TOCDManufacturerRec m;
  m.ManufacturerID = "KEL";
  for (auto _ : state) {
    // A new cache for each iteration makes every id a first look-up. Its construction and
    // destruction are timed too, while the connection is reused.
    TOCD_CacheManager cache(&con, &m);
    for (int i = 0; i < kRelations; ++i) benchmark::DoNotOptimize(cache.GetRelationObjectClass("LAGER", 1000 + i));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kRelations);
}
BENCHMARK(BM_DefinitionCacheCold)->Unit(benchmark::kMillisecond)->UseRealTime();

// The decompression alone, on the very columns the cold cache loads.
void BM_RawBzip2SameColumns(benchmark::State& state) {
  PrepareOnce();
  // One buffer serves all columns and is allocated outside the timing; the documents built above
  // stay under 1 KiB each.
  std::vector<char> out(64 * 1024);
  for (auto _ : state)
    for (const auto& c : Columns()) {
      // The library reads this as the buffer's capacity and overwrites it with the decompressed
      // size, so it must be reset for each column; otherwise the next one would be limited to the
      // length of the last.
      unsigned int len = static_cast<unsigned int>(out.size());
      BZ2_bzBuffToBuffDecompress(out.data(), &len, reinterpret_cast<char*>(const_cast<std::uint8_t*>(c.data())),
                                 static_cast<unsigned int>(c.size()), 0, 0);
      benchmark::DoNotOptimize(len);
    }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kRelations);
}
BENCHMARK(BM_RawBzip2SameColumns)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
