#pragma once
// The order exchange file: one XML document in ISO-8859-1 (characters
// beyond it as numeric character references), stored plain or as one
// bzip2 stream. What writer and reader share: the document frame, the
// version element, date elements, number and base64 texts. No database
// and no Qt here, so the fuzz target reads files with exactly this code.

#include <pugixml.hpp>

#include <stdexcept>
#include <string>
#include <string_view>

#include "DelphiTypes.h"

namespace kelmoria {

// A refused exchange file or export, with the translated text to show.
class EVorgangExportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

[[noreturn]] inline void ExchangeFail(const std::string& text) { throw EVorgangExportError(text); }
// A key as the file and the CHAR(30) columns give it, without trailing blanks.
inline std::string ExchangeTrimKey(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}
// Codes (FOS) compared without letter case: ASCII upper case.
inline std::string ExchangeUpper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

inline constexpr int VorgangExportDateiVersion = 1;
inline constexpr const char* VorgangExportRoot = "sales_qvo";

// Declaration 1.0, ISO-8859-1, standalone; empty root sales_qvo.
void InitExchangeDocument(pugi::xml_document& doc);
// The document as ISO-8859-1 text; what Latin-1 lacks (the euro sign)
// becomes a character reference, so no character is lost.
std::string SaveExchangeDocument(const pugi::xml_document& doc);
// Parses the text; the declaration decides its encoding. Malformed XML
// raises EVorgangExportError.
void LoadExchangeDocument(pugi::xml_document& doc, std::string_view text);

// bzip2 with block size 100 000, nothing before or after the stream.
std::string CompressExchangeText(std::string_view text);
// A stream that is damaged, cut short or no bzip2 at all raises
// EVorgangExportError.
std::string DecompressExchangeText(std::string_view data);

// Appends VERSION under root.
void WriteVersion(pugi::xml_node root, int version);
// The file's version from the root's first child; every version but the
// one this program writes is refused, 0 and below too (they would pass
// and import nothing).
int CheckVersion(pugi::xml_node root);

// General format with 15 significant digits, "." and capital E; fixed for
// magnitudes from 1E-5 up to 15 integer digits.
std::string FloatToExchangeStr(double value);
// The strict inverse: a text that is empty or no number raises
// EVorgangExportError naming the element.
double ExchangeStrToFloat(std::string_view text, std::string_view element);

// A date element: text "dd.mm.yyyy" (with " hh:nn:ss" unless midnight)
// and the attributes year to second; a date of 0 or below, or none, is an
// empty element without attributes.
void WriteDate(pugi::xml_node parent, const char* column, const TDateTime* value);
// The attributes when year is there (month and day default to 1, the time
// to 0), else the text as "dd.mm.yyyy[ hh:nn[:ss]]"; an empty element is
// no date (value 0). A date that does not exist or a text that does not
// parse raises EVorgangExportError naming the element (the current time
// in its place would import a wrong date silently).
TDateTime ReadDate(pugi::xml_node element);

// The child elements of a node, without text and other nodes.
bool HasChildElements(pugi::xml_node node);
pugi::xml_node FirstChildElement(pugi::xml_node node);

}  // namespace kelmoria
