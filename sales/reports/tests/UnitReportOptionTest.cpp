// The line builder over lines in memory: kinds left out, equal articles
// merged over the whole document or within title groups.
#include <gtest/gtest.h>

#include "UnitReportOption.h"

using namespace kelmoria;

namespace {

// The order is a contract: Source fills each row in it, and Shape reads columns 1, 2, 11 and 12 by
// index, so a field added in the middle shifts both.
const std::vector<std::string> kFields{
    "Vorgangszeilentyp", "Position",          "Artikelnummer", "Artikelnummer Hersteller",
    "VK Preis",          "Listenpreis",       "ReInit",        "Alternativ",
    "Optional",          "Sonderanfertigung", "Bild",          "Menge",
    "Gesamtpreis"};

// The cases use typ 0 for an article, 1 for a memo, 2 for a subtotal and 3 for a title.
struct TLine {
  int typ;
  std::string nr, nrH = "H";
  int menge = 1;
  std::string alt = "N", sonder = "N";
};

// Positions count every source line from 1, whatever its kind, so a line left out later shows as a
// gap: with memo and subtotal dropped, B still carries 4.
report::TMemoryPipeline Source(const std::vector<TLine>& lines) {
  report::TMemoryPipeline p("Quelle", kFields);
  int pos = 0;
  for (const auto& l : lines)
    p.AddRow({l.typ, std::to_string(++pos), l.nr, l.nrH, Currency(10), Currency(12), std::string("cfg"), l.alt,
              std::string("N"), l.sonder, db::TBytes{1, 2}, l.menge, Currency(10) * l.menge});
  return p;
}

// One "position:article x quantity=total" group per row without the blanks, each closed by a
// space, as in "1:Ax3=30 ".
std::string Shape(const TClientDataSet& t) {
  std::string s;
  for (const auto& r : t.Rows())
    s += ValueText(r[1]) + ":" + ValueText(r[2]) + "x" + ValueText(r[11]) + "=" + ValueText(r[12]) + " ";
  return s;
}

}  // namespace

TEST(ReportOption, KindsAndMerges) {
  const TLine a{0, "A"}, a3{0, "A", "H", 3}, b{0, "B"}, titel{3, "", ""}, memo{1, "", ""}, summe{2, "", ""};
  struct TCase {
    const char* name;
    std::vector<TLine> lines;
    int merge;
    bool titles, memos, sums;
    const char* expected;
  } cases[] = {
      {"no merge keeps all", {a, titel, a3}, 0, true, true, true, "1:Ax1=10 2:x1=10 3:Ax3=30 "},
      {"whole document merges across titles", {a, titel, a3}, 1, true, true, true, "1:Ax4=40 2:x1=10 "},
      {"title groups keep lines apart", {a, titel, a3}, 2, true, true, true, "1:Ax1=10 2:x1=10 3:Ax3=30 "},
      {"within one group they merge", {titel, a, b, a3}, 2, true, true, true, "1:x1=10 2:Ax4=40 3:Bx1=10 "},
      {"a dropped title separates nothing", {a, titel, a3}, 2, false, true, true, "1:Ax4=40 "},
      {"memos and subtotals off", {a, memo, summe, b}, 0, true, false, false, "1:Ax1=10 4:Bx1=10 "},
      {"special make never merges", {a, {0, "A", "H", 1, "N", "J"}}, 1, true, true, true, "1:Ax1=10 2:Ax1=10 "},
      {"alternative stays apart", {a, {0, "A", "H", 1, "J"}}, 1, true, true, true, "1:Ax1=10 2:Ax1=10 "},
      {"without own number the maker's", {{0, "", "H-9"}, {0, "", "H-9", 2}}, 1, true, true, true, "1:H-9x3=30 "},
  };
  // Merged lines keep the first one's position and add up quantity and total: 1 and 3 pieces at 10
  // become "1:Ax4=40". Without an own number, the maker's number appears in the article column.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto src = Source(c.lines);
    TReportOption o;
    // 0 merges nothing, 1 merges over the whole document, 2 only between titles.
    o.FZusammenfassen = static_cast<std::uint8_t>(c.merge);
    // With titles off, mode 2 finds no boundary between the two A lines, so they merge.
    o.FTitelzeilen = c.titles;
    o.FMemos = c.memos;
    o.FZwischensummen = c.sums;
    TClientDataSet target("Vorgangszeilen");
    o.FillLines(src, target);
    EXPECT_EQ(Shape(target), c.expected);
    // a second run starts from an empty target
    o.FillLines(src, target);
    EXPECT_EQ(Shape(target), c.expected);
  }
}

TEST(ReportOption, FlagsAndPictures) {
  auto src = Source({{0, "A"}, {0, "B", "H", 1, "J"}});
  TReportOption o;
  o.FArtikelbilder = false;
  TClientDataSet t("Vorgangszeilen");
  o.FillLines(src, t);
  ASSERT_EQ(t.RowCount(), 2u);
  const int bild = t.FieldIndex("Bild"), alt = t.FieldIndex("Alternativ");
  // The source rows do carry picture bytes; with the flag off the column remains but holds null.
  for (const auto& r : t.Rows()) EXPECT_TRUE(db::IsNull(r[static_cast<std::size_t>(bild)]));
  EXPECT_EQ(ValueText(t.Rows()[0][static_cast<std::size_t>(alt)]), "");  // "N" stored empty
  EXPECT_EQ(ValueText(t.Rows()[1][static_cast<std::size_t>(alt)]), "J");
}

TEST(ReportOption, PurchaseLinesNeverTakeSubtotals) {
  // The subtotal is left out although no flag is set here, and both A lines share the maker's
  // number "H", which leaves one row.
  auto src = Source({{0, "A"}, {2, ""}, {0, "A", "H", 2}});
  TReportOptionBL o;
  o.FZusammenfassen = 1;
  TClientDataSet t("Zeilen");
  o.FillLines(src, t);
  // merged by the maker's number; no "bestellte Menge" here, so nothing summed
  EXPECT_EQ(t.RowCount(), 1u);
}
