// A large bitmap drawn whole at its own size lets the window's surface hold
// its pels: whatever is drawn over it, drawing it there again brings it back
// exactly, and its own pels come back whole whenever anything else needs
// them (another place, a part, a stretch, a read, a resize, the window
// going).
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "bmp_bytes.h"
#include "gpi/bitmap.h"
#include "pm_fixture.h"
#include "win/window_ps.h"

namespace {

// Large enough to be held (at least 64 Ki pels), placed off the surface's
// tile grid so that the dial's edges cut tiles.
constexpr int32_t kDialW = 301, kDialH = 223;
constexpr int32_t kClientW = 320, kClientH = 240;
constexpr LONG kAtX = 3, kAtY = 5;
constexpr uint32_t kBack = 0x123456;

uint32_t dial_pel(int32_t x, int32_t y) { return test::pattern_colour(x, y) & 0xffffff; }

class Held_dial : public test::Pm_test {
 protected:
  void SetUp() override {
    Pm_test::SetUp();
    WinRegisterClass(hab, "canvas", WinDefWindowProc, 0, 4);
    ULONG flags = 0;
    frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "canvas", "", 0, 0, 0, &client);
    place(kClientW, kClientH);
    SIZEL page{0, 0};
    hps = GpiCreatePS(hab, WinOpenWindowDC(client), &page, 0x5008);
    pm::Draw_target t;
    ASSERT_TRUE(pm::window_draw_target(client, t));
    for (int32_t y = 0; y < kClientH; ++y)
      for (int32_t x = 0; x < kClientW; ++x) t.surface->set_pel(t.ox + x, t.oy + y, kBack);
    dial = make_bitmap(kDialW, kDialH);
    ASSERT_NE(dial, 0u);
  }
  void TearDown() override {
    GpiDestroyPS(hps);
    if (frame) WinDestroyWindow(frame);
    Pm_test::TearDown();
  }
  void place(int32_t w, int32_t h) {
    RECTL r{100, 100, 100 + w, 100 + h};
    WinCalcFrameRect(frame, &r, FALSE);
    WinSetWindowPos(frame, 0, r.xLeft, r.yBottom, r.xRight - r.xLeft, r.yTop - r.yBottom,
                    SWP_SIZE | SWP_MOVE | SWP_SHOW);
    run_pending();
  }
  HBITMAP make_bitmap(int32_t w, int32_t h) {
    const std::string dib = test::dib_bytes(w, h, test::pattern_colour);
    GpiSetBitmapDataLimit(hps, 40, ULONG(dib.size() - 40));
    const auto* header = reinterpret_cast<const BITMAPINFOHEADER2*>(dib.data());
    return GpiCreateBitmap(hps, header, CBM_INIT, reinterpret_cast<const BYTE*>(dib.data() + 40),
                           reinterpret_cast<const BITMAPINFO2*>(dib.data()));
  }
  uint32_t pel(int32_t x, int32_t y) {
    pm::Draw_target t;
    EXPECT_TRUE(pm::window_draw_target(client, t));
    return t.surface->pel(t.ox + x, t.oy + y);
  }
  // Draws the dial at (x, y), as a clock's paint does (stretched to a
  // rectangle of its own size) or plainly.
  void draw_dial(LONG x = kAtX, LONG y = kAtY, bool stretch = true) {
    if (stretch) {
      RECTL r{x, y, x + kDialW, y + kDialH};
      WinDrawBitmap(hps, dial, nullptr, reinterpret_cast<PPOINTL>(&r), 0, 0, DBM_STRETCH);
    } else {
      POINTL at{x, y};
      WinDrawBitmap(hps, dial, nullptr, &at, 0, 0, DBM_NORMAL);
    }
  }
  // Pels of the client where the dial at (x, y) is not its own.
  int wrong_on_window(LONG x = kAtX, LONG y = kAtY) {
    int wrong = 0;
    for (int32_t v = 0; v < kDialH; ++v)
      for (int32_t u = 0; u < kDialW; ++u)
        wrong += pel(int32_t(x) + u, int32_t(y) + v) != dial_pel(u, v);
    return wrong;
  }
  // Pels of the bitmap's own picture that are not the file's.
  int wrong_in_bitmap() {
    const pm::Image* img = pm::bitmap_pixels(dial);
    if (!img || img->width != kDialW || img->height != kDialH) return -1;
    int wrong = 0;
    for (int32_t v = 0; v < kDialH; ++v)
      for (int32_t u = 0; u < kDialW; ++u) wrong += img->pel(u, v) != dial_pel(u, v);
    return wrong;
  }
  void line(LONG mix, LONG color, LONG width, POINTL a, POINTL b) {
    GpiSetMix(hps, mix);
    GpiSetColor(hps, color);
    GpiSetLineWidth(hps, width);
    GpiMove(hps, &a);
    GpiLine(hps, &b);
  }

  HWND frame = 0, client = 0;
  HPS hps = 0;
  HBITMAP dial = 0;
};

TEST_F(Held_dial, comes_back_whatever_was_drawn_over_it) {
  draw_dial();
  ASSERT_TRUE(pm::bitmap_held_by_surface(dial));
  ASSERT_EQ(wrong_on_window(), 0);
  HBITMAP small = make_bitmap(40, 30);
  const struct {
    const char* what;
    std::function<void()> draw_over;
  } cases[] = {
      {"an exclusive-or hand, not yet applied",
       [&] {
         line(FM_XOR, CLR_WHITE, LINEWIDTH_NORMAL, {150, 110}, {290, 200});
       }},
      {"an exclusive-or hand, applied by a read",
       [&] {
         line(FM_XOR, CLR_WHITE, LINEWIDTH_NORMAL, {150, 110}, {4, 220});
         (void)pel(0, 0);
       }},
      {"black hands over the edges",
       [&] {
         line(FM_OVERPAINT, CLR_BLACK, LINEWIDTH_THICK, {150, 110}, {319, 0});
         line(FM_OVERPAINT, CLR_BLACK, LINEWIDTH_THICK, {0, 239}, {150, 110});
       }},
      {"a filled box across the corner",
       [&] {
         GpiSetMix(hps, FM_OVERPAINT);
         POINTL a{0, 0}, b{40, 30};
         GpiMove(hps, &a);
         GpiBox(hps, DRO_FILL, &b, 0, 0);
       }},
      {"text",
       [&] {
         GpiSetColor(hps, CLR_BLACK);
         POINTL at{60, 100};
         GpiCharStringAt(hps, &at, 11, "Twelve o'clock");
       }},
      {"a pel set directly",
       [&] {
         pm::Draw_target t;
         ASSERT_TRUE(pm::window_draw_target(client, t));
         t.surface->set_pel(t.ox + kAtX, t.oy + kAtY, 0);
       }},
      {"another bitmap over it",
       [&] {
         POINTL at{200, 150};
         WinDrawBitmap(hps, small, nullptr, &at, 0, 0, DBM_NORMAL);
       }},
      {"nothing", [] {}},
  };
  for (int round = 0; round < 2; ++round)
    for (const auto& c : cases) {
      c.draw_over();
      draw_dial();
      EXPECT_EQ(wrong_on_window(), 0) << c.what << ", round " << round;
      EXPECT_TRUE(pm::bitmap_held_by_surface(dial)) << c.what;
    }
  // Drawn over and then read: the picture the bitmap gives back is the file's.
  line(FM_OVERPAINT, CLR_BLACK, LINEWIDTH_THICK, {0, 0}, {319, 239});
  line(FM_XOR, CLR_WHITE, LINEWIDTH_NORMAL, {150, 110}, {150, 239});
  EXPECT_EQ(wrong_in_bitmap(), 0);
  EXPECT_FALSE(pm::bitmap_held_by_surface(dial));
  draw_dial();
  EXPECT_EQ(wrong_on_window(), 0);
}

TEST_F(Held_dial, its_pels_come_back_for_any_other_use) {
  const struct {
    const char* what;
    std::function<void()> use;
    std::function<int()> check;
  } cases[] = {
      {"drawn at another place", [&] { draw_dial(kAtX + 9, kAtY + 2); },
       [&] { return wrong_on_window(kAtX + 9, kAtY + 2); }},
      {"drawn plainly at another place", [&] { draw_dial(kAtX + 1, kAtY, false); },
       [&] { return wrong_on_window(kAtX + 1, kAtY); }},
      {"a part of it drawn",
       [&] {
         RECTL part{10, 20, 30, 25};
         POINTL at{0, 0};
         WinDrawBitmap(hps, dial, &part, &at, 0, 0, DBM_NORMAL);
       },
       [&] {
         int wrong = 0;
         for (int32_t v = 0; v < 5; ++v)
           for (int32_t u = 0; u < 20; ++u) wrong += pel(u, v) != dial_pel(10 + u, 20 + v);
         return wrong;
       }},
      {"stretched to another size",
       [&] {
         RECTL r{0, 0, kDialW / 2, kDialH};
         WinDrawBitmap(hps, dial, nullptr, reinterpret_cast<PPOINTL>(&r), 0, 0, DBM_STRETCH);
       },
       [&] {
         // The same as a twin that was never held, stretched alike.
         std::vector<uint32_t> got;
         for (int32_t v = 0; v < kDialH; ++v)
           for (int32_t u = 0; u < kDialW / 2; ++u) got.push_back(pel(u, v));
         HBITMAP twin = make_bitmap(kDialW, kDialH);
         RECTL r{0, 0, kDialW / 2, kDialH};
         WinDrawBitmap(hps, twin, nullptr, reinterpret_cast<PPOINTL>(&r), 0, 0, DBM_STRETCH);
         int wrong = 0;
         size_t i = 0;
         for (int32_t v = 0; v < kDialH; ++v)
           for (int32_t u = 0; u < kDialW / 2; ++u) wrong += pel(u, v) != got[i++];
         GpiDeleteBitmap(twin);
         return wrong;
       }},
      {"the window resized", [&] { place(kClientW + 16, kClientH + 8); }, [&] { return 0; }},
  };
  for (const auto& c : cases) {
    draw_dial();
    ASSERT_TRUE(pm::bitmap_held_by_surface(dial)) << c.what;
    line(FM_OVERPAINT, CLR_BLACK, LINEWIDTH_THICK, {150, 110}, {300, 10});
    line(FM_XOR, CLR_WHITE, LINEWIDTH_NORMAL, {150, 110}, {10, 200});
    c.use();
    EXPECT_EQ(c.check(), 0) << c.what;
    EXPECT_EQ(wrong_in_bitmap(), 0) << c.what;
  }
}

TEST_F(Held_dial, the_window_going_or_the_bitmap_deleted_loses_nothing) {
  draw_dial();
  line(FM_OVERPAINT, CLR_BLACK, LINEWIDTH_THICK, {150, 110}, {300, 10});
  ASSERT_TRUE(pm::bitmap_held_by_surface(dial));
  WinDestroyWindow(frame);
  frame = 0;
  EXPECT_FALSE(pm::bitmap_held_by_surface(dial));
  EXPECT_EQ(wrong_in_bitmap(), 0);

  // Deleted while a window holds it: the window keeps what it shows.
  ULONG flags = 0;
  frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "canvas", "", 0, 0, 0, &client);
  place(kClientW, kClientH);
  GpiDestroyPS(hps);
  SIZEL page{0, 0};
  hps = GpiCreatePS(hab, WinOpenWindowDC(client), &page, 0x5008);
  draw_dial();
  ASSERT_TRUE(pm::bitmap_held_by_surface(dial));
  EXPECT_TRUE(GpiDeleteBitmap(dial));
  EXPECT_FALSE(pm::bitmap_held_by_surface(dial));
  line(FM_OVERPAINT, CLR_BLACK, LINEWIDTH_THICK, {150, 110}, {300, 10});
  EXPECT_EQ(pel(kAtX, kAtY + kDialH - 1), dial_pel(0, kDialH - 1));
  dial = 0;
}

// Stretched into the window whole, the scaled pels are held by the surface
// as the own ones are: no copy of them beside it, and they come back without
// filtering again when the same size is drawn elsewhere.
TEST_F(Held_dial, stretched_pels_are_held_and_come_back_unfiltered) {
  constexpr LONG kW = 316, kH = 231;  // larger than the dial, inside the client
  auto stretch = [&](HBITMAP bm, LONG x, LONG y) {
    RECTL r{x, y, x + kW, y + kH};
    WinDrawBitmap(hps, bm, nullptr, reinterpret_cast<PPOINTL>(&r), 0, 0, DBM_STRETCH);
  };
  auto shown = [&](LONG x, LONG y) {
    std::vector<uint32_t> got;
    for (int32_t v = 0; v < kH; ++v)
      for (int32_t u = 0; u < kW; ++u) got.push_back(pel(int32_t(x) + u, int32_t(y) + v));
    return got;
  };
  HBITMAP twin = make_bitmap(kDialW, kDialH);
  stretch(twin, 1, 2);
  const std::vector<uint32_t> want = shown(1, 2);
  GpiDeleteBitmap(twin);

  const uint64_t before = pm::bitmap_scale_count();
  stretch(dial, 1, 2);
  EXPECT_TRUE(pm::bitmap_held_by_surface(dial));
  line(FM_OVERPAINT, CLR_BLACK, LINEWIDTH_THICK, {150, 110}, {300, 10});
  line(FM_XOR, CLR_WHITE, LINEWIDTH_NORMAL, {150, 110}, {10, 200});
  stretch(dial, 1, 2);
  EXPECT_EQ(shown(1, 2), want) << "drawn again in place";
  line(FM_OVERPAINT, CLR_BLACK, LINEWIDTH_THICK, {150, 110}, {300, 10});
  stretch(dial, 3, 7);
  EXPECT_EQ(shown(3, 7), want) << "drawn elsewhere";
  EXPECT_EQ(pm::bitmap_scale_count(), before + 1);
  EXPECT_EQ(wrong_in_bitmap(), 0);
  // Back at its own size, the window holds the own pels instead.
  draw_dial();
  EXPECT_EQ(wrong_on_window(), 0);
  EXPECT_TRUE(pm::bitmap_held_by_surface(dial));
  EXPECT_EQ(wrong_in_bitmap(), 0);
}

TEST_F(Held_dial, small_bitmaps_and_clipped_draws_keep_their_own_pels) {
  HBITMAP small = make_bitmap(255, 255);  // 65025 pels: under the bound
  RECTL r{0, 0, 255, 255};
  WinDrawBitmap(hps, small, nullptr, reinterpret_cast<PPOINTL>(&r), 0, 0, DBM_STRETCH);
  EXPECT_FALSE(pm::bitmap_held_by_surface(small));
  // Partly off the window: the window cannot hold all of it.
  draw_dial(kClientW - 100, kAtY);
  EXPECT_FALSE(pm::bitmap_held_by_surface(dial));
  EXPECT_EQ(wrong_in_bitmap(), 0);
}

}  // namespace
