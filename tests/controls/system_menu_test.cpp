// The frame's system menu: opened from its button or the keyboard, items
// enabled by the frame's state, choices sent to the frame as system commands.
#include <vector>

#include "controls/menu_system.h"
#include "menu_fixture.h"
#include "win/frame.h"

namespace test {
namespace {

PFNWP g_frame_proc = nullptr;
MRESULT EXPENTRY logging_frame(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_SYSCOMMAND || msg == WM_COMMAND)
    message_log().push_back(
        {hwnd, msg, WinInSendMsg(0) != FALSE, LONGFROMMP(mp1), LONGFROMMP(mp2)});
  return g_frame_proc(hwnd, msg, mp1, mp2);
}

class System_menu : public Menu_test {
 protected:
  void SetUp() override {
    Menu_test::SetUp();
    g_frame_proc = WinSubclassWindow(frame, logging_frame);
  }
  POINTL button_corner() {
    SWP swp;
    WinQueryWindowPos(WinWindowFromID(frame, FID_SYSMENU), &swp);
    POINTL p{swp.x, swp.y};
    WinMapWindowPoints(frame, HWND_DESKTOP, &p, 1);
    return p;
  }
  std::vector<bool> enabled(HWND menu) {
    std::vector<bool> out;
    for (USHORT sc : {SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_CLOSE})
      out.push_back(WinSendMsg(menu, MM_ISITEMVALID, MPFROM2SHORT(sc, FALSE), 0) != 0);
    return out;
  }
};

TEST_F(System_menu, CloseReachesTheFrameAsACommandAndTheClientAsWmClose) {
  POINTL corner = button_corner();
  click({corner.x + 5, corner.y + 5});
  HWND menu = pm::find_system_menu(frame);
  ASSERT_NE(menu, 0u);
  ASSERT_TRUE(pm::menu_is_up());
  // Below its button: the menu's top-left corner at the button's bottom-left.
  pm::Rect r = desktop_rect_of(menu);
  EXPECT_EQ(r.x0, corner.x);
  EXPECT_EQ(r.y1, corner.y);
  //                               Restore Move  Size  Min   Max   Close
  EXPECT_EQ(enabled(menu), (std::vector<bool>{false, true, true, true, true, true}));
  // The release of the click that opened it chose nothing.
  EXPECT_TRUE(messages_of(frame, {WM_SYSCOMMAND}).size() == 1);

  ASSERT_EQ(SHORT1FROMMR(WinSendMsg(menu, MM_ITEMIDFROMPOSITION, MPFROMSHORT(6), 0)), SC_CLOSE);
  click(item_centre(menu, 6));
  std::vector<Logged> sys = messages_of(frame, {WM_SYSCOMMAND});
  ASSERT_EQ(sys.size(), 2u);  // SC_SYSMENU from the button, then the choice
  EXPECT_EQ(sys[1].mp1 & 0xffff, static_cast<ULONG>(SC_CLOSE));
  EXPECT_EQ(sys[1].mp2, static_cast<ULONG>(CMDSRC_MENU | TRUE << 16));
  EXPECT_TRUE(messages_of(frame, {WM_COMMAND}).empty());
  EXPECT_EQ(messages_of(client, {WM_CLOSE}).size(), 1u);
  EXPECT_TRUE(commands().empty());
}

TEST_F(System_menu, AMaximisedFrameOffersRestoreAndTheKeysChooseIt) {
  pm::Rect before = desktop_rect_of(frame);
  WinSetWindowPos(frame, 0, 0, 0, 0, 0, SWP_MAXIMIZE);
  run_pending();
  pm::popup_system_menu(frame);
  run_pending();
  HWND menu = pm::find_system_menu(frame);
  ASSERT_NE(menu, 0u);
  //                               Restore Move  Size   Min   Max    Close
  EXPECT_EQ(enabled(menu), (std::vector<bool>{true, false, false, true, false, true}));
  key(VK_DOWN);
  key(VK_NEWLINE, '\r');
  EXPECT_FALSE(pm::menu_is_up());
  EXPECT_EQ(desktop_rect_of(frame), before);

  // Popped up again, the same menu follows the frame's new state.
  pm::popup_system_menu(frame);
  run_pending();
  EXPECT_EQ(pm::find_system_menu(frame), menu);
  EXPECT_EQ(enabled(menu), (std::vector<bool>{false, true, true, true, true, true}));
  key(VK_ESC);
}

// Alt+Space opens the system menu, and so does F10 in a frame without an
// action bar, so that Move and Size need no mouse; Shift+F10 stays the
// client's context menu. Each reaches the frame as a system command.
TEST_F(System_menu, KeysOpenIt) {
  struct Case {
    const char* what;
    USHORT vk, modifiers;
    bool action_bar;
    bool opens;
    ULONG command;  // the WM_SYSCOMMAND the frame gets, or 0
  };
  const Case cases[] = {
      {"Alt+Space", VK_SPACE, KC_ALT, false, true, SC_SYSMENU},
      {"F10", VK_F10, 0, false, true, SC_APPMENU},
      {"Alt+Space with an action bar", VK_SPACE, KC_ALT, true, true, SC_SYSMENU},
      {"F10 with an action bar", VK_F10, 0, true, false, SC_APPMENU},
      {"Shift+F10", VK_F10, KC_SHIFT, false, false, 0},
      {"Ctrl+F10", VK_F10, KC_CTRL, false, false, 0},
      {"Space", VK_SPACE, 0, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND bar = c.action_bar ? WinCreateWindow(frame, WC_STATIC, "", 0, 0, 0, 10, 10, frame,
                                              HWND_TOP, FID_MENU, nullptr, nullptr)
                            : 0;
    message_log().clear();
    display->inject_key(c.vk, 0, c.modifiers);
    run_for(20);
    EXPECT_EQ(pm::menu_is_up(), c.opens);
    std::vector<Logged> sys = messages_of(frame, {WM_SYSCOMMAND});
    if (c.command) {
      ASSERT_EQ(sys.size(), 1u);
      EXPECT_EQ(sys[0].mp1 & 0xffff, c.command);
      EXPECT_EQ(sys[0].mp2, static_cast<ULONG>(CMDSRC_ACCELERATOR));
    } else {
      EXPECT_TRUE(sys.empty());
    }
    if (c.opens) {
      // Where the button opens it, and Move chosen from the keyboard
      // starts moving the frame by the keyboard.
      pm::Rect r = desktop_rect_of(pm::find_system_menu(frame));
      EXPECT_EQ(r.x0, button_corner().x);
      const pm::Rect before = desktop_rect_of(frame);
      for (USHORT vk : {VK_DOWN, VK_NEWLINE, VK_RIGHT, VK_NEWLINE}) display->inject_key(vk);
      run_for(20);
      EXPECT_FALSE(pm::menu_is_up());
      std::vector<Logged> chosen = messages_of(frame, {WM_SYSCOMMAND});
      ASSERT_EQ(chosen.size(), 2u);
      EXPECT_EQ(chosen[1].mp1 & 0xffff, static_cast<ULONG>(SC_MOVE));
      const pm::Rect after = desktop_rect_of(frame);
      EXPECT_GT(after.x0, before.x0) << "Move did not follow the Right key";
      EXPECT_EQ(after.y0, before.y0);
      WinSetWindowPos(frame, 0, before.x0, before.y0, 0, 0, SWP_MOVE);
      run_pending();
    }
    if (pm::menu_is_up()) key(VK_ESC);  // a context menu
    if (bar) WinDestroyWindow(bar);
  }
}

TEST_F(System_menu, GoesWithItsFrame) {
  pm::popup_system_menu(frame);
  run_pending();
  HWND menu = pm::find_system_menu(frame);
  ASSERT_NE(menu, 0u);
  WinDestroyWindow(frame);
  EXPECT_FALSE(WinIsWindow(hab, menu));
  EXPECT_FALSE(pm::menu_is_up());
  EXPECT_EQ(pm::find_system_menu(frame), 0u);
  pm::popup_system_menu(frame);  // a stale frame: nothing happens
  EXPECT_FALSE(pm::menu_is_up());
}

}  // namespace
}  // namespace test
