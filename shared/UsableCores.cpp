/*
 * Asks the kernel for the calling thread's affinity mask and falls back to the standard library's
 * count.
 */
#include "UsableCores.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace kelmoria {

std::size_t UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n > 0) return static_cast<std::size_t>(n);
  }
  // hardware_concurrency may return 0 when the count is unknown, so the result is raised to 1.
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace kelmoria
