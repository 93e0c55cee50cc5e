// DosAllocMem and DosFreeMem: blocks of every size are usable whole and go
// back once, those of 1 MiB and more mapped on their own, from a page's
// boundary; bad requests and addresses that are not blocks are refused.
#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

#include <os2.h>

namespace {

constexpr ULONG kAsked = PAG_READ | PAG_WRITE | PAG_COMMIT;

TEST(Dos_memory, BlocksOfEverySizeAreWholeAndFreedOnce) {
  constexpr ULONG kMiB = 1UL << 20;
  const ULONG sizes[] = {1, 4095, 4096, kMiB - 1, kMiB, 2 * kMiB - 1, 2 * kMiB, 5 * kMiB + 3};
  for (ULONG size : sizes) {
    PVOID p = nullptr;
    ASSERT_EQ(DosAllocMem(&p, size, kAsked), NO_ERROR) << size;
    ASSERT_NE(p, nullptr);
    if (size >= kMiB) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 4096, 0u) << size;
    }
    auto* bytes = static_cast<uint8_t*>(p);
    std::memset(bytes, 0xa5, size);
    EXPECT_EQ(bytes[0], 0xa5);
    EXPECT_EQ(bytes[size - 1], 0xa5);
    EXPECT_EQ(DosFreeMem(p), NO_ERROR) << size;
    EXPECT_EQ(DosFreeMem(p), ERROR_INVALID_ADDRESS) << size;
  }
}

TEST(Dos_memory, BadRequestsAreRefused) {
  const struct {
    const char* what;
    ULONG size, flags;
  } cases[] = {
      {"no bytes", 0, kAsked},
      {"not committed", 4096, PAG_READ | PAG_WRITE},
      {"executable", 4096, kAsked | 0x4},
      {"guard pages", 4096, kAsked | 0x8},
  };
  for (const auto& c : cases) {
    PVOID p = reinterpret_cast<PVOID>(uintptr_t{1});
    EXPECT_EQ(DosAllocMem(&p, c.size, c.flags), ERROR_INVALID_PARAMETER) << c.what;
    EXPECT_EQ(p, reinterpret_cast<PVOID>(uintptr_t{1})) << c.what;
  }
  EXPECT_EQ(DosAllocMem(nullptr, 4096, kAsked), ERROR_INVALID_PARAMETER);
  int on_stack = 0;
  EXPECT_EQ(DosFreeMem(&on_stack), ERROR_INVALID_ADDRESS);
  EXPECT_EQ(DosFreeMem(nullptr), ERROR_INVALID_ADDRESS);
}

}  // namespace
