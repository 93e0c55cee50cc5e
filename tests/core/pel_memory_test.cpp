// Pel buffers of 2 MiB and more start on a 2 MiB boundary (so that huge
// pages can back them) and hold no more memory than their pels need; the
// smaller ones are ordinary allocations.
#include "core/pel_memory.h"

#include <sys/mman.h>

#include <cstring>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace {

constexpr size_t kMiB = size_t{1} << 20;

// The process's resident KiB (/proc/self/statm counts pages).
long resident_kib() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * 4;
}

// Whether this kernel puts pages in on request (Linux 5.14 and later).
bool kernel_populates() {
#ifdef MADV_POPULATE_WRITE
  void* p = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return false;
  bool ok = madvise(p, 4096, MADV_POPULATE_WRITE) == 0;
  munmap(p, 4096);
  return ok;
#else
  return false;
#endif
}

// A buffer's pages are all in as soon as it is made (it is written in full
// at once, and a fault per page costs more than the pels' decoding), and no
// more than its pels need: a huge page over the tail would hold up to 2 MiB
// more.
TEST(Pel_memory, LargeBuffersStartOnAHugePageAndHoldOnlyWhatTheyUse) {
  const bool populates = kernel_populates();
  for (size_t bytes : {2 * kMiB, 2 * kMiB + kMiB / 2, 6 * kMiB + 123}) {
    SCOPED_TRACE(bytes);
    const long pels_kib = static_cast<long>((bytes + 4095) / 4096 * 4);
    const long before = resident_kib();
    void* p = pm::pel_memory_allocate(bytes);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % (2 * kMiB), 0u);
    const long at_once = resident_kib() - before;
    if (populates) {
      EXPECT_GE(at_once, pels_kib - 256) << "left to fault in page by page";
    }
    std::memset(p, 0x5a, bytes);
    EXPECT_EQ(static_cast<unsigned char*>(p)[bytes - 1], 0x5a);
    EXPECT_LE(resident_kib() - before, pels_kib + 256) << "resident beyond its pels";
    pm::pel_memory_free(p, bytes);
    EXPECT_LE(resident_kib() - before, 256) << "not given back";
  }
}

TEST(Pel_memory, PelsOfEverySizeKeepWhatIsWritten) {
  for (size_t count : {size_t{0}, size_t{1}, size_t{1000}, 2 * kMiB / 4 - 1, 2 * kMiB / 4 + 7}) {
    SCOPED_TRACE(count);
    pm::Pels pels(count);
    for (size_t i = 0; i < count; ++i) pels[i] = static_cast<uint32_t>(i * 2654435761u);
    pm::Pels copy = pels;
    pels.push_back(1);  // grows into a new buffer
    pels.pop_back();
    EXPECT_EQ(pels, copy);
  }
}

}  // namespace
