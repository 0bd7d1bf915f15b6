/*
 * Reads and writes numbers with the decimal mark a format names. Reading first rewrites the text
 * to "." form in ToPointForm and then hands it to the shared number or currency parser, so both
 * formats accept the same syntax; writing formats with "." and swaps the mark last.
 */
#include "article_ocd.h"

#include <algorithm>

#include "OFMLValues.h"

namespace kelmoria::configurator {

const TOCDFormatSettings OCDFormatPoint{'.'};
const TOCDFormatSettings OCDFormatComma{','};

namespace {

// The text with the format's mark as "."; false when it also holds a "."
// that the format does not use as its mark.
bool ToPointForm(std::string_view text, const TOCDFormatSettings& format, std::string& out) {
  out.assign(text);
  if (format.DecimalSeparator == '.') return true;
  // Under the "," format a "." is refused before the swap; otherwise "1.5" would pass as a number.
  if (out.find('.') != std::string::npos) return false;
  std::replace(out.begin(), out.end(), format.DecimalSeparator, '.');
  return true;
}

}  // namespace

bool TryStrToFloat(std::string_view text, double& value, const TOCDFormatSettings& format) {
  std::string point;
  return ToPointForm(text, format, point) && ofml::TryTextToFloat(point, value);
}

double StrToFloat(std::string_view text, const TOCDFormatSettings& format) {
  double value = 0.0;
  if (!TryStrToFloat(text, value, format))
    throw EConvertError("'" + std::string(text) + "' ist kein gültiger Gleitkommawert");
  return value;
}

std::string FloatToStr(double value, const TOCDFormatSettings& format) {
  std::string text = ofml::FloatToText(value);
  if (format.DecimalSeparator != '.') std::replace(text.begin(), text.end(), '.', format.DecimalSeparator);
  return text;
}

Currency StrToCurr(std::string_view text, const TOCDFormatSettings& format) {
  std::string point;
  if (!ToPointForm(text, format, point))
    throw EConvertError("'" + std::string(text) + "' ist kein gültiger Gleitkommawert");
  try {
    return Currency::FromString(point);
  } catch (const EConvertError&) {
    // Thrown anew so that the message quotes the text as given, "12,x", not the rewritten "12.x".
    throw EConvertError("'" + std::string(text) + "' ist kein gültiger Gleitkommawert");
  }
}

}  // namespace kelmoria::configurator
