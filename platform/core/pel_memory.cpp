#include "core/pel_memory.h"

#include <sys/mman.h>

#include <algorithm>

#include "core/pel_bands.h"

namespace pm {

namespace {

constexpr size_t kPage = 4096;
// A buffer's pages are shared out over threads in pieces of this much.
constexpr size_t kPiece = size_t{2} << 20;

// From where a buffer is mapped on its own: a brief block (a file read
// whole) from 1 MiB, lasting pels from 2 MiB. Either is whole small pages.
// Huge pages are not asked for: under a hypervisor that takes back the
// memory a guest frees (which it does in huge-page blocks), a huge page is
// backed anew at almost every start, and at a start after a few idle
// seconds 64 MiB of them took 4 times as long to put in as small pages.
size_t mapped_from(Pel_use use) { return use == Pel_use::brief ? kPiece / 2 : kPiece; }
size_t mapped_length(size_t bytes) { return (bytes + kPage - 1) & ~(kPage - 1); }

// The last large block freed, kept for the next lasting buffer that fits in
// it: at a start the file's block goes just before the window's pels are
// made, and pages the kernel has cleared and faulted in once cost nothing
// to use again (clearing fresh pages was most of a large start). Whoever
// sizes a lasting buffer writes all of it (pel_memory.h), so what the
// block held before never shows.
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

}  // namespace

// A kernel without MADV_POPULATE_WRITE (before 5.14) faults the pages in
// as they are written.
void put_in_pages(void* block, size_t length) {
  char* start = static_cast<char*>(block);
#ifdef MADV_POPULATE_WRITE
  const auto pieces = static_cast<int64_t>((length + kPiece - 1) / kPiece);
  // A piece takes a millisecond or more to put in, far more than starting a
  // thread: each is worth a band, and blocks from 4 MiB on are shared out.
  for_bands(pieces, kBandCost, [start, length](int64_t first, int64_t end) {
    const size_t from = static_cast<size_t>(first) * kPiece;
    const size_t to = std::min(length, static_cast<size_t>(end) * kPiece);
    madvise(start + from, to - from, MADV_POPULATE_WRITE);
  });
#else
  (void)start;
  (void)length;
#endif
}

void pel_memory_drop_spare() {
  if (spare.p) munmap(spare.p, spare.length);
  spare = {};
}

void* pel_memory_allocate(size_t bytes, Pel_use use) {
  if (bytes < mapped_from(use)) return ::operator new(bytes);
  if (bytes > SIZE_MAX - kPage) throw std::bad_alloc();
  const size_t length = mapped_length(bytes);
  if (use == Pel_use::lasting) {
    if (void* p = take_spare(length)) return p;
  }
  pel_memory_drop_spare();
  void* p = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  put_in_pages(p, length);
  return p;
}

void pel_memory_free(void* p, size_t bytes, Pel_use use) {
  if (!p) return;
  if (bytes < mapped_from(use)) {
    ::operator delete(p);
    return;
  }
  pel_memory_drop_spare();
  spare = {p, mapped_length(bytes)};
}

}  // namespace pm
