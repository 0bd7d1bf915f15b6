// Workbooks read through real files: one that Python's zipfile writes by
// hand (shared and inline strings, numbers, date serials, gaps, a first
// sheet that is not sheet1.xml), one our own export writes, the end rule
// of the sheet, and files that are no workbook.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "DMMainTestSupport.h"
#include "StammdatenTestSupport.h"
#include "TestEnvironment.h"
#include "UnitExcelExport.h"
#include "UnitExcelImport.h"
#include "UnitImportExportMaps.h"
#include "UnitUniqueKeys.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

// A workbook written by Python's zipfile: its first sheet "Kunden" lies in
// worksheets/kunden.xml, a second sheet in sheet1.xml must not be read.
// rows: Python list of rows, each a list of (reference, cell XML) pairs.
void WriteXlsx(const std::filesystem::path& file, const std::string& rows) {
  // The rows text is pasted into the script as Python source. A row takes its number from the
  // digits of its first reference, so a row holding only B4 becomes row 4; an empty row has no
  // reference and takes its place in the list, so a leading [] is row 1. The relationships name
  // sheet1.xml first although the workbook lists rId7 first, so a reader that goes by the file
  // name or by the first relationship finds "falsch" instead of the data.
  const std::string script = R"PY(
import sys, zipfile
M = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
R = 'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
rows = )PY" + rows + R"PY(
def sheet(rows):
  num = lambda i, row: int(''.join(ch for ch in row[0][0] if ch.isdigit())) if row else i + 1
  x = ''.join('<row r="%d">%s</row>' % (num(i, row), ''.join('<c r="%s"%s</c>' % c for c in row)) for i, row in enumerate(rows))
  return '<worksheet %s><sheetData>%s</sheetData></worksheet>' % (M, x)
z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)
z.writestr('[Content_Types].xml', '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>')
z.writestr('xl/workbook.xml', '<workbook %s %s><sheets><sheet name="Kunden" sheetId="1" r:id="rId7"/>'
           '<sheet name="Alt" sheetId="2" r:id="rId8"/></sheets></workbook>' % (M, R))
z.writestr('xl/_rels/workbook.xml.rels', '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
           '<Relationship Id="rId8" Target="worksheets/sheet1.xml"/><Relationship Id="rId7" Target="worksheets/kunden.xml"/>'
           '</Relationships>')
z.writestr('xl/sharedStrings.xml', '<sst %s><si><t>ADRESSNUMMER</t></si><si><t>Müller &amp; Söhne</t></si>'
           '<si><r><t>Kö</t></r><r><t>ln</t></r><rPh><t>x</t></rPh></si></sst>' % M)
z.writestr('xl/styles.xml', '<styleSheet %s><numFmts><numFmt numFmtId="164" formatCode="dd/mm/yyyy"/>'
           '<numFmt numFmtId="165" formatCode="&quot;Tag&quot; 0.00"/></numFmts>'
           '<cellXfs><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="164"/><xf numFmtId="165"/></cellXfs></styleSheet>' % M)
z.writestr('xl/worksheets/kunden.xml', sheet(rows))
z.writestr('xl/worksheets/sheet1.xml', sheet([[('A1', '><v>falsch</v>')]]))
z.close()
)PY";
  const auto py = file.parent_path() / "write.py";
  std::ofstream(py) << script;
  ASSERT_EQ(std::system(("python3 " + py.string() + " " + file.string()).c_str()), 0);
}

// Cells of a row: (reference, the rest of the <c> element after its r).
std::string Str(const std::string& ref, const std::string& text) {
  // The text goes in unescaped, so it must hold no apostrophe, which would end the Python string,
  // and no bare & or <, which would break the XML.
  return "('" + ref + "', ' t=\"inlineStr\"><is><t>" + text + "</t></is>')";
}
// i counts from 0 into the shared strings WriteXlsx writes: 0 is ADRESSNUMMER, 1 the name with the
// entity, 2 Köln built of two runs. An index past 2 makes a cell whose string does not exist,
// which the bad-file test does with 9.
std::string Shared(const std::string& ref, int i) { return "('" + ref + "', ' t=\"s\"><v>" + std::to_string(i) + "</v>')"; }
// style is the place in cellXfs, not the number format id itself: 0 is general, 1 the built-in
// format 14, 2 the custom dd/mm/yyyy, 3 the custom format with the quoted word Tag. v is written
// as it stands, with a decimal point, whatever the reader shows later.
std::string Num(const std::string& ref, const std::string& v, int style = 0) {
  return "('" + ref + "', ' s=\"" + std::to_string(style) + "\"><v>" + v + "</v>')";
}

class ExcelImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitConfig();
    RegisterUniqueKeyMessages();  // the schema's messages for refused duplicates, as the program's wiring
    dir_ = kelmoria::testing::TempDir() / "xlsx-import";
    std::filesystem::create_directories(dir_);
    tenant_ = NewTenant("excel");
  }
  // The slots are reached through a function and are not a member of the fixture, so they are
  // emptied here; otherwise what one test left there would reach the next.
  void TearDown() override { db::PlatformDbSlots() = {}; }
  // The tenant is a parameter because the export test reads its file into a second one. Errors are
  // not caught here: the bad-file test relies on the exception reaching it.
  void Import(const std::string& tenant, const std::filesystem::path& file) {
    TExcelImport import;
    import.FileName = file.string();
    import.Map = MapAdresse();
    import.UpdateIfExists = false;
    RunImport(tenant, "P_IMPORT_ADRESSE", import);
  }
  std::string Count(const std::string& tenant) { return Scalar(tenant, "select count(*) from T_ADR"); }
  std::filesystem::path dir_;
  std::string tenant_;
};

TEST_F(ExcelImportTest, CellsAsTheImportSeesThem) {
  // Row 1 leaves out B1 and the list has no row 3, so a reader that counts cells or rows instead
  // of reading their references would shift everything after the gap. The serials count days:
  // 45322 is 31 January 2024, and the .75 in D2 is 18:00 of that day, which the expected text
  // drops.
  WriteXlsx(dir_ / "zellen.xlsx",
            "[[" + Shared("A1", 0) + "," + Shared("C1", 1) + "," + Shared("D1", 2) + "], [" + Num("A2", "2.5") + "," +
                Num("B2", "42") + "," + Num("C2", "45322", 1) + "," + Num("D2", "45322.75", 2) + "," +
                Num("E2", "3.25", 3) + "," + Str("F2", "inline") + "," + "('G2', ' t=\"b\"><v>1</v>')" + "," +
                Num("H2", "1") + "," + Num("AA2", "-0.125") + "], [" + Num("B4", "1e20") + "]]");
  const auto sheet = OpenExcelSheet((dir_ / "zellen.xlsx").string());
  // Three rows are written, but the last one is B4: the count is the highest row number, not the
  // number of row elements.
  EXPECT_EQ(sheet->RowCount(), 4);
  struct TCase {
    const char* Why;
    int Row, Column;
    std::string Text;
  } cases[] = {
      {"a shared string", 1, 1, "ADRESSNUMMER"},
      {"a gap between cells", 1, 2, ""},
      {"an entity in a shared string", 1, 3, "Müller & Söhne"},
      {"a string of runs, without the phonetic hint", 1, 4, "Köln"},
      {"a decimal number", 2, 1, "2,5"},
      {"a whole number", 2, 2, "42"},
      {"a date serial in a built-in date format", 2, 3, "31.01.24"},
      {"a date serial in a format of its own, time dropped", 2, 4, "31.01.24"},
      {"a quoted d in a number format is no date", 2, 5, "3,25"},
      {"an inline string", 2, 6, "inline"},
      {"a truth value", 2, 7, "WAHR"},
      {"a one in the general format is no date", 2, 8, "1"},
      {"a column past Z", 2, 27, "-0,125"},
      {"a row that is not there", 3, 1, ""},
      {"a large number", 4, 2, "1e+20"},
      {"past the last row", 9, 1, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Why);
    EXPECT_EQ(sheet->Cell(c.Row, c.Column), c.Text);
  }
}

TEST_F(ExcelImportTest, FirstSheetUntilARowWithAllButOneEntryEmpty) {
  // columns: A number, B match code, K name, P town, AB terms, AC cash discount
  const auto row = [](int r, const std::string& nr, const std::string& name) {
    const std::string n = std::to_string(r);
    return "[" + Str("A" + n, nr) + "," + Str("B" + n, "M" + nr) + "," + Str("K" + n, name) + "," + Shared("P" + n, 2) +
           "," + Str("AB" + n, "14 Tage") + "," + Num("AC" + n, "2.5") + "]";
  };
  // Row 5 is complete, so a count of 3 would show that row 4, with its single filled cell, was
  // skipped instead of ending the run. Row 1 is the heading line and gives no address.
  WriteXlsx(dir_ / "adressen.xlsx", "[[" + Shared("A1", 0) + "], " + row(2, "K-1", "Müller") + ", " +
                                        row(3, "K-2", "Schmidt") + ", [" + Str("A4", "K-3") + "], " +
                                        row(5, "K-4", "Weber") + "]");
  Import(tenant_, dir_ / "adressen.xlsx");
  // row 4 holds the number only: the import ends before it
  EXPECT_EQ(Count(tenant_), "2");
  EXPECT_EQ(Scalar(tenant_, "select list(NAME1, ',') from (select NAME1 from T_ADR_ANSCHRIFTEN order by NAME1)"),
            "Müller,Schmidt");
  EXPECT_EQ(Scalar(tenant_, "select distinct ORT from T_ADR_ORT"), "Köln");
  // max brings the rows of both addresses down to one value, and the condition leaves out terms
  // that belong to no address. The cell's 2.5 comes back as 2.50, with two decimals.
  EXPECT_EQ(Scalar(tenant_, "select max(SKONTO) from T_ADR_ZAHLBED where ADR_ID is not null"), "2.50");
}

TEST_F(ExcelImportTest, OurOwnExportReadsBack) {
  // The name holds quotes, an ampersand and a semicolon, and the postcode starts with a zero:
  // values that are damaged if the export does not escape them or writes the postcode as a number.
  Exec(tenant_, {"insert into T_ADR_ORT (ID, PLZ, ORT, LAND) values ('o1', '01234', 'Köln', 'D')",
                 "insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values ('k', 2, 'K-1', 'MÜLLER', 'N')",
                 "insert into T_ADR_ANSCHRIFTEN (ID, ADR_ID, ANREDE, NAME1, LAND_PLZ_ORT, RE_ANSCHRIFT, LI_ANSCHRIFT) "
                 "values ('a', 'k', 'Firma', 'Müller \"&\" Söhne; Köln', 'o1', 'J', 'J')",
                 "insert into T_ADR_ZAHLBED (ID, ZAHL_TEXT, ADR_ID, SKONTO) values ('z', 'bar', 'k', 2.5)"});
  TExcelExport e;
  e.FileName = (dir_ / "export.xlsx").string();
  e.Map = MapAdresse();
  RunExport(tenant_, "select * from P_EXPORT_ADRESSE", e);
  // The first tenant already has K-1, and the import replaces no existing address, so the file
  // goes into a second tenant.
  const std::string other = NewTenant("excel2");
  Import(other, dir_ / "export.xlsx");
  EXPECT_EQ(Count(other), "1");
  const std::string select = "select a.ADRESSNUMMER || '|' || n.NAME1 || '|' || o.PLZ || '|' || o.ORT || '|' || z.SKONTO "
                             "from T_ADR a join T_ADR_ANSCHRIFTEN n on n.ADR_ID = a.ID "
                             "join T_ADR_ORT o on o.ID = n.LAND_PLZ_ORT join T_ADR_ZAHLBED z on z.ADR_ID = a.ID";
  EXPECT_EQ(Scalar(other, select), Scalar(tenant_, select));
}

// A real BIFF8 workbook, made once by tests/data/make_adressen_xls.py
// (python3-xlwt) and committed.
TEST_F(ExcelImportTest, ALegacyXlsWorkbookImports) {
  const auto file = kelmoria::testing::SourceDir() / "sales/exchange/tests/data/adressen.xls";
  const auto sheet = OpenExcelSheet(file.string());
  EXPECT_EQ(sheet->RowCount(), 4);
  struct TCase {
    const char* Why;
    int Row, Column;
    std::string Text;
  } cases[] = {
      {"a heading", 1, 1, "ADRESSNUMMER"},
      {"umlauts of the sheet's strings", 2, 11, "Müller & Söhne"},
      {"a postcode typed as text keeps its zero", 2, 15, "01234"},
      {"a whole number", 3, 15, "89073"},
      {"a decimal number with the file's comma", 2, 29, "2,5"},
      {"a number cell of the type", 3, 3, "1"},
      {"an empty cell", 4, 14, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Why);
    EXPECT_EQ(sheet->Cell(c.Row, c.Column), c.Text);
  }
  Import(tenant_, file);
  EXPECT_EQ(Count(tenant_), "3");
  // The sheet has L-7 in row 3, the row with postcode 89073, before K-2, so the expected text
  // depends on the sort.
  EXPECT_EQ(Scalar(tenant_, "select list(x, ',') from (select a.ADRESSNUMMER || '/' || a.ADR_TYP || '/' || n.NAME1 || '/' "
                            "|| o.PLZ || '/' || o.ORT as x from T_ADR a join T_ADR_ANSCHRIFTEN n on n.ADR_ID = a.ID "
                            "join T_ADR_ORT o on o.ID = n.LAND_PLZ_ORT order by a.ADRESSNUMMER)"),
            "K-1/2/Müller & Söhne/01234/Köln,K-2/2/Schmidt/00000/Wien,L-7/1/Holz GmbH/89073/Ulm");
  EXPECT_EQ(Scalar(tenant_, "select list(ZAHL_TEXT || '=' || SKONTO, ',') from (select ZAHL_TEXT, SKONTO from "
                            "T_ADR_ZAHLBED where ADR_ID is not null order by ZAHL_TEXT)"),
            "14 Tage netto=2.50,bar=3.00");
}

TEST_F(ExcelImportTest, BadFilesNameTheRowAndImportNothing) {
  const auto file = dir_ / "bad.xlsx";
  const std::string name = file.string();
  const auto text = [&](const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; };
  const auto valid = [&](const std::string& rows) { WriteXlsx(file, rows); };
  // K-9 serves twice: as the number the last case runs into, and as the one row that must be left
  // after every case.
  Exec(tenant_, {"insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values ('k', 2, 'K-9', 'X', 'N')"});
  // This row is valid and stands before the bad one in the last two cases. The count staying at 1
  // shows that a failure in row 3 takes back row 2 as well.
  const std::string good = "[" + Str("A2", "K-1") + "," + Str("B2", "M") + "," + Str("K2", "A") + "," + Str("P2", "Ulm") + "]";
  struct TCase {
    const char* Why;
    // All cases write to the same path, so each file must be made just before its import and not
    // while the table is built; that is why the table holds functions.
    std::function<void()> Make;
    // The number in the message is the sheet's row, heading included, so the second data row is
    // Zeile 3. A file that cannot be read at all is reported with row 2, the first data row.
    std::string Message;
  } cases[] = {
      {"a text file", [&] { text("ADRESSNUMMER;NAME1\r\n1;A\r\n"); },
       "Zeile 2 : Die Datei „" + name + "“ ist keine lesbare Excel-Arbeitsmappe."},
      {"a broken zip", [&] { text("PK\x03\x04 kaputt"); },
       "Zeile 2 : Die Datei „" + name + "“ ist keine lesbare Excel-Arbeitsmappe."},
      {"a broken old workbook", [&] { text(std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(600, 'x')); },
       "Zeile 2 : Die Datei „" + name + "“ ist keine lesbare Excel-Arbeitsmappe."},
      {"a shared string that is not there", [&] { valid("[[], [" + Shared("A2", 9) + "]]"); },
       "Zeile 2 : Die Datei „" + name + "“ ist keine lesbare Excel-Arbeitsmappe."},
      {"a required name missing in the second data row",
       [&] { valid("[[], " + good + ", [" + Str("A3", "K-2") + "," + Str("B3", "M") + "," + Str("P3", "Ulm") + "]]"); },
       "Zeile 3 : NAME1 ist ein Pflichtfeld"},
      {"an address number that exists",
       [&] { valid("[[], " + good + ", [" + Str("A3", "K-9") + "," + Str("B3", "M") + "," + Str("K3", "B") + "," +
                Str("P3", "Ulm") + "]]"); },
       "Zeile 3 : Die Adressnummer \"K-9\" ist bereits vorhanden. Ein Adressimport ersetzt keine vorhandene Adresse."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Why);
    c.Make();
    try {
      Import(tenant_, file);
      ADD_FAILURE() << "imported";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(e.what(), c.Message);
    }
    EXPECT_EQ(Count(tenant_), "1");
  }
}

}  // namespace
