// The procedures of a frame's controls (frame_controls.cpp): title bar,
// system-menu button, minimise and maximise buttons.
#pragma once

#include "pmwin.h"

namespace pm {

MRESULT EXPENTRY titlebar_proc(HWND, ULONG, MPARAM, MPARAM);
MRESULT EXPENTRY sysmenu_proc(HWND, ULONG, MPARAM, MPARAM);
MRESULT EXPENTRY minmax_proc(HWND, ULONG, MPARAM, MPARAM);

}  // namespace pm
