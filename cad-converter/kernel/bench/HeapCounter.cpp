/*
 * Replaces the global new and delete operators with malloc-based ones that keep a running total of
 * allocated bytes and its highest value. The new forms add a block's usable size and the delete
 * forms take off the same figure. A measurement resets the peak, then reads both counters around
 * the measured work.
 */
#include "HeapCounter.h"

#include <malloc.h>

#include <cstdlib>
#include <new>

namespace {
std::size_t gHeapNow = 0, gHeapPeak = 0;

void* Counted(std::size_t size) {
  // malloc(0) may return null, which the next line would take for exhausted memory.
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  gHeapNow += malloc_usable_size(p);
  if (gHeapNow > gHeapPeak) gHeapPeak = gHeapNow;
  return p;
}

void* CountedAligned(std::size_t size, std::align_val_t align) {
  const auto a = static_cast<std::size_t>(align);
  // The size is rounded up to a multiple of the alignment: 20 bytes at alignment 32 become 51 / 32
  // * 32 = 32.
  void* p = std::aligned_alloc(a, (size + a - 1) / a * a);
  if (!p) throw std::bad_alloc();
  gHeapNow += malloc_usable_size(p);
  if (gHeapNow > gHeapPeak) gHeapPeak = gHeapNow;
  return p;
}

void Uncounted(void* p) noexcept {
  if (!p) return;
  // The size must be read while the block is still allocated, hence before free.
  gHeapNow -= malloc_usable_size(p);
  std::free(p);
}
}  // namespace

void* operator new(std::size_t size) { return Counted(size); }
void* operator new[](std::size_t size) { return Counted(size); }
void operator delete(void* p) noexcept { Uncounted(p); }
void operator delete[](void* p) noexcept { Uncounted(p); }
void operator delete(void* p, std::size_t) noexcept { Uncounted(p); }
void operator delete[](void* p, std::size_t) noexcept { Uncounted(p); }
void* operator new(std::size_t size, std::align_val_t align) { return CountedAligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return CountedAligned(size, align); }
void operator delete(void* p, std::align_val_t) noexcept { Uncounted(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Uncounted(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Uncounted(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Uncounted(p); }

namespace kelmoria::bench {

std::size_t HeapInUse() { return gHeapNow; }
std::size_t HeapPeak() { return gHeapPeak; }
void ResetHeapPeak() { gHeapPeak = gHeapNow; }

}  // namespace kelmoria::bench
