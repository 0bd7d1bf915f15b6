// An invoice of 2,000 lines from its standard layout: the whole PDF, and
// the first preview page (both passes of the engine, the first page drawn
// at screen resolution). The peak memory of a page is the largest page
// the sink held at once.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <QGuiApplication>

#include <filesystem>

#include "BenchTenant.h"
#include "Database.h"
#include "ReportEngine.h"
#include "TenantSchema.h"
#include "UnitDMReport.h"
#include "UnitVorgangDruck.h"
#include "templates/StandardReports.h"

using namespace kelmoria;

namespace {

constexpr int kZeilen = 2000;

std::filesystem::path Dir() {
  return std::filesystem::temp_directory_path() / ("kelmoria-bench-vorgangdruck-" + std::to_string(::getpid()));
}

// Builds the tenant on the first call and hands out its path from then on. The benchmarks only
// read the invoice, so they can share it.
const std::string& Tenant() {
  static const std::string file = [] {
    std::filesystem::remove_all(Dir());
    auto f = bench::EmptyBenchTenant(Dir());
    db::TAttachment a;
    a.Connect({f, "SYSDBA", "", "", "ISO8859_1"});
    db::TTransaction t(&a);
    t.Start();
    for (const char* s :
         {"insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values ('kunde', 2, 'K-1', 'K', 'N')",
          "insert into T_MWST (ID, MWST, DEFAULT_MWST) values ('mw19', 19, 'J')",
          "insert into T_MWST (ID, MWST, DEFAULT_MWST) values ('mw7', 7, 'N')",
          "insert into T_PROJ (ID, PROJ_IDENT, ARCHIV) values ('p1', 'P-1', 'N')",
          "insert into T_VORGANG (ID, PROJ_ID, KUNDEN_ID, VORGANGSART, VORGANGSNUMMER, ARCHIV) values ('v1', 'p1', "
          "'kunde', -5, 'RE-1', 'N')",
          "insert into T_ART (ID, ARTIKELNUMMER_E, ARTIKELTYP, KALK_ART, AUFSCHLAGSBASIS, PREIS_LISTE, PROZ_MWST, "
          "KURZTEXT, TEXT_STAMM) values ('a1', 'A-1', 1, 'L', 'LISTEN_PREIS', 123.45, 19, 'Schreibtisch', "
          "'{\\rtf1 Schreibtisch\\par mit Auszug}')",
          "insert into T_ART (ID, ARTIKELNUMMER_E, ARTIKELTYP, KALK_ART, AUFSCHLAGSBASIS, PREIS_LISTE, PROZ_MWST, "
          "KURZTEXT) values ('a2', 'A-2', 1, 'L', 'LISTEN_PREIS', 49.99, 7, 'Stuhl')"})
      a.ExecuteImmediate(s, &t);
    // The variable lives in the context of this transaction, so it reaches only statements run
    // under t. It is set around the mass insert and removed again before the closing procedures.
    // The local d merely takes the function's result.
    a.ExecuteImmediate(
        "execute block as declare d integer; begin d = rdb$set_context('USER_TRANSACTION', 'VZ_RUHE', '1'); end", &t);
    // Even passes insert a1 and odd ones a2, so the invoice has 1,000 lines at 19 % and 1,000 at 7
    // %. The argument 1 + mod(:i, 5) runs from 1 to 5, which gives ten different combinations with
    // the two articles.
    a.ExecuteImmediate("execute block as declare i integer = 0; declare id char(30); begin while (i < " +
                           std::to_string(kZeilen) +
                           ") do begin execute procedure P_SELECT_VORGANGSZEILEN_INSERT('v1', 0, iif(mod(:i, 2) = 0, "
                           "'a1', 'a2'), null, null, null, 1 + mod(:i, 5), 'N', null, null) returning_values :id; "
                           "i = i + 1; end end",
                       &t);
    a.ExecuteImmediate(
        "execute block as declare d integer; begin d = rdb$set_context('USER_TRANSACTION', 'VZ_RUHE', null); end", &t);
    // The two procedures run once for the whole document, after its last line is in.
    a.ExecuteImmediate("execute procedure P_INSERT_VORGANG_MWST('v1')", &t);
    a.ExecuteImmediate("execute procedure P_ORDER_VZ('v1')", &t);
    // Shares the transaction with the invoice, so a single commit makes both visible to the
    // attachment that TRechnung opens.
    InstallStandardReports(t);
    t.Commit();
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(Dir(), ec);
    });
    return f;
  }();
  return file;
}

// The invoice's data as the document report window loads it.
struct TRechnung {
  // The members are built in their declared order, so t and druck take pointers to objects that
  // already exist but are not yet connected. The body then connects, starts the transaction and
  // only after that runs queries.
  TRechnung() : haupt("HAUPTDATEN", "select * from T_VORGANG where ID = 'v1'"), druck(&t) {
    a.Connect({Tenant(), "SYSDBA", "", "", "ISO8859_1"});
    t.Start();
    // The layout is read from the tenant's own table, where InstallStandardReports stored it, and
    // not from the program's resources.
    db::TStatement st(&t, "select REP_BIN_BLOB from T_REP_BIN where ID = ?");
    st.Param(0).SetString(reports::VorgangReportKey(-5));
    st.Open();
    auto bytes = st.Field(0).AsBytes();
    templ = report::ParseTemplate(std::string(bytes.begin(), bytes.end()), "Rechnung (qvo)");
    st.Close();
    haupt.SetTransaction(&t);
    haupt.Open();
    eigene.LoadAdresse(&t, {}, raEigene);
  }
  ~TRechnung() { t.Commit(); }
  // Fetches the addresses and the document's lines anew on each call, while haupt and the own
  // address stay as the constructor loaded them. The returned pointers refer to members of this
  // object and own nothing, so an engine using them must not outlive it.
  std::vector<report::TReportPipeline*> Load() {
    druck.LoadAdressen(haupt);
    druck.LoadVorgangsdaten(TUID("v1"), {});
    auto pipes = druck.Pipelines();
    pipes.push_back(&haupt);
    for (auto* p : eigene.Pipelines()) pipes.push_back(p);
    return pipes;
  }
  // Keep this order: t needs a, and druck needs t. Destruction runs in reverse, so the pipelines
  // go before the transaction and the transaction before the attachment.
  db::TAttachment a;
  db::TTransaction t{&a};
  report::TReportTemplate templ;
  report::TQueryPipeline haupt;
  TVorgangDruck druck;
  TDMReportAdressen eigene;
};

// Draws the first page and keeps no page; counts the largest page.
struct TFirstPage : report::TPageSink {
  // Called for each page as the engine finishes it. Only page 1 is rendered, at 96 dpi; the others
  // are just counted and then dropped.
  void Page(report::TPage& page) override {
    largest = std::max(largest, page.Items.size());
    if (page.Number == 1) benchmark::DoNotOptimize(report::RenderPage(page, 96));
  }
  std::size_t largest = 0;
};

// Each pass loads the data and builds a new engine, so the time covers queries, layout and PDF
// writing. Connecting and parsing the template happen once in TRechnung.
void BM_InvoiceToPdf(benchmark::State& state) {
  TRechnung r;
  const auto pdf = (Dir() / "rechnung.pdf").string();
  for (auto _ : state) {
    report::TReportEngine engine(r.templ, r.Load());
    report::WritePdf(engine, pdf);
  }
  // A further engine on freshly loaded data counts the pages outside the timing.
  report::TReportEngine engine(r.templ, r.Load());
  state.counters["pages"] = engine.CountPages();
  state.counters["pdf_kb"] = static_cast<double>(std::filesystem::file_size(pdf)) / 1024;
}
BENCHMARK(BM_InvoiceToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_InvoiceFirstPreviewPage(benchmark::State& state) {
  TRechnung r;
  std::size_t largest = 0;
  for (auto _ : state) {
    report::TReportEngine engine(r.templ, r.Load());
    TFirstPage sink;
    // The sink does not stop the run after page 1, so the measured time includes laying out the
    // whole invoice.
    engine.Run(sink);
    largest = sink.largest;
  }
  state.counters["items_per_page_max"] = static_cast<double>(largest);
}
BENCHMARK(BM_InvoiceFirstPreviewPage)->Unit(benchmark::kMillisecond)->Iterations(3);

// Only the data: the document's queries and the built lines.
void BM_InvoiceLoad(benchmark::State& state) {
  TRechnung r;
  for (auto _ : state) benchmark::DoNotOptimize(r.Load());
}
BENCHMARK(BM_InvoiceLoad)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // Qt sees only the program name, and the benchmark flags remain for Initialize. The application
  // object must exist before the first benchmark, since drawing text needs it.
  int qtArgc = 1;
  QGuiApplication app(qtArgc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
