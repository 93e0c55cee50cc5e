// The pels of a surface: 32-bit 0x00RRGGBB, addressed from the bottom row up,
// so that pel (x, y) is in PM's own coordinates, and kept in memory from the
// top row down, as displays want them, so that a driver can send rows
// straight from here.
#pragma once

#include <cstdint>

#include "pel_memory.h"

namespace pm {

class Pel_rows {
 public:
  int32_t width() const { return w_; }
  int32_t height() const { return h_; }

  // Keeps the pels that still fit; new ones are `fill`.
  void resize(int32_t w, int32_t h, uint32_t fill);

  uint32_t* row(int32_t y) { return data_mut() + static_cast<size_t>(h_ - 1 - y) * w_; }
  const uint32_t* row(int32_t y) const { return data() + static_cast<size_t>(h_ - 1 - y) * w_; }
  // The top row; the rows below it follow, width() pels apart.
  const uint32_t* data() const {
    if (unfilled_) fill_now();
    return px_.data();
  }
  const Pels& pels() const {
    if (unfilled_) fill_now();
    return px_;
  }

 private:
  uint32_t* data_mut() {
    if (unfilled_) fill_now();
    return px_.data();
  }
  void fill_now() const;

  int32_t w_ = 0, h_ = 0;
  // The memory comes at the first use of the pels, not when they are sized:
  // a window is sized before it is shown, and the memory of a large one is
  // better touched once the window is on the screen. Mutable so that the
  // first reader can fill it.
  mutable Pels px_;
  mutable bool unfilled_ = false;
  uint32_t fill_ = 0;
};

// Where n pels at a and b differ: from `first` (n when they are the same) to
// `end`, exclusive. A dial drawn again over itself differs in a few pels of
// a row, so the equal ends are skipped eight pels at a time.
struct Pel_difference {
  int32_t first = 0, end = 0;
  bool none(int32_t n) const { return first == n; }
};
Pel_difference pel_difference(const uint32_t* a, const uint32_t* b, int32_t n);

}  // namespace pm
