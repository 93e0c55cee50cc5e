// The pels of one top-level window: 32-bit 0x00RRGGBB, addressed from the
// bottom row up, so that pel (x, y) is in PM's own coordinates, and kept in
// memory from the top row down, as displays want them, so that a driver can
// send rows straight from here. Every drawing operation marks what it
// changed; a display driver presents only those parts.
//
// Pels drawn in exclusive-or (a second hand) can be kept as rectangles
// instead: the display applies them itself, and the pels here are only
// changed when something reads or draws over them. A hand drawn again where
// it was cancels out without ever touching the pels, so a clock that is
// left alone walks no cold memory at all between its full repaints.
//
// Map of platform/core/, what the window layer, the drawing layer and the
// drivers all use (start here):
//   surface.h/.cpp      this file: a window's pels and what changed in them
//   rect.h/.cpp         rectangles and regions in PM's coordinates
//   draw_target.h       where a window's drawing lands on its surface
//   fewer_rects.h/.cpp  changed parts regrouped into fewer requests to a display
//   standard_streams.h/.cpp  descriptors 0 to 2 opened on /dev/null when closed
//   utf8.h/.cpp         the one strict UTF-8 decoder of text, titles and keys
//   pel_memory.h/.cpp   pel buffers, large ones on huge pages
//   local_zone.h/.cpp   the time zone read once, and again when it changes
#pragma once

#include <cstdint>
#include <vector>

#include "pel_memory.h"
#include "rect.h"

namespace pm {

class Surface {
 public:
  Surface() = default;
  Surface(int32_t w, int32_t h) { resize(w, h); }
  ~Surface();
  Surface(const Surface&) = default;
  Surface(Surface&&) = default;
  Surface& operator=(const Surface&) = default;
  Surface& operator=(Surface&&) = default;

  int32_t width() const { return w_; }
  int32_t height() const { return h_; }
  Rect bounds() const { return {0, 0, w_, h_}; }

  // Resizing keeps the pels that still fit and marks everything changed.
  void resize(int32_t w, int32_t h, uint32_t fill = 0x00c0c0c0);

  // Every way to the pels applies the exclusive-or runs still pending first.
  // A writer through row() calls will_write() for what it will write, and
  // damage() for what it wrote.
  uint32_t* row(int32_t y) {
    settle();
    return px_.data() + static_cast<size_t>(h_ - 1 - y) * w_;
  }
  const uint32_t* row(int32_t y) const {
    settle();
    return px_.data() + static_cast<size_t>(h_ - 1 - y) * w_;
  }
  // The top row; the rows below it follow, width() pels apart.
  const uint32_t* top_down() const {
    settle();
    return px_.data();
  }
  // The same memory, for telling one surface's pels from another's (and
  // for images that read it later, after settle()): no runs are applied.
  const uint32_t* memory() const {
    if (unfilled_) fill_now();
    return px_.data();
  }
  uint32_t pel(int32_t x, int32_t y) const { return row(y)[x]; }
  void set_pel(int32_t x, int32_t y, uint32_t v) {
    will_write({x, y, x + 1, y + 1});
    row(y)[x] = v;
    if (clean_token_) touch({x, y, x + 1, y + 1});
  }
  const Pels& pels() const {
    settle();
    return px_;
  }

  // Damage is kept per tile of kTile x kTile pels: small enough that a thin
  // diagonal line costs a few times its length, bounded however much is drawn.
  static constexpr int32_t kTile = 8;
  void damage(const Rect& r);
  void damage_all() { damage(bounds()); }
  bool damaged() const { return any_damage_ || !xor_sent_.empty(); }
  // The changed parts as disjoint rectangles (runs of tiles along a tile row),
  // clipped to the surface; then forgets them. Exclusive-or runs count as
  // changed tiles, unless `keep_xor` and there are no others: then they stay
  // for the display (xor_damage) and only tiles are given.
  std::vector<Rect> take_damage(bool keep_xor = false);

  // Tiles written since the last call, for a caller that knows what it
  // left there then (a dial drawn again at each minute needs to look only
  // where the hands have been): the token names this moment; touched()
  // holds, per tile (rows of tiles_wide()), whether anything was written
  // there since, valid while clean_since(token). A write through row()
  // counts when it marks damage, as every drawing operation does.
  uint64_t mark_clean();
  bool clean_since(uint64_t token) const { return token != 0 && token == clean_token_; }
  bool touched(int32_t tx, int32_t ty) const {
    return touched_[static_cast<size_t>(ty) * tw_ + tx] != 0;
  }

  // Exclusive-or of `value` on each pel of the disjoint rectangles `runs`
  // (inside bounds()), which the caller has not applied. One call is one
  // drawing operation; one that repeats the last one still pending with the
  // same value cancels it.
  void xor_runs(const std::vector<Rect>& runs, uint32_t value);
  // The exclusive-or runs since the last present, all of one value, for a
  // display that can apply them itself; empty when they went as tiles.
  const std::vector<Rect>& xor_damage() const { return xor_sent_; }
  uint32_t xor_value() const { return xor_sent_value_; }
  void forget_xor_damage() { xor_sent_.clear(); }
  // Applies the pending exclusive-or runs to the pels.
  void settle() const {
    if (unfilled_) fill_now();
    if (!pending_.empty()) apply_pending();
  }

  // Pels this surface alone holds for someone else: a bitmap drawn here
  // whole may let go of its own copy (a dial as large as its window would
  // otherwise be kept twice), and the surface then hands it each kept part
  // just before anything is written over it, and all of them before it
  // changes size or goes. Every writer of pels calls will_write() first.
  // Only a surface that stays where it is (a window's) is kept for anyone:
  // a copy or a move of a surface keeps nothing.
  class Keeper {
   public:
    // Part of the kept area is about to be written: what is there now
    // (stored_row) is the keeper's, and the surface holds it no longer.
    virtual void save(const Surface& s, const Rect& part) = 0;
    // The surface is about to change size or go: the keeper takes what it
    // needs and calls stop_keeping().
    virtual void lose(Surface& s) = 0;

   protected:
    ~Keeper() = default;
  };
  // Keeps `area` (inside bounds()) for `keeper`, one keeper at a time.
  void keep_for(Keeper* keeper, const Rect& area);
  // The tiles of `part`, written back by the keeper, are kept again.
  void keep_again(const Rect& part);
  void stop_keeping();
  void will_write(const Rect& r) const {
    if (kept_.keeper) save_kept(r);
  }
  // The pels as they are in memory, without the pending exclusive-or runs:
  // what a keeper reads, since a kept part has had nothing applied to it.
  const uint32_t* stored_row(int32_t y) const {
    return memory() + static_cast<size_t>(h_ - 1 - y) * w_;
  }

 private:
  // Runs kept before they go as tiles or get applied: enough for a few
  // long hands, few enough that applying them is never a burden.
  static constexpr size_t kMaxRuns = 8192;
  void apply_pending() const;
  void fill_now() const;
  void xor_as_tiles();

  int32_t w_ = 0, h_ = 0;
  int32_t tw_ = 0, th_ = 0;  // size in tiles
  // Mutable so that applying pending runs, which changes nothing a reader
  // can see, works from const readers too.
  mutable Pels px_;
  // A new surface gets its memory at the first use of its pels, not when
  // it is sized: a window is sized before it is shown, and the memory of a
  // large one is better touched once the window is on the screen.
  mutable bool unfilled_ = false;
  uint32_t fill_ = 0;
  std::vector<uint8_t> tiles_;
  // Per tile row, the span of tile columns that may hold damage (empty when
  // first >= last), so that taking the damage of a few lines on a large
  // surface visits only the tiles near them, not every tile.
  std::vector<int32_t> span_first_, span_last_;
  bool any_damage_ = false;
  mutable std::vector<uint8_t> touched_;  // per tile, since mark_clean()
  uint64_t clean_token_ = 0;      // 0: no mark holds
  void touch(const Rect& r) const;
  // Not yet applied to px_: operations of one value, each a range of runs.
  struct Op {
    size_t first, count;
  };
  mutable std::vector<Rect> pending_;
  mutable std::vector<Op> pending_ops_;
  uint32_t pending_value_ = 0;
  // Not yet presented, in the order drawn.
  std::vector<Rect> xor_sent_;
  uint32_t xor_sent_value_ = 0;

  // What is kept for a keeper: the area, and per tile whether its part of
  // the area is still the keeper's. Copies and moves start unkept.
  struct Kept {
    Keeper* keeper = nullptr;
    Rect area;
    std::vector<uint8_t> tiles;
    Kept() = default;
    Kept(const Kept&) {}
    Kept(Kept&&) noexcept {}
    Kept& operator=(const Kept&) { return *this; }
    Kept& operator=(Kept&&) noexcept { return *this; }
  };
  mutable Kept kept_;
  void save_kept(const Rect& r) const;
  void lose_kept();
};

}  // namespace pm
