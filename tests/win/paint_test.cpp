// Paint processing through a window's own presentation space: drawing is
// clipped to the update region inside it and not outside it, and XOR drawing
// through the presentation space restores what was there.
#include <gtest/gtest.h>

#include <random>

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
      bool inside = (x >= 10 && x < 20 && y >= 10 && y < 30) || (x >= 60 && x < 90 && y >= 70 && y < 75);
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
