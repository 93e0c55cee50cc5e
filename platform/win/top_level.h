// Top-level windows and their native windows (top_level.cpp). The window
// layer and the controls reach the display driver for a native window only
// through these.
#pragma once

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

// What the user or the program asks of a frame's native window: a move or
// resize started at `pt` (desktop coordinates), iconifying, the manager's
// maximised state, and all pointer and keyboard input while `on` (menus,
// tracking).
void top_level_begin_move(Window& w, Move_edge edge, POINTL pt);
void top_level_minimize(Window& w);
void top_level_set_maximized(Window& w, bool on);
void top_level_grab(Window& w, bool on);

}  // namespace pm
