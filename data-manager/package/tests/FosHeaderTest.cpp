/*
 * Parses headers and directories straight from memory, without extracting anything. ReadFosHeader
 * comes first and leaves the stream at the directory, where ReadFosDirectory goes on using the
 * version and entry count from the header record. Expected offsets follow from the layout that
 * TTestPackage writes.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "PackageWriter.h"
#include "UnitFosArchive.h"

namespace {

using namespace kelmoria::datamanager;
using kelmoria::datamanager::testing::TTestPackage;

// With keep, the caller's stream is used, so its position after the header can be checked.
// Otherwise a local stream is enough.
TFOSHeaderRecord Header(const std::string& bytes, std::istringstream* keep = nullptr) {
  std::istringstream local(bytes);
  std::istringstream& in = keep ? *keep : local;
  if (keep) in.str(bytes);
  TFOSHeaderRecord h;
  ReadFosHeader(&in, h);
  return h;
}

TEST(FosHeaderTest, ReadsEveryVersion) {
  struct Case {
    const char* tag;
    std::int64_t instGr;
    std::string fos, md5;
    std::streamoff directory;
  };
  // 4294967280 is 2^32 - 16 and would become -16 if read as signed. 5 << 32 fits only the 64-bit
  // field of the newest version.
  const Case cases[] = {
      {kFosApr02, 4294967280LL, "AB", "", 88},  // a 32-bit size stays unsigned; no name, no digest
      {kFosApr10, 77, "abacus", "0123456789abcdef0123456789abcdef", 288},
      {kFosFeb19, 5LL << 32, "abacus", "0123456789abcdef0123456789abcdef", 296},
  };
  for (const auto& c : cases) {
    TTestPackage p;
    p.Tag = c.tag;
    p.InstGr = c.instGr;
    p.MD5 = "0123456789abcdef0123456789abcdef";
    p.Entries = {{"a.txt", "x"}};
    std::istringstream in;
    const auto h = Header(p.Bytes(), &in);
    EXPECT_EQ(h.Kuerzel, "AB") << c.tag;
    EXPECT_EQ(h.Hersteller, "Abacus Möbel") << c.tag;
    EXPECT_EQ(h.Dateiversion, c.tag);
    EXPECT_EQ(h.AnzahlDateien, 1);
    EXPECT_EQ(h.InstGr, c.instGr) << c.tag;
    EXPECT_EQ(h.Datenversion, 3);
    EXPECT_EQ(h.Version.Value(), 45000.5);
    EXPECT_EQ(h.FOS, c.fos) << c.tag;
    EXPECT_EQ(h.MD5, c.md5) << c.tag;
    // The reader must consume the padding as well, or the first directory record would be read
    // from the wrong place.
    EXPECT_EQ(in.tellg(), c.directory) << c.tag;
  }
}

TEST(FosHeaderTest, RejectsUnknownTagsAndShortHeaders) {
  // Tags are compared exactly: another case or a trailing space is already a different version.
  for (const char* tag : {"FOS APR03", "fos feb19", "FOS FEB19 ", ""}) {
    TTestPackage p;
    p.Tag = tag;
    try {
      Header(p.Bytes());
      ADD_FAILURE() << tag;
    } catch (const EFosArchiveError& e) {
      EXPECT_STREQ(e.what(), "Falsche Dateiversion!") << tag;
    }
  }
  TTestPackage p;
  p.Tag = kFosApr10;
  // Each length ends inside the 288-byte header: 10 within the manufacturer's name, 60 one byte
  // before the end of the tag field.
  for (std::size_t size : {0, 10, 60, 100, 250}) {
    try {
      Header(p.Bytes().substr(0, size));
      ADD_FAILURE() << size;
    } catch (const EFosArchiveError& e) {
      EXPECT_STREQ(e.what(), "Stream-Lesefehler") << size;
    }
  }
  // A null stream is ignored and leaves the record as it was.
  TFOSHeaderRecord untouched;
  untouched.Kuerzel = "ZZ";
  ReadFosHeader(nullptr, untouched);
  EXPECT_EQ(untouched.Kuerzel, "ZZ");
}

TEST(FosHeaderTest, DirectoryRecordsOfBothSizes) {
  for (const char* tag : {kFosApr02, kFosApr10, kFosFeb19}) {
    TTestPackage p;
    p.Tag = tag;
    p.Entries = {{"ab\\abm\\paradox\\ab_her.db", "tabelle", "0123456789ABCDEFGH"}, {"b\xE4r.txt", "b"}};
    std::istringstream in(p.Bytes());
    TFOSHeaderRecord h;
    ReadFosHeader(&in, h);
    const auto entries = ReadFosDirectory(in, h);
    ASSERT_EQ(entries.size(), 2u) << tag;
    EXPECT_EQ(entries[0].Datei, "ab\\abm\\paradox\\ab_her.db");
    // The given version has 18 characters. The older records have room for 19 and store them all,
    // so there it is the reader that cuts.
    EXPECT_EQ(entries[0].Version, "0123456789ABCDEF") << tag;  // at most 16 characters
    EXPECT_EQ(entries[1].Datei, "bär.txt");
    EXPECT_EQ(entries[1].DateiAnfang, entries[0].DateiAnfang + entries[0].Dateilaenge);
  }
}

TEST(FosHeaderTest, WideAndNegativeOffsets) {
  TTestPackage feb;
  feb.Entries = {{"big.db", "x"}};
  // 6,442,450,944 is beyond 32 bits, so a truncated offset would fail the check.
  feb.Entries[0].OffsetDelta = 6LL << 30;
  std::istringstream in(feb.Bytes());
  TFOSHeaderRecord h;
  ReadFosHeader(&in, h);
  EXPECT_GT(ReadFosDirectory(in, h).at(0).DateiAnfang, 6LL << 30);

  TTestPackage apr;
  apr.Tag = kFosApr10;
  apr.Entries = {{"neg.db", "x"}};
  // The data starts at 288 + 284 = 572, so the stored offset is 572 - 1048576 = -1048004.
  apr.Entries[0].OffsetDelta = -(1LL << 20);
  std::istringstream in2(apr.Bytes());
  ReadFosHeader(&in2, h);
  const auto e = ReadFosDirectory(in2, h).at(0);
  EXPECT_LT(e.DateiAnfang, 0);  // sign-extended
}

TEST(FosHeaderTest, CountBeyondTheFileIsAReadError) {
  TTestPackage p;
  p.Entries = {{"a", "a"}};
  // The header claims 1,000,001 records where one exists.
  p.CountDelta = 1000000;
  std::istringstream in(p.Bytes());
  TFOSHeaderRecord h;
  ReadFosHeader(&in, h);
  EXPECT_THROW(ReadFosDirectory(in, h), EFosArchiveError);
}

TEST(FosHeaderTest, ManufacturerRowTextsAreCut) {
  THerstellerDaten row;
  row.SetHersteller(std::string(300, 'x'));
  // The limit of 160 counts characters, not UTF-8 bytes: 159 letters and the "ä" fit, giving 161
  // bytes, and the "ö" is dropped whole.
  row.SetFOS(std::string(159, 'a') + "äö");
  row.SetTypString("FOSOCDX");
  EXPECT_EQ(row.Hersteller.size(), 255u);
  EXPECT_EQ(row.FOS, std::string(159, 'a') + "ä");
  EXPECT_EQ(row.TypString, "FOSOCD");
}

}  // namespace
