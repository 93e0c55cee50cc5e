// Paint processing through a window's own presentation space: drawing is
// clipped to the update region inside it and not outside it, and XOR drawing
// through the presentation space restores what was there.
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "clock_fixture.h"
#include "pm_fixture.h"

namespace {

HPS window_ps = 0;
RECTL paint_fill{0, 0, 0, 0};

MRESULT EXPENTRY painter(HWND h, ULONG m, MPARAM a, MPARAM b) {
  if (m == WM_PAINT) {
    WinBeginPaint(h, window_ps, nullptr);
    WinFillRect(window_ps, &paint_fill, CLR_RED);
    WinEndPaint(window_ps);
    return 0;
  }
  return WinDefWindowProc(h, m, a, b);
}

class Paint : public test::Pm_test {
 protected:
  void SetUp() override {
    Pm_test::SetUp();
    WinRegisterClass(hab, "painter", painter, CS_SIZEREDRAW, 0);
    ULONG fl = FCF_SIZEBORDER;
    frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fl, "painter", "", 0, 0, 0, &client);
    HDC dc = WinOpenWindowDC(client);
    SIZEL page{0, 0};
    window_ps = GpiCreatePS(hab, dc, &page, PU_PELS | GPIF_DEFAULT | GPIT_MICRO | GPIA_ASSOC);
    ASSERT_NE(window_ps, 0u);
    WinSetWindowPos(frame, 0, 10, 10, 108, 108, SWP_SIZE | SWP_MOVE | SWP_SHOW);
    paint_fill = {0, 0, 100, 100};
    run_pending();  // the first paint fills everything
  }
  HWND frame = 0, client = 0;
};

TEST_F(Paint, DrawingInPaintProcessingIsClippedToTheUpdateRegion) {
  RECTL white{0, 0, 100, 100};
  WinFillRect(window_ps, &white, CLR_WHITE);  // outside paint processing: unclipped
  EXPECT_EQ(test::client_pel(client, 50, 50), 0xffffffu);
  RECTL a{10, 10, 20, 30}, b{60, 70, 90, 75};
  WinInvalidateRect(client, &a, FALSE);
  WinInvalidateRect(client, &b, FALSE);
  run_pending();
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) {
      bool inside =
          (x >= 10 && x < 20 && y >= 10 && y < 30) || (x >= 60 && x < 90 && y >= 70 && y < 75);
      ASSERT_EQ(test::client_pel(client, x, y), inside ? 0xff0000u : 0xffffffu) << x << "," << y;
    }
}

TEST_F(Paint, XorLinesThroughThePresentationSpaceRestoreThePels) {
  std::mt19937 rng(7);
  // Noise to draw over.
  for (int i = 0; i < 200; ++i) {
    LONG x = rng() % 100, y = rng() % 100;
    RECTL r{x, y, x + 1 + LONG(rng() % 20), y + 1 + LONG(rng() % 20)};
    WinFillRect(window_ps, &r, static_cast<LONG>(rng() % 16));
  }
  auto before = test::client_pels(client);
  GpiSetMix(window_ps, FM_XOR);
  GpiSetColor(window_ps, CLR_WHITE);
  for (int i = 0; i < 300; ++i) {
    POINTL a{LONG(rng() % 300) - 100, LONG(rng() % 300) - 100};
    POINTL b{LONG(rng() % 300) - 100, LONG(rng() % 300) - 100};
    GpiSetLineWidth(window_ps, (1 + LONG(rng() % 4)) << 16);
    for (int twice = 0; twice < 2; ++twice) {
      GpiMove(window_ps, &a);
      GpiLine(window_ps, &b);
    }
  }
  EXPECT_EQ(test::client_pels(client), before);
}

TEST_F(Paint, AClientOutsideItsFrameDrawsNowhereElse) {
  // The client's drawing never reaches the frame's border around it.
  RECTL huge{-50, -50, 500, 500};
  WinFillRect(window_ps, &huge, CLR_BLUE);
  run_pending();
  EXPECT_EQ(display->desktop_pel(10 + 1, 10 + 1) == 0x0000ffu, false);
  EXPECT_EQ(display->desktop_pel(10 + 4 + 50, 10 + 4 + 50), 0x0000ffu);
}

}  // namespace

// After a window shrinks, what is left to paint in it lies inside it: in a
// frame and its client, and in a bare top-level window whose class repaints
// all of itself on a new size or keeps what stays.
class Update_after_shrink : public test::Pm_test {};

TEST_F(Update_after_shrink, NeverReachesBeyondTheWindow) {
  WinRegisterClass(hab, "redraw", WinDefWindowProc, CS_SIZEREDRAW, 0);
  WinRegisterClass(hab, "keep", WinDefWindowProc, 0, 0);
  struct Case {
    const char* name;
    bool framed;  // a frame around a client of the class, else the bare window
    const char* cls;
    RECTL invalid;    // in the client or bare window, 200 x 200 before, 100 x 100 after
    LONG update_top;  // the top of what is left to paint, 0 for nothing
  } cases[] = {
      {"framed, all invalid", true, "keep", {0, 0, 200, 200}, 100},
      {"framed, the part cut off", true, "keep", {150, 150, 200, 200}, 100},
      {"bare, size redraw, the part cut off", false, "redraw", {150, 150, 200, 200}, 100},
      {"bare, all invalid", false, "keep", {0, 0, 200, 200}, 100},
      {"bare, the part cut off", false, "keep", {150, 150, 200, 200}, 0},
      {"bare, straddling the new edge", false, "keep", {50, 50, 150, 150}, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND top = 0, inner = 0;
    if (c.framed) {
      ULONG fl = FCF_SIZEBORDER;
      top = WinCreateStdWindow(HWND_DESKTOP, 0, &fl, c.cls, "", 0, 0, 0, &inner);
      WinSetWindowPos(top, 0, 10, 10, 208, 208, SWP_SIZE | SWP_MOVE | SWP_SHOW);
    } else {
      top = inner = WinCreateWindow(HWND_DESKTOP, c.cls, "", WS_VISIBLE, 10, 10, 200, 200, 0,
                                    HWND_TOP, 1, nullptr, nullptr);
    }
    ASSERT_NE(inner, 0u);
    run_pending();
    WinInvalidateRect(inner, &c.invalid, FALSE);
    LONG side = c.framed ? 108 : 100;
    WinSetWindowPos(top, 0, 0, 0, side, side, SWP_SIZE);
    std::vector<HWND> shrunk{inner};
    if (top != inner) shrunk.push_back(top);
    for (HWND h : shrunk) {
      SCOPED_TRACE(h == inner ? "inner" : "frame");
      RECTL bounds, update{0, 0, 0, 0};
      WinQueryWindowRect(h, &bounds);
      bool any = WinQueryUpdateRect(h, &update);
      if (h == inner) {
        ASSERT_EQ(bounds.xRight, 100);
        EXPECT_EQ(any ? update.yTop : 0, c.update_top);
      }
      if (!any) continue;
      EXPECT_GE(update.xLeft, bounds.xLeft);
      EXPECT_GE(update.yBottom, bounds.yBottom);
      EXPECT_LE(update.xRight, bounds.xRight);
      EXPECT_LE(update.yTop, bounds.yTop);
      // Paint processing is given the same rectangle.
      RECTL painting;
      HPS hps = WinBeginPaint(h, 0, &painting);
      WinEndPaint(hps);
      EXPECT_EQ(painting.xRight, update.xRight);
      EXPECT_EQ(painting.yTop, update.yTop);
    }
    WinDestroyWindow(top);
  }
}
