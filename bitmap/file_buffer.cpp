#include "bitmap/file_buffer.h"

#include <sys/mman.h>

#include <new>

namespace {

// Huge pages are 2 MiB. From half of one up, whole huge pages are cheaper
// than the small ones' faults; the buffer lives only while the file is
// decoded, so the spare room of its last huge page costs nothing lasting.
constexpr size_t kHugePage = size_t{2} << 20;
constexpr size_t kMappedFrom = kHugePage / 2;

}  // namespace

File_buffer::File_buffer(size_t length) {
  if (length < kMappedFrom) {
    data_ = new (std::nothrow) uint8_t[length ? length : 1];
    return;
  }
  // Whole huge pages, and one more so that the buffer can start on one.
  const size_t pages = (length + kHugePage - 1) & ~(kHugePage - 1);
  const size_t mapped = pages + kHugePage;
  void* p = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return;
  const auto start = reinterpret_cast<uintptr_t>(p);
  const uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
#ifdef MADV_HUGEPAGE
  madvise(reinterpret_cast<void*>(aligned), pages, MADV_HUGEPAGE);
#endif
  data_ = reinterpret_cast<uint8_t*>(aligned);
  mapped_ = mapped;
  base_ = p;
}

File_buffer::~File_buffer() {
  if (mapped_)
    munmap(base_, mapped_);
  else
    delete[] data_;
}
