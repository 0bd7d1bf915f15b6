/*
 * Turns a table of texts and numbers into SYLK records and parses such records back into a sheet.
 * On the way out, texts go from UTF-8 to cp1252 with semicolons doubled; on the way in, a line is
 * split at its single semicolons and cell texts return to UTF-8. A number's format travels as an
 * index into the picture list, so P records must come before the F records that refer to them. The
 * functions share no mutable state.
 */
#include "UnitSylk.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "TextCodec.h"
#include "UnitExportFile.h"
#include "Translation.h"

namespace kelmoria {

namespace {

// The number pictures, in the order of the P records (index from 0).
const char* const kPictures[] = {"General", "0.00", "dd.mm.yyyy"};

// The result is a zero-based place in kPictures, so the two must change together; Text and General
// both give 0.
int PictureOf(TSylkFormat f) {
  switch (f) {
    case TSylkFormat::Fixed2:
      return 1;
    case TSylkFormat::Date:
      return 2;
    default:
      return 0;
  }
}

// A picture or text in a record: ";" doubled, line breaks as blanks, cp1252.
std::string Field(const std::string& utf8) {
  std::string out;
  for (std::size_t pos = 0; pos < utf8.size();) {
    const TUtf8Char c = DecodeUtf8(utf8, pos);
    pos += c.length;
    if (c.value == ';') {
      out += ";;";
    } else if (c.value == '\r' || c.value == '\n') {
      out += ' ';
    } else {
      // A malformed sequence or a character outside cp1252 becomes "?" and the rest of the text
      // still goes out.
      const int b = c.valid ? CodePointToCp1252(c.value) : -1;
      out += b < 0 ? '?' : char(b);
    }
  }
  return out;
}

// Without a precision std::to_chars gives the shortest digits that read back as the same double,
// with a decimal point whatever the locale.
std::string Number(double v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// The fields of one record, ";;" read as one ";".
std::vector<std::string> Split(const std::string& line) {
  // Starting with one empty field lets callers read element 0 of any line. C;X2;K"a;;b" gives C,
  // X2 and K"a;b".
  std::vector<std::string> out(1);
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == ';') {
      if (i + 1 < line.size() && line[i + 1] == ';') {
        out.back() += ';';
        ++i;
      } else {
        out.emplace_back();
      }
    } else {
      out.back() += line[i];
    }
  }
  return out;
}

}  // namespace

std::string WriteSylk(const TSylkTable& table) {
  std::string out = "ID;PKelmoria;N;E\r\n";
  for (const char* p : kPictures) out += std::string("P;P") + p + "\r\n";
  const int cols = int(table.Columns.size());
  for (int c = 0; c < cols; ++c)
    out += "F;W" + std::to_string(c + 1) + " " + std::to_string(c + 1) + " " +
           std::to_string(table.Columns[std::size_t(c)].Width) + "\r\n";
  out += "B;Y" + std::to_string(table.Rows.size() + 1) + ";X" + std::to_string(cols) + "\r\n";
  for (int c = 0; c < cols; ++c)
    out += "C;Y1;X" + std::to_string(c + 1) + ";K\"" + Field(table.Columns[std::size_t(c)].Title) + "\"\r\n";
  for (std::size_t r = 0; r < table.Rows.size(); ++r) {
    // The titles hold row 1, so table row 0 goes to Y2; the bounds record counts that extra row
    // too.
    const std::string y = std::to_string(r + 2);
    const auto& row = table.Rows[r];
    for (int c = 0; c < cols && c < int(row.size()); ++c) {
      const TSylkValue& v = row[std::size_t(c)];
      const std::string x = std::to_string(c + 1);
      if (const auto* s = std::get_if<std::string>(&v)) {
        out += "C;Y" + y + ";X" + x + ";K\"" + Field(*s) + "\"\r\n";
      } else if (const auto* d = std::get_if<double>(&v); d && std::isfinite(*d)) {
        // An empty value, NaN or infinity gets no record, which leaves the cell blank.
        const TSylkFormat f = table.Columns[std::size_t(c)].Format;
        const char* code = f == TSylkFormat::Fixed2 ? "FF2R" : "FG0R";
        out += "F;P" + std::to_string(PictureOf(f)) + ";" + code + ";Y" + y + ";X" + x + "\r\n";
        out += "C;Y" + y + ";X" + x + ";K" + Number(*d) + "\r\n";
      }
    }
  }
  out += "E\r\n";
  return out;
}

void WriteSylkFile(const std::string& path, const TSylkTable& table) {
  WriteExportFile(path, WriteSylk(table));
}

TSylkSheet ReadSylk(const std::string& cp1252) {
  TSylkSheet sheet;
  std::vector<std::string> pictures;
  // The position outlives a record: after Y3, a record with X2 alone means row 3, column 2.
  int y = 0, x = 0;
  bool first = true, ended = false;
  std::size_t start = 0;
  while (start < cp1252.size() && !ended) {
    std::size_t end = cp1252.find('\n', start);
    if (end == std::string::npos) end = cp1252.size();
    std::string line = cp1252.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const auto f = Split(line);
    if (first && f[0] != "ID") throw std::runtime_error(_("Die Datei ist keine SYLK-Datei."));
    first = false;
    auto pos = [&](const std::string& field) {
      if (field[0] == 'Y') y = std::stoi(field.substr(1));
      if (field[0] == 'X') x = std::stoi(field.substr(1));
    };
    if (f[0] == "P" && f.size() > 1 && f[1].size() > 1 && f[1][0] == 'P') {
      pictures.push_back(f[1].substr(1));
    } else if (f[0] == "F") {
      int picture = -1;
      for (std::size_t i = 1; i < f.size(); ++i) {
        if (f[i].empty()) continue;
        if (f[i][0] == 'P') picture = std::stoi(f[i].substr(1));
        if (f[i][0] == 'W') {
          // "W3 5 12" gives columns 3 to 5 a width of 12; fewer than three numbers change nothing.
          int a = 0, b = 0, w = 0;
          if (std::sscanf(f[i].c_str() + 1, "%d %d %d", &a, &b, &w) == 3)
            for (int c = a; c <= b; ++c) sheet.Widths[c] = w;
        }
        pos(f[i]);
      }
      // A record that sets widths alone leaves picture at -1, and an index beyond the P records
      // read so far is ignored.
      if (picture >= 0 && picture < int(pictures.size())) sheet.Formats[{y, x}] = pictures[std::size_t(picture)];
    } else if (f[0] == "C") {
      for (std::size_t i = 1; i < f.size(); ++i) {
        if (f[i].empty()) continue;
        // K stores at the position known at that moment, so Y and X have to precede it in the
        // record.
        pos(f[i]);
        if (f[i][0] == 'K') {
          const std::string v = f[i].substr(1);
          // A leading quote marks a text; its first and last characters are cut off, and a lone
          // quote gives an empty text.
          if (!v.empty() && v.front() == '"')
            sheet.Cells[{y, x}] = Cp1252ToUtf8(v.substr(1, v.size() >= 2 ? v.size() - 2 : 0));
          else {
            double d = 0;
            if (std::from_chars(v.data(), v.data() + v.size(), d).ec != std::errc())
              throw std::runtime_error(_("Die Datei ist keine SYLK-Datei."));
            sheet.Cells[{y, x}] = d;
          }
        }
      }
    } else if (f[0] == "E") {
      ended = true;
    }
  }
  // Still set when no line had content, as with an empty text.
  if (first) throw std::runtime_error(_("Die Datei ist keine SYLK-Datei."));
  return sheet;
}

}  // namespace kelmoria
