// A package written by the writer reads back through the installer's own
// reader: header, directory, digest and every entry's bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "FosArchiveWriter.h"
#include "TestEnvironment.h"
#include "UnitFosArchive.h"

namespace {

namespace fs = std::filesystem;
using namespace kelmoria::datamanager;
using kelmoria::testing::ReadFile;
using kelmoria::testing::TempDir;

// Sets only what the caller decides. The version tag, installed size and digest stay unset here,
// and the first test checks that they are right in the written package.
TFOSHeaderRecord Header() {
  TFOSHeaderRecord h;
  h.Kuerzel = "VA";
  h.Hersteller = "Varda Büromöbel";
  h.Datenversion = 29;
  h.Version = kelmoria::TDateTime(2026, 3, 1);
  h.FOS = "varda";
  return h;
}

TEST(FosWriterTest, AWrittenPackageListsAndUnpacksAsWritten) {
  std::string binary;
  // Multiplying by 7 runs through all 256 byte values before repeating, so any text conversion of
  // the content would show. 70000 bytes also exceed one block of 64 KiB.
  for (int i = 0; i < 70000; ++i) binary += static_cast<char>(i * 7);
  const std::vector<TFosArchiveEntry> entries = {{"varda.fdb", binary}, {"leer.txt", ""}};
  const fs::path package = TempDir() / "varda.ocd";
  WriteFosArchive(package.string(), Header(), entries);
  // The temporary name must be gone once writing has succeeded.
  EXPECT_FALSE(fs::exists(package.string() + ".part"));

  const TFosArchiveListing l = ListFosArchive(package.string());
  EXPECT_EQ(l.Header.Dateiversion, kFosFeb19);
  EXPECT_EQ(l.Header.Kuerzel, "VA");
  EXPECT_EQ(l.Header.Hersteller, "Varda Büromöbel");  // through Windows-1252 and back
  EXPECT_EQ(l.Header.FOS, "varda");
  EXPECT_EQ(l.Header.Datenversion, 29);
  EXPECT_EQ(l.Header.Version, kelmoria::TDateTime(2026, 3, 1));
  // The empty second entry adds nothing to the size but still needs its own directory record.
  EXPECT_EQ(l.Header.InstGr, static_cast<std::int64_t>(binary.size()));
  EXPECT_EQ(l.Header.MD5.size(), 32u);
  ASSERT_EQ(l.Entries.size(), 2u);
  EXPECT_EQ(l.Entries[0].Datei, "varda.fdb");

  // extraction checks the digest against the unpacked bytes
  const fs::path target = TempDir() / "ocd";
  ASSERT_TRUE(ExtractFosArchive(package.string(), target.string()));
  EXPECT_EQ(ReadFile(target / "varda.fdb"), binary);
  EXPECT_EQ(ReadFile(target / "leer.txt"), "");
}

TEST(FosWriterTest, TextsTheHeaderCannotHoldAreRefused) {
  // Unlike the THerstellerDaten setters, which cut long texts, the writer refuses what doesn't
  // fit. The length limit applies to the Windows-1252 bytes.
  struct {
    std::string kuerzel, hersteller;
    const char* why;
  } cases[] = {
      {"VAR", "Varda", "three letters in a two-letter field"},
      {"VA", std::string(41, 'x'), "a name beyond 40 bytes"},
      {"VA", "Varda \u4e00", "a character Windows-1252 lacks"},
  };
  for (const auto& c : cases) {
    TFOSHeaderRecord h = Header();
    h.Kuerzel = c.kuerzel;
    h.Hersteller = c.hersteller;
    const fs::path package = TempDir() / "bad.ocd";
    EXPECT_THROW(WriteFosArchive(package.string(), h, {{"varda.fdb", "x"}}), EFosArchiveError) << c.why;
    // The refusal must not leave a package behind under the final name.
    EXPECT_FALSE(fs::exists(package)) << c.why;
  }
}

}  // namespace
