// The frame's system menu: Restore, Move, Size, Minimize, Maximize and Close,
// enabled by the frame's state and popped up below its system-menu button.
// One menu per frame, owned by it (so it goes with the frame), made at first
// use; the choice reaches the frame as WM_SYSCOMMAND.
#include "controls/menu_system.h"

#include <iterator>

#include "controls/menu.h"
#include "controls/menu_items.h"
#include "win/classes.h"
#include "win/frame.h"
#include "win/window.h"

namespace pm {

namespace {

// clang-format off
const Menu_item_spec kSystemItems[] = {
    {"Restore", SC_RESTORE, 0},   {"Move", SC_MOVE, 0},         {"Size", SC_SIZE, 0},
    {"Minimize", SC_MINIMIZE, 0}, {"Maximize", SC_MAXIMIZE, 0}, {nullptr, 0xffff, MIA_DISABLED},
    {"Close\tAlt+F4", SC_CLOSE, 0},
};
// clang-format on

void enable(HWND menu, USHORT sc, bool on) {
  WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(sc, FALSE),
             MPFROM2SHORT(MIA_DISABLED, on ? 0 : MIA_DISABLED));
}

}  // namespace

void popup_system_menu(HWND frame) {
  Window* f = find_window(frame);
  if (!f || !is_frame(*f) || f->destroying) return;
  HWND menu = find_system_menu(frame);
  if (!menu) {
    menu = create_menu(frame, kSystemItems, static_cast<int>(std::size(kSystemItems)));
    if (!menu) return;
    mark_system_menu(menu, frame);
  }
  bool max = (f->style & WS_MAXIMIZED) != 0, min = (f->style & WS_MINIMIZED) != 0;
  ULONG fl = frame_flags(frame);
  enable(menu, SC_RESTORE, max || min);
  enable(menu, SC_MOVE, !max);
  enable(menu, SC_SIZE, !max && (fl & FCF_SIZEBORDER));
  enable(menu, SC_MINIMIZE, !min);
  enable(menu, SC_MAXIMIZE, !max);

  // Below the button when the frame has one, else at the top-left corner
  // of the frame.
  POINTL pt{0, f->rect.height()};
  if (HWND button = WinWindowFromID(frame, FID_SYSMENU)) {
    SWP swp;
    WinQueryWindowPos(button, &swp);
    pt = {swp.x, swp.y};
  }
  WinMapWindowPoints(frame, HWND_DESKTOP, &pt, 1);
  WinPopupMenu(HWND_DESKTOP, frame, menu, pt.x, pt.y, 0,
               PU_HCONSTRAIN | PU_VCONSTRAIN | PU_MOUSEBUTTON1 | PU_KEYBOARD);
}

}  // namespace pm
