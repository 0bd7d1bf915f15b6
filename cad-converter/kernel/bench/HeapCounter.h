#pragma once
// Heap bytes in use and their peak, counted by the global allocation
// functions that HeapCounter.cpp replaces in the benchmark program that
// links it. The benchmarks run on one thread: plain counters, so the
// counting costs the code measured next to nothing.

#include <cstddef>

namespace kelmoria::bench {

std::size_t HeapInUse();
std::size_t HeapPeak();
// The peak starts again from the bytes in use now.
void ResetHeapPeak();

}  // namespace kelmoria::bench
