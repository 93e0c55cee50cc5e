// A whole day of the clock on the headless display's virtual clock: the
// window as the program builds it, its one-second timer, and the time read
// from the display's real-time clock. Every second must be shown once, in
// order; the dial must be drawn again exactly when the minute changes or a
// WM_PAINT came before; and the process must not grow while it runs.
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "gpi/bitmap.h"
#include "program_fixture.h"
#include "win/window_ps.h"

#if defined(__SANITIZE_ADDRESS__)
#define VORN_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORN_ASAN 1
#endif
#endif
#ifdef VORN_ASAN
// From the sanitizer runtime (its header does not come with every compiler).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

constexpr uint32_t kDial = 0x3c6e8c;
constexpr uint32_t kMarker = 0xff00fe;  // a colour the face never has

time_t display_clock(time_t* out) {
  time_t now = static_cast<time_t>(pm::headless()->realtime_ms() / 1000);
  if (out) *out = now;
  return now;
}

// What the process holds, in KiB. The address sanitizer keeps freed blocks
// in quarantine, so resident memory grows there with every allocation made
// and freed; its allocator's count of live bytes is what must stay flat.
long resident_kib() {
#ifdef VORN_ASAN
  return static_cast<long>(__sanitizer_get_current_allocated_bytes() / 1024);
#else
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    long value = 0;
    if (key == "VmRSS:" && status >> value) return value;
    status.ignore(256, '\n');
  }
  return -1;
#endif
}

// Watches each tick from outside: before it, a marker pel in a corner no
// hand reaches; after it, whether the dial covered the marker again (a full
// repaint) and which second the clock now shows.
struct Watched_clock : Clock_window {
  using Clock_window::Clock_window;

  long ticks = 0, full_ticks = 0, paints = 0;
  long wrong_seconds = 0, wrong_repaints = 0;
  int previous_second = -1, previous_minute = -1;
  bool painted_since_tick = false;

  void set_corner(uint32_t rgb) {
    pm::Draw_target t;
    if (pm::window_draw_target(client, t)) t.surface->set_pel(t.ox, t.oy, rgb);
  }
  uint32_t corner() {
    pm::Draw_target t;
    return pm::window_draw_target(client, t) ? t.surface->pel(t.ox, t.oy) : 0;
  }

  MRESULT events(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) override {
    if (msg == WM_PAINT) {
      ++paints;
      painted_since_tick = true;
      return Clock_window::events(hwnd, msg, mp1, mp2);
    }
    if (msg != WM_TIMER) return Clock_window::events(hwnd, msg, mp1, mp2);

    set_corner(kMarker);
    MRESULT r = Clock_window::events(hwnd, msg, mp1, mp2);
    const bool full = corner() == kDial;
    time_t now = display_clock(nullptr);
    tm shown = *gmtime(&now);
    ++ticks;
    full_ticks += full;
    // The second shown is the display's own, one on from the last tick.
    if (last_second != shown.tm_sec) ++wrong_seconds;
    if (previous_second != -1 && last_second != (previous_second + 1) % 60) ++wrong_seconds;
    const bool due = previous_second == -1 || painted_since_tick || shown.tm_min != previous_minute;
    if (full != due) ++wrong_repaints;
    previous_second = last_second;
    previous_minute = shown.tm_min;
    painted_since_tick = false;
    return r;
  }
};

class Simulated_day : public test::Program_test {};

TEST_F(Simulated_day, EverySecondOnceAndTheDialOncePerMinuteWithoutGrowing) {
  // A day takes well under a second here and a few seconds in the
  // sanitizer build, so both run the whole day (there the live heap is
  // measured in place of resident memory).
  const long seconds = 86400;
  Clock_window::read_clock = display_clock;
  // Large enough that the window holds the dial's pels in the bitmap's
  // stead: 1440 repaints from there must not grow what it keeps.
  file = make_bmp("day.bmp", 260, 260, kDial);
  auto c = std::make_unique<Watched_clock>(
      HWND_DESKTOP, WS_VISIBLE, FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER, file.data());
  ASSERT_NE(c->bitmap, 0u);

  run_for(60 * 1000);
  EXPECT_TRUE(pm::bitmap_held_by_surface(c->bitmap));
  const long after_minute = resident_kib();
  const long ticks_in_minute = c->ticks;
  run_for((seconds - 60) * 1000);
  const long after_day = resident_kib();

  RecordProperty("ticks", std::to_string(c->ticks));
  RecordProperty("full_ticks", std::to_string(c->full_ticks));
  RecordProperty("paints", std::to_string(c->paints));
  RecordProperty("rss_kib_after_minute", std::to_string(after_minute));
  RecordProperty("rss_kib_after_day", std::to_string(after_day));
  EXPECT_GE(ticks_in_minute, 59);
  EXPECT_LE(ticks_in_minute, 61);
  EXPECT_GE(c->ticks, seconds - 1);
  EXPECT_LE(c->ticks, seconds + 1);
  EXPECT_EQ(c->wrong_seconds, 0);
  EXPECT_EQ(c->wrong_repaints, 0);
  // 1440 minute changes, and the tick after each WM_PAINT (one at start).
  EXPECT_GE(c->full_ticks, 1440);
  EXPECT_LE(c->full_ticks, 1440 + c->paints + 1);
  ASSERT_GT(after_minute, 0);
  EXPECT_LE(after_day - after_minute, 512) << "KiB grown over the day";
  Clock_window::read_clock = test::read_fake_clock;
}

// The wall clock steps while the clock waits for its next tick (a time zone
// change, an RTC kept in local time set right, a correction backwards).
// Within a second the face shows the new time: the second the display's
// clock shows, by a full repaint when the hour or the minute moved.
TEST_F(Simulated_day, AfterAStepOfTheWallClockTheFaceIsRightWithinASecond) {
  Clock_window::read_clock = display_clock;
  file = make_bmp("step.bmp", 80, 80, kDial);
  auto c = std::make_unique<Watched_clock>(HWND_DESKTOP, WS_VISIBLE, FCF_TITLEBAR, file.data());
  const int64_t hour = 3600 * 1000;
  // clang-format off
  const struct {
    const char* what;
    int64_t step;
  } steps[] = {{"an hour on", hour},          {"an hour back", -hour},
               {"two hours back", -2 * hour}, {"five hours on", 5 * hour},
               {"1.5 s back", -1500},         {"half an hour and 300 ms back", -hour / 2 - 300}};
  // clang-format on
  run_for(3000);
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    const long full_before = c->full_ticks;
    display->step_time_at(display->monotonic_ms() + 400, step.step);
    run_for(1000);
    // A second's tick comes just after it begins (15 ms): not judged inside
    // that moment.
    if ((display->realtime_ms() % 1000 + 1000) % 1000 < 30) run_for(30);
    time_t now = display_clock(nullptr);
    tm shown = *gmtime(&now);
    EXPECT_EQ(c->last_second, shown.tm_sec) << "the face lags the wall clock";
    EXPECT_EQ(c->last_minute, shown.tm_min);
    EXPECT_EQ(c->last_hour, shown.tm_hour);
    if (std::abs(step.step) >= 60 * 1000) {
      EXPECT_GT(c->full_ticks, full_before) << "the hands were not drawn again";
    }
    run_for(2000);
  }
  Clock_window::read_clock = test::read_fake_clock;
}

// Whatever invalidates the window makes the next tick a full one: a paint
// in the middle of a minute is caught as well as the minute itself.
TEST_F(Simulated_day, APaintInTheMinuteMakesTheNextTickFull) {
  Clock_window::read_clock = display_clock;
  file = make_bmp("paint.bmp", 80, 80, kDial);
  auto c = std::make_unique<Watched_clock>(HWND_DESKTOP, WS_VISIBLE, FCF_TITLEBAR, file.data());
  run_for(5000);
  const long full_before = c->full_ticks, paints_before = c->paints;
  for (int i = 0; i < 10; ++i) {
    WinInvalidateRect(c->client, NULL, FALSE);
    run_for(1000);
  }
  EXPECT_EQ(c->paints - paints_before, 10);
  EXPECT_GE(c->full_ticks - full_before, 10);
  EXPECT_EQ(c->wrong_repaints, 0);
  EXPECT_EQ(c->wrong_seconds, 0);
  Clock_window::read_clock = test::read_fake_clock;
}

}  // namespace
