#pragma once
// The rows of the programs' wiring tests: a slot (or hook) by name and
// whether the wiring filled it; here the toolkit's hooks every program
// with windows fills.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "AppHooks.h"
#include "SharedSlots.h"

namespace kelmoria::testsupport {

struct TSlotRow {
  std::string Name;  // "folder.Member"
  bool Filled;
};

// A hook added to TAppHooks without a row below changes its size.
static_assert(sizeof(TAppHooks) == 4 * sizeof(std::function<void()>), "a hook of TAppHooks is missing from AddAppHookRows()");

inline void AddAppHookRows(std::vector<TSlotRow>& rows) {
  const TAppHooks& h = SharedSlots().App;
  rows.push_back({"app.ProcessMessages", bool(h.ProcessMessages)});
  rows.push_back({"app.LogicalDpi", bool(h.LogicalDpi)});
  rows.push_back({"app.ShellOpen", bool(h.ShellOpen)});
  rows.push_back({"app.TranslateToolkit", bool(h.TranslateToolkit)});
}

// The rows a wiring left null that its table does not name, and the named
// ones it filled or that do not exist: empty when the wiring is complete.
inline std::vector<std::string> UnlistedNullSlots(const std::vector<TSlotRow>& rows,
                                                  const std::vector<std::string>& nullOnPurpose) {
  std::vector<std::string> wrong;
  for (const TSlotRow& r : rows) {
    const bool listed = std::find(nullOnPurpose.begin(), nullOnPurpose.end(), r.Name) != nullOnPurpose.end();
    if (r.Filled && listed) wrong.push_back(r.Name + ": filled, but listed as null on purpose");
    if (!r.Filled && !listed) wrong.push_back(r.Name + ": left null, but not listed");
  }
  for (const std::string& n : nullOnPurpose)
    if (std::none_of(rows.begin(), rows.end(), [&](const TSlotRow& r) { return r.Name == n; }))
      wrong.push_back(n + ": no such slot");
  return wrong;
}

}  // namespace kelmoria::testsupport
