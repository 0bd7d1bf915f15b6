/*
 * Turns the first worksheet of a workbook into a grid of German-formatted texts and feeds it row
 * by row to the import. OpenExcelSheet picks a reader by the leading bytes: ReadXls for the old
 * binary format, TXlsxReader for the zipped one. Both fill a TCells and hand it over as a
 * TExcelSheet, so TExcelImport::Execute does not know which format it reads. TXlsxReader has to
 * load the date system, the shared strings and the styles before the cells, because a cell holds
 * only indexes into them. A damaged workbook ends in the exception built by NoWorkbook.
 */
#include "UnitExcelImport.h"

#include <freexl.h>
#include <pugixml.hpp>
#include <zip.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <stdexcept>
#include <vector>

#include "ImportFile.h"
#include "Translation.h"

namespace kelmoria {

namespace {

// Excel's own limits; a cell reference beyond them is a damaged file.
constexpr int kMaxRows = 1048576;
// XFD is the last column: 24 * 676 + 6 * 26 + 4 = 16384.
constexpr int kMaxColumns = 16384;

// Returns the exception instead of throwing it, so that callers write "throw NoWorkbook(...)" and
// the compiler sees the path end there.
std::runtime_error NoWorkbook(const std::string& fileName) {
  return std::runtime_error(WithArgs(_("Die Datei „%1“ ist keine lesbare Excel-Arbeitsmappe."), {fileName}));
}

// A number as the sheet shows it in the general format: "," as decimal mark.
std::string NumberText(double v) {
  char buf[32];
  // Whole numbers below 1e15 print all their digits without an exponent, which matters for article
  // numbers and phone numbers stored as numbers. Others get 15 significant digits, which hides
  // binary noise: 0.1 + 0.2 becomes "0,3".
  if (std::fabs(v) < 1e15 && v == std::floor(v))
    std::snprintf(buf, sizeof buf, "%.0f", v);
  else
    std::snprintf(buf, sizeof buf, "%.15g", v);
  std::string s = buf;
  for (char& c : s)
    if (c == '.') c = ',';
  // Negative zero prints as "-0" and would otherwise reach the import as a text of its own.
  return s == "-0" ? "0" : s;
}

std::string DateText(int y, int m, int d) {
  char buf[16];
  // The second modulo keeps the two year digits non-negative: 2024 gives 24, -1 gives 99 instead
  // of -1.
  std::snprintf(buf, sizeof buf, "%02d.%02d.%02d", d, m, ((y % 100) + 100) % 100);
  return buf;
}

// A serial day number (days since 30.12.1899, or since 1.1.1904) as a date.
std::string SerialDateText(double serial, bool date1904) {
  // The fraction is the time of day and is dropped: 45292.75 counts as day 45292.
  long days = static_cast<long>(std::floor(serial));
  // the 1900 system counts a 29.02.1900 that never was
  if (!date1904 && days < 61) ++days;
  // days from 1.3.0000, counted from the days since 1.1.1970
  const long z = (date1904 ? days - 24107 : days - 25569) + 719468;
  // An era is 400 years or 146097 days. Subtracting 146096 first makes the division round down for
  // negative z as well. Serial 45292 gives z = 739191, so era 5 and doe 8706.
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  // Takes the leap days out before dividing by 365, which gives the year within the era, 0 to 399.
  // For doe 8706: (8706 - 5) / 365 = 23.
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  // Day of a year that starts on 1 March, so that the leap day falls at its end. In the example
  // 8706 - (8395 + 5) = 306.
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Month counted from March = 0; five months from March on have 153 days. In the example mp = 10,
  // so day 1, month 1, and the year moves on by one because January belongs to the following
  // calendar year: "01.01.24".
  const long mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int y = static_cast<int>(yoe + era * 400 + (m <= 2));
  return DateText(y, m, d);
}

// Whether a number format shows a date: the built-in date formats, or a
// format of its own with day or year outside quotes and brackets.
bool IsDateFormat(int id, const std::string& code) {
  // Time-only formats such as 18 to 21 are not in these ranges; without a format code of their own
  // they stay numbers, so noon arrives as "0,5".
  if ((id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 36) || (id >= 50 && id <= 58)) return true;
  if (code.empty()) return false;
  bool quoted = false;
  int bracket = 0;
  // Skips what is only literal text or a bracketed part: "[Red]0.00" is no date although it
  // contains a "d", while "dd.mm.yyyy" is one at its first letter. A backslash hides just the
  // character after it.
  for (std::size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (c == '\\') {
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (quoted) {
    } else if (c == '[') {
      ++bracket;
    } else if (c == ']') {
      if (bracket) --bracket;
    } else if (!bracket && (c == 'd' || c == 'D' || c == 'y' || c == 'Y')) {
      return true;
    }
  }
  // "m", "h" and "s" do not decide, since "m" can mean minutes: "mm:ss" ends here as a number.
  return false;
}

// Sparse grid: a vector of rows, each mapping a column to its non-empty text. It owns its texts
// and does not depend on the reader that filled it.
class TCells : public TExcelSheet {
 public:
  std::string Cell(int row, int column) const override {
    // Positions outside the grid read as empty, so callers may ask for any column without checking
    // first.
    if (row < 1 || row > static_cast<int>(rows_.size())) return {};
    const auto& r = rows_[static_cast<std::size_t>(row - 1)];
    const auto it = r.find(column);
    return it == r.end() ? std::string() : it->second;
  }
  int RowCount() const override { return static_cast<int>(rows_.size()); }
  void Set(int row, int column, std::string text) {
    // Empty texts are not stored and do not lengthen the sheet, so cells that are only formatted
    // below the data do not raise RowCount.
    if (text.empty()) return;
    // Grows over gaps: a first Set on row 5 creates rows 1 to 4 empty. The row must be at least 1;
    // both readers see to that.
    if (static_cast<int>(rows_.size()) < row) rows_.resize(static_cast<std::size_t>(row));
    rows_[static_cast<std::size_t>(row - 1)][column] = std::move(text);
  }

 private:
  std::vector<std::map<int, std::string>> rows_;
};

// ---- .xlsx

struct TZipCloser {
  // Discards instead of closing, because nothing is ever written back to the archive.
  void operator()(zip_t* z) const { zip_discard(z); }
};

// Reads one .xlsx archive. Meant for a single Read per object: unpacked_, strings_ and dateStyles_
// only ever grow.
class TXlsxReader {
 public:
  explicit TXlsxReader(std::string fileName) : fileName_(std::move(fileName)) {
    int err = 0;
    zip_.reset(zip_open(fileName_.c_str(), ZIP_RDONLY, &err));
    if (!zip_) throw NoWorkbook(fileName_);
  }

  std::unique_ptr<TExcelSheet> Read() {
    auto sheet = std::make_unique<TCells>();
    pugi::xml_document workbook;
    if (!Parse("xl/workbook.xml", workbook, true)) throw NoWorkbook(fileName_);
    const pugi::xml_node wb = workbook.child("workbook");
    const std::string d1904 = wb.child("workbookPr").attribute("date1904").value();
    date1904_ = d1904 == "1" || d1904 == "true";
    ReadSharedStrings();
    ReadStyles();
    pugi::xml_document doc;
    if (!Parse(FirstSheetPart(wb), doc, true)) throw NoWorkbook(fileName_);
    int rowNo = 0;
    for (pugi::xml_node row : doc.child("worksheet").child("sheetData").children("row")) {
      // The row number is optional in the format; a row without one follows its predecessor.
      rowNo = row.attribute("r") ? row.attribute("r").as_int() : rowNo + 1;
      if (rowNo < 1 || rowNo > kMaxRows) throw NoWorkbook(fileName_);
      int col = 0;
      for (pugi::xml_node c : row.children("c")) {
        const char* ref = c.attribute("r").value();
        // The same rule for cells: after "B3" a cell without a reference is column 3. The count
        // restarts with each row.
        col = *ref ? ColumnOf(ref) : col + 1;
        // Catches -1 (too far right) and 0 (no leading letters) from ColumnOf. Like the row check
        // above, it must come before Set, which allocates up to the given row.
        if (col < 1 || col > kMaxColumns) throw NoWorkbook(fileName_);
        sheet->Set(rowNo, col, CellText(c));
      }
    }
    return sheet;
  }

 private:
  // The letters of a reference like "AB12" as a column counted from 1.
  static int ColumnOf(const char* ref) {
    int col = 0;
    for (; *ref >= 'A' && *ref <= 'Z'; ++ref) {
      // Base 26 with digits 1 to 26 and no zero: "AB12" gives 1, then 1 * 26 + 2 = 28. Leaving the
      // loop past the limit also keeps long references from overflowing.
      col = col * 26 + (*ref - 'A' + 1);
      if (col > kMaxColumns) return -1;
    }
    return col;
  }

  // The text of a string item: its own text or its runs' texts (phonetic
  // hints left out).
  static std::string ItemText(pugi::xml_node si) {
    std::string s = si.child("t").text().get();
    for (pugi::xml_node r : si.children("r")) s += r.child("t").text().get();
    return s;
  }

  std::string CellText(pugi::xml_node c) const {
    const std::string t = c.attribute("t").value();
    // Inline text sits in "is" and not in "v", so this test must precede the one for an empty
    // value.
    if (t == "inlineStr") return ItemText(c.child("is"));
    const char* v = c.child("v").text().get();
    if (!*v) return {};
    if (t == "s") {
      const long i = std::strtol(v, nullptr, 10);
      // An index beyond the shared strings means a damaged file, not an empty cell.
      if (i < 0 || i >= static_cast<long>(strings_.size())) throw NoWorkbook(fileName_);
      return strings_[static_cast<std::size_t>(i)];
    }
    // Formula texts and error values such as "#DIV/0!" pass through as they are stored.
    if (t == "str" || t == "e") return v;
    if (t == "b") return std::strcmp(v, "1") == 0 ? _("WAHR") : _("FALSCH");
    char* end = nullptr;
    const double d = std::strtod(v, &end);
    if (end == v) return v;
    const long style = c.attribute("s").as_int(0);
    // A cell without "s" uses style 0. A style beyond the table counts as no date.
    if (style >= 0 && style < static_cast<long>(dateStyles_.size()) && dateStyles_[static_cast<std::size_t>(style)])
      return SerialDateText(d, date1904_);
    return NumberText(d);
  }

  void ReadSharedStrings() {
    pugi::xml_document doc;
    if (!Parse("xl/sharedStrings.xml", doc, false)) return;
    // The position in the list is the index cells refer to, so empty items must be kept too.
    for (pugi::xml_node si : doc.child("sst").children("si")) strings_.push_back(ItemText(si));
  }

  void ReadStyles() {
    pugi::xml_document doc;
    if (!Parse("xl/styles.xml", doc, false)) return;
    const pugi::xml_node ss = doc.child("styleSheet");
    std::map<int, std::string> codes;
    for (pugi::xml_node f : ss.child("numFmts").children("numFmt"))
      codes[f.attribute("numFmtId").as_int()] = f.attribute("formatCode").value();
    for (pugi::xml_node xf : ss.child("cellXfs").children("xf")) {
      const int id = xf.attribute("numFmtId").as_int(0);
      const auto it = codes.find(id);
      // One entry per "xf", in file order, because a cell's "s" is the position here. An id
      // without a code of its own is judged by the built-in ids alone.
      dateStyles_.push_back(IsDateFormat(id, it == codes.end() ? std::string() : it->second));
    }
  }

  // The part of the workbook's first sheet, through the workbook's relations.
  std::string FirstSheetPart(pugi::xml_node wb) {
    const pugi::xml_node first = wb.child("sheets").child("sheet");
    std::string id;
    // The namespace prefix is free to differ from "r", hence the test on the ending.
    for (pugi::xml_attribute a : first.attributes())
      if (std::strcmp(a.name(), "r:id") == 0 || std::string(a.name()).ends_with(":id")) id = a.value();
    pugi::xml_document rels;
    if (!id.empty() && Parse("xl/_rels/workbook.xml.rels", rels, false)) {
      for (pugi::xml_node r : rels.child("Relationships").children("Relationship")) {
        if (id != r.attribute("Id").value()) continue;
        const std::string target = r.attribute("Target").value();
        // Targets are relative to "xl": "worksheets/sheet1.xml" becomes
        // "xl/worksheets/sheet1.xml". An absolute one only loses its slash, as zip entry names
        // have none.
        return target.starts_with("/") ? target.substr(1) : "xl/" + target;
      }
    }
    // Usual name, tried when no relation leads to the sheet; Read then fails if that part is
    // missing too.
    return "xl/worksheets/sheet1.xml";
  }

  // A part parsed; false when it is missing and not required.
  bool Parse(const std::string& name, pugi::xml_document& doc, bool required) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(zip_.get(), name.c_str(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
      if (required) throw NoWorkbook(fileName_);
      return false;
    }
    // the declared sizes of all parts read count against one bound: a small
    // zip can unpack to far more than the workstation holds
    unpacked_ += st.size;
    if (unpacked_ > kMaxImportBytes) ThrowImportTooLarge(fileName_);
    zip_file_t* f = zip_fopen(zip_.get(), name.c_str(), 0);
    if (!f) throw NoWorkbook(fileName_);
    // Allocated only after the bound was checked. pugixml copies the buffer in load_buffer, so it
    // may go when Parse returns.
    std::string bytes(static_cast<std::size_t>(st.size), '\0');
    const zip_int64_t got = zip_fread(f, bytes.data(), st.size);
    zip_fclose(f);
    // Fewer bytes than declared mean a truncated or damaged part.
    if (got < 0 || static_cast<zip_uint64_t>(got) != st.size) throw NoWorkbook(fileName_);
    if (!doc.load_buffer(bytes.data(), bytes.size())) throw NoWorkbook(fileName_);
    return true;
  }

  std::string fileName_;
  zip_uint64_t unpacked_ = 0;
  std::unique_ptr<zip_t, TZipCloser> zip_;
  std::vector<std::string> strings_;
  std::vector<bool> dateStyles_;
  bool date1904_ = false;
};

// ---- .xls

struct TXlsCloser {
  void operator()(const void* h) const { freexl_close(h); }
};

std::unique_ptr<TExcelSheet> ReadXls(const std::string& fileName) {
  const void* handle = nullptr;
  const int rc = freexl_open(fileName.c_str(), &handle);
  // Takes the handle before the result is tested, so that it is also closed when opening reports
  // an error.
  std::unique_ptr<const void, TXlsCloser> h(handle);
  if (rc != FREEXL_OK || !handle) throw NoWorkbook(fileName);
  unsigned int rows = 0;
  unsigned short columns = 0;
  if (freexl_select_active_worksheet(handle, 0) != FREEXL_OK ||
      freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK)
    throw NoWorkbook(fileName);
  auto sheet = std::make_unique<TCells>();
  for (unsigned int r = 0; r < rows && r < static_cast<unsigned>(kMaxRows); ++r) {
    for (unsigned short c = 0; c < columns; ++c) {
      FreeXL_CellValue v;
      // A cell that cannot be read is left empty and does not end the import.
      if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK) continue;
      std::string text;
      switch (v.type) {
        case FREEXL_CELL_INT:
          text = std::to_string(v.value.int_value);
          break;
        case FREEXL_CELL_DOUBLE:
          text = NumberText(v.value.double_value);
          break;
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME: {
          int y = 0, m = 0, d = 0;
          text = v.value.text_value ? v.value.text_value : "";
          // FreeXL gives dates as text with the year first; only the first three numbers are used,
          // so "2024-03-05 14:30:00" becomes "05.03.24". Text of another shape stays unchanged.
          if (std::sscanf(text.c_str(), "%d-%d-%d", &y, &m, &d) == 3) text = DateText(y, m, d);
          break;
        }
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        case FREEXL_CELL_TIME:
          text = v.value.text_value ? v.value.text_value : "";
          break;
        default:
          break;
      }
      // FreeXL counts rows and columns from 0, the sheet from 1.
      sheet->Set(static_cast<int>(r) + 1, c + 1, std::move(text));
    }
  }
  return sheet;
}

}  // namespace

std::unique_ptr<TExcelSheet> OpenExcelSheet(const std::string& fileName) {
  // Zero-filled, so a file shorter than four bytes matches neither signature and is refused.
  char head[4] = {};
  {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) throw std::runtime_error(WithArgs(_("Die Datei „%1“ kann nicht gelesen werden."), {fileName}));
    in.read(head, sizeof head);
  }
  // the old binary workbook is an OLE compound file
  if (std::memcmp(head, "\xD0\xCF\x11\xE0", 4) == 0) return ReadXls(fileName);
  if (std::memcmp(head, "PK", 2) != 0) throw NoWorkbook(fileName);
  // The reader is a temporary; the returned sheet outlives it because it holds copies of the
  // texts.
  return TXlsxReader(fileName).Read();
}

void TExcelImport::Execute() {
  int r = SkipFirstRow ? 2 : 1;
  std::unique_ptr<TExcelSheet> sheet;
  try {
    sheet = OpenExcelSheet(FileName);
  } catch (const std::exception& e) {
    // The workbook failed before any row was read, so the message carries the number of the row
    // the run would have started with.
    throw std::runtime_error(WithArgs(_("Zeile %1 : %2"), {std::to_string(r), e.what()}));
  }
  const int total = sheet->RowCount();
  // Number of empty entries that ends the run. With a map of five entries, four empty ones suffice
  // even if the fifth has a value.
  const int enough = static_cast<int>(Map.size()) - 1;
  // all entries but one empty on row r
  const auto ends = [&] {
    int empty = 0;
    // For a map with a single entry "enough" is 0, and the run ends after the first row.
    if (empty == enough) return true;
    for (const TMapRecord& e : Map) {
      if (e.Index < 0 || sheet->Cell(r, e.Index + 1).empty()) ++empty;
      if (empty == enough) return true;
    }
    return false;
  };
  for (;;) {
    // Map indexes count from 0, sheet columns from 1.
    ImportRecord(r, [&](int index) { return sheet->Cell(r, index + 1); });
    Advance(r, total);
    ++r;
    // Tested after the import and on the row already advanced to; "ends" sees the new r because it
    // captures by reference. This is why the first row is imported even when nearly empty.
    if (r > total || ends()) break;
  }
}

}  // namespace kelmoria
