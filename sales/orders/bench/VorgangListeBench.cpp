// The document list over 100,000 documents of 1,000 customers: its first
// screen (200 rows, as the list window reads it) with the default filter
// (active documents) and with a customer-name prefix typed into the filter; and converting 500 documents of two lines
// each completely into invoices in one run (the new documents are removed
// again between runs, untimed).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "BenchTenant.h"
#include "Database.h"
#include "TenantSchema.h"
#include "UnitDMMain.h"
#include "UnitDMVorgang.h"
#include "UnitMessages.h"
#include "UnitVorgangOperationen.h"
#include "UnitVorgangSuchen.h"

using namespace kelmoria;

namespace {

// Document i belongs to customer i mod 1000, has kind -1 when i is even and -2 when odd, and is
// archived when i is divisible by 10; the dates spread over the last 400 days. The statements run
// from the referenced rows to the referring ones: project, town and article, then customers,
// documents and lines. With zeilen 0 the last loop has the bound 0 and inserts nothing.
std::string Tenant(const std::string& name, int vorgaenge, int zeilen) {
  const std::string n = std::to_string(vorgaenge);
  return bench::CreateBenchTenant(bench::BenchFolder("liste-" + name), {
           std::string("insert into T_MWST (ID, MWST, DEFAULT_MWST) values ('mw19', 19, 'J')"),
           std::string("insert into T_PROJ (ID, PROJ_IDENT, ARCHIV) values ('p1', 'P-1', 'N')"),
           std::string("insert into T_ADR_ORT (ID, PLZ, ORT, LAND) values ('o1', '12345', 'Ulm', 'D')"),
           std::string("insert into T_ART (ID, ARTIKELNUMMER_E, ARTIKELTYP, KALK_ART, AUFSCHLAGSBASIS, PREIS_LISTE, "
                       "PROZ_MWST, TEXT_STAMM) values ('a1', 'A-1', 1, 'L', 'LISTEN_PREIS', 123.45, 19, 'Tisch')"),
           std::string("execute block as declare i integer = 0; begin while (i < 1000) do begin "
                       "insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values ('k' || :i, 2, "
                       "'K-' || :i, 'KUNDE' || lpad(:i, 4, '0'), 'N'); "
                       "insert into T_ADR_ANSCHRIFTEN (ID, ADR_ID, ANREDE, NAME1, LAND_PLZ_ORT, RE_ANSCHRIFT, LI_ANSCHRIFT) "
                       "values ('an' || :i, 'k' || :i, 'Firma', 'Kunde ' || :i, 'o1', 'J', 'J'); i = i + 1; end end"),
           "execute block as declare i integer = 0; begin while (i < " + n +
               ") do begin insert into T_VORGANG (ID, PROJ_ID, KUNDEN_ID, VORGANGSART, VORGANGSNUMMER, MATCHCODE, "
               "TITEL, ARCHIV, DATUM) values ('v' || :i, 'p1', 'k' || mod(:i, 1000), -1 - mod(:i, 2), 'N-' || "
               "lpad(:i, 6, '0'), 'M' || :i, 'Titel ' || :i, case when mod(:i, 10) = 0 then 'J' else 'N' end, "
               "current_date - mod(:i, 400)); i = i + 1; end end",
           std::string("execute block as declare d integer; begin d = rdb$set_context('USER_TRANSACTION', 'VZ_RUHE', "
                       "'1'); end"),
           "execute block as declare i integer = 0; declare j integer; declare id char(30); begin while (i < " +
               std::to_string(zeilen ? vorgaenge : 0) +
               ") do begin j = 0; while (j < " + std::to_string(zeilen) +
               ") do begin execute procedure P_SELECT_VORGANGSZEILEN_INSERT('v' || :i, 0, 'a1', null, null, null, "
               "1, 'N', null, null) returning_values :id; j = j + 1; end i = i + 1; end end",
       },
       {.indexStatistics = false});
}

void Init() {
  if (!qvoConfig) qvoConfig = new TqvoConfig();
  BuildMessageTable();
}

// The first call builds and connects the tenant, and later calls return the same module, so the
// 100,000 documents are created once for both list benchmarks. It is kept until the process ends.
TDMMain& Liste100k() {
  static TDMMain* dm = [] {
    Init();
    auto* d = new TDMMain;
    d->ConnectMandant(Tenant("liste", 100000, 0));
    return d;
  }();
  return *dm;
}

// The customer lookup is inside the timed loop, so its cost counts towards opening the list. For
// an empty text it returns unset before a transaction is started, and the filter is left with the
// archive condition alone.
void Oeffnen(benchmark::State& state, const std::string& kunde) {
  TDMMain& dm = Liste100k();
  TDMVorgang m(dm);
  m.Init("", "", "", 0);
  m.SeitenGroesse = 200;  // the list window's first screen
  TVorgangListeFilter f;
  f.Kunde = kunde;
  for (auto _ : state) {
    f.KundenIDs = KundenIDsZumText(dm, f.Kunde);
    const TFilterSQL sql = BuildVorgangFilter(f, TDateTime::Date());
    m.Open(sql.Where, sql.Params);
    benchmark::DoNotOptimize(m.Liste().size());
  }
  state.counters["rows"] = double(m.Liste().size());
}

void BM_VorgangslisteStandardfilter(benchmark::State& state) { Oeffnen(state, ""); }
// The prefix matches ten customers, KUNDE0120 to KUNDE0129, with 100 documents each. The documents
// of KUNDE0120 all have numbers divisible by 10 and are archived, so 900 active ones remain, more
// than the 200 rows of the first screen.
void BM_VorgangslisteKundenPrefix(benchmark::State& state) { Oeffnen(state, "KUNDE012"); }

void BM_AlleWandeln500(benchmark::State& state) {
  Init();
  TDMMain dm;
  dm.ConnectMandant(Tenant("wandeln", 500, 2));
  TDMVorgang m(dm);
  m.Init("", "", "", 0);
  TVorgangOperationen ops(dm, m);
  for (auto _ : state) {
    state.PauseTiming();
    // Takes the even-numbered documents whether archived or not, so the reset of ARCHIV further
    // down does not change how many the next round finds. FillFromVorgangsliste needs this list
    // open, which is why it is closed only afterwards.
    m.Open(" and v.VORGANGSART = -1");
    auto zeilen = ops.FillFromVorgangsliste(true);
    // A separate copy, so the count compared below does not depend on what AlleWandeln does with
    // the list it is given.
    std::vector<TMultiZeile> quellen = zeilen;
    m.CloseVorgang(true, false);
    state.ResumeTiming();
    const auto neu = ops.AlleWandeln(zeilen, vaRechnung);
    state.PauseTiming();
    if (neu.size() != quellen.size()) state.SkipWithError("not every document converted");
    // the sources active again, the new documents removed
    db::TTransaction t(&dm.IBDatabase1);
    t.Start();
    // The tenant starts with the kinds -1 and -2 only, so every row of kind -5 comes from the
    // conversion just timed. Deleting them and resetting the sources, committed in one
    // transaction, lets the next round convert the same documents again.
    dm.IBDatabase1.ExecuteImmediate("delete from T_VORGANG where VORGANGSART = -5", &t);
    dm.IBDatabase1.ExecuteImmediate("update T_VORGANG set ARCHIV='N', VORGANGSSTATUS=1 where VORGANGSART = -1", &t);
    t.Commit();
    state.ResumeTiming();
  }
}

}  // namespace

BENCHMARK(BM_VorgangslisteStandardfilter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VorgangslisteKundenPrefix)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AlleWandeln500)->Unit(benchmark::kMillisecond)->Iterations(2);
