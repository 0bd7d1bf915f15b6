// The text helpers, the write rules of blobs and the BüroPlus and ASCII
// line files read back as tables.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "TextCodec.h"
#include "UnitLineExport.h"
#include "UnitReportOption.h"

using namespace kelmoria;
namespace fs = std::filesystem;

namespace {

// Reads a written file back as UTF-8 fields. Lines are cut at CR LF without regard to quotes,
// fields at semicolons outside quotes. The quote marks stay in the field, so expected values must
// contain them.
std::vector<std::vector<std::string>> ReadTable(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string utf8 = Cp1252ToUtf8(ss.str());
  std::vector<std::vector<std::string>> rows;
  std::size_t start = 0;
  // start moves behind the line break before the next search, so after the last line it equals the
  // file's size. Text left without a CR LF shows up as a difference there.
  for (auto p = utf8.find("\r\n"); p != std::string::npos; start = p + 2, p = utf8.find("\r\n", start)) {
    std::vector<std::string> row;
    std::string line = utf8.substr(start, p - start), f;
    bool quoted = false;
    for (char c : line) {
      // A doubled quote mark flips the state twice and so leaves it unchanged; a semicolon after
      // it is still inside the field.
      if (c == '"') quoted = !quoted;
      if (c == ';' && !quoted) {
        row.push_back(f);
        f.clear();
      } else {
        f += c;
      }
    }
    // The text gathered since the last semicolon must be empty, because a field is only added to
    // the row when its semicolon arrives.
    EXPECT_EQ(f, "") << "every field ends with a semicolon";
    rows.push_back(row);
  }
  EXPECT_EQ(start, utf8.size()) << "lines end with CR LF";
  return rows;
}

struct TempDir {
  // The process id keeps test runs side by side apart. Within one process the path is always the
  // same, so only one object may live at a time: the first to go deletes the folder.
  fs::path dir = fs::temp_directory_path() / ("kelmoria-lineexport-" + std::to_string(::getpid()));
  TempDir() { fs::create_directories(dir); }
  ~TempDir() { fs::remove_all(dir); }
};

// The order gives the meaning of the values in each AddRow of the BüroPlus test: fifteen names,
// fifteen values, with {} for an empty field.
const std::vector<std::string> kZeilenFelder{"Position",
                                             "Vorgangszeilentyp",
                                             "Kurztext",
                                             "Beschreibung",
                                             "Variantentext",
                                             "Eigene Beschreibung",
                                             "FOS - Kuerzel",
                                             "Artikelnummer",
                                             "Artikelnummer Hersteller",
                                             "Mengeneinheit",
                                             "Menge",
                                             "Listenpreis",
                                             "Rabatt",
                                             "EKPreis",
                                             "Gesamtpreis"};

}  // namespace

TEST(ImportExport, TextHelpers) {
  // CR LF counts as one break, a lone CR as another, and the break at the end is dropped.
  EXPECT_EQ(THelperClass::NormalizeLineBreaks("a\r\nb\rc\n"), "a\nb\nc");
  EXPECT_EQ(THelperClass::RemoveEmptyListItems("a,,,b, ,c"), "a,b,c");
  EXPECT_EQ(THelperClass::MakeFileNameSafe("a/b:c"), "a b c");
  EXPECT_EQ(THelperClass::RichTextToPlain("{\\rtf1 Eins\\par Zwei\\par}"), "Eins\nZwei");
  // The unclosed brace makes the RTF unreadable, which is reported as an exception and not
  // returned as half a text.
  EXPECT_THROW(THelperClass::RichTextToPlain("{\\rtf1 {kaputt"), std::runtime_error);
}

TEST(ImportExport, BlobsAreToldByTheirLeadingBytes) {
  TMapRecord e;
  e.Name = "TEXT";
  // Required is set for all cases, so the blank text proves that it gets its own rule even in a
  // required field.
  e.Required = true;
  struct TCase {
    const char* name;
    // A string made from a bare literal ends at the first zero byte. The JPEG case gives its
    // length, 10, to keep the JFIF that follows the zero.
    std::string content;
    int rule;
  } cases[] = {
      {"RTF with BM in its text", "{\\rtf1 BMW Stuhl\\par}", 4},
      {"plain text with BM and JFIF", "Rahmen BM-7, JFIF", 4},
      {"bitmap", "BM\x36\x00\x00\x00", 5},
      {"JPEG", std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10), 5},
      {"blanks only, even when required", "  \r\n ", 3},
  };
  for (const auto& c : cases) EXPECT_EQ(ClassifyExportField(e, TExportColumn{true, c.content}), c.rule) << c.name;
  EXPECT_EQ(ClassifyExportField(e, std::nullopt), 0);
  // The default is set only after the table has run, so the cases above are judged without one.
  // From here on a null column, and an empty import text, give the default's rule 2.
  e.Default = "x";
  EXPECT_EQ(ClassifyExportField(e, TExportColumn{false, ""}), 2);
  EXPECT_EQ(ClassifyImportField(e, ""), 2);
}

TEST(LineExport, BueroPlusRecordsAndSemicolons) {
  TempDir tmp;
  report::TMemoryPipeline zeilen("Vorgangszeilen", kZeilenFelder);
  zeilen.AddRow({std::string("1"), 3, std::string("Büro; Süd"), {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}});
  zeilen.AddRow({std::string("1.1"),
                 0,
                 std::string("Tisch"),
                 std::string("{\\rtf1 Platte; Eiche\\par Gestell}"),
                 std::string("Variante"),
                 {},
                 std::string("#AB"),
                 std::string("A;1"),
                 std::string("H-1"),
                 std::string("Stk."),
                 2,
                 Currency::FromString("100.5"),
                 Currency(10),
                 Currency::FromString("40.25"),
                 Currency::FromString("180.9")});
  zeilen.AddRow(
      {std::string(""), 1, {}, std::string("Hinweis: 5 € Rabatt"), {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}});
  report::TMemoryPipeline vorgang("Vorgang_Detail", {"Vortext", "Nachtext"});
  vorgang.AddRow({{}, std::string("Danke; bis bald")});
  // The detail record is put on its first row before Execute reads the closing text from it.
  vorgang.First();
  TBPExport bp;
  bp.FileName = (tmp.dir / "bp.txt").string();
  bp.Zeilen = &zeilen;
  bp.Vorgang = &vorgang;
  bp.Vorgangsname = "Angebot";
  bp.BPArtikelnummer = "SAMMEL";
  bp.MitHerstellerkuerzel = true;
  bp.HerstArtNrInText = true;
  bp.Execute();
  auto rows = ReadTable(bp.FileName);
  // Three item rows and one line for the Nachtext; the empty Vortext writes no line.
  ASSERT_EQ(rows.size(), 4u);
  for (const auto& r : rows) EXPECT_EQ(r.size(), 15u);
  // no Vortext: the numbers start at 1
  EXPECT_EQ(rows[0][1], "1");
  // A semicolon ends a field in this format, so those in the data are written as commas.
  EXPECT_EQ(rows[0][3], "Büro, Süd");
  // The text is put together from several fields: article number, the RTF description as plain
  // text with its paragraph break turned into a blank, and the variant text directly behind it.
  EXPECT_EQ(rows[1][3], "A,1#ZPlatte, Eiche GestellVariante");
  // The collective number is joined with the manufacturer code, whose leading # is dropped:
  // "SAMMEL" and "#AB" give "SAMMEL_AB".
  EXPECT_EQ(rows[1][4], "SAMMEL_AB");
  // Amounts get a decimal comma and no padding zeros: 100.5 is written as 100,5, not 100,50.
  EXPECT_EQ(rows[1][7], "100,5");
  EXPECT_EQ(rows[1][9], "40,25");
  EXPECT_EQ(rows[1][10], "A,1");
  EXPECT_EQ(rows[1][11], "180,9");
  EXPECT_EQ(rows[2][3], "Hinweis: 5 € Rabatt");
  // The closing text continues the running number after the three item lines.
  EXPECT_EQ(rows[3][1], "4");
  EXPECT_EQ(rows[3][3], "Danke, bis bald");
}

TEST(LineExport, AsciiLines) {
  TempDir tmp;
  TqvoASCIIExport a(",");
  a.AddLine("AN-1", "1", Currency(200), "H-1", "EUR", Currency(19), Currency(40), Currency(100), Currency(0),
            Currency(0), Currency(120), 2, "Stk.", "SAM", "Zeile \"eins\"\nZeile::zwei", false, true, 0);
  a.AddLine("AN-1", "2", Currency(200), "", "", {}, {}, {}, {}, {}, {}, 0, "", "SAM", "Summe", false, false, 2);
  const auto file = tmp.dir / "a.csv";
  a.SaveToFile(file.string());
  auto rows = ReadTable(file);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].size(), 20u);
  EXPECT_EQ(rows[0][3], "Artikel");
  EXPECT_EQ(rows[0][4], "Alternativ");
  // The line break becomes a comma, the double colon a single one, and each inner quote mark is
  // doubled before the whole text is quoted.
  EXPECT_EQ(rows[0][6], "\"Zeile \"\"eins\"\",Zeile:zwei\"");
  EXPECT_EQ(rows[0][10], "120.00");
  EXPECT_EQ(rows[0][15], "200.00");  // alternative: quantity times sales price
  EXPECT_EQ(rows[0][16], "80.00");   // and times purchase price
  EXPECT_EQ(rows[1][3], "Zwischensumme");
  EXPECT_EQ(rows[1][7], "");  // no collective number but for articles
  // The quantity of this line is 0, so the 200.00 comes from the amount passed in and not from a
  // multiplication.
  EXPECT_EQ(rows[1][16], "200.00");
}

TEST(LineExport, UnwritableTargetLeavesNothing) {
  TempDir tmp;
  TqvoASCIIExport a(",");
  a.AddLine("AN-1", "1", {}, "", "", {}, {}, {}, {}, {}, {}, 1, "", "", "x", false, false, 0);
  // The folder "fehlt" is never created, so the file cannot be opened for writing.
  const auto target = tmp.dir / "fehlt" / "a.csv";
  try {
    a.SaveToFile(target.string());
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("a.csv"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(fs::exists(target));
  // The temp folder must stay empty, so neither a partial file nor the missing folder may be
  // created on the way.
  EXPECT_TRUE(fs::is_empty(tmp.dir));
}
