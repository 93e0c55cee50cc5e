// Message boxes and the two controls they use: push buttons and static text.
#pragma once

#include "pmwin.h"

namespace pm {

MRESULT EXPENTRY msgbox_proc(HWND, ULONG, MPARAM, MPARAM);
MRESULT EXPENTRY button_proc(HWND, ULONG, MPARAM, MPARAM);
MRESULT EXPENTRY static_proc(HWND, ULONG, MPARAM, MPARAM);

}  // namespace pm
