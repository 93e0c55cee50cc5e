// One bit per tile of a surface, a row of tiles to whole 64-bit words: a
// flag per 8 x 8 tile costs a 3000-pel window 18 KB instead of 140 KB in
// bytes, and setting or clearing a run of tiles is a few word operations.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace pm {

class Tile_bits {
 public:
  void resize(int32_t tiles_wide, int32_t tiles_high) {
    per_row_ = (tiles_wide + 63) / 64;
    words_.assign(static_cast<size_t>(per_row_) * tiles_high, 0);
  }
  bool test(int32_t tx, int32_t ty) const { return (word(tx, ty) >> (tx & 63)) & 1; }
  void reset(int32_t tx, int32_t ty) { word(tx, ty) &= ~(uint64_t{1} << (tx & 63)); }
  // Tiles tx0 to tx1 (exclusive) of row ty set.
  void set(int32_t tx0, int32_t tx1, int32_t ty) {
    uint64_t* row = words_.data() + static_cast<size_t>(ty) * per_row_;
    while (tx0 < tx1) {
      const int32_t bit = tx0 & 63, n = std::min(tx1 - tx0, 64 - bit);
      row[tx0 >> 6] |= (n == 64 ? ~uint64_t{0} : ((uint64_t{1} << n) - 1) << bit);
      tx0 += n;
    }
  }

 private:
  uint64_t& word(int32_t tx, int32_t ty) {
    return words_[static_cast<size_t>(ty) * per_row_ + (tx >> 6)];
  }
  uint64_t word(int32_t tx, int32_t ty) const {
    return words_[static_cast<size_t>(ty) * per_row_ + (tx >> 6)];
  }

  int32_t per_row_ = 0;
  std::vector<uint64_t> words_;
};

}  // namespace pm
