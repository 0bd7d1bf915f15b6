// The report captions and field maps as data.

#include <gtest/gtest.h>

#include <algorithm>

#include "UnitFieldMaps.h"
#include "UnitReportCaptions.h"

using namespace kelmoria;

namespace {

const TMapRecord& Entry(int map, const std::string& target) {
  const auto& m = FieldMap(map);
  auto it = std::find_if(m.begin(), m.end(), [&](const TMapRecord& r) { return r.TargetColumn == target; });
  if (it == m.end()) throw std::runtime_error("no " + target);
  return *it;
}

std::string Text(const TMapValue& v) { return std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : "?"; }

TEST(ReportCaptionsTest, FixedOrderAndSpellings) {
  const auto& c = ReportFieldCaptions();
  ASSERT_EQ(c.size(), kReportFieldCaptionCount);
  struct {
    std::size_t at;
    const char* text;
  } cases[] = {{0, "Adresse ID"},       {3, "Infotext 1"},      {4, "Infotext 2 "},       {5, "Infotext 3"},
               {6, "Fibu-Kontonummer"}, {22, "Postleitzahl"},   {69, "Lagermenge (Kundenlager)"},
               {250, "Kurztext_Artikel"}};
  for (const auto& e : cases) EXPECT_EQ(c[e.at], e.text) << e.at;
  for (const char* odd : {"proz. EK PReis", "GeamtVKbrutto", "Lagerfaehig"})
    EXPECT_EQ(std::count(c.begin(), c.end(), odd), 1) << odd;
  EXPECT_EQ(&c, &ReportFieldCaptions());  // one table per process
}

TEST(FieldMapsTest, EntriesOfTheEightMaps) {
  const std::size_t sizes[] = {15, 18, 18, 15, 34, 50, 13, 62};
  for (int n = 1; n <= kFieldMapCount; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(FieldMap(n).size(), sizes[n - 1]);
    for (const auto& r : FieldMap(n)) {
      EXPECT_FALSE(r.Flag) << r.TargetColumn;
      if (n == 8) {
        EXPECT_EQ(r.SourceColumn, 0) << r.TargetColumn;
      }
    }
  }
  EXPECT_THROW(FieldMap(9), std::out_of_range);
  // several entries read one source column
  struct {
    int map;
    const char* a;
    const char* b;
    int column;
  } shared[] = {{1, "PREIS_LISTE", "PREIS_EK", 32}, {7, "ARTIKELNUMMER_E", "MATCHCODE", 0},
                {7, "KURZTEXT", "TEXT_STAMM", 1},   {7, "PREIS_EK", "PREIS_Liste", 7}};
  for (const auto& s : shared) {
    EXPECT_EQ(Entry(s.map, s.a).SourceColumn, s.column) << s.a;
    EXPECT_EQ(Entry(s.map, s.b).SourceColumn, s.column) << s.b;
  }
  // the customer number: drawn in map 2, read and required in map 3
  EXPECT_EQ(Entry(2, "ADRESSNUMMER").SourceColumn, -1);
  EXPECT_EQ(Entry(2, "ADRESSNUMMER").Conversion, &NextCustomerNumber);
  EXPECT_EQ(Entry(3, "ADRESSNUMMER").SourceColumn, 0);
  EXPECT_TRUE(Entry(3, "ADRESSNUMMER").Required);
  EXPECT_EQ(Entry(3, "ADRESSNUMMER").Conversion, nullptr);
  // defaults given as text stay text
  for (const char* t : {"MENGE", "ARTIKELNUMMER_H", "MENGENEINHEIT"}) EXPECT_EQ(Text(Entry(7, t).Default), "1") << t;
  EXPECT_EQ(Text(Entry(5, "ANREDE").Default), " ");
  EXPECT_EQ(std::get<double>(Entry(5, "ADRTYP").Default), 2.0);
  EXPECT_EQ(Entry(8, "ARTIKELTYP").DataKind, TMapDataKind::Integer);
  EXPECT_EQ(Entry(6, "PREIS_LISTE").DataKind, TMapDataKind::Number);
  EXPECT_EQ(Entry(1, "KURZTEXT").MaxLength, 255);
  EXPECT_EQ(Entry(1, "TEXT_USER").MaxLength, -1);
}

TEST(FieldMapsTest, VatCodesGoOppositeWays) {
  EXPECT_EQ(Entry(1, "PROZ_MWST").Conversion, &VatCodeOldProgram);
  EXPECT_EQ(Entry(7, "PROZ_MWST").Conversion, &VatCodeWholesaler);
  struct {
    const char* code;
    const char* oldProgram;
    const char* wholesaler;
  } cases[] = {{"2", "7", "16"}, {"1", "16", "7"}, {"", "16", "7"}, {" 2", "16", "7"}};
  for (const auto& c : cases) {
    EXPECT_EQ(VatCodeOldProgram(c.code, nullptr), c.oldProgram) << c.code;
    EXPECT_EQ(VatCodeWholesaler(c.code, nullptr), c.wholesaler) << c.code;
  }
}

}  // namespace
