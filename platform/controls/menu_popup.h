// Popup menus (menu_popup.cpp): WinPopupMenu's tracking and what the rest of
// the layer asks of it.
#pragma once

namespace pm {

// Whether a popup menu is up (input goes to it).
bool menu_is_up();

}  // namespace pm
