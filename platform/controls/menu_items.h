// What the menu files share: the items a menu window holds, their layout on
// the menu, and the state of a menu while it is popped up.
//   menu.cpp         the WC_MENU procedure, the MM_* messages, WinLoadMenu
//   menu_draw.cpp    layout and painting
//   menu_popup.cpp   WinPopupMenu: placement, pointer and keys, dismissal
//   menu_system.cpp  the frame's system menu
#pragma once

#include <string>
#include <vector>

#include "core/rect.h"
#include "pmwin.h"

namespace pm {

struct Menu_item {
  USHORT style = MIS_TEXT;
  USHORT attributes = 0;
  USHORT id = 0;
  HWND submenu = 0;
  ULONG handle = 0;
  std::string text;
};

struct Menu_layout {
  int width = 0, height = 0;
  std::vector<Rect> items;  // menu window coordinates, by position
};

struct Menu_data {
  std::vector<Menu_item> items;
  // A system menu sends its choice to this frame as WM_SYSCOMMAND.
  HWND system_for = 0;

  Menu_layout layout;
  bool layout_valid = false;

  // While popped up.
  bool up = false;
  ULONG popup_flags = 0;
  HWND focus_before = 0;
  // A button release chooses only after a press while the menu is up (or
  // when the caller said the button was already down), so the release of
  // the click that opened the menu chooses nothing.
  bool pressed[3] = {false, false, false};
};

// The data of a menu window, or nullptr when `menu` is not one.
Menu_data* menu_data(HWND menu);

// An item that can be chosen: text, not disabled.
bool item_choosable(const Menu_item& item);
// Position of the highlighted item, or -1.
int hilited_position(const Menu_data& m);
// Highlights the item at `pos` (-1: none) and repaints what changed.
void set_hilite(HWND menu, Menu_data& m, int pos);

// Layout and painting (menu_draw.cpp).
const Menu_layout& menu_layout(Menu_data& m);
// The item under a point in menu window coordinates, or -1.
int item_at(Menu_data& m, POINTL pt);
void paint_menu(HWND menu, Menu_data& m);
// The rectangle of the item at `pos` in the menu's window coordinates (for
// callers that need to know where an item is drawn, and tests).
bool menu_item_rect(HWND menu, int pos, Rect& out);

// Popped-up menus (menu_popup.cpp).
// Pointer, key and focus messages of a menu window; returns the result.
MRESULT menu_input(HWND menu, Menu_data& m, ULONG msg, MPARAM mp1, MPARAM mp2);
// Takes a popped-up menu down; when `chosen` is an item position, that
// item's command goes to the owner.
void dismiss_menu(HWND menu, int chosen, bool by_pointer);
// A menu window is going away.
void menu_destroyed(HWND menu, Menu_data& m);

// The system menu that belongs to `frame`, or 0 (menu_system.cpp uses this).
HWND find_system_menu(HWND frame);
void mark_system_menu(HWND menu, HWND frame);

}  // namespace pm
