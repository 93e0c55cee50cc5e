// The frame: its controls by flags, WinCalcFrameRect both ways, layout after
// detaching and re-attaching the controls, and what the frame draws.
#include "win/frame.h"

#include <gtest/gtest.h>

#include "pm_fixture.h"

namespace {

// Every test creates its own frame through the helpers or directly and destroys it at the end. The
// two handles hold only the latest pair, so a frame must be destroyed before the next one
// overwrites them.
class Frame : public test::Pm_test {
 protected:
  void SetUp() override {
    Pm_test::SetUp();
    // The base set-up has to run first, as it provides `hab`. The class does nothing beyond
    // default processing, so the client adds no behaviour of its own to the layout.
    WinRegisterClass(hab, "plain", WinDefWindowProc, CS_SIZEREDRAW, 4);
  }
  HWND make(ULONG flags) {
    frame =
        WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "plain", "A frame", 0, 0, 0, &client);
    return frame;
  }
  // Works out the client's rectangle from the frame's outer one and never asks the client window
  // itself. Right and top are exclusive: a frame at 33,44 of 321 x 210 goes in as {33, 44, 354,
  // 254}.
  RECTL client_on_desktop() {
    SWP swp;
    WinQueryWindowPos(frame, &swp);
    RECTL r{swp.x, swp.y, swp.x + swp.cx, swp.y + swp.cy};
    WinCalcFrameRect(frame, &r, TRUE);
    return r;
  }
  // The inverse of client_on_desktop: takes the wanted client rectangle in desktop coordinates and
  // places the frame around it. `r` is a copy because WinCalcFrameRect rewrites it in place.
  void fit(RECTL r) {
    WinCalcFrameRect(frame, &r, FALSE);
    WinSetWindowPos(frame, 0, r.xLeft, r.yBottom, r.xRight - r.xLeft, r.yTop - r.yBottom,
                    SWP_SIZE | SWP_MOVE | SWP_SHOW);
  }
  HWND frame = 0, client = 0;
};

TEST_F(Frame, ControlsFollowTheCreationFlags) {
  struct Case {
    ULONG flags;
    bool title, sysmenu, minmax;
  } cases[] = {
      {FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON, true, true,
       true},
      {FCF_TITLEBAR | FCF_SIZEBORDER, true, false, false},
      {FCF_SIZEBORDER, false, false, false},
      {FCF_SYSMENU | FCF_MAXBUTTON, false, true, true},
  };
  for (const Case& c : cases) {
    make(c.flags);
    EXPECT_EQ(WinWindowFromID(frame, FID_TITLEBAR) != 0, c.title) << std::hex << c.flags;
    EXPECT_EQ(WinWindowFromID(frame, FID_SYSMENU) != 0, c.sysmenu) << std::hex << c.flags;
    EXPECT_EQ(WinWindowFromID(frame, FID_MINMAX) != 0, c.minmax) << std::hex << c.flags;
    // The client must also be found by its identifier, whichever controls the flags left out.
    EXPECT_EQ(WinWindowFromID(frame, FID_CLIENT), client);
    WinDestroyWindow(frame);
  }
}

TEST_F(Frame, CalcFrameRectBothWaysAndBack) {
  // The expected margins are built from the metrics in force, so the table holds for any border
  // width or title height; only the thin FCF_BORDER is a fixed 1 pel.
  const int b = pm::frame_metrics().border, t = pm::frame_metrics().title_height;
  struct Case {
    ULONG flags;
    int left, bottom, right, top;  // what the frame adds on each side
  } cases[] = {
      {FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX, b, b, b, b + t},
      {FCF_SIZEBORDER, b, b, b, b},
      {FCF_TITLEBAR, 0, 0, 0, t},
      {FCF_TITLEBAR | FCF_BORDER, 1, 1, 1, 1 + t},
  };
  for (const Case& c : cases) {
    make(c.flags);
    // A client of 200 x 240. With a border of 4, for example, the sizing border alone turns it
    // into {46, 56, 254, 304}; a title bar raises only the top further.
    RECTL r{50, 60, 250, 300};
    ASSERT_TRUE(WinCalcFrameRect(frame, &r, FALSE));
    EXPECT_EQ(r.xLeft, 50 - c.left);
    EXPECT_EQ(r.yBottom, 60 - c.bottom);
    EXPECT_EQ(r.xRight, 250 + c.right);
    EXPECT_EQ(r.yTop, 300 + c.top);
    // The result of the first call is fed straight back, so any side treated differently in the
    // two directions shows up as a shifted edge.
    ASSERT_TRUE(WinCalcFrameRect(frame, &r, TRUE));
    EXPECT_EQ(r.xLeft, 50);
    EXPECT_EQ(r.yBottom, 60);
    EXPECT_EQ(r.xRight, 250);
    EXPECT_EQ(r.yTop, 300);
    // Placing the frame so puts the client exactly there.
    fit({50, 60, 250, 300});
    SWP swp;
    WinQueryWindowPos(client, &swp);
    // The client's own SWP position is relative to the frame, so its corner is mapped to the
    // desktop instead. This checks the real window, not just the calculation.
    POINTL origin{0, 0};
    WinMapWindowPoints(client, HWND_DESKTOP, &origin, 1);
    EXPECT_EQ(origin.x, 50);
    EXPECT_EQ(origin.y, 60);
    EXPECT_EQ(swp.cx, 200);
    EXPECT_EQ(swp.cy, 240);
    WinDestroyWindow(frame);
  }
}

TEST_F(Frame, DetachingAndReattachingControlsKeepsTheClientInPlace) {
  make(FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX);
  fit({100, 100, 300, 260});
  // The handles are taken while the controls are still children of the frame; once they are moved
  // to HWND_OBJECT, the lookup by identifier finds nothing.
  HWND controls[] = {WinWindowFromID(frame, FID_TITLEBAR), WinWindowFromID(frame, FID_SYSMENU),
                     WinWindowFromID(frame, FID_MINMAX)};
  const RECTL want{100, 100, 300, 260};
  // The second round detaches controls that have already been put back once, so a drift that
  // builds up over repeated switches would show as well.
  for (int round = 0; round < 2; ++round) {
    for (bool show : {false, true}) {
      // Must be read before the controls change parent: the frame still has its old outer size,
      // and the calculation has to match the controls it was laid out with.
      RECTL r = client_on_desktop();
      for (HWND c : controls) WinSetParent(c, show ? frame : HWND_OBJECT, show);
      WinSendMsg(frame, WM_UPDATEFRAME, MPFROMLONG(FCF_TITLEBAR | FCF_SYSMENU | FCF_MINMAX), 0);
      fit(r);
      RECTL now = client_on_desktop();
      EXPECT_EQ(now.xLeft, want.xLeft);
      EXPECT_EQ(now.yBottom, want.yBottom);
      EXPECT_EQ(now.xRight, want.xRight);
      EXPECT_EQ(now.yTop, want.yTop);
      EXPECT_EQ(WinWindowFromID(frame, FID_TITLEBAR) != 0, show);
      SWP swp;
      WinQueryWindowPos(frame, &swp);
      const int t = pm::frame_metrics().title_height;
      // The client stays 260 - 100 = 160 high, so the outer height has to change: with a border of
      // 4 it is 168 without the title bar and 168 plus the title height with it.
      EXPECT_EQ(swp.cy, 160 + 2 * pm::frame_metrics().border + (show ? t : 0));
    }
  }
  WinDestroyWindow(frame);
}

TEST_F(Frame, GetClientRectThenFitLeavesTheFrameAlone) {
  make(FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX);
  // Starts from an arbitrary outer rectangle, where the other tests start from a client rectangle,
  // so the round trip is tried from the frame's side too.
  WinSetWindowPos(frame, 0, 33, 44, 321, 210, SWP_SIZE | SWP_MOVE | SWP_SHOW);
  SWP before, after;
  WinQueryWindowPos(frame, &before);
  fit(client_on_desktop());
  WinQueryWindowPos(frame, &after);
  EXPECT_EQ(before.x, after.x);
  EXPECT_EQ(before.y, after.y);
  EXPECT_EQ(before.cx, after.cx);
  EXPECT_EQ(before.cy, after.cy);
  WinDestroyWindow(frame);
}

TEST_F(Frame, ControlsAreLaidOutAlongTheTop) {
  make(FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON);
  WinSetWindowPos(frame, 0, 0, 0, 300, 200, SWP_SIZE | SWP_SHOW);
  const int b = pm::frame_metrics().border, t = pm::frame_metrics().title_height;
  SWP sys, title, mm, cl;
  WinQueryWindowPos(WinWindowFromID(frame, FID_SYSMENU), &sys);
  WinQueryWindowPos(WinWindowFromID(frame, FID_TITLEBAR), &title);
  WinQueryWindowPos(WinWindowFromID(frame, FID_MINMAX), &mm);
  WinQueryWindowPos(client, &cl);
  EXPECT_EQ(sys.x, b);
  // y grows upwards, so the control row starts one border and one title height below the frame's
  // top edge at 200.
  EXPECT_EQ(sys.y, 200 - b - t);
  EXPECT_EQ(title.x, sys.x + sys.cx);
  EXPECT_EQ(title.x + title.cx, mm.x);
  EXPECT_EQ(mm.x + mm.cx, 300 - b);
  // Two buttons, each as wide as the title bar is high. The title bar gets what remains between
  // the system menu and these buttons, without a gap or an overlap.
  EXPECT_EQ(mm.cx, 2 * t);
  EXPECT_EQ(cl.y + cl.cy, sys.y);
  EXPECT_EQ(cl.x, b);
  WinDestroyWindow(frame);
}

TEST_F(Frame, CloseRequestFromTheDesktopReachesTheClientAsClose) {
  // Static because a lambda used as a window procedure cannot capture locals; reset below so that
  // a repeated run in the same process starts from zero.
  static int closes;
  closes = 0;
  WinRegisterClass(
      hab, "closing",
      [](HWND h, ULONG m, MPARAM a, MPARAM b) -> MRESULT {
        if (m == WM_CLOSE) ++closes;
        return WinDefWindowProc(h, m, a, b);
      },
      0, 0);
  ULONG fl = FCF_TITLEBAR | FCF_SIZEBORDER;
  frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fl, "closing", "c", 0, 0, 0, &client);
  WinSetWindowPos(frame, 0, 0, 0, 100, 100, SWP_SIZE | SWP_SHOW);
  pm::Window* w = pm::find_window(frame);
  ASSERT_NE(w->native, 0u);
  // The close request enters through the driver with the native window's handle, which is why that
  // handle must not be zero.
  display->inject_close(w->native);
  run_for(10);
  EXPECT_EQ(closes, 1);
  QMSG q;
  EXPECT_FALSE(WinGetMsg(hab, &q, 0, 0, 0));  // and its default processing quits
  WinDestroyWindow(frame);
}

TEST_F(Frame, SnapshotsWithAndWithoutTitleBar) {
  make(FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON);
  // The client spans 40 to 240 across and 40 to 200 up, so x = 140 is its middle and the title row
  // begins at y = 200.
  fit({40, 40, 240, 200});
  WinSetActiveWindow(HWND_DESKTOP, frame);
  run_pending();
  const int t = pm::frame_metrics().title_height;
  // The title bar is drawn in its colour, the client left as the desktop's background.
  uint32_t title_pel = display->desktop_pel(140, 200 + t / 2 + 1);
  EXPECT_NE(title_pel, 0x008080u);
  // The pictures are written only when the variable is set; the pel checks run either way.
  const char* dir = std::getenv("VORN_SNAPSHOT_DIR");
  if (dir) display->snapshot(std::string(dir) + "/frame-with-title.png");
  for (HWND id : {FID_TITLEBAR, FID_SYSMENU, FID_MINMAX})
    WinSetParent(WinWindowFromID(frame, id), HWND_OBJECT, FALSE);
  WinSendMsg(frame, WM_UPDATEFRAME, 0, 0);
  // Fitting again to the same client rectangle makes the frame shorter by the title height, which
  // uncovers the desktop above it.
  fit({40, 40, 240, 200});
  run_pending();
  if (dir) display->snapshot(std::string(dir) + "/frame-without-title.png");
  // Above the client there is now only the sizing border, then the desktop.
  EXPECT_EQ(display->desktop_pel(140, 200 + pm::frame_metrics().border + 2), 0x008080u);
  // One pel above the client's top edge still belongs to the border, so the frame has shrunk to
  // its border and no further.
  EXPECT_NE(display->desktop_pel(140, 201), 0x008080u);
  WinDestroyWindow(frame);
}

}  // namespace
