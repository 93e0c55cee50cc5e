// The pels of one top-level window: 32-bit 0x00RRGGBB, addressed from the
// bottom row up, so that pel (x, y) is in PM's own coordinates, and kept in
// memory from the top row down, as displays want them, so that a driver can
// send rows straight from here. Every drawing operation marks what it
// changed; a display driver presents only those parts.
//
// Map of platform/core/, what the window layer, the drawing layer and the
// drivers all use (start here):
//   surface.h/.cpp      this file: a window's pels and what changed in them
//   rect.h/.cpp         rectangles and regions in PM's coordinates
//   draw_target.h       where a window's drawing lands on its surface
//   fewer_rects.h/.cpp  changed parts regrouped into fewer requests to a display
#pragma once

#include <cstdint>
#include <vector>

#include "rect.h"

namespace pm {

class Surface {
 public:
  Surface() = default;
  Surface(int32_t w, int32_t h) { resize(w, h); }

  int32_t width() const { return w_; }
  int32_t height() const { return h_; }
  Rect bounds() const { return {0, 0, w_, h_}; }

  // Resizing keeps the pels that still fit and marks everything changed.
  void resize(int32_t w, int32_t h, uint32_t fill = 0x00c0c0c0);

  uint32_t* row(int32_t y) { return px_.data() + static_cast<size_t>(h_ - 1 - y) * w_; }
  const uint32_t* row(int32_t y) const {
    return px_.data() + static_cast<size_t>(h_ - 1 - y) * w_;
  }
  // The top row; the rows below it follow, width() pels apart.
  const uint32_t* top_down() const { return px_.data(); }
  uint32_t pel(int32_t x, int32_t y) const { return row(y)[x]; }
  void set_pel(int32_t x, int32_t y, uint32_t v) { row(y)[x] = v; }
  const std::vector<uint32_t>& pels() const { return px_; }

  // Damage is kept per tile of kTile x kTile pels: small enough that a thin
  // diagonal line costs a few times its length, bounded however much is drawn.
  static constexpr int32_t kTile = 8;
  void damage(const Rect& r);
  void damage_all() { damage(bounds()); }
  bool damaged() const { return any_damage_; }
  // The changed parts as disjoint rectangles (runs of tiles along a tile row),
  // clipped to the surface; then forgets them.
  std::vector<Rect> take_damage();

 private:
  int32_t w_ = 0, h_ = 0;
  int32_t tw_ = 0, th_ = 0;  // size in tiles
  std::vector<uint32_t> px_;
  std::vector<uint8_t> tiles_;
  // Per tile row, the span of tile columns that may hold damage (empty when
  // first >= last), so that taking the damage of a few lines on a large
  // surface visits only the tiles near them, not every tile.
  std::vector<int32_t> span_first_, span_last_;
  bool any_damage_ = false;
};

}  // namespace pm
