// A window run through a driver that does only what a driver must: the
// interface's defaults (one monitor, 96 dpi, no window manager, no titles,
// grabs, moves or drag sources) are enough for a frame to show its pels,
// change state, keep its title, tick and pop up a menu.
#include "minimal_driver.h"

#include <memory>

#include <gtest/gtest.h>

#include "gpi/control_painter.h"
#include "os2.h"
#include "win/queue.h"
#include "win/window.h"

namespace {

using pm::Rect;

constexpr uint32_t kWhite = 0xffffff;
constexpr ULONG kAll = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON;

// Fills the client with white and counts timer ticks. The count lives outside the window, at the
// address held in its window word, so that word must be set before a timer is started.
MRESULT EXPENTRY solid_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_PAINT) {
    RECTL r;
    HPS hps = WinBeginPaint(hwnd, 0, &r);
    // Overwrites the update rectangle from WinBeginPaint with the whole window, so the fill does
    // not depend on which part was invalid.
    WinQueryWindowRect(hwnd, &r);
    WinFillRect(hps, &r, CLR_WHITE);
    WinEndPaint(hps);
    return MRVOID;
  }
  if (msg == WM_TIMER) {
    ++*static_cast<int*>(WinQueryWindowPtr(hwnd, QWL_USER));
    return MRVOID;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class Minimal_driver_test : public ::testing::Test {
 protected:
  void SetUp() override {
    auto d = std::make_unique<test::Minimal_driver>(1280, 1024, 1773482921000);
    // A plain pointer is kept because ownership of the driver passes to pm in the next step. The
    // driver is in place before the first Win call.
    display = d.get();
    pm::set_driver(std::move(d));
    hab = WinInitialize(0);
    hmq = WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, "solid", solid_proc, CS_SIZEREDRAW, 4);
    ULONG flags = kAll;
    // Created hidden, so that the window word is filled in and the frame has its place before
    // anything is shown.
    frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "solid", "Plain", 0, 0, 0, &client);
    WinSetWindowPtr(client, QWL_USER, &ticks);
    WinSetWindowPos(frame, 0, placed.x0, placed.y0, placed.width(), placed.height(),
                    SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
    // Lets the messages raised by showing the frame run, so that the tests find it painted.
    run_for(10);
    native = pm::find_window(frame)->native;
    ASSERT_NE(native, 0u);
  }
  // Takes things down in the reverse order of their making: the window, then its queue, then the
  // anchor block.
  void TearDown() override {
    WinDestroyWindow(frame);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
  }
  void run_for(int64_t ms) { pm::pump_until(pm::now_ms() + ms); }
  // The frame as the window system sees it, while shown() gives the driver's record of the same
  // window. Several tests compare both with one rectangle.
  Rect frame_rect() {
    SWP swp;
    WinQueryWindowPos(frame, &swp);
    return {swp.x, swp.y, swp.x + swp.cx, swp.y + swp.cy};
  }
  const test::Minimal_driver::Native_window& shown() { return display->natives().at(native); }

  // Given as corners, not as a size: the frame is 300 wide and 200 high.
  const Rect placed{100, 100, 400, 300};
  test::Minimal_driver* display = nullptr;
  HAB hab = 0;
  HMQ hmq = 0;
  HWND frame = 0, client = 0;
  pm::Native native = 0;
  int ticks = 0;
};

TEST_F(Minimal_driver_test, TheFrameShowsItsPelsWhereItWasPut) {
  EXPECT_EQ(shown().kind, pm::Native_kind::frame);
  EXPECT_TRUE(shown().visible);
  EXPECT_EQ(shown().rect, placed);
  // The frame metrics at the default 96 dpi: a 4-pel border.
  RECTL r{0, 0, placed.width(), placed.height()};
  // The rectangle starts at 0, so its left edge after the call is the border's width itself.
  WinCalcFrameRect(frame, &r, TRUE);
  EXPECT_EQ(r.xLeft, 4);
  EXPECT_EQ(display->pel(native, placed.width() / 2, 100), kWhite);
  // Two pels in from the left lies within the 4-pel border, halfway up, so the border's face
  // colour is expected and not the client's white.
  EXPECT_EQ(display->pel(native, 2, placed.height() / 2), pm::kFace);
}

TEST_F(Minimal_driver_test, MaximiseFillsTheOneMonitorAndRestoreComesBack) {
  // The zeros are not used as a place or a size, since neither SWP_MOVE nor SWP_SIZE is given.
  // Restoring likewise has to bring back the old rectangle without being told it.
  WinSetWindowPos(frame, 0, 0, 0, 0, 0, SWP_MAXIMIZE);
  run_for(10);
  EXPECT_EQ(frame_rect(), (Rect{0, 0, 1280, 1024}));
  EXPECT_EQ(shown().rect, (Rect{0, 0, 1280, 1024}));
  WinSetWindowPos(frame, 0, 0, 0, 0, 0, SWP_RESTORE);
  run_for(10);
  EXPECT_EQ(frame_rect(), placed);
  EXPECT_EQ(shown().rect, placed);
}

TEST_F(Minimal_driver_test, ATitleAMinimiseAndAPressOnTheTitleBarAskNothingOfIt) {
  WinSetWindowText(frame, "Renamed");
  char text[32] = "";
  WinQueryWindowText(frame, sizeof text, text);
  EXPECT_STREQ(text, "Renamed");
  // Sent straight to the title bar control. The driver has no window moves to offer, so the press
  // must neither shift the frame nor hold up the run after it.
  WinSendMsg(WinWindowFromID(frame, FID_TITLEBAR), WM_BUTTON1DOWN, MPFROM2SHORT(20, 5), 0);
  run_for(10);
  EXPECT_EQ(frame_rect(), placed);
  WinSetWindowPos(frame, 0, 0, 0, 0, 0, SWP_MINIMIZE);
  run_for(10);
  // Minimising is kept as a style bit, while the driver's own window stays visible.
  EXPECT_NE(WinQueryWindowULong(frame, QWL_STYLE) & WS_MINIMIZED, 0u);
  EXPECT_TRUE(shown().visible);
}

TEST_F(Minimal_driver_test, ATimerTicksOnItsClock) {
  WinStartTimer(hab, client, 1, 1000);
  run_for(5000);
  // The fifth tick falls due just as the 5000 ms run out, so it may or may not be counted.
  EXPECT_GE(ticks, 4);
  EXPECT_LE(ticks, 5);
}

TEST_F(Minimal_driver_test, AMenuPopsUpAboveTheFrameAndADropEndsWithoutASource) {
  WinSendMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_SYSMENU), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
  run_for(10);
  // The driver's windows are counted by kind, so the frame's own one does not matter.
  int popups = 0;
  for (const auto& [n, w] : display->natives())
    if (w.kind == pm::Native_kind::popup && w.visible) ++popups;
  EXPECT_EQ(popups, 1);
  EXPECT_EQ(LONGFROMMR(DrgSendTransferMsg(NULLHANDLE, DM_ENDCONVERSATION, 0,
                                          MPFROMLONG(DMFL_TARGETSUCCESSFUL))),
            1);
}

}  // namespace
