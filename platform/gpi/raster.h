// Raster operations on a draw target. Coordinates are the window's own
// (origin bottom-left); colours are 0x00RRGGBB; mixes are FM_* values. Every
// operation touches each pel at most once, so FM_XOR drawn twice restores
// what was there, and marks what it changed on the surface.
#pragma once


#include "core/draw_target.h"
#include "pmgpi.h"

namespace pm::raster {

// Combines `src` into `dst` by `mix`.
uint32_t apply_mix(uint32_t dst, uint32_t src, LONG mix);

// Fills the pels x0 <= x < x1, y0 <= y < y1.
void fill_rect(const Draw_target& t, const Rect& r, uint32_t color, LONG mix);

// A straight line from a to b, both end points included, `width` pels wide
// (1 for LINEWIDTH_NORMAL, 2 for LINEWIDTH_THICK, and so on).
void line(const Draw_target& t, POINTL a, POINTL b, int width, uint32_t color, LONG mix);

}  // namespace pm::raster
