// What changed on a surface, kept per tile of kTile x kTile pels: small
// enough that a thin diagonal line costs a few times its length, bounded
// however much is drawn. Beside it, the tiles written since a caller's mark,
// for one that knows what it left there then (a dial drawn again at each
// minute needs to look only where the hands have been).
#pragma once

#include <cstdint>
#include <vector>

#include "rect.h"
#include "tile_bits.h"

namespace pm {

class Tile_damage {
 public:
  static constexpr int32_t kTile = 8;

  // A new size: everything is damaged, no mark holds.
  void resize(int32_t w, int32_t h);
  int32_t tiles_wide() const { return tw_; }

  // Marks r (clipped to the surface) changed, and written since the mark.
  void add(const Rect& r);
  bool any() const { return any_; }
  // The changed parts as disjoint rectangles (runs of tiles along a tile
  // row, joined with the run below when they span the same columns),
  // clipped to the surface; then forgets them.
  std::vector<Rect> take();

  // The token names this moment; touched() holds, per tile, whether
  // anything was written there since, valid while clean_since(token).
  uint64_t mark_clean();
  bool clean_since(uint64_t token) const { return token != 0 && token == clean_token_; }
  bool touched(int32_t tx, int32_t ty) const { return touched_.test(tx, ty); }
  // Written, without being damage (pels the display already has).
  void touch(const Rect& r);

 private:
  Rect bounds() const { return {0, 0, w_, h_}; }

  int32_t w_ = 0, h_ = 0;
  int32_t tw_ = 0, th_ = 0;  // size in tiles
  Tile_bits tiles_;
  // Per tile row, the span of tile columns that may hold damage (empty when
  // first >= last), so that taking the damage of a few lines on a large
  // surface visits only the tiles near them, not every tile.
  std::vector<int32_t> span_first_, span_last_;
  bool any_ = false;
  Tile_bits touched_;
  uint64_t clean_token_ = 0;  // 0: no mark holds
};

// Calls f(tx0, tx1, ty) for each row of tiles that r (not empty, inside the
// surface) covers, tx1 exclusive.
template <typename F>
void for_each_tile_row(const Rect& r, F f) {
  constexpr int32_t k = Tile_damage::kTile;
  const int32_t tx0 = r.x0 / k, tx1 = (r.x1 - 1) / k + 1;
  for (int32_t ty = r.y0 / k; ty <= (r.y1 - 1) / k; ++ty) f(tx0, tx1, ty);
}

}  // namespace pm
