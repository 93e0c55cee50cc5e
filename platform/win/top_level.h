// Top-level windows and their native windows (top_level.cpp), and the sizes
// and places they may take (screen_bounds.cpp). The window layer and the
// controls reach the display driver for a native window only through these.
#pragma once

#include <cstdint>

#include "core/rect.h"
#include "drivers/driver.h"
#include "win/window.h"

namespace pm {

void top_level_shown(Window& w, bool visible);
void top_level_placed(Window& w);
// Moves a top-level window to where its native window now is, as the
// driver reported, without placing the native window again.
void top_level_follow_native(Window& w, const Rect& rect);
void top_level_destroyed(Window& w);
void top_level_retitle(Window& w);
Window* top_level_for_native(Native n);
void present_all();
// Brings a top-level window to the top of the desktop's children.
void raise_top_level(Window& w);
// Sizes and places a top-level window may take (screen_bounds.cpp): a
// rectangle from numbers that may not fit 32 bits; a top-level rectangle
// of a size the memory can hold, where the display can place it, and, when
// a user or another program asks for it, no smaller than the frame's
// minimum; and telling the driver that minimum.
Rect saturated_rect(int64_t x, int64_t y, int64_t cx, int64_t cy);
// After the monitors changed: every shown frame they no longer show whole
// goes onto the nearest one (monitor_follow.cpp).
void keep_frames_on_monitors();
Rect bound_top_level(const Window& w, const Rect& r, bool from_outside = false);
// The monitor that holds most of `r`, else the one nearest to it.
Rect monitor_of(const Rect& r);
void tell_min_size(Window& w);

// What the user or the program asks of a frame's native window: a move or
// resize started at `pt` (desktop coordinates), iconifying, the manager's
// maximised state, and all pointer and keyboard input while `on` (menus,
// tracking).
void top_level_begin_move(Window& w, Move_edge edge, POINTL pt);
void top_level_minimize(Window& w);
void top_level_set_maximized(Window& w, bool on);
void top_level_grab(Window& w, bool on);

}  // namespace pm
