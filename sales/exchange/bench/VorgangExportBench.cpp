// A quote with 2,000 article lines (each with its article copy, new to the
// target): writing its order exchange file, and importing such a file into
// a second tenant with the program's table importers (declined at the end,
// so every run starts from the same database).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "BenchTenant.h"
#include "Database.h"
#include "Streams.h"
#include "TenantSchema.h"
#include "UnitDMVorgangExport.h"
#include "UnitMessages.h"

using namespace kelmoria;

namespace {

constexpr int kZeilen = 2000;

// The process id keeps runs going on at the same time apart.
std::filesystem::path Dir() {
  return std::filesystem::temp_directory_path() / ("kelmoria-bench-exchange-" + std::to_string(::getpid()));
}

// Returns the path of a new tenant with project p1; withQuote adds the quote v1 with kZeilen lines
// of article a1. All is committed before the return, so TTenants sees it through its own
// connection.
std::string NewTenant(const std::string& name, bool withQuote) {
  auto f = bench::EmptyBenchTenant(Dir() / name);
  db::TAttachment a;
  a.Connect({f, "SYSDBA", "", "", "ISO8859_1"});
  db::TTransaction t(&a);
  t.Start();
  auto exec = [&](const std::string& sql) { a.ExecuteImmediate(sql, &t); };
  exec("insert into T_PROJ (ID, PROJ_IDENT, ARCHIV) values ('p1', 'P-1', 'N')");
  if (withQuote) {
    for (const char* s :
         {"insert into T_MWST (ID, MWST, DEFAULT_MWST) values ('mw19', 19, 'J')",
          "insert into T_ART_WARENGRUPPE (ID, NAME, READONLY) values ('g1', 'Tische', 'N')",
          "insert into T_VORGANG (ID, PROJ_ID, VORGANGSART, VORGANGSNUMMER, MATCHCODE, ARCHIV) values ('v1', 'p1', -1, "
          "'AN-1', 'GROSS', 'N')",
          "insert into T_ART (ID, ARTIKELNUMMER_E, ARTIKELTYP, WARENGRUPPE, KALK_ART, AUFSCHLAGSBASIS, PREIS_LISTE, "
          "PROZ_MWST, KURZTEXT, TEXT_STAMM, COMQVO_REINIT) values ('a1', 'A-1', 1, 'g1', 'L', 'LISTEN_PREIS', "
          "123.45, 19, 'Schreibtisch', 'Schreibtisch mit Auszug, Eiche, 1600 x 800 mm', 'SERIE=T1;BREITE=1600')"})
      exec(s);
    // rdb$set_context is a function, so the block needs d to take its result. The variable belongs
    // to this transaction and is cleared once the lines are in, before the last two procedures
    // run.
    exec("execute block as declare d integer; begin d = rdb$set_context('USER_TRANSACTION', 'VZ_RUHE', '1'); end");
    // One block makes all lines inside the server, sparing a round trip per line. 1 + mod(:i, 5)
    // runs from 1 to 5 and starts over: i = 4 gives 5, i = 5 gives 1.
    exec("execute block as declare i integer = 0; declare id char(30); begin while (i < " + std::to_string(kZeilen) +
         ") do begin execute procedure P_SELECT_VORGANGSZEILEN_INSERT('v1', 0, 'a1', null, null, null, 1 + "
         "mod(:i, 5), 'N', null, null) returning_values :id; i = i + 1; end end");
    exec("execute block as declare d integer; begin d = rdb$set_context('USER_TRANSACTION', 'VZ_RUHE', null); end");
    exec("execute procedure P_INSERT_VORGANG_MWST('v1')");
    exec("execute procedure P_ORDER_VZ('v1')");
  }
  t.Commit();
  return f;
}

struct TTenants {
  TTenants() {
    if (!qvoConfig) qvoConfig = new TqvoConfig();
    BuildMessageTable();
    std::filesystem::remove_all(Dir());
    source.Connect({NewTenant("quelle", true), "SYSDBA", "", "", "ISO8859_1"});
    target.Connect({NewTenant("ziel", false), "SYSDBA", "", "", "ISO8859_1"});
  }
  // Disconnects first, so that the databases are no longer in use when their files go; the
  // error_code form keeps remove_all from reporting a failure by exception in a destructor.
  ~TTenants() {
    source.Disconnect();
    target.Disconnect();
    std::error_code ec;
    std::filesystem::remove_all(Dir(), ec);
  }
  db::TAttachment source, target;
};

// Built at the first call and shared by both benchmarks, which call it ahead of their timed loops.
TTenants& Tenants() {
  static TTenants t;
  return t;
}

// Replaces an earlier run's quote and declines to save, so every run
// starts from the same database.
struct TAnswers : TVorgangExportDialogs {
  std::string error;
  void Error(const std::string& t) override { error = t; }
  TAntwort ConfirmYesNoAbort(const std::string&) override { return TAntwort::Ja; }
};

void BM_ExportVorgang2000(benchmark::State& state) {
  TTenants& db = Tenants();
  const std::string file = (Dir() / "gross.qvos").string();
  for (auto _ : state) {
    // New for each pass, so an error text of an earlier pass is not carried over.
    TAnswers d;
    TDMVorgangExport ex(&d);
    if (!ex.ExportVorgang(db.source, TUID("v1"), true, file)) state.SkipWithError(d.error.c_str());
  }
  state.counters["lines"] = kZeilen;
  state.counters["file_kb"] = static_cast<double>(std::filesystem::file_size(file)) / 1024.0;
}
BENCHMARK(BM_ExportVorgang2000)->Unit(benchmark::kMillisecond);

void BM_ImportVorgang2000(benchmark::State& state) {
  TTenants& db = Tenants();
  RegisterVorgangTabellenImport();
  const std::string file = (Dir() / "gross.qvos").string();
  {
    // Writes the file here as well, so the import does not depend on the export benchmark having
    // run.
    TAnswers d;
    TDMVorgangExport ex(&d);
    ex.ExportVorgang(db.source, TUID("v1"), true, file);
  }
  std::string data;
  {
    // Read into memory ahead of the loop, which keeps the file access out of the timing.
    TFileStream f(file, TFileMode::fmOpenRead);
    data = ReadRest(f);
  }
  int lines = 0;  // imported, each with its article copy
  for (auto _ : state) {
    TAnswers d;
    TDMVorgangExport ex(&d);
    ex.BenutzerKontaktID = [] { return TUID(); };
    lines = 0;
    // Wraps the handler to count lines. The capture copies the old handler before the assignment
    // replaces it, so the wrapper does not call itself; lines goes up only after a line came
    // through without an exception.
    ex.Importer.Vorgangszeile = [&lines, zeile = ex.Importer.Vorgangszeile](TDMVorgangExport& m, pugi::xml_node e,
                                                                          const TUID& v, bool newKeys) {
      zeile(m, e, v, newKeys);
      ++lines;
    };
    try {
      benchmark::DoNotOptimize(ex.ImportVorgang(db.target, data, true));
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
    }
    // A failure can arrive as an exception or as a dialog text, so both are checked.
    if (!d.error.empty()) state.SkipWithError(d.error.c_str());
  }
  state.counters["lines"] = lines;
}
BENCHMARK(BM_ImportVorgang2000)->Unit(benchmark::kMillisecond);

}  // namespace
