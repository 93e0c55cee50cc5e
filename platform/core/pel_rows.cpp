#include "pel_rows.h"

#include <algorithm>
#include <cstring>

#include "pel_bands.h"

namespace pm {

void Pel_rows::resize(int32_t w, int32_t h, uint32_t fill) {
  if (w_ == 0 || h_ == 0 || (unfilled_ && fill == fill_)) {
    // Nothing to keep, or only the fill: the memory can wait.
    px_ = {};
    unfilled_ = true;
    fill_ = fill;
  } else {
    Pels next(static_cast<size_t>(w) * h, fill);
    for (int32_t y = 0; y < std::min(h, h_); ++y)
      std::copy_n(row(y), std::min(w, w_), next.data() + static_cast<size_t>(h - 1 - y) * w);
    px_.swap(next);
    unfilled_ = false;
  }
  w_ = w;
  h_ = h;
}

void Pel_rows::fill_now() const {
  // A large window's fill is shared over threads, a band of rows each.
  px_.resize(static_cast<size_t>(w_) * h_);
  uint32_t* pels = px_.data();
  const int32_t w = w_;
  const uint32_t fill = fill_;
  for_bands(h_, static_cast<uint64_t>(w), [pels, w, fill](int64_t first, int64_t end) {
    std::fill(pels + first * w, pels + end * w, fill);
  });
  unfilled_ = false;
}

Pel_difference pel_difference(const uint32_t* a, const uint32_t* b, int32_t n) {
  int32_t i = 0;
  while (i + 8 <= n && std::memcmp(a + i, b + i, 8 * sizeof(uint32_t)) == 0) i += 8;
  while (i < n && a[i] == b[i]) ++i;
  if (i == n) return {n, n};
  int32_t e = n;
  while (e - 8 > i && std::memcmp(a + e - 8, b + e - 8, 8 * sizeof(uint32_t)) == 0) e -= 8;
  while (a[e - 1] == b[e - 1]) --e;
  return {i, e};
}

}  // namespace pm
