// The invoice journal over 100,000 booked invoices, about 90 a day over
// three years: opening with the default period (the last two weeks, some
// 1,300 rows), and the booking export of 10,000 listed rows (the last 110
// days) with two VAT rates each.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>

#include "BenchTenant.h"
#include "Database.h"
#include "TenantSchema.h"
#include "UnitDMMain.h"
#include "UnitMessages.h"
#include "UnitReJournal.h"

using namespace kelmoria;

namespace {

constexpr int kRechnungen = 100000;
// Keep this a multiple of 91: the export benchmark divides by 91 to get whole days.
constexpr int kExport = 10010;  // 110 whole days of 91

std::filesystem::path Folder() {
  return std::filesystem::temp_directory_path() / ("kelmoria-bench-rejournal-" + std::to_string(::getpid()));
}

// The first call builds the tenant and later calls return the same path, so both benchmarks share
// one database. The attachment that fills it is local to the initializer; only the file name is
// kept.
const std::string& Tenant() {
  static const std::string file = [] {
    std::filesystem::remove_all(Folder());
    auto f = bench::EmptyBenchTenant(Folder());
    db::TAttachment a;
    a.Connect({f, "SYSDBA", "", "", "ISO8859_1"});
    db::TTransaction t(&a);
    t.Start();
    for (const char* s :
         {"insert into T_ADR_ORT (ID, PLZ, ORT, LAND) values ('o1', '12345', 'Ulm', 'D')",
          "insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT, FIBU_NUMMER) values ('kunde', 2, 'K-1', "
          "'KUNDE', 'N', '10001')",
          "insert into T_ADR_ANSCHRIFTEN (ID, ADR_ID, ANREDE, NAME1, STRASSE, LAND_PLZ_ORT, RE_ANSCHRIFT, "
          "LI_ANSCHRIFT) values ('an', 'kunde', 'Firma', 'Kunde KG', 'Gasse 2', 'o1', 'J', 'J')",
          "insert into T_ADR_ZAHLBED (ID, ZAHL_TEXT, ADR_ID, SKONTO) values ('zb', '2 %', 'kunde', 2)",
          "insert into T_MWST (ID, MWST, DEFAULT_MWST, FIBU_NUMMER) values ('mw19', 19, 'J', '8400')",
          "insert into T_MWST (ID, MWST, DEFAULT_MWST, FIBU_NUMMER) values ('mw7', 7, 'N', '8300')",
          "insert into T_PROJ (ID, PROJ_IDENT, ARCHIV) values ('p1', 'P-1', 'N')"})
      a.ExecuteImmediate(s, &t);
    // The loop runs inside the server, which saves a round trip per row. The integer division :i /
    // 91 puts invoices 0 to 90 on today, 91 to 181 on yesterday, and the last one, 99999, 1098
    // days back. Each invoice gets one journal row and two VAT rows, 100 net at 19 % and 50 net at
    // 7 %.
    a.ExecuteImmediate("execute block as declare i integer = 0; declare id char(30); begin while (i < " +
                           std::to_string(kRechnungen) +
                           ") do begin id = 'v' || i; insert into T_VORGANG (ID, PROJ_ID, KUNDEN_ID, VORGANGSART, "
                           "VORGANGSNUMMER, ARCHIV, DATUM) values (:id, 'p1', 'kunde', -5, 'RE-' || :i, 'N', "
                           "current_date - :i / 91); insert into T_RE_JOURNAL (VORGANG_ID) values (:id); "
                           "insert into T_VORGANG_MWST (VORGANG_ID, MWST, GESAMTNETTO) values (:id, 19, 100); "
                           "insert into T_VORGANG_MWST (VORGANG_ID, MWST, GESAMTNETTO) values (:id, 7, 50); "
                           "i = i + 1; end end",
                       &t);
    t.Commit();
    // At exit the static path string is already destroyed when this handler runs, because the
    // handler was registered before the string was finished. It therefore works the directory out
    // again through Folder(). The error_code overload keeps a failed removal from throwing during
    // exit.
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(Folder(), ec);
    });
    return f;
  }();
  return file;
}

// Gives each benchmark its own connected data module. The process-wide setup sits in a static
// initializer, so it runs once and is complete before the first TDMMain is constructed.
std::unique_ptr<TDMMain> Mandant() {
  static const bool init = [] {
    if (!qvoConfig) qvoConfig = new TqvoConfig();
    BuildMessageTable();
    qvoConfig->AktUser = "bench";
    return true;
  }();
  (void)init;
  auto dm = std::make_unique<TDMMain>();
  dm->ConnectMandant(Tenant());
  return dm;
}

// The window's first list: the last 14 days up to today.
void OpenDefault(TDMReJournal& j) {
  const TDateTime heute = TDateTime::Date();
  // The end of the period is passed before its start. A TDateTime counts in days, so subtracting
  // 14 goes back two weeks.
  j.OpenFiltered("", "", heute, TDateTime(heute.Value() - 14));
}

// Connecting is outside the loop. Every pass opens the same period again on the same j, so the row
// counter read afterwards describes the last opening.
void BM_JournalOpenDefaultPeriod(benchmark::State& state) {
  auto dm = Mandant();
  TDMReJournal j(*dm);
  for (auto _ : state) OpenDefault(j);
  state.counters["rows"] = double(j.Zeilen().size());
}
BENCHMARK(BM_JournalOpenDefaultPeriod)->Unit(benchmark::kMillisecond);

void BM_BookingExport10000(benchmark::State& state) {
  auto dm = Mandant();
  TDMReJournal j(*dm);
  const TDateTime heute = TDateTime::Date();
  // 10010 / 91 - 1 is 109, so the period starts 109 days back. Together with today that makes 110
  // days of 91 invoices, the 10,010 rows wanted. The list is opened once, before the timing
  // starts.
  j.OpenFiltered("", "", heute, TDateTime(heute.Value() - (kExport / 91 - 1)));
  const auto file = (Folder() / "buchungen.csv").string();
  for (auto _ : state) j.ExportBuchungen(file, ',');
  state.counters["rows"] = double(j.Zeilen().size());
  // Builds the booking lines once more just for the counter; after the loop this costs no measured
  // time.
  state.counters["lines"] = double(j.BuchungsZeilen(',').size() - 1);
}
BENCHMARK(BM_BookingExport10000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
