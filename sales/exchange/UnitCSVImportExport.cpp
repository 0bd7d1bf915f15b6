#include "UnitCSVImportExport.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "ImportFile.h"
#include "TextCodec.h"
#include "Translation.h"

namespace kelmoria {

int SplitLine(std::string_view separators, std::string_view blanks, std::vector<std::string>& list,
              std::string_view text) {
  const auto isSep = [&](char c) { return separators.find(c) != std::string_view::npos; };
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    while (i < n && (blanks.find(text[i]) != std::string_view::npos || text[i] == '\r' || text[i] == '\n')) ++i;
    if (i >= n) break;
    const std::size_t start = i;
    char quote = 0;
    while (i < n) {
      const char c = text[i];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (isSep(c) || c == '\r' || c == '\n') {
        break;
      }
      ++i;
    }
    std::string field(text.substr(start, i - start));
    if (field.size() >= 2 && field.front() == '"' && field.back() == '"') {
      // one pass: erasing each doubled quote in place grows with the square of the field
      std::string unquoted;
      unquoted.reserve(field.size() - 2);
      for (std::size_t k = 1; k + 1 < field.size(); ++k) {
        unquoted += field[k];
        if (field[k] == '"' && k + 2 < field.size() && field[k + 1] == '"') ++k;
      }
      field = std::move(unquoted);
    }
    list.push_back(std::move(field));
    ++i;  // past the character that ended the field
  }
  return static_cast<int>(list.size());
}

namespace {

// Reads logical lines: line breaks inside double quotes belong to the line.
class TLineReader {
 public:
  explicit TLineReader(std::string bytes) : data_(std::move(bytes)) {
    if (data_.compare(0, 3, "\xEF\xBB\xBF") == 0) {
      utf8_ = true;
      pos_ = 3;
    }
  }
  bool Eof() const { return pos_ >= data_.size(); }
  std::size_t Position() const { return pos_; }
  std::size_t Size() const { return data_.size(); }
  // The next line in UTF-8; n names it in the message of a bad byte.
  std::string ReadLine(int n) {
    std::string line;
    bool inQuotes = false;
    while (pos_ < data_.size()) {
      const char c = data_[pos_++];
      if (inQuotes) {
        line += c;
        if (c == '"') inQuotes = false;
      } else if (c == '\n') {
        break;
      } else if (c == '\r') {
        if (pos_ < data_.size()) {
          const char next = data_[pos_++];
          if (next == '\n') break;
          line += next;
        }
      } else {
        line += c;
        if (c == '"') inQuotes = true;
      }
    }
    return Decode(line, n);
  }

 private:
  std::string Decode(const std::string& line, int n) const {
    if (utf8_) {
      if (!IsValidUtf8(line))
        throw std::runtime_error(WithArgs(_("Zeile %1 : ungültige UTF-8-Zeichenfolge"), {std::to_string(n)}));
      return line;
    }
    for (unsigned char b : line)
      if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%02X", b);
        throw std::runtime_error(
            WithArgs(_("Zeile %1 : das Byte %2 ist kein Zeichen der Windows-Codepage 1252"), {std::to_string(n), hex}));
      }
    return Cp1252ToUtf8(line);
  }
  std::string data_;
  std::size_t pos_ = 0;
  bool utf8_ = false;
};

}  // namespace

void TCSVImport::Execute() {
  TLineReader reader(ReadImportFile(FileName));
  const std::string separators(1, Separator);
  if (SkipFirstLine && !reader.Eof()) reader.ReadLine(0);
  std::vector<std::string> fields;
  Zeilen = 0;
  for (int n = 1; !reader.Eof(); ++n) {
    Zeilen = n;
    fields.clear();
    SplitLine(separators, " ", fields, reader.ReadLine(n));
    ImportRecord(n, [&](int index) {
      return index < static_cast<int>(fields.size()) ? fields[static_cast<std::size_t>(index)] : std::string();
    });
    Advance(static_cast<std::int64_t>(reader.Position()), static_cast<std::int64_t>(reader.Size()));
  }
}

void TCSVExport::Execute() {
  // The file is cp1252 and written as such: every piece is converted on its
  // own (separator and quotes too), text columns the attachment already
  // gives in cp1252 are taken as they are.
  Cp1252Text = true;
  std::string out;
  const std::string sep = ToAnsi(std::string(1, Separator));
  const std::string quote = ToAnsi(Quote);
  if (WithHeader && !Map.empty()) {
    for (const TMapRecord& e : Map) out += ToAnsi("\"" + e.Name + "\"") + sep;
    out += "\r\n";
  }
  // A quote character inside a value is doubled so that the value stays one
  // field for every reader. Appended in place: this runs for every field of
  // every row.
  const auto appendQuoted = [&](const std::string& value) {
    if (quote.empty()) {
      out += value;
      return;
    }
    out += quote;
    std::size_t from = 0;
    for (std::size_t p = value.find(quote); p != std::string::npos; p = value.find(quote, from)) {
      out.append(value, from, p - from);
      out += quote;
      out += quote;
      from = p + quote.size();
    }
    out.append(value, from, std::string::npos);
    out += quote;
  };
  int n = 1;
  for (bool row = DataSet->Fetch(); row; row = DataSet->Fetch(), ++n) {
    for (std::size_t i = 0; i < Map.size(); ++i) {
      TExportValue v = ExportValue(i, n, ',');
      if (!v.Cp1252) v.Text = ToAnsi(v.Text);
      switch (v.Rule) {
        case 4:
          if (quote.empty())
            out += THelperClass::LineBreaksToBlanks(v.Text);
          else
            appendQuoted(v.Text);
          break;
        case 1:
        case 2:
        case 7:
        case 8:
          appendQuoted(v.Text);
          break;
        default:
          out += quote + quote;
          break;
      }
      out += sep;
    }
    out += "\r\n";
    Advance(n, 0);
  }
  SaveFileAtomic(FileName, out);
}

}  // namespace kelmoria
