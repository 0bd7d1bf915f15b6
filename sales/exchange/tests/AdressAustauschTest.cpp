// Addresses through real CSV files: the splitter's rules, a round trip of
// awkward values (quotes, separators, line breaks, umlauts in cp1252)
// from file to tenant to file to a second tenant, and bad files that name
// their line and leave nothing behind.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "DMMainTestSupport.h"
#include "StammdatenTestSupport.h"
#include "TestEnvironment.h"
#include "UnitCSVImportExport.h"
#include "UnitImportExportMaps.h"
#include "UnitUniqueKeys.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

// Binary mode lets CRLF and single cp1252 bytes reach the disk as given. The stream is a temporary
// that closes at the end of the statement, so the file is complete when an import opens it.
void WriteFile(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}
// A file that can't be opened reads as an empty string, not as an error, so a missing export shows
// up as a failed comparison in the calling test.
std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Existing addresses are never replaced here. A refused file comes out as an exception from
// RunImport, which the bad-file test catches and compares word for word.
void ImportCSV(const std::string& tenant, const std::string& file, bool skipFirst = false) {
  TCSVImport import;
  import.FileName = file;
  import.Map = MapAdresse();
  import.UpdateIfExists = false;
  import.SkipFirstLine = skipFirst;
  RunImport(tenant, "P_IMPORT_ADRESSE", import);
}

// Quote stays at the exporter's default, which the round trip below expects to be the double
// quote; the test of other quote characters therefore fills its own TCSVExport.
void ExportCSV(const std::string& tenant, const std::string& file, bool header) {
  TCSVExport e;
  e.FileName = file;
  e.Map = MapAdresse();
  e.WithHeader = header;
  RunExport(tenant, "select * from P_EXPORT_ADRESSE", e);
}

// Every exported row of a tenant, fields joined by "|"; line breaks as the
// export writes them (LF).
std::vector<std::string> Rows(const std::string& tenant) {
  // Reads through a connection of its own, by tenant name, so it compares what the tables hold
  // after an import and nothing an import still has in memory.
  db::TAttachment a;
  a.Connect({tenant, "SYSDBA", "", "", "ISO8859_1"});
  db::TTransaction t(&a);
  t.Start();
  db::TStatement s(&t, "select * from P_EXPORT_ADRESSE");
  std::vector<std::string> rows;
  for (bool r = s.Open(); r; r = s.Fetch()) {
    std::string line;
    // NULL becomes "<n>", so a column that was NULL in one tenant and empty in the other counts as
    // a difference.
    for (std::size_t i = 0; i < s.FieldCount(); ++i) line += (s.Field(i).IsNull() ? "<n>" : s.Field(i).AsString()) + "|";
    // Drops only the CR of each CRLF, and each pass removes one pair, so the loop ends. A value
    // imported from a hand-written file can hold CRLF while its re-imported copy went through the
    // export's LF; without this step the two would differ.
    for (std::size_t p; (p = line.find("\r\n")) != std::string::npos;) line.erase(p, 1);
    rows.push_back(line);
  }
  return rows;
}

TEST(CSVSplitLine, FieldsAsTheImportSeesThem) {
  struct TCase {
    const char* Why;
    std::string Line;
    std::vector<std::string> Fields;
  } cases[] = {
      {"quoted separator stays inside, quotes go", "a;\"b;c\";d", {"a", "b;c", "d"}},
      {"two separators give an empty field", "a;;b", {"a", "", "b"}},
      {"a separator at the end adds no field", "a;b;", {"a", "b"}},
      {"leading blanks dropped, trailing kept", "  a ; b", {"a ", "b"}},
      {"doubled quotes in a quoted field read as one", "\"Sagt \"\"Hallo\"\"\";x", {"Sagt \"Hallo\"", "x"}},
      {"four quotes in a row read as two", "\"a\"\"\"\"b\"", {"a\"\"b"}},
      {"a quoted field of only a doubled quote reads as one quote", "\"\"\"\";y", {"\"", "y"}},
      {"an apostrophe without its pair takes the rest", "O'Neil;Ulm;D", {"O'Neil;Ulm;D"}},
      {"a line break inside quotes belongs to the field", "\"eins\nzwei\";3", {"eins\nzwei", "3"}},
      {"an empty line gives no fields", "", {}},
      {"a separator at the start gives an empty field", ";a", {"", "a"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Why);
    std::vector<std::string> fields;
    // The return value has to agree with the vector's size, down to 0 for the empty line. A
    // separator ends the field before it: "a;;b" has one field more than "a;b;", because nothing
    // follows the last separator there, while ";a" still yields the empty field in front.
    EXPECT_EQ(SplitLine(";", " ", fields, c.Line), static_cast<int>(c.Fields.size()));
    EXPECT_EQ(fields, c.Fields);
  }
}

// Gives each test a new tenant and a folder for its files, so address numbers such as "1" can come
// back from test to test without colliding.
class AdressCSVTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitConfig();
    RegisterUniqueKeyMessages();  // the schema's messages for refused duplicates, as the program's wiring
    dir_ = kelmoria::testing::TempDir();
    tenant_ = NewTenant("a");
  }
  // The slots are shared by the whole process; setting them back to their default keeps whatever a
  // test left in them from reaching the next one.
  void TearDown() override { db::PlatformDbSlots() = {}; }
  std::string Count(const std::string& tenant) { return Scalar(tenant, "select count(*) from T_ADR"); }
  std::filesystem::path dir_;
  std::string tenant_;
};

// 34 fields of the standard map with a few set: number, match code, name, town, cash discount.
std::string Line(const std::string& nr, const std::string& name1, const std::string& ort,
                 const std::string& skonto = "") {
  // Positions count from 0, so the match code of number "1" is "M1" in field 1. Values go in as
  // they are, without added quotes: a caller whose value holds a separator or a quote has to pass
  // it already quoted and doubled.
  return CsvLine(34, {{0, nr}, {1, "M" + nr}, {10, name1}, {15, ort}, {28, skonto}});
}

TEST_F(AdressCSVTest, RoundTripKeepsQuotesSeparatorsLineBreaksAndUmlauts) {
  // cp1252: "ü" is 0xFC, "€" 0x80
  const std::string in =
      "\"K-1\";\"Müller\";2;;;;J;\"gesperrt wegen \"\"Mahnung\"\"\";Herr;Dr.;\"Müller; Söhne\";\"Zeile eins\r\n"
      "Zeile zwei\";;Hauptstr. 1;89073;Ulm;D;;0731 1;;;;a@b.de;;\"Preis 5 \x80\";J;N;14 Tage;2,5;14;30;EUR;Euro;1\r\n";
  // The literal is UTF-8, where an umlaut takes two bytes, hence the length 2 in each replace. The
  // euro sign needs no such step, as it is already written as its single byte.
  std::string cp = in;
  // the file is cp1252: umlauts as single bytes
  for (std::size_t p; (p = cp.find("ü")) != std::string::npos;) cp.replace(p, 2, "\xFC");
  for (std::size_t p; (p = cp.find("ö")) != std::string::npos;) cp.replace(p, 2, "\xF6");
  WriteFile(dir_ / "in.csv", cp);
  ImportCSV(tenant_, (dir_ / "in.csv").string());

  EXPECT_EQ(Scalar(tenant_, "select MATCHCODE from T_ADR"), "Müller");
  EXPECT_EQ(Scalar(tenant_, "select SPERRBEMERKUNG from T_ADR"), "gesperrt wegen \"Mahnung\"");
  EXPECT_EQ(Scalar(tenant_, "select NAME1 from T_ADR_ANSCHRIFTEN"), "Müller; Söhne");
  // The break inside the quotes belongs to the value and arrives as CRLF; it doesn't start a new
  // record.
  EXPECT_EQ(Scalar(tenant_, "select NAME2 from T_ADR_ANSCHRIFTEN"), "Zeile eins\r\nZeile zwei");
  EXPECT_EQ(Scalar(tenant_, "select BEMERKUNG from T_ADR_ANSCHRIFTEN"), "Preis 5 €");
  // "2,5" in the file is read with a decimal comma and comes back with the column's two decimals.
  EXPECT_EQ(Scalar(tenant_, "select SKONTO from T_ADR_ZAHLBED where ADR_ID is not null"), "2.50");

  ExportCSV(tenant_, (dir_ / "out.csv").string(), true);
  const std::string out = ReadFile(dir_ / "out.csv");
  // Records end in CRLF but a break inside a value is written as LF, so the first CRLF ends the
  // header. The 31 characters cover two quoted names with their separators (15 + 12) and the four
  // characters that open the third.
  EXPECT_EQ(out.substr(0, out.find("\r\n")).substr(0, 31), "\"ADRESSNUMMER\";\"MATCHCODE\";\"ADR");
  EXPECT_NE(out.find("\"gesperrt wegen \"\"Mahnung\"\"\";"), std::string::npos) << out;  // quotes doubled
  // Umlauts leave as single cp1252 bytes, and the CRLF stored in NAME2 leaves as a bare LF.
  EXPECT_NE(out.find("\"M\xFCller; S\xF6hne\";\"Zeile eins\nZeile zwei\";"), std::string::npos);
  EXPECT_NE(out.find("\"Preis 5 \x80\";"), std::string::npos);
  EXPECT_NE(out.find("\"2,50\";"), std::string::npos);  // decimal comma

  // This file was written with a header, so the import has to skip the first line or it would take
  // the column names for an address.
  const std::string second = NewTenant("b");
  ImportCSV(second, (dir_ / "out.csv").string(), true);
  EXPECT_EQ(Rows(second), Rows(tenant_));
}

TEST_F(AdressCSVTest, BadFilesNameTheLineAndImportNothing) {
  // K-9 is there before any file is read: it is what the second case collides with, and the one
  // row that must remain after every case.
  Exec(tenant_, {"insert into T_ADR_ORT (ID, PLZ, ORT, LAND) values ('o1', '1', 'Ulm', 'D')",
                 "insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values ('k', 2, 'K-9', 'X', 'N')"});
  struct TCase {
    const char* Why;
    std::string File;
    std::string Message;
  } cases[] = {
      {"a short line lacks a required column", Line("1", "A", "Ulm") + "2;M2;2;\r\n",
       "Zeile 2 : NAME1 ist ein Pflichtfeld"},
      {"an address number that exists", Line("1", "A", "Ulm") + Line("K-9", "B", "Ulm"),
       "Zeile 2 : Die Adressnummer \"K-9\" ist bereits vorhanden. Ein Adressimport ersetzt keine vorhandene Adresse."},
      {"a byte cp1252 leaves undefined", Line("1", "A", "Ulm") + Line("2", "B\x81", "Ulm"),
       "Zeile 2 : das Byte 81 ist kein Zeichen der Windows-Codepage 1252"},
      {"a UTF-8 file with a broken sequence", "\xEF\xBB\xBF" + Line("1", "Gr\xC3\xBC\xC3", "Ulm"),
       "Zeile 1 : ungültige UTF-8-Zeichenfolge"},
      {"a number with a decimal point", Line("1", "A", "Ulm", "2.5"), "Zeile 1 : „2.5“ ist keine gültige Zahl (SKONTO)"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Why);
    WriteFile(dir_ / "bad.csv", c.File);
    try {
      ImportCSV(tenant_, (dir_ / "bad.csv").string());
      // ADD_FAILURE records the failure and goes on, so the row count below and the remaining
      // cases still run.
      ADD_FAILURE() << "imported";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(e.what(), c.Message);
    }
    EXPECT_EQ(Count(tenant_), "1");
  }
}

TEST_F(AdressCSVTest, UTF8FileAndSkippedHeader) {
  // The byte-order mark stands before the header, so the encoding must be settled before that line
  // is skipped. The header has a single field, far short of the map's columns, so a skipped line
  // isn't checked against the map.
  WriteFile(dir_ / "u.csv", "\xEF\xBB\xBFKopf\r\n" + Line("1", "Grüß", "Köln"));
  ImportCSV(tenant_, (dir_ / "u.csv").string(), true);
  EXPECT_EQ(Scalar(tenant_, "select NAME1 from T_ADR_ANSCHRIFTEN"), "Grüß");
  EXPECT_EQ(Scalar(tenant_, "select ORT from T_ADR_ORT"), "Köln");
}

TEST_F(AdressCSVTest, ExportDoublesTheChosenQuoteWhereverItStands) {
  // quotes at the start and the end of a value, two in a row, and the other
  // quote character inside
  WriteFile(dir_ / "q.csv", CsvLine(34, {{0, "1"}, {1, "M"}, {10, "\"\"\"Alt\"\" & \"\"Neu\"\"\""},
                                          {11, "\"\"\"\"\"\""}, {13, "\"O'Neil-Weg\""}, {15, "Ulm"}}));
  ImportCSV(tenant_, (dir_ / "q.csv").string());
  // ASSERT stops the test here, since the expected texts below mean nothing if the import already
  // stored other quotes.
  ASSERT_EQ(Scalar(tenant_, "select NAME1 from T_ADR_ANSCHRIFTEN"), "\"Alt\" & \"Neu\"");
  struct TCase {
    const char* Why;
    std::string Quote;
    std::string Fields;  // NAME1;NAME2;NAME3;STRASSE as written
  } cases[] = {
      {"double quotes", "\"", "\"\"\"Alt\"\" & \"\"Neu\"\"\";\"\"\"\"\"\";\"\";\"O'Neil-Weg\";"},
      {"apostrophes", "'", "'\"Alt\" & \"Neu\"';'\"\"';'';'O''Neil-Weg';"},
      {"none", "", "\"Alt\" & \"Neu\";\"\";;O'Neil-Weg;"},
  };
  // Only the chosen quote is doubled. NAME2 holds two double quotes: with that quote chosen they
  // become four plus the enclosing pair, six in all, while between apostrophes they stay two. The
  // apostrophe in O'Neil-Weg is doubled only in the second case. With no quote chosen nothing is
  // doubled or enclosed, and the empty NAME3 is just two separators in a row.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Why);
    TCSVExport e;
    e.FileName = (dir_ / "q-out.csv").string();
    e.Map = MapAdresse();
    e.Quote = c.Quote;
    RunExport(tenant_, "select * from P_EXPORT_ADRESSE", e);
    const std::string out = ReadFile(dir_ / "q-out.csv");
    EXPECT_NE(out.find(c.Fields), std::string::npos) << out;
  }
}

// A tenant with what the export has to choose between and to convert: two
// postal addresses, payment terms and currencies for one address, none for
// another, a copy in a project, texts with quotes, separators, line breaks,
// padded columns, cp1252 characters and an RTF remark. Its export is held in
// data/adressen-export.csv byte for byte.
TEST_F(AdressCSVTest, ExportOfAFixtureTenantKeepsEveryByte) {
  // Towns go in first because the addresses refer to them by ID. Several rows are entered against
  // their ID order (a2 before a1, n2 before n1, z2 before z1), so insertion order and ID order can
  // be told apart in the result. The project copy p1 carries the same number as a1, K-1, and
  // differs by PROJ_ID and match code.
  Exec(tenant_,
       {"insert into T_ADR_ORT (ID, PLZ, ORT, LAND) values ('o1', '89073', 'Ulm', 'D')",
        "insert into T_ADR_ORT (ID, PLZ, ORT, LAND) values ('o2', '10115', 'Berlin \"Mitte\"', 'Deutschland')",
        "insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, INFO1, INFO2, GESPERRT, SPERRBEMERKUNG) values "
        "('a2', 1, 'L-2', 'Möbel; \"Süd\"', 'Info €', 'zwei\r\nZeilen', 'J', 'wegen \"Mahnung\"\r\nseit März')",
        "insert into T_ADR_ANSCHRIFTEN (ID, ADR_ID, ANREDE, TITEL, NAME1, NAME2, NAME3, STRASSE, LAND_PLZ_ORT, "
        "POSTFACH, TELEFON1, FAX, E_MAIL1, RE_ANSCHRIFT, LI_ANSCHRIFT, BEMERKUNG) values ('n2', 'a2', 'Firma', 'Dr.', "
        "'Lager Süd', 'Tor 3', 'Ä – Ö', 'Am Hafen 1', 'o2', '12 34', '030 1', ' 030 2 ', 'l@s.de', 'J', 'N', "
        "'{\\rtf1\\ansi Liefer\\par zeiten {\\b Mo}}')",
        "insert into T_ADR_ANSCHRIFTEN (ID, ADR_ID, ANREDE, NAME1, STRASSE, LAND_PLZ_ORT, RE_ANSCHRIFT, LI_ANSCHRIFT) "
        "values ('n1', 'a2', 'Herr', 'Lieferadresse', 'Weg 2', 'o1', 'N', 'J')",
        "insert into T_ADR_ZAHLBED (ID, ADR_ID, ZAHL_TEXT, SKONTO, SKONTO_TAGE, TAGE) values ('z2', 'a2', 'später', 3, 7, 60)",
        "insert into T_ADR_ZAHLBED (ID, ADR_ID, ZAHL_TEXT, SKONTO, SKONTO_TAGE, TAGE) values "
        "('z1', 'a2', '14 Tage; 2 % \"Skonto\"', 2.5, 14, 30)",
        "insert into T_ADR_WAEHRUNG (ID, ADR_ID, KUERZEL, NAME, FAKTOR, DEFAULTW) values ('w1', 'a2', 'CHF', 'Franken', 0.95, 'N')",
        "insert into T_ADR_WAEHRUNG (ID, ADR_ID, KUERZEL, NAME, FAKTOR, DEFAULTW) values ('w2', 'a2', 'EUR', 'Euro', 1, 'J')",
        "insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values ('a1', 2, 'K-1', 'Kunde', 'N')",
        "insert into T_ADR_ANSCHRIFTEN (ID, ADR_ID, ANREDE, NAME1, LAND_PLZ_ORT, RE_ANSCHRIFT, LI_ANSCHRIFT) "
        "values ('n3', 'a1', ' ', 'Kunde Eins', 'o1', 'J', 'J')",
        "insert into T_ADR (ID, PROJ_ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values "
        "('p1', 'projekt', 2, 'K-1', 'Kopie', 'N')"});
  ExportCSV(tenant_, (dir_ / "fixture.csv").string(), true);
  // Compared as raw bytes, line ends included, so a deliberate change to the export's format has
  // to change this file too.
  const auto expected = kelmoria::testing::SourceDir() / "sales/exchange/tests/data/adressen-export.csv";
  EXPECT_EQ(ReadFile(dir_ / "fixture.csv"), ReadFile(expected));
}

TEST_F(AdressCSVTest, ExportToAnUnwritablePlaceLeavesNoFile) {
  // The parent folder doesn't exist, so opening the target has to fail and the export has to
  // report it by throwing.
  const auto target = dir_ / "kein-ordner" / "out.csv";
  EXPECT_THROW(ExportCSV(tenant_, target.string(), false), std::runtime_error);
  EXPECT_FALSE(std::filesystem::exists(target));
}

}  // namespace
