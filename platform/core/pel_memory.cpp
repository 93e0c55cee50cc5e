#include "core/pel_memory.h"

#include <sys/mman.h>

namespace pm {

namespace {

constexpr size_t kHuge = size_t{2} << 20;
constexpr size_t kPage = 4096;

size_t mapped_length(size_t bytes) { return (bytes + kPage - 1) & ~(kPage - 1); }

}  // namespace

void* pel_memory_allocate(size_t bytes) {
  if (bytes < kHuge) return ::operator new(bytes);
  const size_t length = mapped_length(bytes);
  if (length > SIZE_MAX - kHuge) throw std::bad_alloc();
  // Room to start on a boundary; what lies before and after it goes back.
  void* p = mmap(nullptr, length + kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  const auto base = reinterpret_cast<uintptr_t>(p);
  const uintptr_t start = (base + kHuge - 1) & ~(kHuge - 1);
  if (start > base) munmap(p, start - base);
  const uintptr_t end = base + length + kHuge;
  if (end > start + length) munmap(reinterpret_cast<void*>(start + length), end - (start + length));
#ifdef MADV_HUGEPAGE
  madvise(reinterpret_cast<void*>(start), bytes & ~(kHuge - 1), MADV_HUGEPAGE);
#endif
#ifdef MADV_POPULATE_WRITE
  // Every pel is written as soon as the buffer is made, so all its pages
  // are asked for in this one call rather than by a fault each. A kernel
  // without it (before 5.14) faults them in as before.
  madvise(reinterpret_cast<void*>(start), length, MADV_POPULATE_WRITE);
#endif
  return reinterpret_cast<void*>(start);
}

void pel_memory_free(void* p, size_t bytes) {
  if (!p) return;
  if (bytes < kHuge) {
    ::operator delete(p);
    return;
  }
  munmap(p, mapped_length(bytes));
}

}  // namespace pm
