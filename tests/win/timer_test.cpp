// Timers on the headless display's virtual clock: a one-second timer fires
// once per second just after the real-time second changes, late ticks are
// coalesced, and a step of the real-time clock re-aligns it without holding
// a tick.
#include <vector>

#include <gtest/gtest.h>

#include "pm_fixture.h"

namespace {

std::vector<int64_t> ticks;       // real time of each WM_TIMER, in ms
std::vector<int64_t> tick_times;  // and its monotonic time
pm::Headless_driver* clock_source;

MRESULT EXPENTRY ticking(HWND h, ULONG m, MPARAM a, MPARAM b) {
  if (m == WM_TIMER) {
    ticks.push_back(clock_source->realtime_ms());
    tick_times.push_back(clock_source->monotonic_ms());
  }
  return WinDefWindowProc(h, m, a, b);
}

class Timers : public test::Pm_test {
 protected:
  void SetUp() override {
    Pm_test::SetUp();
    ticks.clear();
    tick_times.clear();
    clock_source = display;
    WinRegisterClass(hab, "ticking", ticking, 0, 0);
    ULONG fl = FCF_TITLEBAR;
    frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fl, "ticking", "t", 0, 0, 0, &client);
  }
  HWND frame = 0, client = 0;
};

TEST_F(Timers, OneTickPerSecondJustAfterTheSecondChanges) {
  ASSERT_TRUE(WinStartTimer(hab, client, 101, 1000));
  run_for(120 * 1000 + 100);
  ASSERT_EQ(ticks.size(), 120u);
  for (size_t i = 0; i < ticks.size(); ++i) {
    int64_t into_second = ticks[i] % 1000;
    EXPECT_GE(into_second, 0) << i;
    EXPECT_LE(into_second, 20) << "tick " << i << " came late in its second";
    if (i) {
      EXPECT_EQ(ticks[i] / 1000 - ticks[i - 1] / 1000, 1) << "second skipped or repeated at " << i;
    }
  }
  // The start was half-way through a second; the first tick is at the next one.
  EXPECT_EQ(ticks[0] / 1000, test::kEpochMs / 1000 + 1);
}

TEST_F(Timers, LateTicksAreCoalesced) {
  WinStartTimer(hab, client, 101, 1000);
  run_for(1000);
  size_t before = ticks.size();
  // Five seconds pass while the program is busy: nothing is dispatched.
  display->set_time(display->realtime_ms() + 5000);
  run_pending();
  EXPECT_EQ(ticks.size(), before + 1);  // one tick for all that was missed
  run_for(3000);
  for (size_t i = before + 1; i < ticks.size(); ++i)
    EXPECT_EQ(ticks[i] / 1000 - ticks[i - 1] / 1000, 1);
}

TEST_F(Timers, ARealTimeJumpBackwardsRealigns) {
  WinStartTimer(hab, client, 101, 1000);
  run_for(2500);
  size_t before = ticks.size();
  display->set_time(display->realtime_ms() - 3600 * 1000 + 300);  // an hour back, mid-second
  const int64_t stepped = display->monotonic_ms();
  run_for(3000);
  ASSERT_GE(ticks.size(), before + 2);
  // The second the wall clock shows now is ticked at once, then each one
  // just after it begins.
  EXPECT_LE(tick_times[before] - stepped, 20);
  for (size_t i = before + 1; i < ticks.size(); ++i) EXPECT_LE(ticks[i] % 1000, 20) << i;
}

// The wall clock steps while the loop waits for the next tick, 400 ms after
// a tick, as a time change or an RTC correction steps it. The next tick
// still comes within a second of the last one, just after its second
// changes; after a step by whole hours it shows the very next second, none
// held and none skipped.
TEST_F(Timers, AStepOfTheWallClockDuringTheWaitHoldsNoTick) {
  const int64_t hour = 3600 * 1000;
  // clang-format off
  const struct {
    const char* what;
    int64_t step;
    bool whole_hours;
  } cases[] = {
      {"an hour back", -hour, true},         {"an hour on", hour, true},
      {"two hours back", -2 * hour, true},   {"half an hour on", hour / 2, true},
      {"an hour and 300 ms back", -hour - 300, false},
      {"1.5 s back", -1500, false},          {"700 ms on", 700, false},
  };
  // clang-format on
  WinStartTimer(hab, client, 101, 1000);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    run_for(2000);
    ASSERT_FALSE(tick_times.empty());
    const size_t before = ticks.size();
    display->step_time_at(tick_times.back() + 400, c.step);
    run_for(3000);
    ASSERT_GE(ticks.size(), before + 2);
    for (size_t i = before; i < ticks.size(); ++i) {
      EXPECT_LE(tick_times[i] - tick_times[i - 1], 1020) << "a tick was held, at " << i;
      // The first tick after a step of part of a second comes where the
      // old second would have ended; from the next one on they are aligned.
      if (i > before || c.whole_hours) {
        EXPECT_LE(((ticks[i] % 1000) + 1000) % 1000, 20)
            << "tick " << i << " came late in its second";
      }
    }
    if (c.whole_hours) {
      const int64_t shown = (ticks[before] - c.step) / 1000 - ticks[before - 1] / 1000;
      EXPECT_EQ(shown, 1) << "the second after the step is not the next one";
    }
  }
}

TEST_F(Timers, StoppedTimersAndOtherPeriods) {
  WinStartTimer(hab, client, 7, 250);
  run_for(1010);
  EXPECT_EQ(ticks.size(), 4u);
  EXPECT_TRUE(WinStopTimer(hab, client, 7));
  EXPECT_FALSE(WinStopTimer(hab, client, 7));
  run_for(1000);
  EXPECT_EQ(ticks.size(), 4u);
  EXPECT_EQ(WinStartTimer(hab, 0x7777, 1, 1000), 0u);  // no such window
}

TEST_F(Timers, PostedMessagesGoBeforeTimerTicks) {
  static std::vector<ULONG> order;
  order.clear();
  WinSubclassWindow(client, [](HWND h, ULONG m, MPARAM a, MPARAM b) -> MRESULT {
    if (m == WM_TIMER || m == WM_USER) order.push_back(m);
    return WinDefWindowProc(h, m, a, b);
  });
  WinStartTimer(hab, client, 101, 1000);
  display->set_time(display->realtime_ms() + 2000);  // the timer is due
  WinPostMsg(client, WM_USER, 0, 0);
  run_pending();
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[0], static_cast<ULONG>(WM_USER));
  EXPECT_EQ(order[1], static_cast<ULONG>(WM_TIMER));
}

}  // namespace
