// Workbooks written through the real file and read back with Python's
// zipfile and XML parser: header and values as text in sheet "Tabelle 1",
// pictures as files under safe names, no header, an unwritable place.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "DMMainTestSupport.h"
#include "StammdatenTestSupport.h"
#include "TestEnvironment.h"
#include "UnitExcelExport.h"
#include "UnitImportExportMaps.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

// The sheet's rows as Python reads them: cells joined by "|", one row a line.
std::string Sheet(const std::filesystem::path& file) {
  // The first line printed is the sheet's name, then one line a row. A cell's value is taken as an
  // index into the shared strings, so the reader relies on every filled cell being stored as
  // shared text; a cell without a value prints as an empty field.
  const std::string script =
      "import sys, zipfile, xml.etree.ElementTree as E\n"
      "z = zipfile.ZipFile(sys.argv[1]); ns = {'m': 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'}\n"
      "wb = E.fromstring(z.read('xl/workbook.xml')); print(wb.find('m:sheets/m:sheet', ns).get('name'))\n"
      "ss = [''.join(t.text or '' for t in si.iter('{%s}t' % ns['m'])) for si in "
      "E.fromstring(z.read('xl/sharedStrings.xml')).findall('m:si', ns)]\n"
      "for row in E.fromstring(z.read('xl/worksheets/sheet1.xml')).findall('m:sheetData/m:row', ns):\n"
      "  print('|'.join(ss[int(c.find('m:v', ns).text)] if c.find('m:v', ns) is not None else '' "
      "for c in row.findall('m:c', ns)))\n";
  // The script is written next to the workbook, so the workbook's folder has to exist.
  const auto py = file.parent_path() / "read.py";
  std::FILE* f = std::fopen(py.c_str(), "w");
  std::fputs(script.c_str(), f);
  std::fclose(f);
  std::string out;
  // Only standard output is read. If Python fails, for instance because the workbook is missing,
  // the result is empty or cut short and the caller's search for expected text fails.
  std::FILE* p = ::popen(("python3 " + py.string() + " " + file.string()).c_str(), "r");
  char buf[4096];
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  ::pclose(p);
  return out;
}

class ExcelExportTest : public ::testing::Test {
 protected:
  // Works in a subfolder of its own, which has to be created first because the workbooks and the
  // reading script go straight into it.
  void SetUp() override {
    InitConfig();
    dir_ = kelmoria::testing::TempDir() / "xlsx";
    std::filesystem::create_directories(dir_);
    tenant_ = NewTenant();
  }
  std::filesystem::path dir_;
  std::string tenant_;
};

TEST_F(ExcelExportTest, AddressesWithHeaderAsText) {
  Exec(tenant_, {"insert into T_ADR_ORT (ID, PLZ, ORT, LAND) values ('o1', '01234', 'Köln', 'D')",
                 "insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values ('k', 2, 'K-1', 'MÜLLER', 'N')",
                 "insert into T_ADR_ANSCHRIFTEN (ID, ADR_ID, ANREDE, NAME1, LAND_PLZ_ORT, RE_ANSCHRIFT, LI_ANSCHRIFT) "
                 "values ('a', 'k', 'Firma', 'Müller & Söhne', 'o1', 'J', 'J')",
                 "insert into T_ADR_ZAHLBED (ID, ZAHL_TEXT, ADR_ID, SKONTO) values ('z', 'bar', 'k', 2.5)"});
  // WithHeader isn't set here, so the column names checked below also show that the header is on
  // by default.
  TExcelExport e;
  e.FileName = (dir_ / "adressen.xlsx").string();
  e.Map = MapAdresse();
  RunExport(tenant_, "select * from P_EXPORT_ADRESSE", e);
  const std::string sheet = Sheet(dir_ / "adressen.xlsx");
  EXPECT_EQ(sheet.substr(0, sheet.find('\n')), "Tabelle 1");
  EXPECT_NE(sheet.find("ADRESSNUMMER|MATCHCODE|ADRTYP|INFO1|"), std::string::npos) << sheet;
  // the postcode keeps its leading zero: every value is text
  EXPECT_NE(sheet.find("K-1|MÜLLER|2||||N||Firma||Müller & Söhne||||01234|Köln|D|"), std::string::npos) << sheet;
  // The discount is stored as 2.5 and appears as the text "2,50", with decimal comma and two
  // places, just as in the CSV export.
  EXPECT_NE(sheet.find("|bar|2,50|"), std::string::npos) << sheet;
}

TEST_F(ExcelExportTest, PicturesAsFilesUnderSafeNamesAndNoHeader) {
  // The slash in the article number is deliberate: it can't be part of a file name, so the picture
  // has to be stored under a changed one.
  Exec(tenant_, {"insert into T_ART (ID, ARTIKELNUMMER_E, ARTIKELTYP, MATCHCODE, KURZTEXT, BILD) values ('a1', 'T/1', 1, 'T', 'Tisch', "
                 "x'FFD8FFE000104A46494600')"});
  TExcelExport e;
  e.FileName = (dir_ / "artikel.xlsx").string();
  e.Map = MapArtikel();
  e.WithHeader = false;
  e.PicturesAsFiles = true;
  RunExport(tenant_, "select * from P_EXPORT_ARTIKEL", e);
  const std::string sheet = Sheet(dir_ / "artikel.xlsx");
  // An empty result would pass this check too; the searches that follow make sure the sheet was
  // really read.
  EXPECT_EQ(sheet.find("ARTIKELNUMMER_E"), std::string::npos);  // the data start in row 1
  // The line break in front ties the match to the start of a row. The cell keeps the number T/1
  // unchanged; only the picture's name is altered.
  EXPECT_NE(sheet.find("\nT/1|"), std::string::npos) << sheet;
  // The cell holds a path relative to the workbook, written with a backslash, while the file
  // itself lies in the images folder beside it.
  EXPECT_NE(sheet.find("|images\\T 1.jpg|"), std::string::npos) << sheet;
  EXPECT_TRUE(std::filesystem::exists(dir_ / "images" / "T 1.jpg"));
}

TEST_F(ExcelExportTest, UnwritablePlaceLeavesNothing) {
  TExcelExport e;
  // The folder "fehlt" is never created, so the export fails on the place and not on the data.
  e.FileName = (dir_ / "fehlt" / "a.xlsx").string();
  e.Map = MapAdresse();
  try {
    RunExport(tenant_, "select * from P_EXPORT_ADRESSE", e);
    // FAIL leaves the test at once, so the check for leftovers runs only after the expected
    // exception.
    FAIL() << "written";
  } catch (const std::runtime_error& ex) {
    EXPECT_NE(std::string(ex.what()).find("a.xlsx"), std::string::npos);
  }
  // Checks the folder and not just the file: the export mustn't create missing folders on its way
  // to failing.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "fehlt"));
}

}  // namespace
