#pragma once

#include <cstddef>

namespace kelmoria {

// The cores the calling thread may run on (its affinity mask), at least one:
// a program pinned to four cores of a large machine starts four workers, not
// one per core of the machine.
std::size_t UsableCores();

}  // namespace kelmoria
