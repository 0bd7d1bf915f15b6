// The address module on a tenant with 100,000 addresses: the first rows of
// a filtered list (by matchcode prefix and by place), one address opened
// with its postal addresses and contacts, one address saved, and the
// memory of a loaded list per row.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "BenchTenant.h"
#include "Database.h"
#include "TenantSchema.h"
#include "UnitDMAdr.h"
#include "UnitDMMain.h"
#include "UnitMessages.h"

using namespace kelmoria;

namespace {

constexpr int kAdressen = 100000;

const std::string& Tenant() {
  static const std::string file = [] {
    return bench::CreateBenchTenant(
        bench::BenchFolder("adr"),
        "execute block as declare i integer = 0; begin "
        "while (i < 100) do begin insert into T_ADR_ORT (ID, PLZ, ORT, LAND) values ('o' || :i, lpad(:i, 5, '0'), "
        "'ORT' || :i, 'D'); i = i + 1; end "
        "i = 0; while (i < " + std::to_string(kAdressen) + ") do begin "
        "insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values ('a' || :i, 2, 'K-' || :i, "
        "'FIRMA' || :i, 'N'); "
        "insert into T_ADR_ANSCHRIFTEN (ID, ADR_ID, ANREDE, NAME1, NAME2, STRASSE, LAND_PLZ_ORT, TELEFON1, "
        "E_MAIL1, RE_ANSCHRIFT, LI_ANSCHRIFT) values ('an' || :i, 'a' || :i, 'Firma', 'Firma ' || :i, "
        "'Buero', 'Weg ' || :i, 'o' || mod(:i, 100), '0731 ' || :i, 'info' || :i || '@example.org', 'J', 'J'); "
        "insert into T_ADR_ANSCHRIFTEN (ID, ADR_ID, ANREDE, NAME1, LAND_PLZ_ORT, RE_ANSCHRIFT, LI_ANSCHRIFT) "
        "values ('al' || :i, 'a' || :i, 'Firma', 'Lager ' || :i, 'o' || mod(:i, 100), 'N', 'N'); "
        "insert into T_ADR_KONTAKT (ID, ANSCHRIFT_ID, ANREDE, NAME1, GESPERRT) values ('k' || :i, 'an' || :i, "
        "'Herr', 'Kontakt ' || :i, 'N'); "
        "i = i + 1; end end");
  }();
  return file;
}

TDMMain& DM() {
  static TDMMain* dm = bench::NewBenchDM(Tenant());
  return *dm;
}

long RssBytes() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * ::sysconf(_SC_PAGESIZE);
}

}  // namespace

// First rows of the list filtered by a matchcode prefix (range 0) or a place (range 1).
static void BM_ListeErsteZeilen(benchmark::State& state) {
  TDMAdr m(DM());
  const std::vector<TAdrFilter> filters = {
      {" and (upper(adr.MATCHCODE) like :M)", {{"M", std::string("FIRMA123%")}}},
      {" and (upper(o.ORT) like :O)", {{"O", std::string("ORT42%")}}},
      {" and (an.LAND_PLZ_ORT = :ORT)", {{"ORT", std::string("o42")}}},
  };
  const TAdrFilter& filter = filters.at(state.range(0));
  for (auto _ : state) {
    m.SetFilter(filter);
    benchmark::DoNotOptimize(m.Adressen.RecordCount());
    m.Save(false);
  }
  const char* labels[] = {"matchcode prefix", "place name prefix", "chosen place"};
  state.SetLabel(labels[state.range(0)]);
}
BENCHMARK(BM_ListeErsteZeilen)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// One address opened for editing: record, postal rows, contacts, currency, conditions, lock.
static void BM_AdresseOeffnen(benchmark::State& state) {
  TDMAdr m(DM());
  int i = 0;
  for (auto _ : state) {
    m.OpenRecord("a" + std::to_string(50000 + (i++ % 1000)));
    m.Edit();
    benchmark::DoNotOptimize(m.Kontakte->CDSKontakte.RecordCount());
    state.PauseTiming();
    m.Save(false);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AdresseOeffnen)->Unit(benchmark::kMillisecond);

// One opened address changed and saved.
static void BM_AdresseSpeichern(benchmark::State& state) {
  TDMAdr m(DM());
  int i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    m.OpenRecord("a" + std::to_string(60000 + (i % 1000)));
    m.Edit();
    m.Adressen.SetValue("INFO1", "Stand " + std::to_string(i++));
    state.ResumeTiming();
    m.Save(true);
  }
}
BENCHMARK(BM_AdresseSpeichern)->Unit(benchmark::kMillisecond);

// The whole list fetched: memory per loaded row, for 1,000, 11,000 and 100,000 rows.
static void BM_ListeSpeicher(benchmark::State& state) {
  const char* const orte[] = {"ORT42", "ORT4%", "%"};
  for (auto _ : state) {
    TDMAdr m(DM());
    const long before = RssBytes();
    m.SetFilter({" and (o.ORT like :O)", {{"O", std::string(orte[state.range(0)])}}});
    m.FetchAll();
    const double rows = static_cast<double>(m.Adressen.RecordCount());
    const long after = RssBytes();
    state.counters["rows"] = rows;
    state.counters["bytes_per_row"] = static_cast<double>(after - before) / rows;
    m.Save(false);
  }
}
BENCHMARK(BM_ListeSpeicher)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);
