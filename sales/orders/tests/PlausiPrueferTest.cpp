// The configuration check: the property string split outside quotes and
// the differences per manufacturer.
#include <gtest/gtest.h>

#include <array>

#include "UnitPlausiPruefer.h"

using namespace kelmoria;

namespace {

// Feeds raw property strings into the checker and compares the outcome with lists written out by
// hand. The first test looks at the split into properties and texts alone. The parameterised one
// sends the articles of a Fall through AddArticle, Pruefen and Differenzen and flattens each
// difference into one string, so a table row states its complete outcome. Vectors are compared
// element by element, so order and number of the differences count too.
TEST(PlausiSplit, SemicolonsInsideQuotesAndLeadingBlanksAndLeftOverItem) {
  // Items are taken in threes: property, quoted text, and a third (x, y) that lands in neither
  // list. REST=1 follows two full triples and still becomes a property.
  const TPlausiArticle a("1", "T-1", "h", R"(FARBE=rot; "Farbe: rot; matt";x;  HOEHE=72;"Höhe 72";y;REST=1)");
  EXPECT_EQ(a.Properties, (std::vector<std::string>{"FARBE=rot", "HOEHE=72", "REST=1"}));
  EXPECT_EQ(a.Texts, (std::vector<std::string>{"Farbe: rot; matt", "Höhe 72"}));
  EXPECT_TRUE(TPlausiArticle("2", "T-2", "h", "").Properties.empty());
  // two items after the last complete triple: both stay properties
  const TPlausiArticle b("3", "T-3", "h", R"(FARBE=rot;"rot";x;BREITE=80;"Breite 80")");
  EXPECT_EQ(b.Properties, (std::vector<std::string>{"FARBE=rot", "BREITE=80", "\"Breite 80\""}));
  EXPECT_EQ(b.Texts, (std::vector<std::string>{"rot"}));
}

struct Fall {
  const char* name;
  std::vector<std::array<const char*, 3>> artikel;  // position, manufacturer, property string
  std::vector<std::string> erwartet;                // "reference position>differing position:text"
};

class PlausiPruefen : public ::testing::TestWithParam<Fall> {};

TEST_P(PlausiPruefen, Differenzen) {
  TPlausiPruefer p;
  for (const auto& a : GetParam().artikel) p.AddArticle(a[0], std::string("N") + a[0], a[1], a[2]);
  p.Pruefen();
  // Without the reset RotBlau would deliver "1>2:blau" twice.
  p.Pruefen();  // a second run starts afresh
  std::vector<std::string> ist;
  for (const auto& d : p.Differenzen()) ist.push_back(d.Referenz->Position + ">" + d.Differenz->Position + ":" + d.Text);
  EXPECT_EQ(ist, GetParam().erwartet);
}

// The reference is kept per property, not per article: in NeuesMerkmalWirdReferenz article 1 has
// no BEIN, so article 2 sets chrom and article 3 with alu differs from 2.
INSTANTIATE_TEST_SUITE_P(
    Faelle, PlausiPruefen,
    ::testing::Values(
        Fall{"RotBlau", {{"1", "h", R"(FARBE=rot;"rot";x)"}, {"2", "h", R"(FARBE=blau;"blau";x)"}}, {"1>2:blau"}},
        Fall{"DritterGegenDenErsten",
             {{"1", "h", R"(FARBE=rot;"rot";x)"}, {"2", "h", R"(FARBE=blau;"blau";x)"},
              {"3", "h", R"(FARBE=gruen;"gruen";x)"}},
             {"1>2:blau", "1>3:gruen"}},
        Fall{"ZweiMerkmaleEineZeile",
             {{"1", "h", R"(FARBE=rot;"rot";x;BEIN=chrom;"chrom";x)"},
              {"2", "h", R"(FARBE=blau;"blau";x;BEIN=schwarz;"schwarz";x)"}},
             {"1>2:blau; schwarz"}},
        Fall{"HerstellerGetrennt", {{"1", "h", R"(FARBE=rot;"rot";x)"}, {"2", "k", R"(FARBE=blau;"blau";x)"}}, {}},
        Fall{"NeuesMerkmalWirdReferenz",
             {{"1", "h", R"(FARBE=rot;"rot";x)"}, {"2", "h", R"(FARBE=rot;"rot";x;BEIN=chrom;"chrom";x)"},
              {"3", "h", R"(BEIN=alu;"alu";x)"}},
             {"2>3:alu"}},
        Fall{"LeererText", {{"1", "h", ""}, {"2", "h", R"(FARBE=rot;"rot";x)"}}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
