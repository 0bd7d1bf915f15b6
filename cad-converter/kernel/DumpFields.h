#pragma once
// Field access of entity dump lines: splitting, numbers with "." whatever
// the locale, and the errors the reader raises for missing or bad fields.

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

// Separators ",", blanks " ", quoted stretches kept whole.
void SplitFields(std::string_view line, TFields& fields);
const std::string& Field(const TFields& fields, std::size_t index);
const std::string& Line(const TDumpLines& lines, std::size_t index);

// A decimal number with "." (leading "+" and trailing blanks allowed).
bool TryStrToFloat(std::string_view text, double& value);
bool IsFloat(std::string_view text);
double StrToFloat(std::string_view text);  // EConvertError
std::int32_t StrToInt(std::string_view text);  // EConvertError

std::string AsciiUpperCase(std::string_view text);
bool StartsWithEndOf(std::string_view line);

}  // namespace kelmoria::cadkern
