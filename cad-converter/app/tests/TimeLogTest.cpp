/*
 * Drives the time log with a counter moved by hand and collects its output lines in a vector, so
 * arrows, durations and filters come out the same on every run. Stretches opened by GetStart are
 * closed innermost first by LogEnd, and an outer duration includes its inner ones. An end without
 * a start must raise.
 */
#include <gtest/gtest.h>

#include "TimeLog.h"

namespace kelmoria::cadopus {
namespace {

struct TTimeLogFixture : ::testing::Test {
  TTimeLog log;
  std::vector<std::string> lines;
  std::int64_t now = 0;
  void SetUp() override {
    log.Output = [this](const std::string& l) { lines.push_back(l); };
    log.Counter = [this] { return now; };
  }
  // opens stretches of the given lengths (ms), innermost last, and ends them
  void Nested(const std::vector<int>& ms) {
    for (std::size_t i = 0; i < ms.size(); ++i) log.GetStart();
    // Time moves only while closing, so durations add up from the inside: {30, 20, 10} logs s2 at
    // 10 ms, s1 at 10 + 20 = 30 and s0 at 60.
    for (std::size_t i = ms.size(); i-- > 0;) {
      now += static_cast<std::int64_t>(ms[i]) * 1'000'000;
      log.LogEnd("s" + std::to_string(i));
    }
  }
};

TEST_F(TTimeLogFixture, NestingAndFilters) {
  struct {
    int LevelFilter, TimeFilter;
    std::vector<std::string> Lines;
  } cases[] = {
      {0, 0, {"->->->10.00 ms - s2", "->->30.00 ms - s1", "->60.00 ms - s0"}},
      {1, 0, {"->->30.00 ms - s1", "->60.00 ms - s0"}},
      {0, 50, {"->60.00 ms - s0"}},
  };
  for (const auto& c : cases) {
    lines.clear();
    log.Clear();
    log.SetLevelFilter(c.LevelFilter);
    log.SetTimeFilter(c.TimeFilter);
    Nested({30, 20, 10});
    EXPECT_EQ(lines, c.Lines) << c.LevelFilter << " " << c.TimeFilter;
  }
  log.SetLevelFilter(1);
  log.GetStart();
  log.GetStart();
  log.GetStart();
  EXPECT_EQ(log.LogEnd("tief"), 0);
}

TEST_F(TTimeLogFixture, EndWithoutStartRaises) {
  try {
    log.LogEnd("x");
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "TInt64Stack ist leer");
  }
}

}  // namespace
}  // namespace kelmoria::cadopus
