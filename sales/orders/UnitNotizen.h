#pragma once
// Notes (T_NOTIZEN) at one level: general (no project, no document), a
// project's own, or one document's. The statements of the notes list; the
// frame in ui/ edits through them.

#include <string>
#include <utility>
#include <vector>

#include "Database.h"

namespace kelmoria {

struct TNotizenSQL {
  static const char* const Refresh;
  static const char* const Delete;
  // The new note's key is written too, so its refresh finds it.
  static const char* const Insert;
  static const char* const Modify;
  static const char* const SelectBase;
};

// The select of one level and its parameters; a missing ID gives "is null".
std::string NotizenSelect(const std::string& projID, const std::string& vorgangID,
                          std::vector<std::pair<std::string, db::TValue>>& params);

}  // namespace kelmoria
