// The address list report over a tenant: one address with its postal
// addresses and contacts through the real pipelines, to PDF.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <filesystem>
#include <unistd.h>

#include "BenchTenant.h"
#include "TenantSchema.h"
#include "UnitConfig.h"
#include "UnitDMMain.h"
#include "UnitReportAdressen.h"
#include "templates/StandardReports.h"

using namespace kelmoria;

namespace {

// The tenant, the installed layouts and the form's Execute are prepared before the loop, so only
// PrintReport is timed. The benchmark library may call this function several times while it
// settles on an iteration count, so each call builds its own tenant from an empty directory.
void BM_AddressListReportToPdf(benchmark::State& state) {
  auto dir = std::filesystem::temp_directory_path() / ("adressliste-bench-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  auto file = bench::EmptyBenchTenant(dir);
  {
    db::TAttachment a;
    a.Connect({file, "SYSDBA", "", "", "ISO8859_1"});
    db::TTransaction t(&a);
    t.Start();
    a.ExecuteImmediate("insert into T_ADR_ORT (ID, PLZ, ORT, LAND) values ('o1', '80331', 'München', 'D')", &t);
    a.ExecuteImmediate("insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values ('a1', 2, 'K-1', 'Müller', 'N')", &t);
    // 40 postal addresses with 5 contacts each put 200 contact rows under the single address a1.
    // The ids nest: an3k2 is the third contact of the fourth postal address.
    for (int i = 0; i < 40; ++i) {
      std::string an = "an" + std::to_string(i);
      a.ExecuteImmediate("insert into T_ADR_ANSCHRIFTEN (ID, ADR_ID, ANREDE, NAME1, STRASSE, LAND_PLZ_ORT, LI_ANSCHRIFT, "
                         "RE_ANSCHRIFT) values ('" + an + "', 'a1', 'Firma', 'Filiale " + std::to_string(i) +
                         "', 'Hauptstraße 1', 'o1', 'J', 'N')", &t);
      for (int k = 0; k < 5; ++k)
        a.ExecuteImmediate("insert into T_ADR_KONTAKT (ID, ANSCHRIFT_ID, NAME1, GESPERRT) values ('" + an + "k" +
                           std::to_string(k) + "', '" + an + "', 'Kontakt " + std::to_string(k) + "', 'N')", &t);
    }
    t.Commit();
  }
  // The configuration is a global that outlives this call, so a repeated call keeps the existing
  // one.
  if (!qvoConfig) qvoConfig = new TqvoConfig();
  TDMMain dm;
  dm.ConnectMandant(file);
  {
    db::TTransaction t(&dm.IBDatabase1);
    t.Start();
    InstallStandardReports(t);
    t.Commit();
  }
  // Started after the layouts are committed, so that reads under it can find them.
  db::TTransaction caller(&dm.IBDatabase1);
  caller.Start();
  report::TQueryPipeline main("Adressen", "select ID, ADRESSNUMMER, MATCHCODE from T_ADR");
  main.SetTransaction(&caller);
  main.Open();
  main.First();
  auto out = dir / "adressliste.pdf";
  {
    // The block destroys the form before the transaction it was given is rolled back and the data
    // module disconnected.
    TFormReportAdressen form(dm);
    form.Execute(&main, reports::AdressenOwnerNumber, &caller, 0);
    form.FReport->DeviceType = "Adobe Acrobat Document";
    form.FReport->TextFileName = out.string();
    for (auto _ : state) form.FReport->PrintReport({});
  }
  // Each pass prints to the same path, so this is the size of the last PDF. It must be read before
  // the directory is removed.
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(out));
  caller.Rollback();
  dm.Disconnect();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_AddressListReportToPdf)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // Qt gets a count of 1 and so sees only the program name; the benchmark flags stay in argc for
  // Initialize. Qt keeps a reference to this variable, so it has to live as long as app.
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
