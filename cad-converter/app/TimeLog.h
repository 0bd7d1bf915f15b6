#pragma once
// Nested timing measurements for diagnosis: GetStart marks the start of a
// stretch, LogEnd writes its milliseconds with a text to the debug output.
// The converter itself takes no measurements.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kelmoria::cadopus {

class TInt64Stack {
 public:
  void Push(std::int64_t aValue) { FItems.push_back(aValue); }
  // Raises "TInt64Stack ist leer" when empty.
  std::int64_t Pop();
  void Clear() { FItems.clear(); }
  bool Empty() const { return FItems.empty(); }

 private:
  std::vector<std::int64_t> FItems;
};

class TTimeLog {
 public:
  TTimeLog();
  std::int64_t GetStart();
  // Milliseconds of the innermost stretch, 0 when the level filter hid it.
  double LogEnd(const std::string& aText);
  void SetLevelFilter(int aLevelFilter) { fLevelFilter = aLevelFilter; }
  void SetTimeFilter(int aTimeFilter) { fTimeFilter = aTimeFilter; }
  void Clear();

  // Where the lines go: the debug output (standard error) unless replaced.
  std::function<void(const std::string&)> Output;
  // The counter, in ticks of fc per second; replaceable for tests.
  std::function<std::int64_t()> Counter;

 private:
  std::int64_t fc;
  int fLevel = 0;
  TInt64Stack fStack;
  int fTimeFilter = 0;
  int fLevelFilter = 0;
};

TTimeLog& GlobalTimeLog();

}  // namespace kelmoria::cadopus
