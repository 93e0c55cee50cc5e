// Inside the bitmap calls: what a bitmap handle names, shared by the handle
// table and API (bitmap.cpp), drawing (bitmap_draw.cpp) and the dial a
// window holds (held_dial.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/draw_target.h"
#include "core/lent_pels.h"
#include "gpi/dib_decode.h"
#include "pmtypes.h"

namespace pm {

// A stretched draw's scaled pels, cached for the last size asked: a clock
// repaints its whole dial at one size over and over, and filtering is the
// expensive part. Scaled straight onto a window that shows all of them, they
// are held by its surface (held_dial.cpp) and `pels` stays empty.
struct Scaled {
  Rect src;
  int32_t w = 0, h = 0;
  uint64_t made = 0;  // the scale count when made; 0: none kept
  Pels pels;
};

// The last copy of some of a bitmap's pels (its own, or the scaled ones
// made at `made`) drawn whole and unclipped: where it went, and the
// surface's token from then. Drawing the same pels to the same place again
// need only look at the tiles written since.
struct Whole_copy {
  const Surface* surface = nullptr;
  Rect where;
  int64_t x = 0, y = 0;  // where the pels' corner went, maybe off the surface
  uint64_t made = 0;     // 0: the bitmap's own pels
  uint64_t token = 0;
};

struct Bitmap {
  Image image;    // no pels while lent to a surface
  Scaled scaled;  // empty until the first stretched draw
  Whole_copy last_whole;
  std::shared_ptr<Lent_pels> lent;  // see held_dial.cpp
  uint64_t lent_made = 0;           // which pels are lent, as Whole_copy::made

  Bitmap() = default;
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;
  ~Bitmap();  // a surface still holding its pels lets them go
};

Bitmap* find_bitmap(HBITMAP hbm);
// How many times a stretched draw has filtered a bitmap to a new size.
uint64_t& scale_count();

// Copies w x h pels (rows `stride` apart) to the window at (x, y), inside
// the target's clip, and marks only what changed. With `last`, a copy of
// the same pels (`made` as in Whole_copy) to the same place as the last one
// compares only the tiles written since. True when, with `last`, all of the
// pels went onto the surface, unclipped.
bool blit(const Draw_target& t, int64_t x, int64_t y, const uint32_t* src, int32_t w, int32_t h,
          size_t stride, Whole_copy* last = nullptr, uint64_t made = 0);
// Whether the clip lets all of r through.
bool clip_holds(const Draw_target& t, const Rect& r);

// All of a bitmap at its own size with its corner at (x, y) (held_dial.cpp).
void draw_own(const Draw_target& t, Bitmap& bm, int64_t x, int64_t y);
// A bitmap's own pels, taken back from a surface that holds them.
Image& pels_of(Bitmap& bm);
// The scaled pels kept in `c`, taken back from a surface that holds them.
Pels& scaled_pels(Bitmap& bm);
// The scaled copy given up (another size is drawn): a surface holding it
// keeps what it shows, no longer lent, and hands nothing back.
void forget_scaled(Bitmap& bm);
// Where the pels `made` (as in Whole_copy) are held by the target's surface
// with their corner at (x, y) in the window and the clip lets all of them
// through: what was drawn over them is put back, and true. Otherwise any
// pels of the bitmap a surface holds come back first, and false.
bool draw_held(const Draw_target& t, Bitmap& bm, int64_t x, int64_t y, uint64_t made);
// Whether pels drawn whole at `area` are many enough to lend.
bool worth_lending(const Rect& area);
// The pels `made` that were just drawn whole at `area` (on the surface)
// are held by the surface from now on, if large enough to be worth it;
// `pels` is where the bitmap kept them (emptied then).
void lend_drawn(const Draw_target& t, Bitmap& bm, const Rect& area, uint64_t made, Pels& pels);

}  // namespace pm
