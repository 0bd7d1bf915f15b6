#pragma once
// The symbolic-link spreadsheet format (SYLK, ".slk"): a table of cells
// with number formats and column widths as text records, which every
// spreadsheet program opens. Written in cp1252 with CR LF line ends.

#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace kelmoria {

// How a column's numbers are shown.
enum class TSylkFormat { Text, General, Fixed2, Date };

struct TSylkColumn {
  std::string Title;
  int Width = 10;  // characters
  TSylkFormat Format = TSylkFormat::Text;
};

// One value: none, a text or a number (a date as its day number, day 0
// being 30 December 1899).
using TSylkValue = std::variant<std::monostate, std::string, double>;

struct TSylkTable {
  std::vector<TSylkColumn> Columns;
  std::vector<std::vector<TSylkValue>> Rows;
};

// The file's text: a row of titles, then one row per table row.
std::string WriteSylk(const TSylkTable& table);
// Writes it to the path, replacing an earlier file; raises a German
// message when it cannot be written.
void WriteSylkFile(const std::string& path, const TSylkTable& table);

// What a SYLK text holds, for reading a file back: cells by (row, column),
// both from 1, and the format code of each cell that has one.
struct TSylkSheet {
  std::map<std::pair<int, int>, TSylkValue> Cells;
  std::map<std::pair<int, int>, std::string> Formats;  // the picture of the cell's format ("0.00", ...)
  std::map<int, int> Widths;                           // column -> characters
};
// Reads the records ID, P, F, C and E; raises on a text that is no SYLK.
TSylkSheet ReadSylk(const std::string& cp1252);

}  // namespace kelmoria
