// Timers on the headless display's virtual clock: a one-second timer fires
// once per second just after the real-time second changes, late ticks are
// coalesced, and a jump of the real-time clock re-aligns it.
#include <gtest/gtest.h>

#include <vector>

#include "pm_fixture.h"

namespace {

std::vector<int64_t> ticks;  // real time of each WM_TIMER, in ms
pm::Headless_driver* clock_source;

MRESULT EXPENTRY ticking(HWND h, ULONG m, MPARAM a, MPARAM b) {
  if (m == WM_TIMER) ticks.push_back(clock_source->realtime_ms());
  return WinDefWindowProc(h, m, a, b);
}

class Timers : public test::Pm_test {
 protected:
  void SetUp() override {
    Pm_test::SetUp();
    ticks.clear();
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
  run_for(3000);
  ASSERT_GE(ticks.size(), before + 2);
  for (size_t i = before; i < ticks.size(); ++i) EXPECT_LE(ticks[i] % 1000, 20) << i;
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
