/*
 * Cuts a wholesaler's article file into fixed-width records and runs the import's prepared
 * statement once for each. Execute reads the whole file into memory, fills the parameters by name
 * from byte positions in the record, and passes VAT codes and prices through the converters above
 * it. The VAT lookups use the data set's own transaction, so they see the same state as the rows
 * being written.
 */
#include "UnitSpicersImport.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "ImportFile.h"
#include "TextCodec.h"
#include "Translation.h"

namespace kelmoria {

namespace {

constexpr std::size_t kSatz = 255;

// The setting's value in the import's transaction, else the default.
std::string Setting(db::TTransaction* t, const std::string& name, const std::string& def) {
  // Without a transaction the built-in default applies, as it does for a missing, null or blank
  // setting.
  if (!t) return def;
  db::TStatement s(t, "select WERT from T_SETTINGS where NAME = :NAME");
  s.Param("NAME").SetString(name);
  if (!s.Open() || s.Field(0).IsNull()) return def;
  std::string v = s.Field(0).AsString();
  while (!v.empty() && v.back() == ' ') v.pop_back();
  return v.empty() ? def : v;
}

std::string Rate(db::TTransaction* t, const std::string& table, const std::string& code, const char* rate2,
                 const char* rateOther) {
  // Code "2" reads for example MwStCode.Spicers.2; every other code, an empty one included, reads
  // MwStCode.Spicers.Sonst.
  return code == "2" ? Setting(t, "MwStCode." + table + ".2", rate2) : Setting(t, "MwStCode." + table + ".Sonst", rateOther);
}

}  // namespace

void ConvMwStSpicers(const std::string& value, db::TTransaction* t, std::string& out) {
  out = Rate(t, "Spicers", value, "19", "7");
}

void ConvMwStDOS(const std::string& value, db::TTransaction* t, std::string& out) {
  out = Rate(t, "DOS", value, "7", "19");
}

Currency ParseCents(std::string_view text) {
  std::string t(text);
  for (char& c : t)
    if (c == ',') c = '.';
  try {
    // The field has implied decimals: "001250" becomes 1250 and then 12.50.
    return Currency::FromString(t) / 100;
  } catch (const std::exception&) {
    return Currency();
  }
}

void TSpicersImport::Execute() {
  const std::string data = ReadImportFile(FileName);
  db::TTransaction* tr = DataSet->Transaction();
  int n = 0;
  for (std::size_t pos = 0; pos < data.size(); pos += kSatz) {
    ++n;
    // a short last record is taken with what is there
    const std::string satz = data.substr(pos, kSatz);
    // Positions count bytes of the Windows-1252 record, so the cut comes before the conversion; in
    // UTF-8 an umlaut takes two bytes and would shift all later fields. A field beyond a short
    // record is empty.
    const auto field = [&](std::size_t at, std::size_t len) {
      return at < satz.size() ? Cp1252ToUtf8(satz.substr(at, len)) : std::string();
    };
    ClearParams();
    const auto text = [&](const char* name, const std::string& v) { DataSet->Param(name).SetString(v); };
    text("ARTIKELNUMMER_E", field(0, 6));
    text("MATCHCODE", field(0, 6));
    text("TEXT_STAMM", field(24, 40));
    text("KURZTEXT", field(24, 40));
    std::string mwst;
    ConvMwStSpicers(field(64, 1), tr, mwst);
    text("PROZ_MWST", mwst);
    text("WARENGRUPPE", field(73, 3));
    DataSet->Param("PREIS_VK").SetCurrency(ParseCents(field(76, 6)));
    const Currency ek = ParseCents(field(82, 6));
    DataSet->Param("PREIS_EK").SetCurrency(ek);
    DataSet->Param("PREIS_LISTE").SetCurrency(ek);
    // a blank quantity is none (the column is a number)
    const std::string menge = field(88, 5);
    if (menge.find_first_not_of(' ') == std::string::npos)
      DataSet->Param("MENGE").SetNull();
    else
      text("MENGE", menge);
    text("ARTIKELNUMMER_H", field(124, 20));
    text("INFO3", field(175, 13));
    text("MENGENEINHEIT", field(194, 6));
    if (UpdateIfExists) text("UPDATE_IF_EXISTS", "J");
    try {
      DataSet->Execute();
    } catch (const std::exception& e) {
      // The first failing record ends the import, named by its number counted from 1. Nothing is
      // committed or rolled back here.
      throw std::runtime_error(WithArgs(_("Satz %1 : %2"), {std::to_string(n), e.what()}));
    }
    // The last step is capped at the file size: 600 bytes report 255, 510 and 600.
    Advance(static_cast<std::int64_t>(std::min(pos + kSatz, data.size())), static_cast<std::int64_t>(data.size()));
  }
}

}  // namespace kelmoria
