#include "tile_damage.h"

#include <algorithm>

namespace pm {

void Tile_damage::resize(int32_t w, int32_t h) {
  w_ = w;
  h_ = h;
  tw_ = (w + kTile - 1) / kTile;
  th_ = (h + kTile - 1) / kTile;
  tiles_.assign(static_cast<size_t>(tw_) * th_, 0);
  touched_.assign(static_cast<size_t>(tw_) * th_, 0);
  clean_token_ = 0;
  span_first_.assign(static_cast<size_t>(th_), tw_);
  span_last_.assign(static_cast<size_t>(th_), 0);
  any_ = false;
  add(bounds());
}

void Tile_damage::add(const Rect& r0) {
  const Rect r = r0.intersect(bounds());
  if (r.empty()) return;
  for_each_tile_row(r, [&](int32_t tx0, int32_t tx1, int32_t ty) {
    const size_t at = static_cast<size_t>(ty) * tw_ + tx0;
    std::fill_n(tiles_.begin() + at, tx1 - tx0, uint8_t{1});
    if (clean_token_) std::fill_n(touched_.begin() + at, tx1 - tx0, uint8_t{1});
    span_first_[ty] = std::min(span_first_[ty], tx0);
    span_last_[ty] = std::max(span_last_[ty], tx1);
  });
  any_ = true;
}

void Tile_damage::touch(const Rect& r0) {
  const Rect r = r0.intersect(bounds());
  if (r.empty() || clean_token_ == 0) return;
  for_each_tile_row(r, [&](int32_t tx0, int32_t tx1, int32_t ty) {
    std::fill_n(touched_.begin() + static_cast<size_t>(ty) * tw_ + tx0, tx1 - tx0, uint8_t{1});
  });
}

uint64_t Tile_damage::mark_clean() {
  static uint64_t next_token = 0;
  std::fill(touched_.begin(), touched_.end(), uint8_t{0});
  clean_token_ = ++next_token;
  return clean_token_;
}

std::vector<Rect> Tile_damage::take() {
  std::vector<Rect> out;
  if (!any_) return out;
  for (int32_t ty = 0; ty < th_; ++ty) {
    uint8_t* t = tiles_.data() + static_cast<size_t>(ty) * tw_;
    const int32_t last = span_last_[ty];
    int32_t tx = span_first_[ty];
    span_first_[ty] = tw_;
    span_last_[ty] = 0;
    while (tx < last) {
      if (!t[tx]) {
        ++tx;
        continue;
      }
      const int32_t start = tx;
      while (tx < last && t[tx]) t[tx++] = 0;
      const Rect r =
          Rect{start * kTile, ty * kTile, tx * kTile, (ty + 1) * kTile}.intersect(bounds());
      if (!out.empty() && out.back().x0 == r.x0 && out.back().x1 == r.x1 && out.back().y1 == r.y0)
        out.back().y1 = r.y1;
      else out.push_back(r);
    }
  }
  any_ = false;
  return out;
}

}  // namespace pm
