// A frame's states on a desktop with a panel: maximise fills the work area
// and tells the desktop, states the window manager sets by itself reach the
// frame with the right place to go back to, losing the focus to another
// program deactivates the frame, and Move and Size follow the keyboard.
#include <gtest/gtest.h>

#include "gpi/control_painter.h"
#include "pm_fixture.h"
#include "win/frame.h"

namespace {

using pm::Rect;

constexpr ULONG kAll =
    FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON | FCF_TASKLIST;

class Frame_states : public test::Pm_test {
 protected:
  void SetUp() override {
    Pm_test::SetUp();
    display->set_work_area(work);
    WinRegisterClass(hab, "plain", WinDefWindowProc, CS_SIZEREDRAW, 4);
    ULONG flags = kAll;
    frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "plain", "A frame", 0, 0, 0, &client);
    WinSetWindowPos(frame, 0, normal.x0, normal.y0, normal.width(), normal.height(),
                    SWP_MOVE | SWP_SIZE | SWP_SHOW);
    run_for(10);
    native = pm::find_window(frame)->native;
    ASSERT_NE(native, 0u);
  }
  Rect frame_rect() {
    SWP swp;
    WinQueryWindowPos(frame, &swp);
    return {swp.x, swp.y, swp.x + swp.cx, swp.y + swp.cy};
  }
  Rect restore_words() {
    auto word = [&](LONG i) { return static_cast<SHORT>(WinQueryWindowUShort(frame, i)); };
    int x = word(QWS_XRESTORE), y = word(QWS_YRESTORE);
    return {x, y, x + word(QWS_CXRESTORE), y + word(QWS_CYRESTORE)};
  }
  bool maximized() { return (WinQueryWindowULong(frame, QWL_STYLE) & WS_MAXIMIZED) != 0; }
  // What the desktop shows of the frame's title bar, just inside its left end.
  uint32_t title_pel() {
    const auto& m = pm::frame_metrics();
    const pm::Surface& s = display->native(native)->pels;
    return s.pel(m.border + m.title_height + 2, s.height() - 1 - m.border - m.title_height / 2);
  }
  void keys(const std::vector<std::pair<USHORT, USHORT>>& list) {
    for (auto [vk, mods] : list) display->inject_key(vk, 0, mods);
  }

  const Rect work{0, 26, 1920, 1080};  // a 26-pel panel along the bottom
  const Rect normal{300, 200, 500, 380};
  HWND frame = 0, client = 0;
  pm::Native native = 0;
};

TEST_F(Frame_states, MaximiseFillsTheWorkAreaTellsTheDesktopAndRestoresExactly) {
  WinSetWindowPos(frame, 0, 0, 0, 0, 0, SWP_MAXIMIZE);
  run_for(10);
  EXPECT_TRUE(maximized());
  EXPECT_EQ(frame_rect(), work) << "the panel stays clear";
  EXPECT_TRUE(display->native(native)->maximized) << "the desktop was not told";
  EXPECT_EQ(restore_words(), normal);
  WinSetWindowPos(frame, 0, 0, 0, 0, 0, SWP_RESTORE);
  run_for(10);
  EXPECT_FALSE(maximized());
  EXPECT_EQ(frame_rect(), normal);
  EXPECT_FALSE(display->native(native)->maximized);
  EXPECT_EQ(restore_words(), normal) << "a normal frame's own place";
}

TEST_F(Frame_states, MaximiseFillsTheMonitorThatHoldsMostOfTheFrame) {
  // Two monitors side by side; the panel lies along the bottom of the left.
  display->set_monitors({{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}});
  display->set_work_area({0, 26, 3840, 1080});
  struct Case {
    const char* what;
    Rect frame;
    Rect maximised;
  } cases[] = {
      {"on the left", {300, 200, 500, 380}, {0, 26, 1920, 1080}},
      {"mostly on the right", {1800, 200, 2100, 380}, {1920, 26, 3840, 1080}},
      {"mostly on the left", {1700, 200, 2000, 380}, {0, 26, 1920, 1080}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WinSetWindowPos(frame, 0, c.frame.x0, c.frame.y0, c.frame.width(), c.frame.height(),
                    SWP_MOVE | SWP_SIZE);
    WinSetWindowPos(frame, 0, 0, 0, 0, 0, SWP_MAXIMIZE);
    run_for(10);
    EXPECT_EQ(frame_rect(), c.maximised);
    WinSetWindowPos(frame, 0, 0, 0, 0, 0, SWP_RESTORE);
    run_for(10);
    EXPECT_EQ(frame_rect(), c.frame);
  }
}

TEST_F(Frame_states, TheManagersMaximiseKeepsThePlaceToGoBackTo) {
  // Managers differ in when they say so: before the new size, after it, or
  // after growing the window in two steps.
  const Rect tall{normal.x0, work.y0, normal.x1, work.y1};
  struct Case {
    const char* what;
    std::vector<Rect> moves_before;  // configures before the state, then the rest after
    std::vector<Rect> moves_after;
  } cases[] = {
      {"state first", {}, {work}},
      {"size first", {work}, {}},
      {"down, then across, then the state", {tall, work}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const Rect& r : c.moves_before)
      display->inject([&, r](pm::Input_sink& s) { s.configured(native, r); });
    display->inject([&](pm::Input_sink& s) { s.state_changed(native, true, false); });
    for (const Rect& r : c.moves_after)
      display->inject([&, r](pm::Input_sink& s) { s.configured(native, r); });
    run_for(10);
    EXPECT_TRUE(maximized());
    EXPECT_EQ(frame_rect(), work);
    EXPECT_EQ(restore_words(), normal);
    // Restored by the frame's own button: back exactly, the manager told.
    WinSendMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_RESTORE), 0);
    run_for(10);
    EXPECT_FALSE(maximized());
    EXPECT_EQ(frame_rect(), normal);
    EXPECT_FALSE(display->native(native)->maximized);
  }
  // Restored by the manager: the state goes, its move brings the frame back.
  display->inject([&](pm::Input_sink& s) { s.state_changed(native, true, false); });
  display->inject([&](pm::Input_sink& s) { s.configured(native, work); });
  display->inject([&](pm::Input_sink& s) { s.state_changed(native, false, false); });
  display->inject([&](pm::Input_sink& s) { s.configured(native, normal); });
  run_for(10);
  EXPECT_FALSE(maximized());
  EXPECT_EQ(frame_rect(), normal);
}

TEST_F(Frame_states, AnotherProgramTakingTheFocusDeactivatesTheFrame) {
  ASSERT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frame);
  EXPECT_EQ(title_pel(), pm::kTitleActive);
  display->inject([&](pm::Input_sink& s) { s.focus(native, false); });
  run_for(10);
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), 0u);
  EXPECT_EQ(title_pel(), pm::kTitleInactive);
  display->inject([&](pm::Input_sink& s) { s.focus(native, true); });
  run_for(10);
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frame);
  EXPECT_EQ(title_pel(), pm::kTitleActive);
}

TEST_F(Frame_states, MoveAndSizeFollowTheKeyboard) {
  const auto& m = pm::frame_metrics();
  const int least_w = 2 * m.border + 5 * m.title_height,
            least_h = 2 * m.border + 2 * m.title_height;
  struct Case {
    const char* what;
    USHORT command;
    std::vector<std::pair<USHORT, USHORT>> keys;  // the last one ends the tracking
    Rect expected;
  } cases[] = {
      {"Move: right three, up one",
       SC_MOVE,
       {{VK_RIGHT, 0}, {VK_RIGHT, 0}, {VK_RIGHT, 0}, {VK_UP, 0}, {VK_NEWLINE, 0}},
       normal.moved(24, 8)},
      {"Move: Ctrl steps one pel",
       SC_MOVE,
       {{VK_LEFT, KC_CTRL}, {VK_ENTER, 0}},
       normal.moved(-1, 0)},
      {"Move: Escape puts it back", SC_MOVE, {{VK_LEFT, 0}, {VK_DOWN, 0}, {VK_ESC, 0}}, normal},
      {"Size: the first key picks the edge",
       SC_SIZE,
       {{VK_RIGHT, 0}, {VK_RIGHT, 0}, {VK_UP, 0}, {VK_UP, 0}, {VK_NEWLINE, 0}},
       {normal.x0, normal.y0, normal.x1 + 8, normal.y1 + 8}},
      {"Size: the left and bottom edges",
       SC_SIZE,
       {{VK_LEFT, 0}, {VK_LEFT, 0}, {VK_DOWN, 0}, {VK_DOWN, 0}, {VK_NEWLINE, 0}},
       {normal.x0 - 8, normal.y0 - 8, normal.x1, normal.y1}},
      {"Size: Escape puts it back", SC_SIZE, {{VK_LEFT, 0}, {VK_LEFT, 0}, {VK_ESC, 0}}, normal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WinPostMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(c.command), 0);
    keys(c.keys);
    run_for(10);
    EXPECT_EQ(frame_rect(), c.expected);
    EXPECT_EQ(display->native(native)->rect, c.expected) << "the desktop shows it there";
    WinSetWindowPos(frame, 0, normal.x0, normal.y0, normal.width(), normal.height(),
                    SWP_MOVE | SWP_SIZE);
  }
  // Sized down as far as the keys go, the controls keep their room.
  WinPostMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_SIZE), 0);
  display->inject_key(VK_RIGHT);
  display->inject_key(VK_UP);
  for (int i = 0; i < 60; ++i) display->inject_key(VK_LEFT), display->inject_key(VK_DOWN);
  display->inject_key(VK_NEWLINE);
  run_for(10);
  EXPECT_EQ(frame_rect(), (Rect{normal.x0, normal.y0, normal.x0 + least_w, normal.y0 + least_h}));
  // A maximised frame is not moved.
  WinSetWindowPos(frame, 0, 0, 0, 0, 0, SWP_MAXIMIZE);
  WinPostMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_MOVE), 0);
  display->inject_key(VK_RIGHT);
  display->inject_key(VK_NEWLINE);
  run_for(10);
  EXPECT_EQ(frame_rect(), work);
}

}  // namespace
