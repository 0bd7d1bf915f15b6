// The choice-box model and the fixed code lists of the article fields.
#include <gtest/gtest.h>

#include <functional>

#include "UnitChoiceModel.h"
#include "UnitConfig.h"
#include "UnitMessages.h"

using namespace kelmoria;

namespace {

// The fixture gives each test the global configuration and the message table before its body runs.
// A model belongs to the test that declares it, so no entries or selection pass from one test to
// the next.
class ChoiceModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pointer is global and is filled only while it is null, so a later test in the same
    // process reuses the object instead of replacing it.
    if (!qvoConfig) qvoConfig = new TqvoConfig();
    BuildMessageTable();
  }
};

TEST_F(ChoiceModelTest, MappedAndFreeEntries) {
  TChoiceModel m;
  int resets = 0;
  QObject::connect(&m, &QAbstractItemModel::modelReset, [&] { ++resets; });
  // A mapped entry splits at the first tab only; a free entry is its own value.
  const std::vector<std::string> entries{"Kunde\t2", "Stühle - Bürostühle\tg2", "frei", "a\tb\tc", "\t"};
  // The five entries cover the ways a split can go: "a\tb\tc" gives the text "a" and the value
  // "b\tc", because the second tab stays in the value, and a lone tab gives an empty text and an
  // empty value. Entries() must still return the strings exactly as they came in.
  m.SetEntries(entries);
  EXPECT_EQ(resets, 1);
  ASSERT_EQ(m.rowCount(), 5);
  EXPECT_EQ(m.data(m.index(1), Qt::DisplayRole).toString(), QString::fromUtf8("Stühle - Bürostühle"));
  EXPECT_EQ(m.data(m.index(1), TChoiceModel::ValueRole).toString(), "g2");
  EXPECT_EQ(m.data(m.index(2), Qt::EditRole).toString(), "frei");
  EXPECT_EQ(m.Value(2), "frei");
  EXPECT_EQ(m.Text(3), "a");
  EXPECT_EQ(m.Value(3), "b\tc");
  EXPECT_EQ(m.Text(4), "");
  EXPECT_EQ(m.Value(4), "");
  EXPECT_EQ(m.Entries(), entries);
  // Five rows mean that row 5 is one past the end; it must yield an invalid variant, not an empty
  // string.
  EXPECT_FALSE(m.data(m.index(5), Qt::DisplayRole).isValid());
  EXPECT_EQ(m.rowCount(m.index(0)), 0);  // a list: no children
  EXPECT_EQ(m.roleNames().value(TChoiceModel::ValueRole), "value");

  EXPECT_EQ(m.FindValue("g2"), 1);
  EXPECT_EQ(m.FindValue("fehlt"), -1);

  EXPECT_EQ(m.CurrentRow(), -1);
  m.SetCurrentRow(1);
  EXPECT_EQ(m.CurrentValue(), "g2");
  // A row outside the list clears the selection; it is neither clamped to the last row nor ignored
  // in favour of the earlier row 1.
  m.SetCurrentRow(9);
  EXPECT_EQ(m.CurrentRow(), -1);
  EXPECT_EQ(m.CurrentValue(), "");
  m.SetCurrentRow(0);
  m.SetEntries({"x"});  // new entries: nothing selected
  EXPECT_EQ(m.CurrentRow(), -1);
}

TEST_F(ChoiceModelTest, CodeListsAreMappedWithTheFirstEntrySelected) {
  struct Case {
    const char* name;
    // std::function lets the table hold plain fill functions next to lambdas that bind the extra
    // code letter.
    std::function<void(TChoiceModel*)> fill;
    std::vector<std::string> entries;
  } cases[] = {
      {"Aufschlagbasis L", [](TChoiceModel* b) { FillAufschlagbasisCombo(b, "L"); },
       {"Einkaufspreis\tEK_PREIS", "Listenpreis Hersteller\tLISTEN_PREIS",
        "Listenpreis nach Aufschlag/Abschlag\tZUSCHLAG_PREIS"}},
      {"Aufschlagbasis A", [](TChoiceModel* b) { FillAufschlagbasisCombo(b, "A"); }, {"Einkaufspreis\tEK_PREIS"}},
      {"Aufschlagbasis other", [](TChoiceModel* b) { FillAufschlagbasisCombo(b, "l"); }, {}},
      {"KalkArt", FillKalkArtCombo, {"Liste\tL", "Aufpreis\tA"}},
      {"ProvArt", FillProvArtCombo, {"nach Umsatz\tU", "nach Roherlös\tR"}},
      {"Artikeltyp", FillArtikeltypCombo,
       {"FOS Artikel\t0", "eigene Artikel\t1", "Stücklistenartikel\t2", "OFML 2.1\t3"}},
      {"Berechnungsart", FillBerechnungsartCombo, {"manuell\tM", "automatisch\tA"}},
  };
  for (const auto& c : cases) {
    TChoiceModel m;
    m.SetEntries({"alt"});  // replaced, not appended
    c.fill(&m);
    EXPECT_EQ(m.Entries(), c.entries) << c.name;
    EXPECT_EQ(m.Style(), TChoiceStyle::MappedList) << c.name;
    // A list that was filled selects row 0. The lower-case "l" matches no code, so it leaves the
    // box empty with the row at -1, and the old entry "alt" is gone as well.
    EXPECT_EQ(m.CurrentRow(), c.entries.empty() ? -1 : 0) << c.name;
    c.fill(nullptr);  // no box: nothing happens
  }
}

}  // namespace
