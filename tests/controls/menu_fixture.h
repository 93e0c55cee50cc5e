// A fresh headless desktop with one frame and client (logging what it gets),
// the program's popup menu loaded from this test program's own resources,
// and helpers to find where things are drawn.
#pragma once

#include <vector>

#include "controls/menu.h"
#include "controls/menu_items.h"
#include "controls/menu_popup.h"
#include "msg_log.h"
#include "pm_fixture.h"

namespace test {

// Menu ids in the resource table of menu_resources.cpp.
constexpr ULONG kPopupMenu = 1000;
constexpr USHORT kTitlebar = 1100, kSeconds = 1200, kClose = 1300;

class Menu_test : public Pm_test {
 protected:
  void SetUp() override {
    Pm_test::SetUp();
    message_log().clear();
    WinRegisterClass(hab, "menu-test-client", logging_proc, 0, 0);
    ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX;
    frame =
        WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "menu-test-client", "Menus", 0, 0, 0, &client);
    WinSetWindowPos(frame, 0, 200, 200, 400, 300, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
    run_pending();
  }

  HWND load_popup() { return WinLoadMenu(client, NULLHANDLE, kPopupMenu); }

  // Pops `menu` up as the program does, at desktop point (x, y).
  void pop_up(HWND menu, LONG x, LONG y, ULONG fs = 0x2C6) {
    ASSERT_TRUE(WinPopupMenu(HWND_DESKTOP, client, menu, x, y, 0, fs));
    run_pending();
  }

  // Where the menu is on the desktop.
  static pm::Rect desktop_rect_of(HWND hwnd) {
    SWP swp;
    WinQueryWindowPos(hwnd, &swp);
    return {swp.x, swp.y, swp.x + swp.cx, swp.y + swp.cy};
  }

  // The desktop point at the middle of the item at `pos` of a popped-up menu.
  static POINTL item_centre(HWND menu, int pos) {
    pm::Rect r;
    EXPECT_TRUE(pm::menu_item_rect(menu, pos, r));
    pm::Rect m = desktop_rect_of(menu);
    return {m.x0 + (r.x0 + r.x1) / 2, m.y0 + (r.y0 + r.y1) / 2};
  }

  void click(POINTL pt, int button = 1) {
    display->inject_click(pt.x, pt.y, button);
    run_for(20);
  }
  void key(USHORT vk, ULONG chr = 0) {
    display->inject_key(vk, chr);
    run_for(20);
  }

  // The WM_COMMAND messages the client got: (id, source, by pointer).
  struct Command {
    USHORT id, source, pointer;
    bool operator==(const Command&) const = default;
  };
  std::vector<Command> commands() const {
    std::vector<Command> out;
    for (const Logged& l : messages_of(client, {WM_COMMAND}))
      out.push_back({static_cast<USHORT>(l.mp1 & 0xffff), static_cast<USHORT>(l.mp2 & 0xffff),
                     static_cast<USHORT>(l.mp2 >> 16)});
    return out;
  }

  HWND frame = 0;
  HWND client = 0;
};

}  // namespace test
