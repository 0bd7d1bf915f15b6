#pragma once
// The built-in functions of the OFML expression language: mathematical
// and text functions and constants, looked up by name ignoring case.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "OCDValue.h"

namespace kelmoria::configurator {

// Slot 0 holds the operand pushed last.
using TOFMLArgs = std::array<TOCDValue, 33>;
using TBuildInFunc = void (*)(TOCDValue& result, const TOFMLArgs& args);
// The same function on numeric arguments (args[0] the operand pushed
// last) whose result is always a real: false when there is no finite
// result, for which Func raises the error. Such a function has no other
// effect, so a compiled text may compute it once for constant arguments.
using TBuildInReal = bool (*)(const double* args, double& result);

struct TBuildInFunction {
  std::string FuncName;  // lower case
  TBuildInFunc Func = nullptr;
  std::int16_t ParamCount = 0;
  TBuildInReal Real = nullptr;
};

class TBuildInFunctionList {
 public:
  // Inserts at the front (the newest entry is found first).
  void Add(std::string name, TBuildInFunc func, std::int16_t paramCount, TBuildInReal real = nullptr);
  // The first entry of the same length whose name equals ignoring case.
  const TBuildInFunction* FindFunc(std::string_view name) const;
  void Clear() {
    m_items.clear();
    m_stamp = NewStamp();
  }
  std::size_t Count() const { return m_items.size(); }
  const TBuildInFunction& operator[](std::size_t i) const { return m_items[i]; }

  // The standard set of every evaluator.
  static const TBuildInFunctionList& Standard();

  // Changes with every change of the entries; equal stamps mean equal
  // entries, so a name looked up once need not be looked up again.
  std::uint64_t Stamp() const { return m_stamp; }

 private:
  static std::uint64_t NewStamp();

  std::vector<TBuildInFunction> m_items;
  std::uint64_t m_stamp = NewStamp();
};

}  // namespace kelmoria::configurator
