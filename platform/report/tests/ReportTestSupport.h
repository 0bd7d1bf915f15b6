#pragma once
// Shared by the engine's tests: a run of a program's output, the text of
// a PDF per page, and the grouped address data the templates print.

#include <cstdio>
#include <string>
#include <vector>

#include "ReportEngine.h"

namespace kelmoria::report::testsupport {

inline std::string RunOutput(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ::pclose(p);
  return out;
}

inline bool HavePdfToText() { return RunOutput("command -v pdftotext").find("pdftotext") != std::string::npos; }

// pdftotext -layout, split at the form feeds into pages.
inline std::vector<std::string> PdfPages(const std::string& path) {
  std::string all = RunOutput("pdftotext -layout '" + path + "' -");
  std::vector<std::string> pages;
  std::size_t start = 0;
  for (std::size_t i = 0; i < all.size(); ++i)
    if (all[i] == '\f') {
      pages.push_back(all.substr(start, i - start));
      start = i + 1;
    }
  if (start < all.size() && all.find_first_not_of(" \n", start) != std::string::npos) pages.push_back(all.substr(start));
  return pages;
}

// Positions of the texts in a page text, in the given order; -1 where missing.
inline bool InOrder(const std::string& text, const std::vector<std::string>& parts) {
  std::size_t pos = 0;
  for (const auto& p : parts) {
    auto f = text.find(p, pos);
    if (f == std::string::npos) return false;
    pos = f + p.size();
  }
  return true;
}

// Towns with their people and amounts, sorted by town.
inline TMemoryPipeline Customers(int perTown = 7) {
  TMemoryPipeline p("HAUPTDATEN", {"Wohnort", "Name 1", "Betrag"});
  const char* towns[] = {"Köln", "München", "Würzburg"};
  int n = 0;
  for (const char* town : towns)
    for (int i = 0; i < perTown; ++i, ++n)
      p.AddRow({std::string(town), "Kunde " + std::to_string(n + 1) + " Weiß", Currency::FromRaw((n + 1) * 12345)});
  return p;
}

// Page 102 mm high: 10 mm margins, header, footer with the page numbers,
// a group per town with its sum, the total at the end.
inline const char* GroupedTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<kelmoria-report version="1" name="Kundenliste">
  <page width="150" height="102" left="10" top="10" right="10" bottom="10"/>
  <sum name="Ortssumme" field="Betrag" reset="group" group="0"/>
  <sum name="Gesamt" field="Betrag"/>
  <band type="pageheader" height="10">
    <text name="Kopf" x="0" y="0" w="80" h="6" size="12" bold="true">Kundenübersicht</text>
  </band>
  <group field="Wohnort">
    <band type="groupheader" height="8">
      <field name="Ort" x="0" y="1" w="80" h="5" field="Wohnort" bold="true"/>
    </band>
    <band type="groupfooter" height="7">
      <computed name="OrtSumme" x="0" y="1" w="130" h="5" align="right">"Summe " + [Wohnort] + ": " + Ortssumme + " €"</computed>
    </band>
  </group>
  <band type="detail" height="6">
    <field name="Name" x="5" y="0" w="60" h="5" field="Name 1"/>
    <field name="Betrag" x="90" y="0" w="40" h="5" field="Betrag" format="#,##0.00 €" align="right"/>
  </band>
  <band type="summary" height="7">
    <computed name="Gesamtsumme" x="0" y="1" w="130" h="5" format="#,##0.00 €" align="right">Gesamt</computed>
  </band>
  <band type="pagefooter" height="8">
    <computed name="Seitenzahl" x="0" y="2" w="130" h="5" align="center">"Seite " + Page + " von " + Pages</computed>
  </band>
</kelmoria-report>
)";

}  // namespace kelmoria::report::testsupport
