#pragma once
// Parsers of the catalogue server's answers (manufacturer XML, catalogue
// and series lines) into the records of typen_OCD, and small text and date
// helpers. Numbers use ".", dates "dd.mm.yyyy", whatever the locale.

#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "DelphiTypes.h"
#include "typen_OCD.h"

namespace kelmoria::configurator::convert_OCD {

// Fills the record from the child elements of one manufacturer element;
// fields without their element keep their value.
void ParseManufacturerXML(const pugi::xml_node& element, TOCDManufacturerRec& rec);

// A line of fewer than 8 fields leaves the record as it is. An integer
// field that is no number throws EConvertError.
void ParseXCFCatalogLine(std::string_view line, TOCDCatalogXCFRec& rec);

// False (records untouched) for a line of fewer than 18 fields. An integer
// field that is no number throws EConvertError.
bool ParseSerieLine(std::string_view line, TOCDSerieRec& serie, TOCDVersionRec& version);

// The inside of a double-quoted text (doubled quotes made single, anything
// after the closing quote dropped); other texts unchanged.
std::string Dequote(std::string_view text);

// "dd.mm.yyyy" (one-digit day and month allowed, a time after a blank
// ignored); 0 for a text that holds no date.
TDateTime TextToDate(std::string_view text);
// The dequoted text as a date; 0 when empty or no date.
TDateTime DateFromQuotedText(std::string_view text);
std::string DateToText(TDateTime date);
// "start - end", "> start", "< end" or empty; a date counts when its day
// number is above 18250.
std::string DateRangeText(TDateTime start, TDateTime end);

struct TColonPath {
  std::string First, Second, Third;
};
// Cut at ":" (quoted parts kept whole, empty parts dropped), upper-cased:
// the last three parts; with more, the first two and "third:last".
TColonPath SplitColonPath(std::string_view text);
std::string JoinColonPath(std::string_view a, std::string_view b, std::string_view c);

}  // namespace kelmoria::configurator::convert_OCD
