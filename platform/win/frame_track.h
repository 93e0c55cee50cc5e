// Move and Size from a frame's system menu (frame_track.cpp).
#pragma once

#include "pmwin.h"

namespace pm {

// The frame follows the arrow keys and the pointer until Return, a click or
// Escape.
void frame_track_with_keyboard(HWND frame, bool size);
// Takes the frame's input while the tracking runs; true when it took it.
bool frame_track_input(HWND frame, ULONG msg, MPARAM mp1, MPARAM mp2);

}  // namespace pm
