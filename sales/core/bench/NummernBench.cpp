// Number draws against an embedded tenant database, and the mask expansion alone.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

#include "BenchTenant.h"
#include "Database.h"
#include "TenantSchema.h"
#include "UnitDMMain.h"
#include "UnitMessages.h"
#include "UnitNummernmaske.h"
#include "UnitDMLookups.h"

using namespace kelmoria;

// Works on strings alone, without opening a tenant. DoNotOptimize keeps the compiler from dropping
// the call, as nothing else uses the result.
static void BM_MaskExpansion(benchmark::State& state) {
  TNummernmaske m;
  m.SetKuerzel("MS");
  std::string highest = "GU-26-12-0041";
  for (auto _ : state) benchmark::DoNotOptimize(m.GetNextNumber("GU-|J|J-|M|M-|X|X|X|X", highest));
}
BENCHMARK(BM_MaskExpansion);

// 10,000 draws from a mask over 1,000 stored numbers.
static void BM_10000Draws(benchmark::State& state) {
  auto dir = std::filesystem::temp_directory_path() / "kelmoria-bench-nummern";
  std::filesystem::remove_all(dir);
  auto file = bench::EmptyBenchTenant(dir);
  if (!qvoConfig) qvoConfig = new TqvoConfig();
  qvoConfig->AktUser = "anna";
  {
    // The fill has its own connection and is committed before the data module connects, since
    // another connection sees committed rows only.
    db::TAttachment a;
    a.Connect({file, "SYSDBA", "", "", "ISO8859_1"});
    db::TTransaction t(&a);
    t.Start();
    a.ExecuteImmediate("update T_ADR_NR_MASKE set ADR_NR_MASKE='K-|X|X|X|X|X' where ADR_TYP=2", &t);
    // KONTO_NAME matches the AktUser set above, which ties the drawing user to the short code AB.
    a.ExecuteImmediate("insert into T_ADR_MITARBEITER (ID, KONTO_NAME, KUERZEL) values ('ma1', 'anna', 'AB')", &t);
    for (int i = 1; i <= 1000; ++i) {
      char n[16];
      // Padding to five digits makes text order follow number order: K-00999 sorts before K-01000,
      // so the highest text is also the highest number.
      std::snprintf(n, sizeof n, "K-%05d", i);
      a.ExecuteImmediate(std::string("insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values ('x") +
                             std::to_string(i) + "', 2, '" + n + "', 'M', 'N')", &t);
    }
    t.Commit();
  }
  TDMMain dm;
  dm.ConnectMandant(file);
  if (state.range(0) == 0) {
    for (auto _ : state)
      for (int i = 0; i < 10000; ++i) benchmark::DoNotOptimize(GetNextAdressnummer(dm, adKunde));
  } else {
    // The same draws in one caller transaction: the statements alone, without a commit per draw.
    db::TTransaction t(&dm.IBDatabase1);
    t.Start();
    for (auto _ : state)
      for (int i = 0; i < 10000; ++i) benchmark::DoNotOptimize(GetNextAdressnummer(dm, adKunde, &t));
    t.Commit();
  }
  // The module lets go of the database file before its folder is deleted.
  dm.Disconnect();
  std::filesystem::remove_all(dir);
}
// One iteration is already 10,000 draws, so the time shown is for all of them. The fixed count
// also keeps the library from calling the function again with more iterations, which would build
// the tenant anew each time.
BENCHMARK(BM_10000Draws)->Arg(0)->Arg(1)->ArgName("inCallerTransaction")->Unit(benchmark::kMillisecond)->Iterations(1);

// A tenant with stored customer numbers "K-00001" ... (mask K-|X|X|X|X|X),
// as many prospects "I-..." and a quarter as many customers "L-..." of an
// older mask; made once per size and kept for the run.
struct TNumberTenant {
  std::filesystem::path dir;
  std::string file;
  std::unique_ptr<TDMMain> dm;
};

// A map keeps its elements in place when others are added, so a reference handed out for one size
// stays valid when the next size is made.
std::map<int, TNumberTenant>& NumberTenants() {
  static std::map<int, TNumberTenant> tenants;
  return tenants;
}

// The map is constructed before the exit handler is registered, so the handler still finds it
// alive at the end of the program.
TNumberTenant& NumberTenant(int stored) {
  auto& tenants = NumberTenants();
  if (tenants.empty())
    std::atexit([] {
      for (auto& [n, t] : NumberTenants()) {
        // The connection is closed before the files under it go. The error code keeps a failed
        // removal from throwing during exit.
        t.dm.reset();
        std::error_code ec;
        std::filesystem::remove_all(t.dir, ec);
      }
    });
  // A size already in the map comes back as it is: BM_NumberQueryPatternOnly at 16000 reuses the
  // tenant BM_DrawAtStoredNumbers made for 16000.
  auto [it, fresh] = tenants.try_emplace(stored);
  TNumberTenant& t = it->second;
  if (!fresh) return t;
  t.dir = std::filesystem::temp_directory_path() / ("kelmoria-bench-draws-" + std::to_string(stored));
  std::filesystem::remove_all(t.dir);
  t.file = bench::EmptyBenchTenant(t.dir);
  if (!qvoConfig) qvoConfig = new TqvoConfig();
  qvoConfig->AktUser = "anna";
  {
    db::TAttachment a;
    a.Connect({t.file, "SYSDBA", "", "", "ISO8859_1"});
    db::TTransaction tr(&a);
    tr.Start();
    a.ExecuteImmediate("update T_ADR_NR_MASKE set ADR_NR_MASKE='K-|X|X|X|X|X' where ADR_TYP=2", &tr);
    a.ExecuteImmediate("insert into T_ADR_MITARBEITER (ID, KONTO_NAME, KUERZEL) values ('ma1', 'anna', 'AB')", &tr);
    db::TStatement add(&tr, "insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values (?, ?, ?, 'M', 'N')");
    // The id is x followed by the number, such as xK-00004. As the prefix is part of it, the K-,
    // I- and L- rows of the same i do not collide.
    const auto insert = [&](const char* prefix, int type, int i) {
      char n[24];
      std::snprintf(n, sizeof n, "%s%05d", prefix, i);
      add.Param(0).SetString(std::string("x") + n);
      add.Param(1).SetInt32(type);
      add.Param(2).SetString(n);
      add.Execute();
    };
    // For 1000 stored numbers this gives 1000 K-, 1000 I- and 250 L- rows. The L- rows have the
    // same type as the K- rows and sort after them, so the highest number of the type is not the
    // highest number of the mask.
    for (int i = 1; i <= stored; ++i) {
      insert("K-", 2, i);
      insert("I-", 3, i);
      if (i % 4 == 0) insert("L-", 2, i);
    }
    add.Close();
    tr.Commit();
  }
  t.dm = std::make_unique<TDMMain>();
  t.dm->ConnectMandant(t.file);
  return t;
}

// One draw in a caller's transaction (short code, mask and number query).
static void BM_DrawAtStoredNumbers(benchmark::State& state) {
  // The tenant is fetched before the timed loop, so building it does not count. All draws of a run
  // share the transaction opened here.
  TNumberTenant& t = NumberTenant(static_cast<int>(state.range(0)));
  db::TTransaction tr(&t.dm->IBDatabase1);
  tr.Start();
  for (auto _ : state) benchmark::DoNotOptimize(GetNextAdressnummer(*t.dm, adKunde, &tr));
  tr.Commit();
  state.counters["stored"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_DrawAtStoredNumbers)->Arg(1000)->Arg(16000)->Arg(64000)->Unit(benchmark::kMicrosecond);

// The number query as it was, on the same data: the pattern alone, so the
// server sorts every number of the type that matches.
static void BM_NumberQueryPatternOnly(benchmark::State& state) {
  TNumberTenant& t = NumberTenant(static_cast<int>(state.range(0)));
  db::TTransaction tr(&t.dm->IBDatabase1);
  tr.Start();
  db::TStatement q(&tr, "select first 1 ADRESSNUMMER from T_ADR where ADR_TYP=:SEL and ADRESSNUMMER like :MASKE "
                        "order by ADRESSNUMMER desc");
  for (auto _ : state) {
    q.Param("SEL").SetInt32(adKunde);
    // Each underscore stands for exactly one character: K-00001 matches, while L-00004 fails on
    // the prefix although its type fits.
    q.Param("MASKE").SetString("K-_____");
    benchmark::DoNotOptimize(q.Open());
    q.Close();
  }
  tr.Commit();
  state.counters["stored"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_NumberQueryPatternOnly)->Arg(1000)->Arg(16000)->Arg(64000)->Unit(benchmark::kMicrosecond);

// Refill of the article-group cache over 500 groups in three levels.
static void BM_WarengruppenRefill(benchmark::State& state) {
  auto dir = std::filesystem::temp_directory_path() / "kelmoria-bench-lookups";
  std::filesystem::remove_all(dir);
  auto file = bench::EmptyBenchTenant(dir);
  {
    db::TAttachment a;
    a.Connect({file, "SYSDBA", "", "", "ISO8859_1"});
    db::TTransaction t(&a);
    t.Start();
    for (int i = 0; i < 500; ++i) {
      // Groups 0 to 9 are the top level, 10 to 99 hang below them and 100 to 499 below those.
      // Group 57 gets parent g7; group 345 gets g85, as 345 % 90 is 75. A parent always has a
      // lower number than its child and so is inserted first.
      std::string parent = i < 10 ? "null" : i < 100 ? "'g" + std::to_string(i % 10) + "'" : "'g" + std::to_string(10 + i % 90) + "'";
      a.ExecuteImmediate("insert into T_ART_WARENGRUPPE (ID, NAME, PARENT) values ('g" + std::to_string(i) + "', 'Gruppe " +
                             std::to_string(i) + "', " + parent + ")", &t);
    }
    t.Commit();
  }
  TDMMain dm;
  dm.ConnectMandant(file);
  TDMLookups l(dm);
  for (auto _ : state) {
    // Without the clearing, later rounds would find the cache filled and measure no refill.
    l.ClearWarengruppenCache();
    benchmark::DoNotOptimize(l.Warengruppen(false));
  }
  dm.Disconnect();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_WarengruppenRefill)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
