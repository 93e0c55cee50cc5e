// Raster operations on a draw target. Coordinates are the window's own
// (origin bottom-left); colours are 0x00RRGGBB; mixes are FM_* values. Every
// operation touches each pel at most once, so FM_XOR drawn twice restores
// what was there, and marks what it changed on the surface.
#pragma once

#include <cstdint>
#include <vector>

#include "core/draw_target.h"
#include "pmgpi.h"

namespace pm::raster {

// Combines `src` into `dst` by `mix`.
uint32_t apply_mix(uint32_t dst, uint32_t src, LONG mix);

// Fills the pels x0 <= x < x1, y0 <= y < y1.
void fill_rect(const Draw_target& t, const Rect& r, uint32_t color, LONG mix);

// The last line drawn in exclusive-or as runs, for whoever draws lines one
// after another (a presentation space holds one): the runs depend only on
// the end points, the width and the clip, and a second hand is erased by
// drawing the line of a second before again, which then needs no walk.
struct Xor_line_memo {
  bool valid = false;
  int64_t ax = 0, ay = 0, bx = 0, by = 0, width = 0;  // surface coordinates
  std::vector<Rect> clips;                            // the clip rectangles, cut to the surface
  std::vector<Rect> runs;
};

// A straight line from a to b, both end points included, `width` pels wide
// (1 for LINEWIDTH_NORMAL, 2 for LINEWIDTH_THICK, and so on). With `memo`,
// an exclusive-or line that repeats the one cached there reuses its runs.
void line(const Draw_target& t, POINTL a, POINTL b, int width, uint32_t color, LONG mix,
          Xor_line_memo* memo = nullptr);

}  // namespace pm::raster
