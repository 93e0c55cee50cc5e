// Where a window's drawing lands: the surface of its top-level window, the
// window's origin in it, and the pels the window may touch (its visible part,
// less the children that lie on top of it). The window layer answers this
// (win/window_ps.h); the drawing layer only draws.
#pragma once

#include "core/rect.h"
#include "core/surface.h"

namespace pm {

struct Draw_target {
  Surface* surface = nullptr;
  int32_t ox = 0, oy = 0;  // window (0, 0) in surface coordinates
  Region clip;             // surface coordinates
};

}  // namespace pm
