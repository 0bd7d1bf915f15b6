// Plain text of a 10 MB RTF document: our extractor against unrtf --text on
// the same file in the same run, and the full reader for comparison.
#include <benchmark/benchmark.h>

#include <QProcess>
#include <QTextDocument>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "Rtf.h"

namespace {

// Built once, on the first call, and shared by the three benchmarks. They fetch it ahead of their
// loops, so building it is not timed.
const std::string& TenMegabytes() {
  static const std::string doc = [] {
    std::string s =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\froman Times New Roman;}}"
        "{\\colortbl ;\\red255\\green0\\blue0;}{\\*\\generator Riched20;}\\viewkind4\\uc1\\pard\\f0\\fs20 ";
    // The last \pard\f0\fs20 restores the state the head set up, so the paragraph can be repeated.
    const std::string para =
        "Sehr geehrte Damen und Herren, wir bieten Ihnen den {\\b Schreibtisch} \\'84Kelmo\\'93 in "
        "{\\i Buche} mit {\\cf1 Rollcontainer} f\\'fcr 1.200,00 \\'80 an.\\tab Gr\\'fc\\'dfe\\par\r\n"
        "\\pard\\qc\\f1\\fs24 Lieferung frei Haus, Montage inklusive.{\\*\\bkmkstart x}\\par\r\n\\pard\\f0\\fs20 ";
    while (s.size() < 10'000'000) s += para;
    // The loop stops at the first size of 10,000,000 or more, so the text overshoots by less than
    // one paragraph.
    s += "}";
    return s;
  }();
  return doc;
}

void BM_RtfToPlainText(benchmark::State& state) {
  const std::string& doc = TenMegabytes();
  for (auto _ : state) benchmark::DoNotOptimize(kelmoria::rtf::RtfToPlainText(doc));
  // Iterations times size lets the library report a rate in bytes per second.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(doc.size()));
}
BENCHMARK(BM_RtfToPlainText)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadRtfIntoDocument(benchmark::State& state) {
  const std::string& doc = TenMegabytes();
  for (auto _ : state) {
    // A fresh document for each pass; creating and destroying it is part of the measured time.
    QTextDocument d;
    kelmoria::rtf::ReadRtf(doc, d);
    benchmark::DoNotOptimize(d.characterCount());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(doc.size()));
}
BENCHMARK(BM_ReadRtfIntoDocument)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_UnrtfText(benchmark::State& state) {
  const std::string& doc = TenMegabytes();
  const auto file = std::filesystem::temp_directory_path() / "kelmoria-rtf-bench.rtf";
  // The temporary stream closes at the end of this statement, so the file is complete before unrtf
  // opens it.
  std::ofstream(file, std::ios::binary) << doc;
  for (auto _ : state) {
    QProcess p;
    // With the output discarded, no time goes into passing it through a pipe to this process.
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start("unrtf", {"--text", QString::fromStdString(file.string())});
    // -1 waits without a time limit; a program that could not be started also gives false here.
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
      state.SkipWithError("unrtf did not run (Debian package unrtf)");
      break;
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(doc.size()));
  // Reached after the break as well, so a failed run leaves no file behind.
  std::filesystem::remove(file);
}
// a child process: only the wall clock counts
BENCHMARK(BM_UnrtfText)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace
