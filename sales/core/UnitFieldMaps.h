#pragma once
// The eight field maps of the import and export dialogs: which column of
// the tenant database takes which column of a foreign file, with defaults,
// limits and conversions. Set up once per process, read-only afterwards.
//
//   1 articles from the older program's dBase file ("Artikeldatenbank (Brennvold)")
//   2 addresses from its dBase file, new customer numbers
//   3 the same, numbers kept ("Adr.Nr. beibehalten?")
//   4 addresses from an Outlook Express CSV file
//   5 addresses in the program's own layout (import and CSV export)
//   6 articles in the program's own layout (import and Excel export)
//   7 articles from the Spicers wholesaler list
//   8 articles for the XML export (the source column is not used)

#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "Database.h"

namespace kelmoria {

enum class TMapDataKind { Text, Number, Integer };

// Empty, a text or a number.
using TMapValue = std::variant<std::monostate, std::string, double>;

// Takes the source text and the import's transaction (or none).
using TMapConversion = std::string (*)(const std::string& source, db::TTransaction* transaction);

struct TMapRecord {
  std::string TargetColumn;
  int SourceColumn = -1;  // 0-based; -1 = none
  TMapValue Default;
  bool Flag = false;      // false in every entry
  bool Required = false;
  TMapConversion Conversion = nullptr;
  TMapDataKind DataKind = TMapDataKind::Text;
  int MaxLength = -1;     // -1 = unlimited
};
using TMapRecordArray = std::vector<TMapRecord>;

inline constexpr int kFieldMapCount = 8;
// Map n (1 to 8).
const TMapRecordArray& FieldMap(int n);

// The conversions the maps use.
// The next free customer number (the source is ignored), in the given
// transaction, else in the main data module's own.
std::string NextCustomerNumber(const std::string& source, db::TTransaction* transaction);
// "2" gives "7", everything else "16".
std::string VatCodeOldProgram(const std::string& source, db::TTransaction* transaction);
// "2" gives "16", everything else "7".
std::string VatCodeWholesaler(const std::string& source, db::TTransaction* transaction);

}  // namespace kelmoria
