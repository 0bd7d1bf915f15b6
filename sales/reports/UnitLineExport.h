#pragma once
// The two line files of a sales document for other programs: the BüroPlus
// text file and the ASCII order-line file, semicolon-separated Windows-1252
// text. Neither uses a field map; both read the lines under their report
// captions. Nothing is written before the whole file is built.

#include <string>
#include <vector>

#include "ReportEngine.h"
#include "UnitImportExport.h"

namespace kelmoria {

class TBPExport {
 public:
  std::string FileName;
  report::TReportPipeline* Zeilen = nullptr;   // "Position", "Vorgangszeilentyp", "Kurztext" ...
  report::TReportPipeline* Vorgang = nullptr;  // "Vortext", "Nachtext"
  std::string Vorgangsname;
  std::string BPArtikelnummer;
  bool HerstArtNrInText = false;
  bool MitHerstellerkuerzel = false;
  // The records as written (UTF-8), without writing a file.
  std::vector<std::string> Records();
  void Execute();

 private:
  THelperClass Helper;
};

class TqvoASCIIExport {
 public:
  explicit TqvoASCIIExport(std::string lineBreakReplacement) : LineBreakReplacement(std::move(lineBreakReplacement)) {}
  void AddLine(const std::string& vorgangsname, const std::string& position, Currency gesamtpreis,
               const std::string& artikelnummerH, const std::string& waehrung, Currency mwst, Currency ekPreis,
               Currency vkPreis, Currency prozVK, Currency prozEK, Currency listenpreis, int menge,
               const std::string& mengeneinheit, const std::string& sammelartikelnummer, const std::string& langtext,
               bool sonderanfertigung, bool alternativ, int typ);
  void SaveToFile(const std::string& fileName) const;
  std::string LineBreakReplacement;
  std::vector<std::string> Lines;  // UTF-8
};

}  // namespace kelmoria
