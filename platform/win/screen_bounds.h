// Sizes and places a top-level window may take (screen_bounds.cpp).
#pragma once

#include <cstdint>

#include "core/rect.h"
#include "win/window.h"

namespace pm {

// A rectangle from numbers that may not fit 32 bits.
Rect saturated_rect(int64_t x, int64_t y, int64_t cx, int64_t cy);
// A top-level rectangle of a size the memory can hold, where the display
// can place it, and, when a user or another program asks for it
// (`from_outside`), no smaller than the frame's minimum.
Rect bound_top_level(const Window& w, const Rect& r, bool from_outside = false);
// The monitor that holds most of `r`, else the one nearest to it.
Rect monitor_of(const Rect& r);
// Tells the driver the frame's minimum.
void tell_min_size(Window& w);

}  // namespace pm
