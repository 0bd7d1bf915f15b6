#pragma once
// Delimited text files of addresses and articles: one statement execution
// per line on import, one line per data-set row on export. The files are
// Windows-1252 (a file that starts with the UTF-8 mark is read as UTF-8);
// a quote inside a quoted value is doubled on export and read back as one.

#include <string>
#include <string_view>
#include <vector>

#include "UnitImportExport.h"

namespace kelmoria {

// The field splitter of the import: fields end at a separator, CR, LF or
// the end outside quotes; blanks before a field are skipped; a field in
// double quotes loses them and its doubled quotes become one. The number
// of fields.
int SplitLine(std::string_view separators, std::string_view blanks, std::vector<std::string>& list,
              std::string_view text);

class TCSVImport : public TAbstractImport {
 public:
  char Separator = ';';
  bool SkipFirstLine = false;
  void Execute() override;
  // The lines the last run executed (the skipped first line not counted).
  int Zeilen = 0;
};

class TCSVExport : public TAbstractExport {
 public:
  char Separator = ';';
  std::string Quote = "\"";
  bool WithHeader = false;
  void Execute() override;
};

}  // namespace kelmoria
