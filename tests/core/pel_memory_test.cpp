// Pel buffers of 2 MiB and more are mapped on their own, with all their
// pages put in at once, and hold no more memory than their pels need; the
// smaller ones are ordinary allocations.
#include "core/pel_memory.h"

#include <sys/mman.h>

#include <cstring>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "core/pel_rows.h"
#include "pel_workers.h"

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
// more than its pels need. A large one's pages are put in by several
// threads, a band each, and all of them must still be there.
TEST(Pel_memory, LargeBuffersHaveTheirPagesAtOnceAndHoldOnlyWhatTheyUse) {
  const bool populates = kernel_populates();
  pm::pel_memory_drop_spare();  // one an earlier test left would go in the count
  for (size_t bytes : {2 * kMiB, 2 * kMiB + kMiB / 2, 6 * kMiB + 123, 26 * kMiB + 4097}) {
    SCOPED_TRACE(bytes);
    const long pels_kib = static_cast<long>((bytes + 4095) / 4096 * 4);
    const long before = resident_kib();
    void* p = pm::pel_memory_allocate(bytes);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 4096, 0u);
    const long at_once = resident_kib() - before;
    if (populates) {
      EXPECT_GE(at_once, pels_kib - 256) << "left to fault in page by page";
    }
    std::memset(p, 0x5a, bytes);
    EXPECT_EQ(static_cast<unsigned char*>(p)[bytes - 1], 0x5a);
    EXPECT_LE(resident_kib() - before, pels_kib + 256) << "resident beyond its pels";
    pm::pel_memory_free(p, bytes);
    pm::pel_memory_drop_spare();
    EXPECT_LE(resident_kib() - before, 256) << "not given back";
  }
}

// The last large block freed serves the next lasting buffer that fits in
// it, pages and all, and only until it is let go: one that does not fit,
// a brief block, or the drop gives it back. On one thread, so that only the
// blocks are counted (a checker keeps memory for each thread that ran).
TEST(Pel_memory, AFreedBlockServesTheNextBufferThatFits) {
  const vorn_test::Pel_workers one(1);
  const struct {
    const char* what;
    size_t freed, next;
    pm::Pel_use freed_use;
    bool reused;
  } cases[] = {
      {"a smaller buffer", 8 * kMiB, 5 * kMiB + 100, pm::Pel_use::lasting, true},
      {"the same size", 4 * kMiB, 4 * kMiB, pm::Pel_use::lasting, true},
      {"a file's brief block", 6 * kMiB + 7, 6 * kMiB, pm::Pel_use::brief, true},
      {"a larger buffer", 2 * kMiB, 3 * kMiB, pm::Pel_use::lasting, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const long before = resident_kib();
    void* old = pm::pel_memory_allocate(c.freed, c.freed_use);
    std::memset(old, 0x11, c.freed);
    pm::pel_memory_free(old, c.freed, c.freed_use);
    void* p = pm::pel_memory_allocate(c.next);
    // The spare's pages hold what was written there; fresh ones are clear.
    EXPECT_EQ(static_cast<unsigned char*>(p)[0], c.reused ? 0x11 : 0);
    if (c.reused) {
      EXPECT_EQ(p, old);
    }
    std::memset(p, 0x5a, c.next);
    EXPECT_LE(resident_kib() - before, static_cast<long>(c.next / 1024) + 256)
        << "the rest of the freed block is still held";
    pm::pel_memory_free(p, c.next);
    pm::pel_memory_drop_spare();
    EXPECT_LE(resident_kib() - before, 256) << "not given back";
  }
  // A brief block never takes the spare: a program's block starts cleared.
  void* kept = pm::pel_memory_allocate(4 * kMiB);
  std::memset(kept, 0x22, 4 * kMiB);
  pm::pel_memory_free(kept, 4 * kMiB);
  auto* brief = static_cast<unsigned char*>(pm::pel_memory_allocate(2 * kMiB, pm::Pel_use::brief));
  EXPECT_EQ(brief[0], 0);
  EXPECT_EQ(brief[2 * kMiB - 1], 0);
  pm::pel_memory_free(brief, 2 * kMiB, pm::Pel_use::brief);
  pm::pel_memory_drop_spare();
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

// Pels sized without a value are left for their writer; a surface's first
// fill is one, on several threads for a large one, and must cover memory
// that held other pels.
TEST(Pel_memory, AFirstFillCoversWhatTheMemoryHeld) {
  for (int workers : {1, 8}) {
    SCOPED_TRACE(workers);
    const vorn_test::Pel_workers w(workers);
    constexpr int32_t kW = 1501, kH = 1203;
    const uint32_t* held = nullptr;
    {
      pm::Pels before(static_cast<size_t>(kW) * kH, 0xa5a5a5a5);
      held = before.data();
    }
    pm::Pel_rows rows;
    rows.resize(kW, kH, 0x00123456);
    EXPECT_EQ(rows.data(), held) << "the freed block was not reused";
    size_t other = 0;
    for (uint32_t p : rows.pels()) other += p != 0x00123456;
    EXPECT_EQ(other, 0u);
    pm::pel_memory_drop_spare();
  }
}

}  // namespace
