/*
 * A name from the host's callback wins; otherwise Linux's link to the running executable supplies
 * it, or nothing when unreadable.
 */
#include "NachrichtenManager.h"

#include <unistd.h>

#include <filesystem>

namespace kelmoria {

std::string TNachrichtenManager::PlanningName() const {
  if (OnGetPlanningName) return OnGetPlanningName();
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.stem().string();
}

}  // namespace kelmoria
