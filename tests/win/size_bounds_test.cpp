// How large a top-level window may be and how small others may leave a
// frame: whatever numbers a program passes, no side is longer than the
// desktop's or 4096 pels, nothing overflows, and a frame that a user or
// another program resizes keeps room for its controls.
#include <climits>

#include <gtest/gtest.h>

#include "pm_fixture.h"
#include "win/frame.h"

namespace {

class Size_bounds : public test::Pm_test {
 protected:
  void SetUp() override {
    Pm_test::SetUp();
    WinRegisterClass(hab, "plain", WinDefWindowProc, CS_SIZEREDRAW, 4);
  }
  HWND make(ULONG flags) {
    HWND client = 0;
    return WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "plain", "A frame", 0, 0, 0,
                              &client);
  }
  static SWP pos(HWND hwnd) {
    SWP swp;
    WinQueryWindowPos(hwnd, &swp);
    return swp;
  }
  static const pm::Surface& surface(HWND hwnd) { return *pm::find_window(hwnd)->surface; }
};

constexpr ULONG kAll = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON;
constexpr LONG kFar = 1L << 29;  // where positions beyond any display stop

TEST_F(Size_bounds, WhateverTheProgramAsksNoSideOutgrowsTheBoundAndNothingOverflows) {
  struct {
    const char* name;
    LONG x, y, cx, cy;
    LONG want_x, want_y, want_cx, want_cy;
  } cases[] = {
      {"ordinary", 100, 100, 300, 200, 100, 100, 300, 200},
      {"huge", 100, 100, 100000, 100000, 100, 100, 4096, 4096},
      {"the largest numbers", INT_MAX, INT_MAX, INT_MAX, INT_MAX, kFar, kFar, 4096, 4096},
      {"the smallest numbers", INT_MIN, INT_MIN, 10, 10, -kFar, -kFar, 10, 10},
      {"negative sizes", 0, 0, -5, INT_MIN, 0, 0, 0, 0},
  };
  HWND frame = make(kAll);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WinSetWindowPos(frame, 0, c.x, c.y, c.cx, c.cy, SWP_MOVE | SWP_SIZE);
    SWP swp = pos(frame);
    EXPECT_EQ(swp.x, c.want_x);
    EXPECT_EQ(swp.y, c.want_y);
    EXPECT_EQ(swp.cx, c.want_cx);
    EXPECT_EQ(swp.cy, c.want_cy);
    EXPECT_EQ(surface(frame).width(), swp.cx) << "the pels are the window's size";
    EXPECT_EQ(surface(frame).height(), swp.cy);
  }
}

TEST_F(Size_bounds, AWindowCreatedHugeGetsABoundedSurface) {
  HWND w = WinCreateWindow(HWND_DESKTOP, "plain", "", 0, 0, 0, INT_MAX, 1 << 30, 0, HWND_TOP, 1,
                           nullptr, nullptr);
  ASSERT_NE(w, 0u);
  EXPECT_EQ(pos(w).cx, 4096);
  EXPECT_EQ(pos(w).cy, 4096);
  EXPECT_EQ(surface(w).width(), 4096);
}

TEST_F(Size_bounds, ADesktopLargerThanTheBoundLetsAWindowCoverIt) {
  pm::set_driver(std::make_unique<pm::Headless_driver>(7680, 2160, test::kEpochMs));
  HWND frame = make(kAll);
  WinSetWindowPos(frame, 0, 0, 0, 100000, 100000, SWP_MOVE | SWP_SIZE);
  EXPECT_EQ(pos(frame).cx, 7680);
  EXPECT_EQ(pos(frame).cy, 4096);
}

TEST_F(Size_bounds, FramesResizedFromOutsideKeepTheirControlsUsable) {
  // The minimum: the buttons the flags ask for, two title-bar heights of
  // title, a client a title bar high, and the border around them.
  struct {
    const char* name;
    ULONG flags;
    bool hide_controls;
    LONG min_cx, min_cy;
  } cases[] = {
      {"all controls", kAll, false, 118, 52},
      {"all controls, detached", kAll, true, 118, 30},
      {"title bar and border", FCF_TITLEBAR | FCF_SIZEBORDER, false, 52, 52},
      {"border only", FCF_SIZEBORDER, false, 52, 30},
      {"nothing", 0, false, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HWND frame = make(c.flags);
    WinSetWindowPos(frame, 0, 100, 100, 300, 200, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    if (c.hide_controls) {
      for (ULONG id : {FID_TITLEBAR, FID_SYSMENU, FID_MINMAX})
        WinSetParent(WinWindowFromID(frame, id), HWND_OBJECT, FALSE);
      WinSendMsg(frame, WM_UPDATEFRAME, 0, 0);
    }
    pm::Native native = pm::find_window(frame)->native;
    ASSERT_NE(native, 0u);
    display->inject([&](pm::Input_sink& s) { s.configured(native, {100, 299, 101, 300}); });
    run_for(10);
    SWP swp = pos(frame);
    EXPECT_EQ(swp.cx, c.min_cx);
    EXPECT_EQ(swp.cy, c.min_cy);
    EXPECT_EQ(swp.y + swp.cy, 300) << "the top edge stays where the other program left it";
    // A size the frame may have is only followed; one it may not have is
    // put right, and the display is told.
    if (swp.cx != 1 || swp.cy != 1) {
      EXPECT_EQ(display->native(native)->rect,
                (pm::Rect{swp.x, swp.y, swp.x + swp.cx, swp.y + swp.cy}))
          << "the display is told";
    }
    WinDestroyWindow(frame);
  }
}

}  // namespace
