// Contacts from a vCard file into the address import: the property map,
// folded lines and escapes, the business address before the private one,
// the lengths and fallbacks, and entries passed over and counted (no last
// name; groups and lists, which no longer stop the run).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "DMMainTestSupport.h"
#include "TestEnvironment.h"
#include "UnitVCardImport.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

class KontaktImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitConfig();
    tenant_ = NewTenant();
    dm_ = std::make_unique<TDMMain>();
    dm_->ConnectMandant(tenant_);
    DMMain = dm_.get();
  }
  void TearDown() override { DMMain = nullptr; }
  // Imports the file's contacts and commits; the importer for its counts.
  void Import(const std::string& vcf, TOutlookImport& import) {
    const auto file = kelmoria::testing::TempDir() / "kontakte.vcf";
    std::ofstream(file, std::ios::binary) << vcf;
    db::TTransaction t(&dm_->IBDatabase1);
    t.Start();
    auto proc = db::TStatement::StoredProc(&t, "P_IMPORT_ADRESSE");
    import.FileName = file.string();
    import.DataSet = proc.get();
    import.Execute();
    t.Commit();
  }
  // The imported address by its last name, the named columns joined by "|".
  std::string Adresse(const std::string& name1, const std::string& cols) {
    return Scalar(tenant_, "select " + cols +
                               " from T_ADR r join T_ADR_ANSCHRIFTEN a on a.ADR_ID = r.ID join T_ADR_ORT o on o.ID = "
                               "a.LAND_PLZ_ORT where a.NAME1 = '" + name1 + "'");
  }
  std::string tenant_;
  std::unique_ptr<TDMMain> dm_;
};

TEST_F(KontaktImportTest, PropertiesFillTheAddress) {
  const std::string vcf =
      "BEGIN:VCARD\r\nVERSION:3.0\r\nN:M\xC3\xBCller;Hans;;Dr.;\r\nFN:Dr. Hans M\xC3\xBCller\r\n"
      "ADR;TYPE=home:;;Privatweg 1;Ulm;;89000;Deutschland\r\n"
      "ADR;TYPE=work:Postfach 7;;Werkstra\xC3\x9F" "e 5\\, Halle 2;Neu-\r\n Ulm;;892311234;\r\n"
      "TEL;TYPE=work,voice:0731 1\r\nTEL;TYPE=home:0731 2\r\nTEL;TYPE=cell:0170 3\r\nTEL;TYPE=work,fax:0731 4\r\n"
      "EMAIL:hans@example.de\r\nEMAIL;TYPE=home:privat@example.de\r\nEND:VCARD\r\n"
      // an older export: types without "TYPE=", no business postcode, no title
      "BEGIN:VCARD\nVERSION:2.1\nN:Schmidt;Eva\nTEL;WORK;FAX:089 9\nADR;WORK:;;Hof 2;M\xC3\xBCnchen;;;\nEND:VCARD\n";
  TOutlookImport import;
  Import(vcf, import);
  EXPECT_EQ(Adresse("Müller", "r.MATCHCODE || '|' || a.ANREDE || '|' || a.NAME2 || '|' || a.STRASSE || '|' || "
                              "a.POSTFACH || '|' || o.PLZ || '|' || o.ORT || '|' || o.LAND"),
            "Müller, Hans|Dr.|Hans|Werkstraße 5, Halle 2|Postfach 7|89231|Neu-Ulm|" + qvoConfig->Land());  // no country: ours
  EXPECT_EQ(Adresse("Müller", "trim(a.TELEFON1) || '|' || trim(a.TELEFON2) || '|' || trim(a.MOBILFUNK) || '|' || "
                              "trim(a.FAX) || '|' || a.E_MAIL1 || '|' || a.E_MAIL2"),
            "0731 1|0731 2|0170 3|0731 4|hans@example.de|privat@example.de");
  EXPECT_EQ(Adresse("Schmidt", "r.MATCHCODE || '|' || a.ANREDE || '|' || o.PLZ || '|' || o.ORT || '|' || trim(a.FAX)"),
            "Schmidt, Eva| |00000|München|089 9");
  // each got a new customer number of its own
  EXPECT_EQ(Scalar(tenant_, "select count(distinct ADRESSNUMMER) from T_ADR where ADR_TYP = 2"), "2");
  EXPECT_EQ(import.Abschlussmeldung(), "");
}

TEST_F(KontaktImportTest, EntriesWithoutLastNameAndNonContactsAreCounted) {
  const std::string vcf =
      "BEGIN:VCARD\r\nVERSION:4.0\r\nKIND:group\r\nFN:Vertrieb\r\nMEMBER:urn:uuid:1\r\nEND:VCARD\r\n"
      "BEGIN:VCARD\r\nVERSION:4.0\r\nN:   ;Anna;;;\r\nEND:VCARD\r\n"
      "BEGIN:VCARD\r\nVERSION:4.0\r\nN:;Bob;;;\r\nEND:VCARD\r\n"
      "BEGIN:VCARD\r\nVERSION:4.0\r\nN:Berg;Lena;;;\r\nEND:VCARD\r\n";
  TOutlookImport import;
  Import(vcf, import);
  EXPECT_EQ(import.OhnePflichtfelder, 2);
  EXPECT_EQ(import.KeineKontakte, 1);
  EXPECT_EQ(Scalar(tenant_, "select count(*) from T_ADR"), "1");
  EXPECT_EQ(import.Abschlussmeldung(),
            "2 Adresse(n) wurden nicht importiert, da nicht alle Pflichtfelder ausgefüllt waren (z.B.: Nachname).\n"
            "1 Einträge waren keine Kontakte (z.B. Verteilerlisten) und wurden übersprungen.");
}

// The encodings mail programs write: each reads to the same card; what is
// none of them is refused by name instead of giving no cards and no word.
TEST(VCardTextTest, EncodingsWithAndWithoutMark) {
  const std::string utf8 = "BEGIN:VCARD\r\nN:M\xC3\xBCller;Jo\r\nEND:VCARD\r\n";
  const auto utf16 = [&](bool big) {
    std::u16string u;
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
      char16_t c = static_cast<unsigned char>(utf8[i]);
      if (utf8[i] == '\xC3') c = 0xFC, ++i;  // the one umlaut of the card
      out += big ? std::string{static_cast<char>(c >> 8), static_cast<char>(c & 0xFF)}
                 : std::string{static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    }
    return out;
  };
  struct TCase {
    const char* Why;
    std::string Bytes;
    bool Readable;
  } cases[] = {
      {"UTF-8 without mark", utf8, true},
      {"UTF-8 with mark", "\xEF\xBB\xBF" + utf8, true},
      {"UTF-16 little endian with mark", "\xFF\xFE" + utf16(false), true},
      {"UTF-16 big endian with mark", "\xFE\xFF" + utf16(true), true},
      {"UTF-16 little endian without mark", utf16(false), true},
      {"UTF-16 big endian without mark", utf16(true), true},
      {"the Windows code page of old exports", "BEGIN:VCARD\r\nN:M\xFCller;Jo\r\nEND:VCARD\r\n", true},
      {"UTF-32 is none of them", std::string("\xFF\xFE\0\0", 4) + "B\0\0\0", false},
      {"UTF-16 cut in the middle of a character", "\xFF\xFE" + utf16(false) + "B", false},
      {"a text without a card", "Hallo Welt\r\n", false},
      {"an empty file", "", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Why);
    if (!c.Readable) {
      try {
        VCardText(c.Bytes, "/tmp/kontakte.vcf");
        ADD_FAILURE() << "read";
      } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("„/tmp/kontakte.vcf“ ist keine lesbare vCard-Datei"), std::string::npos)
            << e.what();
      }
      continue;
    }
    const auto cards = ReadVCards(VCardText(c.Bytes, "k.vcf"));
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(KontaktAus(cards[0]).LastName, "Müller");
  }
}

}  // namespace
