/*
 * Drawing is widened to whole tiles by add() and turned back into rectangles by take(), which
 * clears the damage bits as it reads them. The spans narrow that search, and any_ skips it
 * altogether. The touched bits live apart from this: take() leaves them alone, and mark_clean() or
 * a resize wipes them.
 */
#include "tile_damage.h"

#include <algorithm>

namespace pm {

void Tile_damage::resize(int32_t w, int32_t h) {
  w_ = w;
  h_ = h;
  tw_ = (w + kTile - 1) / kTile;
  th_ = (h + kTile - 1) / kTile;
  tiles_.resize(tw_, th_);
  touched_.resize(tw_, th_);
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
    tiles_.set(tx0, tx1, ty);
    if (clean_token_) touched_.set(tx0, tx1, ty);
    span_first_[ty] = std::min(span_first_[ty], tx0);
    span_last_[ty] = std::max(span_last_[ty], tx1);
  });
  any_ = true;
}

void Tile_damage::touch(const Rect& r0) {
  const Rect r = r0.intersect(bounds());
  if (r.empty() || clean_token_ == 0) return;
  for_each_tile_row(r, [&](int32_t tx0, int32_t tx1, int32_t ty) { touched_.set(tx0, tx1, ty); });
}

uint64_t Tile_damage::mark_clean() {
  // One counter serves all objects, so no two calls return the same token, and counting from 1
  // leaves 0 to mean no mark.
  static uint64_t next_token = 0;
  touched_.resize(tw_, th_);
  clean_token_ = ++next_token;
  return clean_token_;
}

std::vector<Rect> Tile_damage::take() {
  std::vector<Rect> out;
  if (!any_) return out;
  for (int32_t ty = 0; ty < th_; ++ty) {
    const int32_t last = span_last_[ty];
    int32_t tx = span_first_[ty];
    span_first_[ty] = tw_;
    span_last_[ty] = 0;
    while (tx < last) {
      if (!tiles_.test(tx, ty)) {
        ++tx;
        continue;
      }
      const int32_t start = tx;
      while (tx < last && tiles_.test(tx, ty)) tiles_.reset(tx++, ty);
      const Rect r =
          Rect{start * kTile, ty * kTile, tx * kTile, (ty + 1) * kTile}.intersect(bounds());
      // Columns 2 to 4 set in tile rows 0 and 1 give {16, 0, 40, 8}, which then grows to {16, 0,
      // 40, 16}.
      if (!out.empty() && out.back().x0 == r.x0 && out.back().x1 == r.x1 && out.back().y1 == r.y0)
        out.back().y1 = r.y1;
      else out.push_back(r);
    }
  }
  any_ = false;
  return out;
}

}  // namespace pm
