// Dial geometry: directions, hand ends, centre and lengths, hour positions,
// and the placement of the frame around the client.
#include <cmath>

#include <gtest/gtest.h>

#include "clock_fixture.h"

namespace {

using test::Test_clock;

// Position p is p * 6 degrees clockwise from the top, with y growing upwards: x is the sine and y
// the cosine, scaled by 10000. So 15 points right at (10000, 0) and 30 points down at (0, -10000).
TEST(Dial, DirectionsAreTheRoundedSinesAndCosines) {
  for (int p = 0; p < 60; ++p) {
    long x, y;
    Clock_window::time_coords(p, x, y);
    double a = p * 6.0 * M_PI / 180.0;
    EXPECT_EQ(x, std::lround(10000 * std::sin(a))) << p;
    EXPECT_EQ(y, std::lround(10000 * std::cos(a))) << p;
  }
  // clang-format off
  struct {
    // Literal figures, which hold without sin() and cos(): the quarter turns and their neighbours.
    // Position 59 is 6 degrees before the top, hence the negative x.
    int p;
    long x, y;
  } cases[] = {{0, 0, 10000}, {14, 9945, 1045}, {15, 10000, 0},
               {30, 0, -10000}, {45, -10000, 0}, {59, -1045, 9945}};
  // clang-format on
  for (auto& c : cases) {
    long x, y;
    Clock_window::time_coords(c.p, x, y);
    EXPECT_EQ(x, c.x) << c.p;
    EXPECT_EQ(y, c.y) << c.p;
  }
}

// For the tests that build a Test_clock; the Dial tests call static members of Clock_window and
// need no window.
class Geometry : public test::Clock_test {};

TEST_F(Geometry, HandEndsTruncateTowardZero) {
  Test_clock c;
  c.center_x = 100;
  c.center_y = 100;
  // clang-format off
  struct {
    // At position 59 and length 75, x moves by 75 * -1045 / 10000 = -7.8, cut to -7, which gives
    // 93; rounding down would give 92. At position 14 the same 7.8 is cut to 7 in y, giving 107.
    int p;
    LONG len, x, y;
  } cases[] = {{0, 75, 100, 175}, {14, 75, 174, 107}, {15, 75, 175, 100}, {30, 75, 100, 25},
               {45, 75, 25, 100}, {59, 75, 93, 174},  {59, 60, 94, 159}};
  // clang-format on
  for (auto& k : cases) {
    POINTL e = c.hand_end(k.p, k.len);
    EXPECT_EQ(e.x, k.x) << k.p << "/" << k.len;
    EXPECT_EQ(e.y, k.y) << k.p << "/" << k.len;
  }
}

TEST_F(Geometry, CentreAndLengthsFollowTheClientSize) {
  Test_clock c;
  EXPECT_EQ(c.center_x, 0u);  // nothing before the first WM_SIZE
  EXPECT_EQ(c.second_hand_length, 0);
  // clang-format off
  struct {
    // The centre is half of each side, rounded down. The second and minute hands take 3/4 of the
    // smaller half and the hour hand 3/5 of it, both cut to whole pels. For 8 x 8 the half is 4,
    // giving 3 and 2 (from 2.4). The 4 x 4 row shows that the hour hand is not 4/5 of the cut
    // second hand: that would be 0, not 1.
    unsigned long cx, cy, center_x, center_y;
    LONG second, minute, hour;
  } cases[] = {
      {200, 200, 100, 100, 75, 75, 60},  {201, 201, 100, 100, 75, 75, 60},
      {301, 200, 150, 100, 75, 75, 60},  {200, 301, 100, 150, 75, 75, 60},
      {0, 0, 0, 0, 0, 0, 0},             {1, 1, 0, 0, 0, 0, 0},
      {2, 2, 1, 1, 0, 0, 0},             {3, 3, 1, 1, 0, 0, 0},
      {4, 4, 2, 2, 1, 1, 1},             {8, 8, 4, 4, 3, 3, 2},
      {65535, 10, 32767, 5, 3, 3, 3},    {65535, 65535, 32767, 32767, 24575, 24575, 19660},
  };
  // clang-format on
  for (auto& k : cases) {
    // One clock takes all the sizes in turn, so nothing may be left over from the size before; 0 x
    // 0 must bring every value back to 0.
    c.resized(k.cx, k.cy);
    EXPECT_EQ(c.center_x, k.center_x) << k.cx << "x" << k.cy;
    EXPECT_EQ(c.center_y, k.center_y) << k.cx << "x" << k.cy;
    EXPECT_EQ(c.second_hand_length, k.second) << k.cx << "x" << k.cy;
    EXPECT_EQ(c.minute_hand_length, k.minute) << k.cx << "x" << k.cy;
    EXPECT_EQ(c.hour_hand_length, k.hour) << k.cx << "x" << k.cy;
  }
}

TEST(Dial, HourPositions) {
  // clang-format off
  struct {
    // Five positions an hour on a 12-hour dial, plus one for each full 12 minutes: 3:11 stays on
    // 15 and 3:12 moves to 16. 23:59 is 11 * 5 + 59 / 12 = 55 + 4 = 59.
    int h, m, pos;
  } cases[] = {{3, 0, 15}, {3, 11, 15}, {3, 12, 16}, {3, 59, 19}, {12, 30, 2}, {23, 59, 59},
               {0, 0, 0},  {12, 0, 0},  {11, 48, 59}, {10, 8, 50}, {0, 5, 0},  {12, 5, 0}};
  // clang-format on
  for (auto& k : cases) {
    tm t{};
    t.tm_hour = k.h;
    t.tm_min = k.m;
    EXPECT_EQ(Clock_window::hour_position(t), k.pos) << k.h << ":" << k.m;
  }
}

// A leap second (tm_sec 60, or 61 as older C libraries allowed) would fall
// into the last quadrant's formula and point at 45: it stays on 59.
TEST(Dial, SecondPositions) {
  struct {
    int sec, pos;
  } cases[] = {{0, 0}, {1, 1}, {45, 45}, {59, 59}, {60, 59}, {61, 59}};
  for (auto& k : cases) {
    tm t{};
    t.tm_sec = k.sec;
    EXPECT_EQ(Clock_window::second_position(t), k.pos) << k.sec;
  }
}

TEST_F(Geometry, WmSizeSetsTheGeometryDuringPlacement) {
  Test_clock c;
  // No call to resized() here: placing the window must bring the new size to the clock by itself.
  // The narrower side, 201, sets the hand length: 100 * 3 / 4 = 75.
  c.place(50, 50, 201, 301);
  EXPECT_EQ(c.center_x, 100u);
  EXPECT_EQ(c.center_y, 150u);
  EXPECT_EQ(c.second_hand_length, 75);
}

TEST_F(Geometry, ResizeToBitmapPutsTheClientAtFiftyFifty) {
  Test_clock c;
  SWP before;
  WinQueryWindowPos(c.frame, &before);
  c.resize_to_bitmap();  // no bitmap yet: the frame stays as it is
  SWP same;
  WinQueryWindowPos(c.frame, &same);
  EXPECT_EQ(same.cx, before.cx);
  EXPECT_EQ(same.x, before.x);

  c.bitmap = test::solid_bitmap(c.hps, 64, 48, 0x336699);
  ASSERT_NE(c.bitmap, 0u);
  // The size is kept apart from the bitmap's handle, so a test that sets the handle itself must
  // set both fields too.
  c.bitmap_width = 64;
  c.bitmap_height = 48;
  c.resize_to_bitmap();
  RECTL r;
  c.get_client_rect(r);
  EXPECT_EQ(r.xLeft, 50);
  EXPECT_EQ(r.yBottom, 50);
  // Right and top are the corner plus the bitmap's size: 50 + 64 = 114 and 50 + 48 = 98. The
  // origin is at the bottom left.
  EXPECT_EQ(r.xRight, 114);
  EXPECT_EQ(r.yTop, 98);
}

TEST_F(Geometry, GetClientRectThenFitLeavesTheFrameWhereItWas) {
  Test_clock c;
  c.place(120, 80, 150, 90);
  SWP a, b;
  WinQueryWindowPos(c.frame, &a);
  RECTL r;
  c.get_client_rect(r);
  // The two calls must be exact inverses; an error of one pel in either would move or resize the
  // frame.
  c.fit_frame_to_client(r);
  WinQueryWindowPos(c.frame, &b);
  EXPECT_EQ(a.x, b.x);
  EXPECT_EQ(a.y, b.y);
  EXPECT_EQ(a.cx, b.cx);
  EXPECT_EQ(a.cy, b.cy);
}

}  // namespace
