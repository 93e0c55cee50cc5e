// The frame's system menu (menu_system.cpp).
#pragma once

#include "pmwin.h"

namespace pm {

// Pops up the system menu of a frame below its system-menu button, made at
// first use; nothing for a window that is not a live frame.
void popup_system_menu(HWND frame);

}  // namespace pm
