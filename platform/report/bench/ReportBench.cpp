// An address list of 50 (and more) pages to PDF, and the first page of the
// preview (layout of all pages, drawing of page one).
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <cstdlib>

#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>

#include "ReportEngine.h"

using namespace kelmoria;
using namespace kelmoria::report;

namespace {

const char* ListTemplate = R"(<kelmoria-report version="1" name="Adressliste">
  <page width="210" height="297" left="15" top="15" right="15" bottom="15"/>
  <band type="pageheader" height="12"><text name="Titel" w="120" h="7" size="14" bold="true">Adressliste</text>
    <line name="Linie" y="10" w="180" h="0"/></band>
  <band type="detail" height="10">
    <field name="Nummer" w="25" field="Adressnummer"/><field name="Name" x="27" w="70" field="Name 1"/>
    <field name="Strasse" x="27" y="5" w="70" field="Strasse"/><field name="Ort" x="100" w="60" field="Wohnort"/>
    <field name="Telefon" x="140" y="5" w="40" field="Tel.1"/></band>
  <band type="pagefooter" height="8"><computed name="Seite" w="180" h="5" align="center">"Seite " + Page + " von " + Pages</computed></band>
</kelmoria-report>)";

TMemoryPipeline Addresses(int count) {
  TMemoryPipeline p("HAUPTDATEN", {"Adressnummer", "Name 1", "Strasse", "Wohnort", "Tel.1"});
  for (int i = 0; i < count; ++i)
    p.AddRow({std::to_string(10000 + i), "Büromöbel Müller " + std::to_string(i), "Hauptstraße " + std::to_string(i % 200),
              "80331 München", "089 " + std::to_string(123456 + i)});
  return p;
}

// 24 records a page
constexpr int Records = 50 * 24;

double MaxRssMb() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// Pages given as the argument; the peak memory of the process after the
// run shows whether it grows with the page count (pages are streamed).
void BM_AddressListPdf(benchmark::State& state) {
  auto t = ParseTemplate(ListTemplate, "Adressliste");
  auto data = Addresses(static_cast<int>(state.range(0)) * 24);
  auto file = std::filesystem::temp_directory_path() / ("adressliste-bench-" + std::to_string(::getpid()) + ".pdf");
  int pages = 0;
  for (auto _ : state) {
    TReportEngine engine(t, {&data});
    WritePdf(engine, file.string());
    pages = engine.CountPages();
  }
  state.counters["pages"] = pages;
  state.counters["maxrss_MB"] = MaxRssMb();
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(file));
  std::filesystem::remove(file);
}
BENCHMARK(BM_AddressListPdf)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond);

// What the preview does before it shows page one: count the pages, lay out
// page one and draw it at screen resolution.
void BM_AddressListFirstPreviewPage(benchmark::State& state) {
  auto t = ParseTemplate(ListTemplate, "Adressliste");
  auto data = Addresses(Records);
  for (auto _ : state) {
    TReportEngine engine(t, {&data});
    TPageCollector pages;
    engine.Run(pages);
    QImage img = RenderPage(pages.Pages.front(), 96);
    benchmark::DoNotOptimize(img.bits());
  }
}
BENCHMARK(BM_AddressListFirstPreviewPage)->Unit(benchmark::kMillisecond);

}  // namespace

// Fonts need an application object; the benchmark runs without a display.
int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  int qtArgc = 1;
  QGuiApplication app(qtArgc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
