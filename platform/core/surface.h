// The pels of one top-level window and what changed in them. Every drawing
// operation marks what it changed; a display driver presents only those
// parts. A surface is made of parts with one job each:
//   pel_rows.h     the pels, bottom row up
//   tile_damage.h  what changed, per tile, and what was written since a mark
//   tile_bits.h    a flag per tile, as bits (tile_damage.h, lent_pels.h)
//   xor_log.h      exclusive-or runs kept instead of applied (a second hand)
//   lent_pels.h    a large bitmap's pels held here in the bitmap's stead
//
// Map of platform/core/, what the window layer, the drawing layer and the
// drivers all use (start here):
//   surface.h/.cpp      this file: a window's pels and what changed in them
//   rect.h/.cpp         rectangles and regions in PM's coordinates
//   draw_target.h       where a window's drawing lands on its surface
//   fewer_rects.h/.cpp  changed parts regrouped into fewer requests to a display
//   standard_streams.h/.cpp  descriptors 0 to 2 opened on /dev/null when closed
//   utf8.h/.cpp         the one strict UTF-8 decoder of text, titles and keys
//   pel_memory.h/.cpp   pel buffers, large ones mapped with their pages in
//   local_zone.h/.cpp   the time zone read once, and again when it changes
//   display_give_up.h/.cpp  a display that stopped reading shut when a close cannot wait
//   png.h/.cpp          PNG files of surfaces: snapshots, reference images
//   drag_entry.h        one entry of a display's drag, from a driver to the window layer
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "lent_pels.h"
#include "pel_memory.h"
#include "pel_rows.h"
#include "rect.h"
#include "tile_damage.h"
#include "xor_log.h"

namespace pm {

class Surface {
 public:
  Surface() = default;
  Surface(int32_t w, int32_t h) { resize(w, h); }
  ~Surface() { hand_back_lent(); }
  // A copy holds nothing lent (see lent_pels.h); the surface moved from
  // hands back what was lent to it.
  Surface(const Surface& o) : rows_(o.rows_), damage_(o.damage_), xor_(o.xor_) {}
  Surface(Surface&& o) { *this = std::move(o); }
  Surface& operator=(const Surface& o);
  Surface& operator=(Surface&& o);

  int32_t width() const { return rows_.width(); }
  int32_t height() const { return rows_.height(); }
  Rect bounds() const { return {0, 0, width(), height()}; }

  // Resizing keeps the pels that still fit and marks everything changed.
  void resize(int32_t w, int32_t h, uint32_t fill = 0x00c0c0c0);

  // Every way to the pels applies the exclusive-or runs still pending first.
  // A writer through row() calls will_write() for what it will write, and
  // damage() for what it wrote.
  uint32_t* row(int32_t y) {
    settle();
    return rows_.row(y);
  }
  const uint32_t* row(int32_t y) const {
    settle();
    return rows_.row(y);
  }
  // The top row; the rows below it follow, width() pels apart.
  const uint32_t* top_down() const {
    settle();
    return rows_.data();
  }
  // The same memory, for telling one surface's pels from another's (and
  // for images that read it later, after settle()): no runs are applied.
  const uint32_t* memory() const { return rows_.data(); }
  uint32_t pel(int32_t x, int32_t y) const { return row(y)[x]; }
  void set_pel(int32_t x, int32_t y, uint32_t v) {
    will_write({x, y, x + 1, y + 1});
    row(y)[x] = v;
    damage_.touch({x, y, x + 1, y + 1});
  }
  const Pels& pels() const {
    settle();
    return rows_.pels();
  }
  void will_write(const Rect& r) const { lender_.before_write(rows_, r); }

  static constexpr int32_t kTile = Tile_damage::kTile;
  void damage(const Rect& r) { damage_.add(r); }
  void damage_all() { damage(bounds()); }
  bool damaged() const { return damage_.any() || !xor_.unsent().empty(); }
  // The changed parts as disjoint rectangles, clipped to the surface; then
  // forgets them. Exclusive-or runs count as changed tiles, unless
  // `xor_for_display` and there are no others: then they stay for the display
  // (xor_damage) and only tiles are given.
  std::vector<Rect> take_damage(bool xor_for_display = false);

  // Tiles written since the last call (tile_damage.h). A write through
  // row() counts when it marks damage, as every drawing operation does.
  uint64_t mark_clean() { return damage_.mark_clean(); }
  bool clean_since(uint64_t token) const { return damage_.clean_since(token); }
  bool touched(int32_t tx, int32_t ty) const { return damage_.touched(tx, ty); }

  // Exclusive-or of `value` on each pel of the disjoint rectangles `runs`
  // (inside bounds()), which the caller has not applied. One call is one
  // drawing operation; one that repeats the last one still pending with the
  // same value cancels it.
  void xor_runs(const std::vector<Rect>& runs, uint32_t value);
  // The exclusive-or runs since the last present, all of one value, for a
  // display that can apply them itself; empty when they went as tiles.
  const std::vector<Rect>& xor_damage() const { return xor_.unsent(); }
  uint32_t xor_value() const { return xor_.unsent_value(); }
  void forget_xor_damage() { xor_.clear_unsent(); }
  // Applies the pending exclusive-or runs to the pels.
  void settle() const {
    if (!xor_.pending().empty()) apply_pending();
  }

  // The pels of `area` (inside bounds()) lent by a picture that leaves them
  // here (lent_pels.h); one loan at a time, an earlier one is handed back.
  std::shared_ptr<Lent_pels> lend(const Rect& area);
  // The parts copied out of the lent area put back: it shows the picture
  // whole again, and what that changes is damage.
  void restore_lent();
  // The lent picture handed back whole; nothing is lent any more.
  void hand_back_lent();
  // Nothing is lent any more, and nothing handed back (the picture is gone).
  void end_loan() { lender_.end(); }

 private:
  void apply_pending() const;
  void xor_as_tiles();

  // Mutable so that applying pending runs, which changes nothing a reader
  // can see, works from const readers too.
  mutable Pel_rows rows_;
  mutable Tile_damage damage_;
  mutable Xor_log xor_;
  mutable Pel_lender lender_;
};

}  // namespace pm
