/*
 * Times nested stretches with a stack of start ticks and one level counter. Starting a stretch
 * pushes the counter's value; ending one pops the newest, so ends must come in reverse order of
 * starts. A line is written once both filters let the stretch through.
 */
#include "TimeLog.h"

#include <chrono>
#include <clocale>
#include <cstdio>
#include <iostream>
#include <stdexcept>

namespace kelmoria::cadopus {

std::int64_t TInt64Stack::Pop() {
  if (FItems.empty()) throw std::runtime_error("TInt64Stack ist leer");
  const std::int64_t v = FItems.back();
  FItems.pop_back();
  return v;
}

TTimeLog::TTimeLog() : fc(1'000'000'000) {
  Output = [](const std::string& line) { std::cerr << line << std::endl; };
  Counter = [] {
    return static_cast<std::int64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
  };
}

std::int64_t TTimeLog::GetStart() {
  const std::int64_t c = Counter();
  fStack.Push(c);
  ++fLevel;
  return c;
}

double TTimeLog::LogEnd(const std::string& aText) {
  // Popping comes first: without an open stretch it throws before the level changes.
  const std::int64_t start = fStack.Pop();
  std::string prefix;
  for (int i = 0; i < fLevel; ++i) prefix += "->";
  --fLevel;
  if (fLevelFilter != 0 && fLevelFilter < fLevel) return 0;
  // 2,500,000 elapsed ticks / 1,000,000,000 * 1000 gives 2.5, written as "2.50".
  const double elapsed = static_cast<double>(Counter() - start) / static_cast<double>(fc) * 1000;
  if (elapsed >= fTimeFilter && Output) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", elapsed);  // the user's decimal separator
    Output(prefix + buf + " ms - " + aText);
  }
  return elapsed;
}

void TTimeLog::Clear() {
  fLevel = 0;
  fTimeFilter = 0;
  fLevelFilter = 0;
  fStack.Clear();
}

TTimeLog& GlobalTimeLog() {
  static TTimeLog log;
  return log;
}

}  // namespace kelmoria::cadopus
