// Bitmaps made through GpiCreateBitmap and drawn into a window: at their own
// size, stretched, clipped, and the scaled pels reused at an unchanged size.
#include <functional>

#include <gtest/gtest.h>

#include "dib_fixture.h"
#include "gpi/bitmap.h"
#include "pm_fixture.h"
#include "win/window_ps.h"

using namespace bitmap_test;

namespace {

// Checks, pel by pel, what WinDrawBitmap leaves on a small window's surface. The fixture builds a
// window with a client of exactly 20 x 10 pels and a presentation space on it, and paints a known
// background, so that a pel the draw should not touch can be told from one it should. Tests draw
// through that presentation space but read back from the surface itself, in client coordinates
// with y growing upwards. Two more measures serve where colours alone would not tell: a running
// count of scalings, and the damage the surface records.
constexpr int32_t kClientW = 20, kClientH = 10;
constexpr uint32_t kBack = 0x123456;

// Each test gets its own window and presentation space. The base SetUp runs first, since hab is
// used straight after it, and the base TearDown runs last.
class Draw : public test::Pm_test {
 protected:
  void SetUp() override {
    Pm_test::SetUp();
    WinRegisterClass(hab, "canvas", WinDefWindowProc, 0, 4);
    ULONG flags = 0;
    frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "canvas", "", 0, 0, 0, &client);
    RECTL r{100, 100, 100 + kClientW, 100 + kClientH};
    // With FALSE the call turns a client rectangle into the frame rectangle around it, so the
    // client comes out at exactly kClientW x kClientH whatever the borders take.
    WinCalcFrameRect(frame, &r, FALSE);
    WinSetWindowPos(frame, 0, r.xLeft, r.yBottom, r.xRight - r.xLeft, r.yTop - r.yBottom,
                    SWP_SIZE | SWP_MOVE | SWP_SHOW);
    // The messages from sizing and showing are handled here, before clear() sets the background
    // that the tests compare against.
    run_pending();
    SIZEL page{0, 0};
    hps = GpiCreatePS(hab, WinOpenWindowDC(client), &page, 0x5008);
    clear();
  }
  void TearDown() override {
    GpiDestroyPS(hps);
    WinDestroyWindow(frame);
    Pm_test::TearDown();
  }
  // A known background, set on the surface directly.
  void clear() {
    // ox and oy are where the client's origin lies on the surface, so every direct access adds
    // them. A failing ASSERT_TRUE leaves only clear(), not the test that called it.
    pm::Draw_target t;
    ASSERT_TRUE(pm::window_draw_target(client, t));
    for (int32_t y = 0; y < kClientH; ++y)
      for (int32_t x = 0; x < kClientW; ++x) t.surface->set_pel(t.ox + x, t.oy + y, kBack);
  }
  uint32_t pel(int32_t x, int32_t y) {
    pm::Draw_target t;
    // EXPECT_TRUE, because gtest's ASSERT macros cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(pm::window_draw_target(client, t));
    return t.surface->pel(t.ox + x, t.oy + y);
  }
  // A 2 x 2 bitmap: bottom row red, green; top row blue, white.
  HBITMAP two_by_two() {
    Bytes info = info_header(2, 2, 24);
    // Pels are stored blue, green, red, and rows run bottom up. Two pels take 6 bytes, and each
    // row is padded to a multiple of four, hence 8 bytes a row and 16 in all.
    const Bytes bits{0, 0, 0xff, 0, 0xff, 0, 0, 0, 0xff, 0, 0, 0xff, 0xff, 0xff, 0, 0};
    // Bounds the bytes of header and data that the next creation may read; it has to be set again
    // for each bitmap that is to be bounded.
    GpiSetBitmapDataLimit(hps, ULONG(info.size()), ULONG(bits.size()));
    return GpiCreateBitmap(hps, reinterpret_cast<const BITMAPINFOHEADER2*>(info.data()), CBM_INIT,
                           bits.data(), reinterpret_cast<const BITMAPINFO2*>(info.data()));
  }

  HWND frame = 0, client = 0;
  HPS hps = 0;
};

constexpr uint32_t kRed = 0xff0000, kGreen = 0x00ff00, kBlue = 0x0000ff, kWhite = 0xffffff;

TEST_F(Draw, at_own_size_with_bottom_left_at_the_point) {
  HBITMAP bm = two_by_two();
  ASSERT_NE(bm, 0u);
  POINTL at{3, 4};
  EXPECT_TRUE(WinDrawBitmap(hps, bm, nullptr, &at, 0, 0, DBM_NORMAL));
  EXPECT_EQ(pel(3, 4), kRed);
  EXPECT_EQ(pel(4, 4), kGreen);
  EXPECT_EQ(pel(3, 5), kBlue);
  EXPECT_EQ(pel(4, 5), kWhite);
  EXPECT_EQ(pel(2, 4), kBack);
  EXPECT_EQ(pel(5, 5), kBack);
  EXPECT_EQ(pel(3, 6), kBack);
  // A source rectangle picks a part; off the window's edge nothing breaks.
  RECTL top_right{1, 1, 2, 2};
  POINTL origin{0, 0};
  EXPECT_TRUE(WinDrawBitmap(hps, bm, &top_right, &origin, 0, 0, DBM_NORMAL));
  EXPECT_EQ(pel(0, 0), kWhite);
  EXPECT_EQ(pel(1, 0), kBack);
  // Adding the width of 2 to this x passes INT32_MAX, so the bounds must not be worked out in
  // wrapping 32-bit arithmetic. A draw that is wholly out of sight still returns TRUE.
  POINTL far_off{INT32_MAX - 1, INT32_MIN};
  EXPECT_TRUE(WinDrawBitmap(hps, bm, nullptr, &far_off, 0, 0, DBM_NORMAL));
  // The left column falls at x = -1 and the top row at y = 10, both outside. Only the source pel
  // (1, 0), green, is left to land at (0, 9).
  POINTL edge{-1, kClientH - 1};
  EXPECT_TRUE(WinDrawBitmap(hps, bm, nullptr, &edge, 0, 0, DBM_NORMAL));
  EXPECT_EQ(pel(0, kClientH - 1), kGreen);
}

TEST_F(Draw, stretched_fills_exactly_the_rectangle) {
  HBITMAP bm = two_by_two();
  RECTL dst{5, 2, 9, 5};  // 4 x 3
  // DBM_STRETCH reads a whole RECTL through the point parameter, hence the cast; a plain POINTL
  // would be too short here.
  EXPECT_TRUE(WinDrawBitmap(hps, bm, nullptr, reinterpret_cast<PPOINTL>(&dst), 0, 0, DBM_STRETCH));
  EXPECT_EQ(pel(5, 2), kRed);
  EXPECT_EQ(pel(8, 2), kGreen);
  EXPECT_EQ(pel(5, 4), kBlue);
  EXPECT_EQ(pel(8, 4), kWhite);
  for (int32_t y = 0; y < kClientH; ++y)
    for (int32_t x = 0; x < kClientW; ++x) {
      const bool inside = x >= 5 && x < 9 && y >= 2 && y < 5;
      if (!inside) {
        EXPECT_EQ(pel(x, y), kBack) << x << ", " << y;
      }
    }
  // Between the corners the colours blend rather than jump.
  const uint32_t mid = pel(6, 2);
  EXPECT_NE(mid, kRed);
  EXPECT_NE(mid, kGreen);
}

TEST_F(Draw, stretched_shrinking_averages) {
  // A 4 x 1 black and white stripe pattern shrunk to 1 x 1 is grey.
  Bytes info = info_header(4, 1, 24);
  // Twelve bytes a row is already a multiple of four, so no padding follows.
  const Bytes bits{0, 0, 0, 0xff, 0xff, 0xff, 0, 0, 0, 0xff, 0xff, 0xff};
  HBITMAP bm =
      GpiCreateBitmap(hps, reinterpret_cast<const BITMAPINFOHEADER2*>(info.data()), CBM_INIT,
                      bits.data(), reinterpret_cast<const BITMAPINFO2*>(info.data()));
  ASSERT_NE(bm, 0u);
  RECTL dst{0, 0, 1, 1};
  WinDrawBitmap(hps, bm, nullptr, reinterpret_cast<PPOINTL>(&dst), 0, 0, DBM_STRETCH);
  // The mean of two black and two white pels is about 0x80, while picking a single pel would give
  // 0 or 0xff. The bounds leave room for rounding and for the filter's weights.
  const uint32_t g = pel(0, 0) & 0xff;
  EXPECT_GT(g, 0x60u);
  EXPECT_LT(g, 0xa0u);
}

TEST_F(Draw, same_size_repaint_reuses_the_scaled_pels) {
  HBITMAP bm = two_by_two();
  RECTL dst{0, 0, 7, 5};
  // The tests compare against a starting value, so scalings done earlier do not matter.
  const uint64_t before = pm::bitmap_scale_count();
  WinDrawBitmap(hps, bm, nullptr, reinterpret_cast<PPOINTL>(&dst), 0, 0, DBM_STRETCH);
  EXPECT_EQ(pm::bitmap_scale_count(), before + 1);
  // With the first picture wiped, the red found below can only come from the second draw.
  clear();
  WinDrawBitmap(hps, bm, nullptr, reinterpret_cast<PPOINTL>(&dst), 0, 0, DBM_STRETCH);
  EXPECT_EQ(pm::bitmap_scale_count(), before + 1);
  EXPECT_EQ(pel(0, 0), kRed);  // drawn again all the same
  RECTL moved{3, 3, 10, 8};    // same size elsewhere: still no filtering
  WinDrawBitmap(hps, bm, nullptr, reinterpret_cast<PPOINTL>(&moved), 0, 0, DBM_STRETCH);
  EXPECT_EQ(pm::bitmap_scale_count(), before + 1);
  RECTL bigger{0, 0, 8, 5};
  WinDrawBitmap(hps, bm, nullptr, reinterpret_cast<PPOINTL>(&bigger), 0, 0, DBM_STRETCH);
  EXPECT_EQ(pm::bitmap_scale_count(), before + 2);
}

TEST_F(Draw, stretching_to_the_bitmaps_own_size_copies_it_unfiltered) {
  HBITMAP bm = two_by_two();
  const uint64_t before = pm::bitmap_scale_count();
  // 6 - 4 and 5 - 3 are both 2, the bitmap's own size, so the scaling count must stay where it
  // was.
  RECTL dst{4, 3, 6, 5};
  WinDrawBitmap(hps, bm, nullptr, reinterpret_cast<PPOINTL>(&dst), 0, 0, DBM_STRETCH);
  EXPECT_EQ(pm::bitmap_scale_count(), before);
  const pm::Image* img = pm::bitmap_pixels(bm);
  ASSERT_NE(img, nullptr);
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 2; ++x) EXPECT_EQ(pel(4 + x, 3 + y), img->pel(x, y)) << x << ", " << y;
  EXPECT_EQ(pel(6, 3), kBack);
  // After a stretched size, back to its own size: the same pels again.
  RECTL bigger{0, 0, 7, 5};
  WinDrawBitmap(hps, bm, nullptr, reinterpret_cast<PPOINTL>(&bigger), 0, 0, DBM_STRETCH);
  clear();
  WinDrawBitmap(hps, bm, nullptr, reinterpret_cast<PPOINTL>(&dst), 0, 0, DBM_STRETCH);
  EXPECT_EQ(pel(5, 4), img->pel(1, 1));
  EXPECT_EQ(pel(3, 3), kBack);
}

TEST_F(Draw, drawing_the_same_pels_again_marks_only_what_changed) {
  HBITMAP bm = two_by_two();
  RECTL dst{0, 0, 2, 2};
  pm::Draw_target t;
  ASSERT_TRUE(pm::window_draw_target(client, t));
  WinDrawBitmap(hps, bm, nullptr, reinterpret_cast<PPOINTL>(&dst), 0, 0, DBM_STRETCH);
  EXPECT_TRUE(t.surface->damaged());
  // Empties the record, so that anything marked next belongs to the second draw.
  t.surface->take_damage();
  WinDrawBitmap(hps, bm, nullptr, reinterpret_cast<PPOINTL>(&dst), 0, 0, DBM_STRETCH);
  EXPECT_FALSE(t.surface->damaged()) << "the same pels over themselves change nothing";
  // One pel drawn over (as a hand would be), then the bitmap again: that
  // pel comes back and is the only one marked.
  t.surface->set_pel(t.ox + 1, t.oy + 1, 0);
  WinDrawBitmap(hps, bm, nullptr, reinterpret_cast<PPOINTL>(&dst), 0, 0, DBM_STRETCH);
  EXPECT_EQ(pel(1, 1), kWhite);
  const std::vector<pm::Rect> damage = t.surface->take_damage();
  ASSERT_EQ(damage.size(), 1u);
  EXPECT_TRUE(damage[0].contains(t.ox + 1, t.oy + 1));
  EXPECT_LE(damage[0].width(), pm::Surface::kTile);
  EXPECT_LE(damage[0].height(), pm::Surface::kTile);
}

// A dial drawn again over itself looks only at the tiles written since it
// was last drawn there; whatever was written, and however, it comes back
// whole.
TEST_F(Draw, a_dial_drawn_again_comes_back_whatever_was_drawn_over_it) {
  Bytes info = info_header(kClientW, kClientH, 24);
  Bytes bits;
  // Twenty pels of 3 bytes make 60 a row, which needs no padding; another kClientW might. The cast
  // keeps the low 8 bits, so x = 7, y = 0, c = 0 gives 259 - 256 = 3. Neighbouring pels differ, so
  // a misplaced one shows.
  for (int32_t y = 0; y < kClientH; ++y)
    for (int32_t x = 0; x < kClientW; ++x)
      for (int c = 0; c < 3; ++c) bits.push_back(static_cast<uint8_t>(x * 37 + y * 11 + c * 70));
  GpiSetBitmapDataLimit(hps, ULONG(info.size()), ULONG(bits.size()));
  HBITMAP dial =
      GpiCreateBitmap(hps, reinterpret_cast<const BITMAPINFOHEADER2*>(info.data()), CBM_INIT,
                      bits.data(), reinterpret_cast<const BITMAPINFO2*>(info.data()));
  ASSERT_NE(dial, 0u);
  const pm::Image* img = pm::bitmap_pixels(dial);
  RECTL all{0, 0, kClientW, kClientH};
  // Mix, colour and width stay set in the presentation space, so all three are given each time and
  // no case depends on the one before. GpiLine starts at the current position, which GpiMove must
  // set first.
  auto line = [&](LONG mix, LONG color, LONG width, POINTL a, POINTL b) {
    GpiSetMix(hps, mix);
    GpiSetColor(hps, color);
    GpiSetLineWidth(hps, width);
    GpiMove(hps, &a);
    GpiLine(hps, &b);
  };
  const struct {
    const char* what;
    std::function<void()> draw_over;
  } cases[] = {
      {"an exclusive-or hand, not yet applied",
       [&] {
         line(FM_XOR, CLR_WHITE, LINEWIDTH_NORMAL, {10, 5}, {18, 9});
       }},
      {"an exclusive-or hand, applied by a read",
       [&] {
         // The read of an unrelated pel makes the redraw meet pels already changed, where the case
         // above leaves the line pending.
         line(FM_XOR, CLR_WHITE, LINEWIDTH_NORMAL, {10, 5}, {1, 9});
         (void)pel(0, 0);
       }},
      {"a black hand",
       [&] {
         line(FM_OVERPAINT, CLR_BLACK, LINEWIDTH_THICK, {10, 5}, {19, 0});
       }},
      {"a pel set directly",
       [&] {
         pm::Draw_target t;
         // A failure here leaves only the lambda; the loop goes on to the redraw.
         ASSERT_TRUE(pm::window_draw_target(client, t));
         t.surface->set_pel(t.ox + 3, t.oy + 2, 0);
       }},
      {"another bitmap",
       [&] {
         POINTL at{15, 1};
         WinDrawBitmap(hps, two_by_two(), nullptr, &at, 0, 0, DBM_NORMAL);
       }},
  };
  // Puts the dial in place first, so that even the first case is a redraw over itself.
  WinDrawBitmap(hps, dial, nullptr, reinterpret_cast<PPOINTL>(&all), 0, 0, DBM_STRETCH);
  for (int round = 0; round < 2; ++round)
    for (const auto& c : cases) {
      c.draw_over();
      WinDrawBitmap(hps, dial, nullptr, reinterpret_cast<PPOINTL>(&all), 0, 0, DBM_STRETCH);
      // Counting gives one message for each case instead of up to 200.
      int wrong = 0;
      for (int32_t y = 0; y < kClientH; ++y)
        for (int32_t x = 0; x < kClientW; ++x) wrong += pel(x, y) != img->pel(x, y);
      EXPECT_EQ(wrong, 0) << c.what << ", round " << round;
    }
}

TEST_F(Draw, paint_clip_is_respected) {
  HBITMAP bm = two_by_two();
  RECTL left_half{0, 0, 10, kClientH};
  // Handles what is still queued, so that the update region is the left half alone when painting
  // begins.
  run_pending();
  WinInvalidateRect(client, &left_half, FALSE);
  // Given an existing presentation space, WinBeginPaint clips it to the update region until
  // WinEndPaint.
  WinBeginPaint(client, hps, nullptr);
  RECTL all{0, 0, kClientW, kClientH};
  WinDrawBitmap(hps, bm, nullptr, reinterpret_cast<PPOINTL>(&all), 0, 0, DBM_STRETCH);
  WinEndPaint(hps);
  EXPECT_EQ(pel(0, 0), kRed);
  // Column 9 is the last inside the clip. Its colour is a blend, so the test asks only that it is
  // no longer background.
  EXPECT_NE(pel(9, 0), kBack);
  EXPECT_EQ(pel(10, 0), kBack);
  EXPECT_EQ(pel(kClientW - 1, kClientH - 1), kBack);
}

TEST_F(Draw, handles_and_refusals) {
  HBITMAP bm = two_by_two();
  BITMAPINFOHEADER2 q{};
  // Sixteen bytes reach just to the end of cBitCount: three 4-byte fields and two 2-byte ones. The
  // 12 tried below stops short of the planes and bit count.
  q.cbFix = 16;
  ASSERT_TRUE(GpiQueryBitmapInfoHeader(bm, &q));
  EXPECT_EQ(q.cx, 2u);
  EXPECT_EQ(q.cy, 2u);
  EXPECT_EQ(q.cPlanes, 1);
  // The bitmap was made from 24-bit data but reports 32.
  EXPECT_EQ(q.cBitCount, 32);
  q.cbFix = 12;
  EXPECT_FALSE(GpiQueryBitmapInfoHeader(bm, &q));
  POINTL at{0, 0};
  EXPECT_FALSE(WinDrawBitmap(hps, bm, nullptr, nullptr, 0, 0, DBM_NORMAL));
  EXPECT_FALSE(WinDrawBitmap(424242, bm, nullptr, &at, 0, 0, DBM_NORMAL));
  EXPECT_TRUE(GpiDeleteBitmap(bm));
  // Once deleted, the handle is refused by every call tried here, a second delete included.
  EXPECT_FALSE(GpiDeleteBitmap(bm));
  EXPECT_FALSE(WinDrawBitmap(hps, bm, nullptr, &at, 0, 0, DBM_NORMAL));
  EXPECT_FALSE(GpiQueryBitmapInfoHeader(bm, &q));
  EXPECT_EQ(pm::bitmap_pixels(bm), nullptr);

  // The data limit is used by one creation only, and bounds it: data one
  // byte short of what the header needs are refused.
  Bytes info = info_header(2, 2, 24);
  const Bytes bits(16, 0);
  auto make = [&] {
    return GpiCreateBitmap(hps, reinterpret_cast<const BITMAPINFOHEADER2*>(info.data()), CBM_INIT,
                           bits.data(), reinterpret_cast<const BITMAPINFO2*>(info.data()));
  };
  // The lower row takes 8 bytes with its padding and the top row 6 without, 14 in all, so 13 is
  // one too few.
  EXPECT_TRUE(GpiSetBitmapDataLimit(hps, 40, 13));
  EXPECT_EQ(make(), 0u);
  // The refused creation has used up the limit, so the same call now succeeds.
  EXPECT_NE(make(), 0u);
  EXPECT_FALSE(GpiSetBitmapDataLimit(424242, 40, 16));
  EXPECT_EQ(
      GpiCreateBitmap(424242, reinterpret_cast<const BITMAPINFOHEADER2*>(info.data()), CBM_INIT,
                      bits.data(), reinterpret_cast<const BITMAPINFO2*>(info.data())),
      0u);
  // Without initial data: the header's size, black.
  HBITMAP blank = GpiCreateBitmap(hps, reinterpret_cast<const BITMAPINFOHEADER2*>(info.data()), 0,
                                  nullptr, nullptr);
  ASSERT_NE(blank, 0u);
  // Two by two pels, each zero.
  EXPECT_EQ(pm::bitmap_pixels(blank)->pels, pm::Pels(4, 0));
}

}  // namespace
