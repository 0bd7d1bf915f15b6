#pragma once
// The article text file of the office-supplies wholesaler Spicers: records
// of 255 characters one after the other (a line end, where there is one,
// lies in the unused tail), Windows-1252.

#include <string>
#include <string_view>

#include "UnitImportExport.h"

namespace kelmoria {

class TSpicersImport : public TAbstractImport {
 public:
  // FileName: the text file. The map is not used.
  void Execute() override;
};

// The text as a number with "," as decimal mark, divided by 100; 0 when it
// is not a number.
Currency ParseCents(std::string_view text);

// VAT percent of the old VAT codes, from the tenant's setting table (names
// in the README) with today's German rates as defaults: Spicers "2" 19,
// other codes 7; the DOS article data "2" 7, other codes 19.
void ConvMwStSpicers(const std::string& value, db::TTransaction* transaction, std::string& out);
void ConvMwStDOS(const std::string& value, db::TTransaction* transaction, std::string& out);

}  // namespace kelmoria
