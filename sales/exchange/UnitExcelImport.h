#pragma once
// Addresses and articles from the first sheet of an Excel workbook: .xlsx
// read through its zip parts (shared and inline strings, numbers, dates
// stored as serial numbers), the old binary .xls through libfreexl. One
// statement execution per sheet row; the sheet row numbers the messages.

#include <memory>
#include <string>

#include "UnitImportExport.h"

namespace kelmoria {

// A sheet's cells as the import sees them: text with "," as decimal mark
// and dates "dd.MM.yy"; an empty cell is an empty text.
class TExcelSheet {
 public:
  virtual ~TExcelSheet() = default;
  // row and column counted from 1
  virtual std::string Cell(int row, int column) const = 0;
  // the last row that holds a cell
  virtual int RowCount() const = 0;
};

// Opens the first worksheet of a .xls or .xlsx file, told by its leading
// bytes. A file that is neither throws a German message naming it.
std::unique_ptr<TExcelSheet> OpenExcelSheet(const std::string& fileName);

class TExcelImport : public TAbstractImport {
 public:
  bool SkipFirstRow = true;  // row 1 holds the column titles
  // The first row read is always imported; the run ends on a row where all
  // map entries but one are empty (or have no column).
  void Execute() override;
};

}  // namespace kelmoria
