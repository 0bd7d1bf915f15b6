// The eight field maps of the exchange as data: the one copy the import and
// export dialogs read.

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "UnitImportExportMaps.h"

using namespace kelmoria;

namespace {

struct TMap {
  const char* name;
  const TMapRecordArray& (*map)();
  std::size_t size;
};
const TMap kMaps[] = {
    {"MapArtikelDOS", MapArtikelDOS, 15},   {"MapAdresseDOSNeu", MapAdresseDOSNeu, 18},
    {"MapAdresseDOS", MapAdresseDOS, 18},   {"MapAdresseOutlookCSV", MapAdresseOutlookCSV, 15},
    {"MapAdresse", MapAdresse, 34},         {"MapArtikel", MapArtikel, 50},
    {"MapArtikelSpicers", MapArtikelSpicers, 13}, {"MapArtikelXML", MapArtikelXML, 62},
};

const TMapRecord& Entry(const TMapRecordArray& m, const std::string& name) {
  auto it = std::find_if(m.begin(), m.end(), [&](const TMapRecord& r) { return r.Name == name; });
  if (it == m.end()) throw std::runtime_error("no " + name);
  return *it;
}

TEST(FieldMapsTest, EntriesOfTheEightMaps) {
  for (const auto& m : kMaps) {
    SCOPED_TRACE(m.name);
    EXPECT_EQ(m.map().size(), m.size);
    EXPECT_EQ(&m.map(), &m.map());  // one table per process
  }
  // several entries read one source column
  struct {
    const TMapRecordArray& map;
    const char* a;
    const char* b;
    int column;
  } shared[] = {{MapArtikelDOS(), "PREIS_LISTE", "PREIS_EK", 32},
                {MapArtikelSpicers(), "ARTIKELNUMMER_E", "MATCHCODE", 0},
                {MapArtikelSpicers(), "KURZTEXT", "TEXT_STAMM", 1},
                {MapArtikelSpicers(), "PREIS_EK", "PREIS_Liste", 7}};
  for (const auto& s : shared) {
    EXPECT_EQ(Entry(s.map, s.a).Index, s.column) << s.a;
    EXPECT_EQ(Entry(s.map, s.b).Index, s.column) << s.b;
  }
  // the customer number: drawn for new numbers, read and required when kept
  EXPECT_EQ(Entry(MapAdresseDOSNeu(), "ADRESSNUMMER").Index, -1);
  EXPECT_TRUE(bool(Entry(MapAdresseDOSNeu(), "ADRESSNUMMER").Converter));
  EXPECT_EQ(Entry(MapAdresseDOS(), "ADRESSNUMMER").Index, 0);
  EXPECT_TRUE(Entry(MapAdresseDOS(), "ADRESSNUMMER").Required);
  EXPECT_FALSE(bool(Entry(MapAdresseDOS(), "ADRESSNUMMER").Converter));
  for (const char* t : {"MENGE", "ARTIKELNUMMER_H", "MENGENEINHEIT"})
    EXPECT_EQ(Entry(MapArtikelSpicers(), t).Default.value_or("?"), "1") << t;
  EXPECT_EQ(Entry(MapAdresse(), "ANREDE").Default.value_or("?"), " ");
  EXPECT_EQ(Entry(MapArtikel(), "PREIS_LISTE").DataType, TMapDataType::Float);
  EXPECT_EQ(Entry(MapArtikelDOS(), "KURZTEXT").MaxLength, 255);
  // both VAT keys go through a converter
  EXPECT_TRUE(bool(Entry(MapArtikelDOS(), "PROZ_MWST").Converter));
  EXPECT_TRUE(bool(Entry(MapArtikelSpicers(), "PROZ_MWST").Converter));
}

}  // namespace
