/*
 * Reads the CI variable to decide how a missing dependency counts, and words the message to match.
 */
#include "MissingDependency.h"

#include <cstdlib>
#include <string_view>

namespace kelmoria::testing {

bool RunsInCi() {
  const char* v = std::getenv("CI");
  if (!v) return false;
  const std::string_view s(v);
  // Only these exact spellings mean no: "no" or "off" still counts as CI.
  return !(s.empty() || s == "0" || s == "false" || s == "FALSE" || s == "False");
}

std::string MissingDependencyMessage(const std::string& what) {
  return what + (RunsInCi() ? " (CI run: a missing dependency is an error; scripts/deps.sh installs it)"
                            : " (skipped; scripts/deps.sh installs it)");
}

}  // namespace kelmoria::testing
