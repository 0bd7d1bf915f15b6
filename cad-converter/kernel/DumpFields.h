#pragma once
// Field access of entity dump lines: splitting, numbers with "." whatever
// the locale, and the errors the reader raises for missing or bad fields.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "DelphiTypes.h"

namespace kelmoria::cadkern {

// A field index beyond the fields of a line, or a line beyond the dump.
class EListError : public std::out_of_range {
 public:
  explicit EListError(std::size_t index);
};

using TDumpLines = std::vector<std::string>;
using TFields = std::vector<std::string>;
// Fields as views into their line, valid as long as the line is.
using TFieldViews = std::vector<std::string_view>;

// Separators ",", blanks " ", quoted stretches kept whole.
void SplitFields(std::string_view line, TFields& fields);
void SplitFields(std::string_view line, TFieldViews& fields);
const std::string& Field(const TFields& fields, std::size_t index);
[[noreturn]] void ThrowListError(std::size_t index);
// Inline: the reader asks for millions of fields.
inline std::string_view Field(const TFieldViews& fields, std::size_t index) {
  if (index >= fields.size()) ThrowListError(index);
  return fields[index];
}
const std::string& Line(const TDumpLines& lines, std::size_t index);

// The lines of a dump as the reader walks through them: forwards, looking
// at most a few lines ahead. A line stays readable until Release passes it.
class TDumpLineSource {
 public:
  virtual ~TDumpLineSource() = default;
  virtual bool Has(std::size_t index) = 0;
  // A line Has reported.
  virtual std::string_view Get(std::size_t index) const = 0;
  // Lines before index are not needed any more.
  virtual void Release(std::size_t index) { (void)index; }
  // EListError beyond the last line.
  std::string_view Line(std::size_t index) {
    if (!Has(index)) throw EListError(index);
    return Get(index);
  }
};

// The lines of a list in memory.
class TDumpLineList final : public TDumpLineSource {
 public:
  explicit TDumpLineList(const TDumpLines& lines) : m_lines(lines) {}
  bool Has(std::size_t index) override { return index < m_lines.size(); }
  std::string_view Get(std::size_t index) const override { return m_lines[index]; }

 private:
  const TDumpLines& m_lines;
};

// A decimal number with "." (leading "+" and trailing blanks allowed).
// Inline for the plain numbers that make up most of a dump: a digit or a
// minus and a digit first and a digit last need no trimming and are no
// "inf" or "nan"; the rest go the general way.
bool TryStrToFloatGeneral(std::string_view text, double& value);
inline bool TryStrToFloat(std::string_view text, double& value) {
  if (text.size() >= 1 && text.back() >= '0' && text.back() <= '9') {
    const char c0 = text[0];
    if ((c0 >= '0' && c0 <= '9') || (c0 == '-' && text.size() > 1 && text[1] >= '0' && text[1] <= '9')) {
      double v = 0;
      const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
      if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return false;
      value = v;
      return true;
    }
  }
  return TryStrToFloatGeneral(text, value);
}
bool IsFloat(std::string_view text);
[[noreturn]] void ThrowNoFloat(std::string_view text);  // EConvertError
inline double StrToFloat(std::string_view text) {
  double v = 0;
  if (!TryStrToFloat(text, v)) ThrowNoFloat(text);
  return v;
}
std::int32_t StrToInt(std::string_view text);  // EConvertError

std::string AsciiUpperCase(std::string_view text);
bool StartsWithEndOf(std::string_view line);

}  // namespace kelmoria::cadkern
