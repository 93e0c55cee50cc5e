// Update regions inside the layer (paint.cpp).
#pragma once

#include "core/rect.h"
#include "win/window.h"

namespace pm {

void invalidate(Window& w, const Region& r, bool children);
// The first showing window with something to paint, or only `filter` when set.
Window* next_window_to_paint(HWND filter);

}  // namespace pm
