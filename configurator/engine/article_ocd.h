#pragma once
// Number formats of the article model: property numbers are read and
// written with ".", the price values of stored price items are read with
// ",". Neither depends on the process locale.

#include <string>
#include <string_view>

#include "DelphiTypes.h"

namespace kelmoria::configurator {

struct TOCDFormatSettings {
  char DecimalSeparator = '.';
};

// The "." format (property numbers).
extern const TOCDFormatSettings OCDFormatPoint;
// The "," format (price values of price items).
extern const TOCDFormatSettings OCDFormatComma;

// Optional blanks around, sign, digits with the format's decimal mark,
// optional exponent. No thousands marks.
bool TryStrToFloat(std::string_view text, double& value, const TOCDFormatSettings& format);
// As TryStrToFloat; EConvertError "'<text>' ist kein gültiger Gleitkommawert".
double StrToFloat(std::string_view text, const TOCDFormatSettings& format);
// General format (at most 15 significant digits) with the format's mark.
std::string FloatToStr(double value, const TOCDFormatSettings& format);

// An amount with the format's decimal mark, exact to the ten-thousandth
// (more decimals round half to even); EConvertError when it is none.
Currency StrToCurr(std::string_view text, const TOCDFormatSettings& format);

}  // namespace kelmoria::configurator
