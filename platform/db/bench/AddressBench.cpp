// Inserting and filtering addresses through the layer, embedded engine:
// 100,000 rows in one transaction with one prepared statement, then read
// back with a parameterised filter on the upper-case name.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "Database.h"

using namespace kelmoria::db;
namespace fs = std::filesystem;

namespace {

// Sets the insert loop's length and the item count reported per iteration, so the printed rate is
// rows per second.
constexpr int kRows = 100000;

fs::path BenchDir() {
  const char* tmp = std::getenv("TMPDIR");
  fs::path dir = fs::path(tmp ? tmp : "/tmp") / ("kelmoria-dbbench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // A lock folder chosen by the caller wins. Otherwise the variable is set here, before either
  // benchmark opens an attachment, because the engine reads it from the environment when it
  // starts.
  if (!std::getenv("FIREBIRD_LOCK")) ::setenv("FIREBIRD_LOCK", (dir / "lock").c_str(), 1);
  return dir;
}

TConnectParams Params(const fs::path& file) {
  TConnectParams p;
  p.Database = file.string();
  p.User = "SYSDBA";
  return p;
}

void CreateAddressDb(TAttachment& db, const fs::path& file) {
  fs::remove(file);
  db.CreateDatabase(Params(file));
  db.ExecuteImmediate(
      "create table T_ADR (ID varchar(30) not null primary key, ADRESSNUMMER varchar(20), NAME1 varchar(60), "
      "NAME2 varchar(60), STRASSE varchar(60), PLZ varchar(10), ORT varchar(60), TELEFON1 varchar(30), "
      "UMSATZ numeric(15,2), GESPERRT char(1) default 'N')");
}

// The statement is prepared once and only its parameters change per row. The single commit at the
// end belongs to the measured time.
void InsertAddresses(TAttachment& db) {
  TTransaction tr(&db);
  tr.Start();
  TStatement ins(&tr,
                 "insert into T_ADR (ID, ADRESSNUMMER, NAME1, NAME2, STRASSE, PLZ, ORT, TELEFON1, UMSATZ) values "
                 "(:ID, :NR, :NAME1, :NAME2, :STRASSE, :PLZ, :ORT, :TEL, :UMSATZ)");
  ins.Prepare();
  for (int i = 0; i < kRows; ++i) {
    std::string n = std::to_string(i);
    ins.Param("ID").SetString("ADR" + n);
    ins.Param("NR").SetString(n);
    // Every tenth row gets a name with umlauts: 10,000 "Müller" rows against 90,000 "Schmidt"
    // rows.
    ins.Param("NAME1").SetString((i % 10 == 0 ? "Müller Büromöbel " : "Schmidt Einrichtung ") + n);
    ins.Param("NAME2").SetString("GmbH & Co. KG");
    ins.Param("STRASSE").SetString("Hauptstraße " + std::to_string(i % 200));
    // Stays at five digits: the remainder runs from 0 to 89998, giving 10000 to 99998, and row
    // 89999 starts again at 10000.
    ins.Param("PLZ").SetString(std::to_string(10000 + i % 89999));
    ins.Param("ORT").SetString("Köln");
    ins.Param("TEL").SetString("0221 " + n);
    // Raw units are ten-thousandths, so 1234500 is 123.45 and row 2 gets 246.90. The LL suffix
    // matters: the last row's product, about 123 billion, would overflow an int.
    ins.Param("UMSATZ").SetCurrency(kelmoria::Currency::FromRaw(i * 1234500LL));
    ins.Execute();
  }
  tr.Commit();
}

void BM_InsertAddresses(benchmark::State& state) {
  fs::path file = BenchDir() / "insert.fdb";
  for (auto _ : state) {
    // Creating and dropping the database stay outside the measured time.
    state.PauseTiming();
    TAttachment db;
    CreateAddressDb(db, file);
    state.ResumeTiming();
    InsertAddresses(db);
    state.PauseTiming();
    db.DropDatabase();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_InsertAddresses)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_FilterAddresses(benchmark::State& state) {
  fs::path file = BenchDir() / "filter.fdb";
  TAttachment db;
  CreateAddressDb(db, file);
  InsertAddresses(db);
  std::int64_t rows = 0;
  for (auto _ : state) {
    TTransaction tr(&db, {TIsolation::ReadCommitted, false, 0, true});
    tr.Start();
    TStatement sel(&tr, "select ID, ADRESSNUMMER, NAME1, NAME2, STRASSE, PLZ, ORT, TELEFON1, UMSATZ from T_ADR "
                        "where UPPER(NAME1) like :S order by NAME1");
    // every address: the filter a list shows before anything is typed
    sel.Param("S").SetString("%");
    sel.Execute();
    std::int64_t n = 0;
    while (sel.Fetch()) {
      benchmark::DoNotOptimize(sel.Field(2).AsString());
      benchmark::DoNotOptimize(sel.Field(8).AsCurrency());
      ++n;
    }
    // and the typed filter: names beginning with "SCHMIDT EINRICHTUNG 1"
    sel.Param("S").SetString("SCHMIDT EINRICHTUNG 1%");
    // The same statement runs again with a new value. Of the names whose number begins with 1,
    // those divisible by ten belong to "Müller", which leaves 1 + 9 + 90 + 900 + 9000 = 10,000
    // rows.
    sel.Execute();
    while (sel.Fetch()) {
      benchmark::DoNotOptimize(sel.Field(2).AsString());
      ++n;
    }
    tr.Commit();
    // Both passes count, so one iteration adds 100,000 + 10,000 = 110,000 rows.
    rows += n;
  }
  state.SetItemsProcessed(rows);
  db.DropDatabase();
}
BENCHMARK(BM_FilterAddresses)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
