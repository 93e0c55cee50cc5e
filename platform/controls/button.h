// Push buttons (WC_BUTTON) and static text (WC_STATIC), the two controls a
// message box is made of (button.cpp).
#pragma once

#include "pmwin.h"

namespace pm {

MRESULT EXPENTRY button_proc(HWND, ULONG, MPARAM, MPARAM);
MRESULT EXPENTRY static_proc(HWND, ULONG, MPARAM, MPARAM);

// A push button with this style bit is drawn as the default one (a dark
// outline): the button that Enter presses.
constexpr ULONG kButtonDefault = 0x0400;

// Lines of static text are this far apart.
int static_line_height();

}  // namespace pm
