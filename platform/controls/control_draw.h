// What the controls' drawing shares beyond gpi/control_painter.h (the
// panels, bevels and text that the frame's border is drawn with too): a
// window's own rectangle and a title cut to fit.
//
// Map of platform/controls/, the controls the layer draws on the windows of
// platform/win/ (start with menu.h and msgbox.h, the two a program calls):
//   control_draw.cpp/.h   what the controls' drawing shares (this file)
//   builtin_classes.cpp   WinInitialize and the built-in classes it gives the window layer
//   frame_controls.cpp/.h title bar, system-menu button, min/max buttons
//   button.cpp/.h         push buttons and static text
//   menu.cpp/.h           the menu window (WC_MENU), its items and MM_* messages
//   menu_items.h          what the menu files share
//   menu_draw.cpp         a menu's layout and painting
//   menu_popup.cpp        popup menus: WinPopupMenu, tracking, choosing
//   menu_system.cpp/.h    the frame's system menu
//   msgbox.cpp/.h         message boxes (WinMessageBox)
//   msgbox_icons.cpp/.h   the icons of message boxes
//   text_wrap.cpp/.h      breaking a message box's text into lines
#pragma once

#include <string>

#include "core/rect.h"
#include "gpi/control_painter.h"
#include "pmwin.h"
#include "win/ui_scale.h"

namespace pm {

// `s` as it fits in `width` pels: whole, or its end behind an ellipsis, so
// that a long title still shows the file name it ends with; cut between the
// characters a reader sees, and reading in the whole text's direction.
std::string cut_front_to_fit(const std::string& s, int width, bool bold);

// A window's own rectangle, (0, 0) to its size.
Rect window_rect(HWND hwnd);

}  // namespace pm
