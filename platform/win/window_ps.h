// A window's device context and presentation spaces, and where its drawing
// lands: the window layer answers that for the drawing layer, which only
// draws (gpi/ps.h), at every drawing call, since windows move and cover
// each other between calls.
#pragma once

#include "core/draw_target.h"
#include "pmtypes.h"

namespace pm {

// False when the window is not on a surface (hidden, destroyed, zero size).
bool window_draw_target(HWND hwnd, Draw_target& out);

// Tells the drawing layer to ask window_draw_target; once, at WinInitialize.
void serve_window_draw_targets();

}  // namespace pm
