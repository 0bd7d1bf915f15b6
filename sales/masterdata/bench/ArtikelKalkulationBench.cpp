// P_KALKULATION_ARTIKEL through the db layer on an embedded tenant: one
// call with its inputs bound and its outputs read (the prepared statement
// kept, as the article module keeps it), and the module's whole
// recalculation of an article row (inputs from the row, outputs written back).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>

#include "BenchTenant.h"
#include "Database.h"
#include "TenantSchema.h"
#include "UnitArtikelKalkulation.h"
#include "UnitDMArtikel.h"
#include "UnitDMMain.h"
#include "UnitMessages.h"

using namespace kelmoria;

namespace {

const std::string& Tenant() {
  static const std::string file = bench::EmptyBenchTenant(bench::BenchFolder("kalk"));
  return file;
}

TKalkEingaben Eingaben(int i) {
  TKalkEingaben in;
  in.ArtID = "bench";
  in.KalkArt = "L";
  in.Aufschlagsbasis = "LISTEN_PREIS";
  in.Berechnungsart = "M";
  in.PreisListe = Currency(1000 + i % 100);
  in.PreisEK = Currency();
  in.WFaktor = Currency::FromString("1.1");
  in.ProzAufschlag = Currency(10);
  in.ProzEK = Currency(40);
  in.ProzVK = Currency(5);
  in.ProzAufpreis = Currency();
  in.ProzLiefer = Currency(2);
  in.ProzVertragen = Currency(1);
  in.ProzMontage = Currency(3);
  in.ProzMwst = Currency(19);
  in.Anzahl = 2;
  return in;
}

void BM_ProcedureCall(benchmark::State& state) {
  db::TAttachment a;
  a.Connect({Tenant(), "SYSDBA", "", "", "ISO8859_1"});
  db::TTransaction t(&a);
  t.Start();
  db::TStatement p(&t);
  p.SetStoredProcName("P_KALKULATION_ARTIKEL");
  int i = 0;
  for (auto _ : state) {
    const TKalkErgebnis r = RunKalkulationArtikel(p, Eingaben(i++));
    benchmark::DoNotOptimize(r.PreisBrutto);
  }
  state.SetItemsProcessed(state.iterations());
  t.Commit();
}
BENCHMARK(BM_ProcedureCall)->Unit(benchmark::kMicrosecond);

void BM_ArtikelKalkulieren(benchmark::State& state) {
  if (!qvoConfig) qvoConfig = new TqvoConfig();
  BuildMessageTable();
  qvoConfig->AktUser = "anna";
  TDMMain dm;
  dm.ConnectMandant(Tenant());
  TDMArtikel artikel(dm);
  artikel.Open("-1", "");
  artikel.BeginEdit("", false, "", Currency(19));
  artikel.Artikel.SetValue("PREIS_LISTE", Currency(1000));
  int i = 0;
  for (auto _ : state) {
    TKalkVorgaben v;
    v.ProzAufschlag = Currency(i++ % 50);
    artikel.KalkulierenMit(nullptr, {}, v);
  }
  state.SetItemsProcessed(state.iterations());
  artikel.Save(false);
}
BENCHMARK(BM_ArtikelKalkulieren)->Unit(benchmark::kMicrosecond);

}  // namespace
