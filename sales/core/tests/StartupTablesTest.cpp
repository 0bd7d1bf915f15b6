// The report captions as data (the field maps are the exchange's, tested there).

#include <gtest/gtest.h>

#include <algorithm>

#include "UnitReportCaptions.h"

using namespace kelmoria;

namespace {

TEST(ReportCaptionsTest, FixedOrderAndSpellings) {
  const auto& c = ReportFieldCaptions();
  // Stops here on a wrong size, because the positions below are used as indexes without a check.
  ASSERT_EQ(c.size(), kReportFieldCaptionCount);
  struct {
    std::size_t at;
    const char* text;
  } cases[] = {{0, "Adresse ID"},       {3, "Infotext 1"},      {4, "Infotext 2 "},       {5, "Infotext 3"},
               {6, "Fibu-Kontonummer"}, {22, "Postleitzahl"},   {69, "Lagermenge (Kundenlager)"},
               {250, "Kurztext_Artikel"}};
  // Spellings count to the letter, as in "Infotext 2 " with its blank at the end.
  for (const auto& e : cases) EXPECT_EQ(c[e.at], e.text) << e.at;
  // These odd spellings are expected exactly once each, so correcting one in the table breaks the
  // test.
  for (const char* odd : {"proz. EK PReis", "GeamtVKbrutto", "Lagerfaehig"})
    EXPECT_EQ(std::count(c.begin(), c.end(), odd), 1) << odd;
  EXPECT_EQ(&c, &ReportFieldCaptions());  // one table per process
}

// The result follows the request and is not sorted: 189 before 185 gives "Menge" before
// "GesamtEK".
TEST(ReportCaptionsTest, CaptionsAtPositionsKeepTheOrderAsked) {
  const std::vector<std::string> sums{"GesamtNetto", "GesamtBrutto", "GesamtSteuer", "GesamtErloes"};
  EXPECT_EQ(ReportFieldCaptionsAt({164, 165, 166, 167}), sums);
  const std::vector<std::string> groups{"Menge", "GesamtEK"};
  EXPECT_EQ(ReportFieldCaptionsAt({189, 185}), groups);
  EXPECT_TRUE(ReportFieldCaptionsAt({}).empty());
  // 250 is the last valid position, so 251 is the first one past the end; it and a negative
  // position must throw.
  EXPECT_ANY_THROW(ReportFieldCaptionsAt({251}));
  EXPECT_ANY_THROW(ReportFieldCaptionsAt({-1}));
}

}  // namespace
