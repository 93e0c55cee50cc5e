#include "core/pel_memory.h"

#include <sys/mman.h>

#include <algorithm>

#include "core/pel_bands.h"

namespace pm {

namespace {

constexpr size_t kHuge = size_t{2} << 20;
constexpr size_t kPage = 4096;

// From where a buffer is mapped on its own, and how much: whole small pages
// for lasting pels (a huge page over the tail would hold memory they do not
// use), whole huge pages for a brief block, which goes again soon after.
size_t mapped_from(Pel_use use) { return use == Pel_use::brief ? kHuge / 2 : kHuge; }
size_t mapped_length(size_t bytes, Pel_use use) {
  const size_t unit = use == Pel_use::brief ? kHuge : kPage;
  return (bytes + unit - 1) & ~(unit - 1);
}

// The last large block freed, kept for the next lasting buffer that fits in
// it: at a start the file's block goes just before the window's pels are
// made, and pages the kernel has cleared and faulted in once cost nothing
// to use again (clearing fresh huge pages was most of a large start). A
// lasting buffer is a vector, which writes every element it makes, so what
// the block held before never shows.
struct Spare {
  void* p = nullptr;
  size_t length = 0;
};
Spare spare;

void* take_spare(size_t length) {
  if (!spare.p || spare.length < length) return nullptr;
  char* p = static_cast<char*>(spare.p);
  if (spare.length > length) munmap(p + length, spare.length - length);
  spare = {};
  return p;
}

// All of a new block's pages asked for at once rather than by a fault
// each, shared out over threads for a large one: the kernel clears each
// fresh page before it hands it out, and under a hypervisor a page it has
// not backed yet costs far more than clearing; at a large start that was
// most of the time to the first picture; several threads bring a block's
// pages in together, each about as fast as one alone. A kernel without
// MADV_POPULATE_WRITE (before 5.14) faults them in as they are written.
void put_in(char* start, size_t length) {
#ifdef MADV_POPULATE_WRITE
  const auto pieces = static_cast<int64_t>((length + kHuge - 1) / kHuge);
  // A huge page is worth a sixteenth of a band: blocks from 16 MiB on are
  // shared out, where each thread's own memory (its stack, and what a
  // checker keeps for it) is little beside the block.
  for_bands(pieces, kHuge / 16, [start, length](int64_t first, int64_t end) {
    const size_t from = static_cast<size_t>(first) * kHuge;
    const size_t to = std::min(length, static_cast<size_t>(end) * kHuge);
    madvise(start + from, to - from, MADV_POPULATE_WRITE);
  });
#else
  (void)start;
  (void)length;
#endif
}

}  // namespace

void pel_memory_drop_spare() {
  if (spare.p) munmap(spare.p, spare.length);
  spare = {};
}

void* pel_memory_allocate(size_t bytes, Pel_use use) {
  if (bytes < mapped_from(use)) return ::operator new(bytes);
  if (bytes > SIZE_MAX - 2 * kHuge) throw std::bad_alloc();
  const size_t length = mapped_length(bytes, use);
  if (use == Pel_use::lasting) {
    if (void* p = take_spare(length)) return p;
  }
  pel_memory_drop_spare();
  // Room to start on a boundary; what lies before and after it goes back.
  void* p =
      mmap(nullptr, length + kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  const auto base = reinterpret_cast<uintptr_t>(p);
  const uintptr_t start = (base + kHuge - 1) & ~(kHuge - 1);
  if (start > base) munmap(p, start - base);
  const uintptr_t end = base + length + kHuge;
  if (end > start + length) munmap(reinterpret_cast<void*>(start + length), end - (start + length));
#ifdef MADV_HUGEPAGE
  madvise(reinterpret_cast<void*>(start), length & ~(kHuge - 1), MADV_HUGEPAGE);
#endif
  put_in(reinterpret_cast<char*>(start), length);
  return reinterpret_cast<void*>(start);
}

void pel_memory_free(void* p, size_t bytes, Pel_use use) {
  if (!p) return;
  if (bytes < mapped_from(use)) {
    ::operator delete(p);
    return;
  }
  pel_memory_drop_spare();
  spare = {p, mapped_length(bytes, use)};
}

}  // namespace pm
