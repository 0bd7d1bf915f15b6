// 100,000 addresses through CSV: the import of the file into a tenant
// (rolled back at the end, so every run starts from the same database) and
// the export of a tenant that holds them. Targets: import <= 30 s, export
// <= 5 s; memory grows with the file, not more.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "BenchTenant.h"
#include "Database.h"
#include "TenantSchema.h"
#include "UnitCSVImportExport.h"
#include "UnitConfig.h"
#include "UnitImportExportMaps.h"

using namespace kelmoria;

namespace {

constexpr int kAdressen = 100000;

std::filesystem::path Dir() {
  return std::filesystem::temp_directory_path() / ("kelmoria-bench-adressen-" + std::to_string(::getpid()));
}

// The engine's page work of this connection so far: a figure the machine's
// load does not move, to compare schema changes by.
struct TEngineWork {
  double fetches = 0, marks = 0, writes = 0;
};

TEngineWork EngineWork(db::TTransaction& t) {
  db::TStatement q(&t,
                   "select i.MON$PAGE_FETCHES, i.MON$PAGE_MARKS, i.MON$PAGE_WRITES from MON$ATTACHMENTS a "
                   "join MON$IO_STATS i on i.MON$STAT_ID = a.MON$STAT_ID where a.MON$ATTACHMENT_ID = "
                   "CURRENT_CONNECTION");
  q.Execute();
  TEngineWork w;
  if (q.Fetch()) {
    w.fetches = static_cast<double>(q.Field(0).AsInt64());
    w.marks = static_cast<double>(q.Field(1).AsInt64());
    w.writes = static_cast<double>(q.Field(2).AsInt64());
  }
  return w;
}

struct TFixture {
  TFixture() {
    if (!qvoConfig) qvoConfig = new TqvoConfig();
    std::filesystem::create_directories(Dir());
    csv = (Dir() / "adressen.csv").string();
    std::ofstream out(csv, std::ios::binary);
    for (int i = 1; i <= kAdressen; ++i)
      out << "K-" << i << ";KUNDE" << i << ";2;Info;;;N;;Firma;;M\xFC" "ller " << i << " GmbH;\"Abt. \"\"Einkauf\"\"\";;Weg "
          << i << ";" << 10000 + i % 500 << ";Ort " << i % 500 << ";D;;0731 " << i << ";;;;mail" << i
          << "@example.de;;;J;J;14 Tage netto;2,5;14;30;EUR;Euro;1\r\n";
    out.close();
    target = bench::EmptyBenchTenant(Dir() / "ziel");
  }
  // The export's tenant, filled once by the import (only the export needs it).
  const std::string& Source() {
    if (source.empty()) {
      source = bench::EmptyBenchTenant(Dir() / "quelle");
      Import(source, true);
    }
    return source;
  }
  ~TFixture() {
    std::error_code ec;
    std::filesystem::remove_all(Dir(), ec);
  }
  // Seconds the end of the transaction took (the rollback of the timed run
  // undoes every row, which the program's import, ending in a commit, does not).
  double Import(const std::string& tenant, bool commit, TEngineWork* work = nullptr) {
    db::TAttachment a;
    a.Connect({tenant, "SYSDBA", "", "", "ISO8859_1"});
    db::TTransaction t(&a);
    t.Start();
    auto proc = db::TStatement::StoredProc(&t, "P_IMPORT_ADRESSE");
    TCSVImport import;
    import.FileName = csv;
    import.DataSet = proc.get();
    import.Map = MapAdresse();
    import.UpdateIfExists = false;
    import.Execute();
    const auto end = std::chrono::steady_clock::now();
    if (work) *work = EngineWork(t);
    if (commit)
      t.Commit();
    else
      t.Rollback();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - end).count();
  }
  std::string csv, source, target;
};

TFixture& Fixture() {
  static TFixture f;
  return f;
}

void BM_ImportAdressenCSV(benchmark::State& state) {
  auto& f = Fixture();
  double rollback = 0;
  TEngineWork work;
  for (auto _ : state) rollback = f.Import(f.target, false, &work);
  state.counters["addresses"] = kAdressen;
  state.counters["rollback_s"] = rollback;
  state.counters["fetches_per_address"] = work.fetches / kAdressen;
  state.counters["marks_per_address"] = work.marks / kAdressen;
  state.counters["page_writes"] = work.writes;
}
BENCHMARK(BM_ImportAdressenCSV)->Unit(benchmark::kSecond)->Iterations(1);

void BM_ExportAdressenCSV(benchmark::State& state) {
  auto& f = Fixture();
  db::TAttachment a;
  a.Connect({f.Source(), "SYSDBA", "", "", "ISO8859_1"});
  for (auto _ : state) {
    db::TTransaction t(&a);
    t.Start();
    db::TStatement s(&t, "select * from P_EXPORT_ADRESSE");
    s.Execute();
    TCSVExport e;
    e.FileName = (Dir() / "export.csv").string();
    e.DataSet = &s;
    e.Map = MapAdresse();
    e.WithHeader = true;
    e.Execute();
    t.Commit();
  }
  state.counters["addresses"] = kAdressen;
}
BENCHMARK(BM_ExportAdressenCSV)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
