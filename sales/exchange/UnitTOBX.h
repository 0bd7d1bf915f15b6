#pragma once
// TOBX: an OBX basket (the XML basket of configured articles a planning
// tool hands over) read into a flat list of positions, and the file loader
// that the OEX reader shares. No database, no Qt.

#include <pugixml.hpp>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "DelphiTypes.h"

namespace kelmoria {

// A basket or order file that cannot be read; the text is German (translated).
class EOBXError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Marks a heading entry (a folder of the basket).
inline constexpr const char* kOBXTitel = "##TITEL##";

struct TOBXPosition {
  std::string ManufacturerID, ManufacturerName, SeriesID, SeriesName, BaseArticleNo, FinalArticleNo, VariantCode,
      ShortText, LongText, FeatureText, AppText;
  double Quantity = 1;
  kelmoria::Currency PurchasePrice;
  std::string Currency;
  double VendorDiscount = 0;
  double ItemDiscount = 0;

  bool IsTitel() const { return ManufacturerID == kOBXTitel; }
};
using TOBXPositionArray = std::vector<TOBXPosition>;

class TOBX {
 public:
  // Replaces Positions with the entries of the file; raises EOBXError.
  void LoadFromFile(const std::string& fileName);
  // The same for the file's text.
  void LoadFromText(const std::string& text);

  pugi::xml_document Document;
  TOBXPositionArray Positions;
  // series id -> series name, kept for the life of the reader
  std::map<std::string, std::string> SeriesNames;

 private:
  void ReadEntry(pugi::xml_node node, int depth);
  void ReadArticle(pugi::xml_node node, int depth);
};

// The file as text without a UTF-8 byte-order mark. Texts stay UTF-8 inside
// the program (the database layer converts at its boundary); a file that is
// no UTF-8 text raises EOBXError, as does one that cannot be opened.
std::string LoadUTF8AsAnsi(const std::string& fileName);
// The same check and mark removal on text already in memory.
std::string UTF8TextWithoutBOM(std::string text, const std::string& fileName);

// A number of the file: "." as decimal mark, blanks around allowed; an empty
// text is 0; anything else raises EOBXError naming the text.
double ExchangeNumber(std::string_view text);
// A price: the number rounded to 4 decimals; out of range raises EOBXError.
Currency ExchangePrice(std::string_view text);

}  // namespace kelmoria
