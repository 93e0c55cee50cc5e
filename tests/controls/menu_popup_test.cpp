// Popup menus as a user meets them: where they appear, what the pointer and
// the keys do, how they go away, and what they draw.
#include <vector>

#include "gpi/control_painter.h"
#include "menu_fixture.h"

namespace test {
namespace {

using Popup = Menu_test;

// Checks that a popup has given back all it took: it is hidden and under HWND_OBJECT again, the
// capture is free, and the focus is on the window passed as `focus`, which had it before.
void expect_down(HWND menu, HWND focus) {
  EXPECT_FALSE(pm::menu_is_up());
  EXPECT_FALSE(WinIsWindowVisible(menu));
  EXPECT_EQ(WinQueryWindow(menu, QW_PARENT), HWND_OBJECT);
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), focus);
}

void check(HWND menu, USHORT id, bool on) {
  WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(id, TRUE),
             MPFROM2SHORT(MIA_CHECKED, on ? MIA_CHECKED : 0));
}

TEST_F(Popup, StaysOnTheDesktopNearEveryEdge) {
  HWND menu = load_popup();
  ASSERT_NE(menu, 0u);
  // clang-format off
  const POINTL points[] = {{960, 540}, {0, 0},   {1919, 0},  {0, 1079}, {1919, 1079},
                           {1900, 540}, {960, 3}, {960, 1079}, {2, 540}};
  // clang-format on
  for (POINTL p : points) {
    SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
    pop_up(menu, p.x, p.y);
    ASSERT_TRUE(pm::menu_is_up());
    EXPECT_TRUE(WinIsWindowVisible(menu));
    EXPECT_EQ(WinQueryWindow(menu, QW_PARENT), HWND_DESKTOP);
    pm::Rect r = desktop_rect_of(menu);
    EXPECT_GE(r.x0, 0);
    EXPECT_GE(r.y0, 0);
    EXPECT_LE(r.x1, 1920);
    EXPECT_LE(r.y1, 1080);
    // A corner of the menu stays at the point: it flipped, it did not jump.
    EXPECT_TRUE(r.x0 == p.x || r.x1 == p.x) << r.x0 << ".." << r.x1;
    // y grows upward and the menu hangs down from its point. At (960, 3) it would reach below 0,
    // so it flips and has its bottom edge at 3 instead of its top. At (1900, 540) the right edge
    // ends up at 1900 in the same way.
    EXPECT_TRUE(r.y0 == p.y || r.y1 == p.y) << r.y0 << ".." << r.y1;
    key(VK_ESC);
    expect_down(menu, client);
  }
  // Away from the edges the menu hangs down and to the right of the point.
  pop_up(menu, 700, 600);
  pm::Rect r = desktop_rect_of(menu);
  EXPECT_EQ(r.x0, 700);
  EXPECT_EQ(r.y1, 600);
  key(VK_ESC);
  // Without the constraints the caller asked for the menu where it said.
  pop_up(menu, 1919, 0, PU_KEYBOARD | PU_MOUSEBUTTON1);
  EXPECT_EQ(desktop_rect_of(menu).x0, 1919);
  key(VK_ESC);
}

TEST_F(Popup, KeysMoveOverSeparatorsAndDisabledItemsAndChoose) {
  HWND menu = load_popup();
  ASSERT_NE(menu, 0u);
  // No item is highlighted at the start, so the first Down takes Titlebar and the first Up takes
  // Close. From there Up passes the separator to Seconds, and with Seconds disabled a second Down
  // goes from Titlebar straight to Close.
  const struct {
    std::vector<USHORT> keys;
    bool seconds_disabled;
    USHORT chosen;
  } cases[] = {
      {{VK_DOWN, VK_NEWLINE}, false, kTitlebar},
      {{VK_DOWN, VK_DOWN, VK_ENTER}, false, kSeconds},
      {{VK_DOWN, VK_DOWN, VK_DOWN, VK_NEWLINE}, false, kClose},
      {{VK_UP, VK_NEWLINE}, false, kClose},
      {{VK_UP, VK_UP, VK_NEWLINE}, false, kSeconds},
      {{VK_DOWN, VK_DOWN, VK_NEWLINE}, true, kClose},
      {{VK_UP, VK_DOWN, VK_NEWLINE}, false, kTitlebar},  // wraps round
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "case chosen " << c.chosen);
    message_log().clear();
    // The same menu serves all the cases, so each one sets or clears the attribute; a case must
    // not inherit it from the one before.
    WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(kSeconds, TRUE),
               MPFROM2SHORT(MIA_DISABLED, c.seconds_disabled ? MIA_DISABLED : 0));
    pop_up(menu, 500, 500);
    for (USHORT k : c.keys) key(k, k == VK_NEWLINE ? '\r' : 0);
    EXPECT_EQ(commands(), (std::vector<Command>{{c.chosen, CMDSRC_MENU, FALSE}}));
    expect_down(menu, client);
  }
}

TEST_F(Popup, EscapeAndReturnWithNothingHighlighted) {
  HWND menu = load_popup();
  ASSERT_NE(menu, 0u);
  pop_up(menu, 500, 500);
  // While it is up the menu holds both focus and capture: keys reach it, and so do presses outside
  // its own window.
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), menu);
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), menu);
  key(VK_NEWLINE, '\r');  // no item is pre-selected: nothing to choose
  EXPECT_TRUE(pm::menu_is_up());
  key(VK_ESC);
  expect_down(menu, client);
  EXPECT_TRUE(commands().empty());
}

TEST_F(Popup, PressOutsideDismissesWithoutCommand) {
  HWND menu = load_popup();
  ASSERT_NE(menu, 0u);
  // The first point is outside the frame too, which starts at (200, 200). Either press reaches the
  // menu through the capture, and the focus must end on the client.
  const POINTL outside[] = {{50, 50}, {300, 300} /* on the client */};
  for (POINTL p : outside) {
    pop_up(menu, 800, 700);
    click(p);
    expect_down(menu, client);
  }
  EXPECT_TRUE(commands().empty());
}

TEST_F(Popup, ClickOnItemPostsItsCommandToTheOwner) {
  HWND menu = load_popup();
  ASSERT_NE(menu, 0u);
  pop_up(menu, 800, 700);
  click(item_centre(menu, 2));  // the separator
  EXPECT_TRUE(pm::menu_is_up());
  WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(kClose, TRUE),
             MPFROM2SHORT(MIA_DISABLED, MIA_DISABLED));
  click(item_centre(menu, 3));  // disabled
  EXPECT_TRUE(pm::menu_is_up());
  EXPECT_TRUE(commands().empty());

  click(item_centre(menu, 1));
  EXPECT_EQ(commands(), (std::vector<Command>{{kSeconds, CMDSRC_MENU, TRUE}}));
  // `commands` drops how a message came, so the raw log is read here for its `sent` flag.
  std::vector<Logged> got = messages_of(client, {WM_COMMAND});
  ASSERT_EQ(got.size(), 1u);
  EXPECT_FALSE(got[0].sent);  // posted, after the menu has gone
  expect_down(menu, client);

  // The same menu comes up again and works again.
  pop_up(menu, 100, 900);
  click(item_centre(menu, 0));
  EXPECT_EQ(commands().back(), (Command{kTitlebar, CMDSRC_MENU, TRUE}));
}

TEST_F(Popup, PointerMotionHighlightsOnlyChoosableItems) {
  HWND menu = load_popup();
  ASSERT_NE(menu, 0u);
  pop_up(menu, 800, 700);
  auto selected = [&] { return SHORT1FROMMR(WinSendMsg(menu, MM_QUERYSELITEMID, 0, 0)); };
  EXPECT_EQ(selected(), static_cast<USHORT>(MIT_NONE));
  // The separator comes between two choosable items, so moving onto it must also take the
  // highlight off Titlebar.
  for (int pos : {0, 2, 3}) {
    POINTL p = item_centre(menu, pos);
    display->inject([p](pm::Input_sink& s) { s.pointer_motion(p.x, p.y); });
    run_for(20);
    EXPECT_EQ(selected(), pos == 2 ? static_cast<USHORT>(MIT_NONE)
                                   : SHORT1FROMMR(WinSendMsg(menu, MM_ITEMIDFROMPOSITION,
                                                             MPFROMSHORT(pos), 0)));
    if (pos != 2) {
      EXPECT_EQ(display->desktop_pel(p.x - 30, p.y), pm::kHilite);
    }
  }
  key(VK_ESC);
}

// A client that opens its menu from WM_CONTEXTMENU, as the program does.
HWND g_menu = 0;
// A window procedure takes no extra argument, so the menu comes in through `g_menu`, which must be
// set before this is installed. Other messages still go to `logging_proc`, so that `commands`
// keeps working.
MRESULT EXPENTRY context_menu_client(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CONTEXTMENU) {
    // The point arrives as two 16-bit halves relative to the window; the signed cast keeps a
    // negative coordinate from turning into one near 65535.
    POINTL p{static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1))};
    WinMapWindowPoints(hwnd, HWND_DESKTOP, &p, 1);
    WinPopupMenu(HWND_DESKTOP, hwnd, g_menu, p.x, p.y, 0, 0x2C6);
    return 0;
  }
  return logging_proc(hwnd, msg, mp1, mp2);
}

TEST_F(Popup, TheReleaseThatOpenedTheMenuChoosesNothing) {
  g_menu = load_popup();
  ASSERT_NE(g_menu, 0u);
  WinSubclassWindow(client, context_menu_client);
  click({300, 300}, 2);
  ASSERT_TRUE(pm::menu_is_up());
  EXPECT_EQ(desktop_rect_of(g_menu).x0, 300);
  // A late release of that click, over the first item, is not a choice.
  display->inject([](pm::Input_sink& s) { s.pointer_button(320, 290, 2, false); });
  run_for(20);
  EXPECT_TRUE(pm::menu_is_up());
  EXPECT_TRUE(commands().empty());
  // A whole button-2 click on an item is.
  click(item_centre(g_menu, 1), 2);
  EXPECT_EQ(commands(), (std::vector<Command>{{kSeconds, CMDSRC_MENU, TRUE}}));
  EXPECT_FALSE(pm::menu_is_up());
}

TEST_F(Popup, PositionOnItemPutsThatItemUnderThePoint) {
  HWND menu = load_popup();
  ASSERT_NE(menu, 0u);
  pop_up(menu, 800, 600, 0x2C6 | PU_POSITIONONITEM);
  // Called directly because `pop_up` passes 0 for the item. The menu is still up from the call
  // before, so this also covers a second popup without a dismissal between.
  ASSERT_TRUE(
      WinPopupMenu(HWND_DESKTOP, client, menu, 800, 600, kClose, 0x2C6 | PU_POSITIONONITEM));
  run_pending();
  pm::Rect item;
  ASSERT_TRUE(pm::menu_item_rect(menu, 3, item));
  pm::Rect m = desktop_rect_of(menu);
  EXPECT_TRUE(item.moved(m.x0, m.y0).contains(800, 600));
  // No arrow key comes first: positioning on Close has also highlighted it, unlike a plain popup,
  // where Return does nothing.
  key(VK_NEWLINE, '\r');
  EXPECT_EQ(commands(), (std::vector<Command>{{kClose, CMDSRC_MENU, FALSE}}));
}

// Pels of an item's check margin that are not the menu's face colour.
int marked_pels(HWND menu, int pos) {
  pm::Rect item;
  EXPECT_TRUE(pm::menu_item_rect(menu, pos, item));
  SWP swp;
  WinQueryWindowPos(menu, &swp);
  // Counts on the desktop, in the item's first 20 columns, so the menu must be up and the item not
  // highlighted, or the highlight's pels would count as a mark.
  int n = 0;
  for (int y = item.y0; y < item.y1; ++y)
    for (int x = item.x0; x < item.x0 + 20; ++x)
      if (pm::headless()->desktop_pel(swp.x + x, swp.y + y) != pm::kFace) ++n;
  return n;
}

TEST_F(Popup, CheckMarksAreDrawnAndKeptAcrossPopups) {
  HWND menu = load_popup();
  ASSERT_NE(menu, 0u);
  check(menu, kSeconds, true);
  pop_up(menu, 600, 600);
  EXPECT_EQ(marked_pels(menu, 0), 0);
  EXPECT_GT(marked_pels(menu, 1), 12);
  key(VK_ESC);

  pop_up(menu, 1000, 400);
  EXPECT_GT(marked_pels(menu, 1), 12);
  key(VK_ESC);

  // Changed while the menu is hidden: the next popup at the same place must draw the marks anew
  // and not show the old pels.
  check(menu, kSeconds, false);
  check(menu, kTitlebar, true);
  pop_up(menu, 1000, 400);
  EXPECT_EQ(marked_pels(menu, 1), 0);
  EXPECT_GT(marked_pels(menu, 0), 12);
  key(VK_ESC);
}

TEST_F(Popup, OwnerDestroyedWhileTheMenuIsUp) {
  HWND menu = load_popup();
  ASSERT_NE(menu, 0u);
  pop_up(menu, 600, 600);
  ASSERT_TRUE(pm::menu_is_up());
  // The client goes with its frame and the menu with its owner, so the handle dies while the popup
  // still holds focus and capture.
  WinDestroyWindow(frame);
  EXPECT_FALSE(WinIsWindow(hab, menu));
  EXPECT_FALSE(pm::menu_is_up());
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u);
  // Aims at the place the menu covered, to see that no later input goes to the destroyed window.
  click({600, 590});
  key(VK_ESC);
  EXPECT_TRUE(commands().empty());
}

}  // namespace
}  // namespace test
