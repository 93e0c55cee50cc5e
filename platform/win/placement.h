// Where windows are and what lies at a point (placement.cpp).
#pragma once

#include "core/rect.h"
#include "pmwin.h"
#include "win/window.h"

namespace pm {

// The desktop's size, from the driver.
Rect desktop_rect();
// Where a window's (0, 0) lies in desktop coordinates.
POINTL window_origin_on_desktop(const Window& w);
// The deepest visible window at a point in `w`'s coordinates, or `w` itself.
Window* window_at(Window* w, POINTL pt);
// The topmost visible top-level window at a desktop point, or nullptr.
Window* top_level_at(POINTL pt);
// Moves and sizes a window, with the WM_SIZE and paint that follow.
void move_window(Window& w, const Rect& next);

}  // namespace pm
