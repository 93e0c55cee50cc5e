// Message boxes (msgbox.cpp): the procedure of their class.
#pragma once

#include "pmwin.h"

namespace pm {

MRESULT EXPENTRY msgbox_proc(HWND, ULONG, MPARAM, MPARAM);

}  // namespace pm
