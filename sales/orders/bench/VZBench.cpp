// A document with 2,000 lines: loading it with its VAT rows and totals,
// recalculating every line total with the VAT rows and positions, saving
// an edited line, moving a block of 500 lines (a parts list with 499
// sub-articles) and undoing a change of 500 lines.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "Database.h"
#include "TenantSchema.h"
#include "Undo.h"
#include "UnitDMMain.h"
#include "UnitDMVZ.h"
#include "UnitMessages.h"

using namespace kelmoria;

namespace {

constexpr int kZeilen = 2000;
constexpr int kBlock = 500;

void Exec(db::TAttachment& a, db::TTransaction& t, const std::string& sql) { a.ExecuteImmediate(sql, &t); }

const std::string& Tenant() {
  static const std::string file = [] {
    auto dir = std::filesystem::temp_directory_path() / ("kelmoria-bench-vz-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    auto f = db::CreateTestTenantDatabase(dir).string();
    db::TAttachment a;
    a.Connect({f, "SYSDBA", "", "", "ISO8859_1"});
    db::TTransaction t(&a);
    t.Start();
    for (const char* s :
         {"insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values ('kunde', 2, 'K-1', 'K', 'N')",
          "insert into T_MWST (ID, MWST, DEFAULT_MWST) values ('mw19', 19, 'J')",
          "insert into T_PROJ (ID, PROJ_IDENT, ARCHIV) values ('p1', 'P-1', 'N')",
          "insert into T_VORGANG (ID, PROJ_ID, KUNDEN_ID, VORGANGSART, VORGANGSNUMMER, ARCHIV) values ('v1', 'p1', "
          "'kunde', -1, 'AN-1', 'N')",
          "insert into T_ART (ID, ARTIKELNUMMER_E, ARTIKELTYP, KALK_ART, AUFSCHLAGSBASIS, PREIS_LISTE, PROZ_MWST, "
          "TEXT_STAMM) values ('a1', 'A-1', 1, 'L', 'LISTEN_PREIS', 123.45, 19, 'Schreibtisch\nmit Auszug')",
          "insert into T_ART (ID, ARTIKELNUMMER_E, ARTIKELTYP, KALK_ART, AUFSCHLAGSBASIS, PREIS_LISTE, PROZ_MWST, "
          "BERECHNUNGSART) values ('set', 'S-1', 2, 'L', 'LISTEN_PREIS', 0, 19, 'A')"})
      Exec(a, t, s);
    // the parts list: 499 sub-articles
    Exec(a, t,
         "execute block as declare i integer = 0; begin while (i < " + std::to_string(kBlock - 1) +
             ") do begin insert into T_ART (ID, ARTIKELNUMMER_E, ARTIKELTYP, KALK_ART, AUFSCHLAGSBASIS, PREIS_LISTE, "
             "PROZ_MWST, PARENT) values ('s' || lpad(:i, 4, '0'), 'S-' || :i, 1, 'L', 'LISTEN_PREIS', 1, 19, 'set'); "
             "i = i + 1; end end");
    // VAT rows and positions once at the end
    Exec(a, t, "execute block as declare d integer; begin d = rdb$set_context('USER_TRANSACTION', 'VZ_RUHE', '1'); end");
    Exec(a, t,
         "execute block as declare i integer = 0; declare id char(30); begin while (i < " +
             std::to_string(kZeilen - kBlock) +
             ") do begin execute procedure P_SELECT_VORGANGSZEILEN_INSERT('v1', 0, 'a1', null, null, null, 1 + "
             "mod(:i, 5), 'N', null, null) returning_values :id; i = i + 1; end "
             "execute procedure P_SELECT_VORGANGSZEILEN_INSERT('v1', 0, 'set', null, null, null, 1, 'N', null, null) "
             "returning_values :id; end");
    Exec(a, t, "execute block as declare d integer; begin d = rdb$set_context('USER_TRANSACTION', 'VZ_RUHE', null); end");
    Exec(a, t, "execute procedure P_INSERT_VORGANG_MWST('v1')");
    Exec(a, t, "execute procedure P_ORDER_VZ('v1')");
    t.Commit();
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(std::filesystem::temp_directory_path() /
                                      ("kelmoria-bench-vz-" + std::to_string(::getpid())),
                                  ec);
    });
    return f;
  }();
  return file;
}

struct TModule {
  TModule() {
    if (!qvoConfig) qvoConfig = new TqvoConfig();
    BuildMessageTable();
    dm.ConnectMandant(Tenant());
    vz = std::make_unique<TDMVZ>(dm);
    vz->Init("v1", &undo);
    vz->Open();
  }
  ~TModule() { vz->Close(false); }
  TDMMain dm;
  TUndo undo;
  std::unique_ptr<TDMVZ> vz;
};

long RssKB() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

// Heap held by the loaded lines: every row is one record of fixed size
// plus its texts and picture, so the memory grows with the lines.
std::size_t LineBytes(const std::vector<TVZZeile>& zeilen) {
  std::size_t n = zeilen.capacity() * sizeof(TVZZeile);
  for (const auto& z : zeilen)
    for (const std::string* t : {&z.POSITION, &z.ARTIKELNUMMER, &z.ARTIKELNUMMER_H, &z.KURZTEXT, &z.BESCHREIBUNG,
                                 &z.BESCHREIBUNG_E, &z.MENGENEINHEIT, &z.MENGE_A, &z.ALTERNATIV, &z.OPTIONAL,
                                 &z.FOS_KUERZEL, &z.LAGERFAEHIG, &z.HERST_ID, &z.SERIE_ID, &z.BASIS_ART_NR,
                                 &z.BESCHREIBUNG_V, &z.REINIT_STRING, &z.SONDERANFERTIGUNG, &z.BESTELL_STATUS,
                                 &z.TXT_ZEILE1, &z.TXT_ZEILE2, &z.TXT_ZEILE3})
      if (t->capacity() > 15) n += t->capacity() + 1;
  for (const auto& z : zeilen) n += z.BILD.capacity();
  return n;
}

void BM_LoadDocument(benchmark::State& state) {
  TModule m;
  const long before = RssKB();
  for (auto _ : state) {
    m.vz->ReloadLocate("");
    benchmark::DoNotOptimize(m.vz->Gesamtwerte());
  }
  state.counters["lines"] = static_cast<double>(m.vz->Zeilen().size());
  state.counters["rss_growth_kb"] = static_cast<double>(RssKB() - before);
  state.counters["bytes_per_line"] =
      static_cast<double>(LineBytes(m.vz->Zeilen())) / static_cast<double>(m.vz->Zeilen().size());
}
BENCHMARK(BM_LoadDocument)->Unit(benchmark::kMillisecond);

void BM_LoadAndRecalculateAll(benchmark::State& state) {
  TModule m;
  for (auto _ : state) {
    // every line total from its article copy, then VAT rows, positions, reload
    db::TStatement st(&m.vz->Transaction(),
                      "execute block as declare d integer; begin d = rdb$set_context('USER_TRANSACTION', 'VZ_RUHE', "
                      "'1'); update T_VORGANGSZEILEN set MENGE = MENGE where VORGANG_ID = 'v1'; d = "
                      "rdb$set_context('USER_TRANSACTION', 'VZ_RUHE', null); execute procedure "
                      "P_INSERT_VORGANG_MWST('v1'); execute procedure P_ORDER_VZ('v1'); end");
    st.Execute();
    m.vz->ReloadLocate("");
  }
}
BENCHMARK(BM_LoadAndRecalculateAll)->Unit(benchmark::kMillisecond);

void BM_SaveEditedLine(benchmark::State& state) {
  TModule m;
  int n = 1;
  for (auto _ : state) {
    m.vz->First();
    m.vz->SetMenge(1 + (n++ % 7));
    m.vz->Post();
    m.vz->A_ZwischenspeichernExecute();
  }
}
BENCHMARK(BM_SaveEditedLine)->Unit(benchmark::kMillisecond);

void BM_MoveBlockOf500(benchmark::State& state) {
  TModule m;
  std::string set;
  for (const auto& z : m.vz->Zeilen())
    if (z.ART_ID.str().size() && z.PARENT.empty() && z.POS_ORDER == kZeilen - kBlock + 1) set = z.ID;
  bool up = true;
  for (auto _ : state) {
    m.vz->MoveVorgangszeile(set, -1, up ? 1 : kZeilen, false);
    up = !up;
  }
  m.vz->ReloadLocate("");
}
BENCHMARK(BM_MoveBlockOf500)->Unit(benchmark::kMillisecond);

void BM_UndoOf500Lines(benchmark::State& state) {
  TModule m;
  TUIDArray ids;
  for (std::size_t i = 0; i < static_cast<std::size_t>(kBlock); ++i) ids.push_back(m.vz->Zeilen()[i].ID);
  for (auto _ : state) {
    state.PauseTiming();
    m.vz->SetOptional(ids, true, true, "");
    state.ResumeTiming();
    m.undo.Undo();
  }
}
BENCHMARK(BM_UndoOf500Lines)->Unit(benchmark::kMillisecond);

}  // namespace
