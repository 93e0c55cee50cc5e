#include "bitmap/file_buffer.h"

#include <sys/mman.h>

#include <new>

namespace {

// Huge pages are 2 MiB; below a few of them the faults are few anyway.
constexpr size_t kHugePage = size_t{2} << 20;
constexpr size_t kMappedFrom = 4 * kHugePage;

}  // namespace

File_buffer::File_buffer(size_t length) {
  if (length < kMappedFrom) {
    data_ = new (std::nothrow) uint8_t[length ? length : 1];
    return;
  }
  // One huge page more than asked, so that the buffer can start on one.
  const size_t mapped = length + kHugePage;
  void* p = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return;
  const auto start = reinterpret_cast<uintptr_t>(p);
  const uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
#ifdef MADV_HUGEPAGE
  madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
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
