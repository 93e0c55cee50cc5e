// Menus: windows of class WC_MENU made from a menu template (WinLoadMenu),
// shown as popups (WinPopupMenu), answering the MM_* messages, and posting
// the chosen item to their owner as WM_COMMAND.
#pragma once

#include "pmwin.h"

namespace pm {

MRESULT EXPENTRY menu_proc(HWND, ULONG, MPARAM, MPARAM);

// A menu made from items given directly (used for the frame's system menu).
struct Menu_item_spec {
  const char* text;  // nullptr for a separator
  USHORT id;
  USHORT attributes;
};
HWND create_menu(HWND owner, const Menu_item_spec* items, int count);

// Gives a menu whose items changed while it was hidden the size they call
// for, keeping its top-left corner: the menu class's take_pending_size, which the
// window layer calls before it shows, moves or reports the size of a window
// marked size_pending.
void take_pending_menu_size(HWND menu);

}  // namespace pm
