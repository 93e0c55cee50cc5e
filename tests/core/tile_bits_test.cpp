// Runs of tiles set across the 64-bit words of a row read back as the same
// runs would in a plain array of flags, without touching the next row.
#include "core/tile_bits.h"

#include <vector>

#include <gtest/gtest.h>

namespace pm {
namespace {

TEST(Tile_bits, runs_across_words_read_back_as_set) {
  constexpr int32_t kWide = 200, kHigh = 3;  // four words a row, the last partly used
  const struct {
    int32_t tx0, tx1, ty;
  } runs[] = {{0, 1, 0}, {63, 65, 0}, {64, 128, 1}, {5, 199, 2}, {127, 200, 0}, {10, 10, 1}};
  Tile_bits bits;
  bits.resize(kWide, kHigh);
  std::vector<std::vector<bool>> want(kHigh, std::vector<bool>(kWide));
  for (const auto& r : runs) {
    bits.set(r.tx0, r.tx1, r.ty);
    for (int32_t x = r.tx0; x < r.tx1; ++x) want[r.ty][x] = true;
    for (int32_t y = 0; y < kHigh; ++y)
      for (int32_t x = 0; x < kWide; ++x)
        ASSERT_EQ(bits.test(x, y), want[y][x])
            << x << ", " << y << " after " << r.tx0 << "-" << r.tx1 << " of row " << r.ty;
  }
  bits.reset(64, 1);
  bits.reset(199, 2);
  EXPECT_FALSE(bits.test(64, 1));
  EXPECT_TRUE(bits.test(65, 1));
  EXPECT_TRUE(bits.test(63, 0));
  EXPECT_FALSE(bits.test(199, 2));
  EXPECT_TRUE(bits.test(198, 2));
  bits.resize(kWide, kHigh);  // a new size starts clear
  for (int32_t y = 0; y < kHigh; ++y)
    for (int32_t x = 0; x < kWide; ++x) EXPECT_FALSE(bits.test(x, y));
}

}  // namespace
}  // namespace pm
