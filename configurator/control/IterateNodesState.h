#pragma once
// While the batch article test runs, the relations keep quiet: no user
// messages, and the code of a failing relation only at its first failure
// per manufacturer, series and relation name.

#include <set>
#include <string>

namespace kelmoria::configurator {

struct TIterateNodesState {
  bool Active = false;
  std::set<std::string> ErrorKeys;
};

// The process's one state (the control and the relations share it).
TIterateNodesState& IterateNodes();

// Sets the state for one run and clears it again, also when the run fails.
class TIterateNodesRun {
 public:
  TIterateNodesRun() {
    IterateNodes().ErrorKeys.clear();
    IterateNodes().Active = true;
  }
  ~TIterateNodesRun() {
    IterateNodes().Active = false;
    IterateNodes().ErrorKeys.clear();
  }
  TIterateNodesRun(const TIterateNodesRun&) = delete;
  TIterateNodesRun& operator=(const TIterateNodesRun&) = delete;
};

}  // namespace kelmoria::configurator
