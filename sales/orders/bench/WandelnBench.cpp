// Converting a customer order of 500, 1,000 and 2,000 lines completely
// into a new delivery note (head, every line with its article copy and
// predecessor, VAT rows and positions once, commit). Between runs the
// delivery note is removed again, untimed.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "Database.h"
#include "TenantSchema.h"
#include "UnitDMMain.h"
#include "UnitDMVorgang.h"
#include "UnitMessages.h"

using namespace kelmoria;

namespace {

std::filesystem::path Dir() {
  return std::filesystem::temp_directory_path() / ("kelmoria-bench-wandeln-" + std::to_string(::getpid()));
}

std::string Tenant(int zeilen) {
  static const bool aufgeraeumt = [] {
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(Dir(), ec);
    });
    return true;
  }();
  (void)aufgeraeumt;
  auto dir = Dir() / std::to_string(zeilen);
  std::filesystem::remove_all(dir);
  auto f = db::CreateTestTenantDatabase(dir).string();
  db::TAttachment a;
  a.Connect({f, "SYSDBA", "", "", "ISO8859_1"});
  db::TTransaction t(&a);
  t.Start();
  for (const std::string& s :
       {std::string("insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values ('kunde', 2, 'K-1', "
                    "'K', 'N')"),
        std::string("insert into T_MWST (ID, MWST, DEFAULT_MWST) values ('mw19', 19, 'J')"),
        std::string("insert into T_PROJ (ID, PROJ_IDENT, ARCHIV) values ('p1', 'P-1', 'N')"),
        std::string("insert into T_VORGANG (ID, PROJ_ID, KUNDEN_ID, VORGANGSART, VORGANGSNUMMER, ARCHIV) values "
                    "('v1', 'p1', 'kunde', -3, 'AU-1', 'N')"),
        std::string("insert into T_ART (ID, ARTIKELNUMMER_E, ARTIKELTYP, KALK_ART, AUFSCHLAGSBASIS, PREIS_LISTE, "
                    "PROZ_MWST, TEXT_STAMM) values ('a1', 'A-1', 1, 'L', 'LISTEN_PREIS', 123.45, 19, 'Schreibtisch')"),
        std::string("execute block as declare d integer; begin d = rdb$set_context('USER_TRANSACTION', 'VZ_RUHE', "
                    "'1'); end"),
        "execute block as declare i integer = 0; declare id char(30); begin while (i < " + std::to_string(zeilen) +
            ") do begin execute procedure P_SELECT_VORGANGSZEILEN_INSERT('v1', 0, 'a1', null, null, null, 1 + "
            "mod(:i, 5), 'N', null, null) returning_values :id; i = i + 1; end end",
        std::string("execute block as declare d integer; begin d = rdb$set_context('USER_TRANSACTION', 'VZ_RUHE', "
                    "null); end"),
        std::string("execute procedure P_INSERT_VORGANG_MWST('v1')"), std::string("execute procedure P_ORDER_VZ('v1')")})
    a.ExecuteImmediate(s, &t);
  t.Commit();
  return f;
}

void BM_WandelnAuftragInLieferschein(benchmark::State& state) {
  if (!qvoConfig) qvoConfig = new TqvoConfig();
  BuildMessageTable();
  const int zeilen = static_cast<int>(state.range(0));
  TDMMain dm;
  dm.ConnectMandant(Tenant(zeilen));
  TDMVorgang m(dm);
  m.Init("", "v1", "", 0);
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    m.Open("");
    TWandelnAuswahl a;
    a.Vorgangsart = vaLieferschein;
    a.Vorgangsnummer = "LS-" + std::to_string(++n);
    a.Zeilen = m.WandelnZeilen("v1");
    state.ResumeTiming();
    const TUID ziel = m.WandelnAusfuehren(a);
    state.PauseTiming();
    if (m.IBT.Active()) m.IBT.Commit();
    db::TTransaction t(m.IBT.Database());
    t.Start();
    // positions and VAT rows are not recalculated per deleted line
    for (const std::string& s : {std::string("execute block as declare d integer; begin d = "
                                             "rdb$set_context('USER_TRANSACTION', 'VZ_RUHE', '1'); end"),
                                 "delete from T_VORGANGSZEILEN where VORGANG_ID='" + ziel.str() + "'",
                                 "delete from T_VORGANG where ID='" + ziel.str() + "'",
                                 std::string("update T_VORGANG set ARCHIV='N', VORGANGSSTATUS=1 where ID='v1'")})
      m.IBT.Database()->ExecuteImmediate(s, &t);
    t.Commit();
    state.ResumeTiming();
  }
  state.counters["lines"] = zeilen;
  state.SetComplexityN(zeilen);
}
BENCHMARK(BM_WandelnAuftragInLieferschein)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Complexity(benchmark::oN);

}  // namespace
