// Painting the face with the clock under the test's control: where the hands
// end, the exact erase of the second hand, the repaint policy, and the
// background without a bitmap.
#include <gtest/gtest.h>

#include "clock_fixture.h"
#include "gpi/bitmap.h"
#include "zone_file.h"

namespace {

using test::at;
using test::fake_now;
using test::Test_clock;

constexpr uint32_t kBlack = 0x000000, kWhite = 0xffffff;

class Painting : public test::Clock_test {
 protected:
  // A clock on a 200 x 200 client with a patterned dial.
  void make(Test_clock& c, bool with_bitmap = true) {
    c.place(100, 100, 200, 200);
    if (with_bitmap) {
      c.bitmap = test::pattern_bitmap(c.hps, 64, 64);
      ASSERT_NE(c.bitmap, 0u);
    }
  }
  void paint_at(Test_clock& c, time_t t, int full) {
    fake_now = t;
    c.paint(full);
  }
};

TEST_F(Painting, HandsEndWhereTheGeometrySays) {
  Test_clock c;
  make(c, false);
  paint_at(c, at(0, 0, 15), 1);
  // White background: the black hands, the second hand white XOR white = black.
  for (int y = 101; y <= 160; ++y) EXPECT_EQ(c.pel(100, y), kBlack) << "hour hand at y " << y;
  for (int y = 161; y <= 175; ++y) EXPECT_EQ(c.pel(100, y), kBlack) << "minute hand at y " << y;
  EXPECT_EQ(c.pel(100, 176), kWhite);
  EXPECT_EQ(c.pel(100, 177), kWhite);
  // Where it crosses the thick black hands at the centre it turns them white.
  for (int x = 103; x <= 175; ++x) EXPECT_EQ(c.pel(x, 100), kBlack) << "second hand at x " << x;
  EXPECT_EQ(c.pel(176, 100), kWhite);
  EXPECT_EQ(c.pel(100, 90), kWhite);  // nothing below the centre
  EXPECT_EQ(c.last_second, 15);
  EXPECT_EQ(c.last_minute, 0);
}

TEST_F(Painting, PartialUpdateRestoresThePelsUnderTheOldSecondHand) {
  for (int sec : {0, 7, 15, 22, 37, 44, 58}) {
    Test_clock a, b;
    make(a);
    make(b);
    paint_at(a, at(10, 8, sec), 1);
    paint_at(a, at(10, 8, sec + 1), 0);  // a tick: erase at sec, draw at sec + 1
    paint_at(b, at(10, 8, sec + 1), 1);  // a fresh face that never had the old hand
    EXPECT_EQ(a.pels(), b.pels()) << "second " << sec;
  }
}

TEST_F(Painting, TwoTicksInOneSecondLeaveTheFaceAsItWas) {
  Test_clock c;
  make(c);
  paint_at(c, at(10, 8, 20), 1);
  paint_at(c, at(10, 8, 21), 0);
  auto before = c.pels();
  paint_at(c, at(10, 8, 21), 0);
  EXPECT_EQ(c.pels(), before);
}

TEST_F(Painting, ANewMinuteMakesAFullRepaint) {
  Test_clock c, fresh;
  make(c);
  make(fresh);
  paint_at(c, at(3, 11, 59), 1);
  paint_at(c, at(3, 12, 0), 0);  // from the timer, but the minute changed
  paint_at(fresh, at(3, 12, 0), 1);
  EXPECT_EQ(c.pels(), fresh.pels());  // minute hand moved, hour hand went from 15 to 16
  EXPECT_EQ(c.last_minute, 12);
}

// A step of the wall clock by whole hours (a time zone change, an RTC kept
// in local time set right) keeps the minute and the second; the next tick
// must still show the new hour, exactly as a fresh face would.
TEST_F(Painting, AStepByWholeHoursIsAFullRepaintAtTheNextTick) {
  const struct { int from_hour, to_hour; } steps[] = {{10, 11}, {10, 9}, {10, 3}, {23, 0}, {0, 12}};
  for (const auto& step : steps) {
    SCOPED_TRACE(std::to_string(step.from_hour) + " to " + std::to_string(step.to_hour));
    Test_clock a, b;
    make(a);
    make(b);
    paint_at(a, at(step.from_hour, 8, 41), 1);
    paint_at(a, at(step.from_hour, 8, 42), 0);
    paint_at(a, at(step.to_hour, 8, 43), 0);  // the tick after the step
    paint_at(b, at(step.to_hour, 8, 43), 1);
    EXPECT_EQ(a.pels(), b.pels());
  }
}

// Under a zone that counts leap seconds, 23:59:59 is followed by 23:59:60
// and then 0:00:00. The leap second shows as :59 (not at 45, where position
// 60 would point), the erase stays exact, and midnight is a full repaint.
TEST_F(Painting, ALeapSecondStaysOnFiftyNine) {
  test::Temp_dir dir;
  const time_t leap = at(23, 59, 59) + 1;
  test::write_leap_zone(dir.file("right-utc"), leap);
  setenv("TZ", dir.file("right-utc").c_str(), 1);  // the fixture puts UTC back
  tzset();
  const time_t shown[] = {leap - 1, leap, leap + 1};
  int sec[3];
  for (int i = 0; i < 3; ++i) sec[i] = localtime(&shown[i])->tm_sec;
  ASSERT_EQ(sec[1], 60) << "the zone file counts no leap second";

  Test_clock a, at_59, at_midnight;
  make(a);
  make(at_59);
  make(at_midnight);
  paint_at(a, leap - 1, 1);
  paint_at(a, leap, 0);
  paint_at(at_59, leap - 1, 1);
  EXPECT_EQ(a.pels(), at_59.pels());
  EXPECT_EQ(a.last_second, 59);
  paint_at(a, leap + 1, 0);
  paint_at(at_midnight, leap + 1, 1);
  EXPECT_EQ(a.pels(), at_midnight.pels());
  EXPECT_EQ(sec[0], 59);
  EXPECT_EQ(sec[2], 0);
}

TEST_F(Painting, TickAfterAPaintIsAFullRepaint) {
  Test_clock c, fresh;
  make(c);
  make(fresh);
  paint_at(c, at(10, 8, 30), 1);
  c.last_second = -1;  // what WM_PAINT leaves
  // Someone drew over the client meanwhile; a partial update would keep it.
  RECTL r{0, 0, 50, 50};
  WinFillRect(c.hps, &r, CLR_BLUE);
  paint_at(c, at(10, 8, 31), 0);
  paint_at(fresh, at(10, 8, 31), 1);
  EXPECT_EQ(c.pels(), fresh.pels());
}

TEST_F(Painting, SecondsOffDrawsNothingOnATick) {
  Test_clock c;
  make(c);
  c.show_seconds = 0;
  paint_at(c, at(10, 8, 30), 1);
  auto before = c.pels();
  paint_at(c, at(10, 8, 31), 0);
  EXPECT_EQ(c.pels(), before);
  // The full repaint had no second hand: it equals one with the hand drawn
  // twice over the same place.
  Test_clock d;
  make(d);
  paint_at(d, at(10, 8, 30), 1);
  d.draw_second_hand(30);
  EXPECT_EQ(d.pels(), before);
}

TEST_F(Painting, WithoutABitmapTheBackgroundIsWhite) {
  Test_clock c;
  make(c, false);
  c.show_seconds = 0;
  paint_at(c, at(10, 8, 30), 1);
  EXPECT_EQ(c.pel(0, 0), kWhite);
  EXPECT_EQ(c.pel(199, 199), kWhite);
  EXPECT_EQ(c.pel(10, 150), kWhite);
}

TEST_F(Painting, BeforeAnySizeOnlyTheBackgroundIsDrawnButTheTimeIsKept) {
  Test_clock c;
  c.bitmap = test::solid_bitmap(c.hps, 8, 8, 0x123456);
  paint_at(c, at(10, 8, 42), 1);
  EXPECT_EQ(c.last_second, 42);
  EXPECT_EQ(c.last_minute, 8);
  EXPECT_EQ(c.center_x, 0u);
}

TEST_F(Painting, TheDialIsStretchedToFillTheClient) {
  Test_clock c;
  c.place(100, 100, 300, 120);  // another aspect ratio than the 8 x 8 dial
  c.bitmap = test::solid_bitmap(c.hps, 8, 8, 0x123456);
  c.show_seconds = 0;
  paint_at(c, at(10, 8, 30), 1);
  for (auto [x, y] : {std::pair{0, 0}, {299, 0}, {0, 119}, {299, 119}, {250, 20}})
    EXPECT_EQ(c.pel(x, y), 0x123456u) << x << "," << y;
}

}  // namespace

// A dial stretched to a client large enough that the window's surface holds
// the scaled pels in the bitmap's stead: the minute's repaint puts back what
// the hands covered, and the face is the one a fresh clock draws at that
// time, through every kind of change that lies between two repaints.
TEST_F(Painting, AHeldStretchedDialRepaintsExactly) {
  const struct {
    const char* what;
    LONG w, h;    // the client
    LONG w2, h2;  // resized to, before the last repaint
  } cases[] = {
      {"enlarged, then larger", 330, 300, 361, 290},
      {"shrunk a little, then smaller", 290, 250, 257, 256},
      {"enlarged, then to the dial's own size", 300, 280, 150, 130},
  };
  for (const auto& k : cases) {
    Test_clock c, fresh;
    c.place(100, 100, k.w, k.h);
    fresh.place(100, 100, k.w, k.h);
    c.bitmap = test::pattern_bitmap(c.hps, 150, 130);
    fresh.bitmap = test::pattern_bitmap(fresh.hps, 150, 130);
    paint_at(c, at(9, 41, 50), 1);
    ASSERT_TRUE(pm::bitmap_held_by_surface(c.bitmap)) << k.what;
    for (int s = 51; s < 60; ++s) paint_at(c, at(9, 41, s), 0);
    paint_at(c, at(9, 42, 0), 0);  // the minute: hands move, the dial is drawn again
    paint_at(fresh, at(9, 42, 0), 1);
    EXPECT_EQ(c.pels(), fresh.pels()) << k.what << ": the minute's repaint";
    EXPECT_TRUE(pm::bitmap_held_by_surface(c.bitmap)) << k.what;
    for (int s = 1; s < 30; ++s) paint_at(c, at(9, 42, s), 0);
    paint_at(c, at(10, 7, 31), 1);  // an hour on, as after a WM_PAINT
    paint_at(fresh, at(10, 7, 31), 1);
    EXPECT_EQ(c.pels(), fresh.pels()) << k.what << ": an hour on";

    // Resized: the face at the new size is a fresh one's at that size.
    c.place(100, 100, k.w2, k.h2);
    paint_at(c, at(10, 7, 32), 1);
    paint_at(c, at(10, 8, 0), 0);
    Test_clock resized;
    resized.place(100, 100, k.w2, k.h2);
    resized.bitmap = test::pattern_bitmap(resized.hps, 150, 130);
    paint_at(resized, at(10, 8, 0), 1);
    EXPECT_EQ(c.pels(), resized.pels()) << k.what << ": resized";
  }
}
