// The order in which the queue hands out messages: posted ones, then input,
// then WM_PAINT, then WM_TIMER; a window that invalidates itself in every
// WM_PAINT still gets its input; and a look at a due timer that does not
// take it leaves the tick in the queue.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "msg_log.h"
#include "pm_fixture.h"

using test::message_log;
using test::messages_of;

namespace {

bool repaint_forever = false;

// Logs like logging_proc; with repaint_forever set, each WM_PAINT asks for
// the next one, as an animation that draws as fast as it can does.
MRESULT EXPENTRY restless_proc(HWND h, ULONG m, MPARAM a, MPARAM b) {
  MRESULT r = test::logging_proc(h, m, a, b);
  if (m == WM_PAINT && repaint_forever) WinInvalidateRect(h, nullptr, FALSE);
  return r;
}

std::string names(const std::vector<test::Logged>& log) {
  std::string s;
  for (const test::Logged& l : log) {
    switch (l.msg) {
      case WM_USER: s += "user "; break;
      case WM_BUTTON1DOWN: s += "click "; break;
      case WM_CHAR: s += "key "; break;
      case WM_PAINT: s += "paint "; break;
      case WM_TIMER: s += "timer "; break;
      default: s += "other "; break;
    }
  }
  return s;
}

class Queue_order : public test::Pm_test {
 protected:
  void SetUp() override {
    Pm_test::SetUp();
    repaint_forever = false;
    message_log().clear();
    ASSERT_TRUE(WinRegisterClass(hab, "restless", restless_proc, 0, 0));
    ULONG fl = FCF_TITLEBAR | FCF_SIZEBORDER;
    frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fl, "restless", "r", 0, 0, 0, &client);
    ASSERT_NE(frame, 0u);
    WinSetWindowPos(frame, 0, 100, 100, 200, 200, SWP_SIZE | SWP_MOVE | SWP_SHOW);
    run_pending();
    message_log().clear();
  }
  void TearDown() override {
    repaint_forever = false;
    Pm_test::TearDown();
  }
  POINTL client_centre() {
    RECTL r;
    WinQueryWindowRect(client, &r);
    POINTL p{(r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2};
    WinMapWindowPoints(client, HWND_DESKTOP, &p, 1);
    return p;
  }
  // Starts a one-second timer on `hwnd` and lets its first tick fall due.
  void make_tick_due(HWND hwnd) {
    ASSERT_TRUE(WinStartTimer(hab, hwnd, 5, 1000));
    display->set_time(display->realtime_ms() + 1500);
  }
  // Takes and dispatches messages until one of `msg` for the client was
  // dispatched, at most `limit` of them; returns whether it was.
  bool run_until(ULONG msg, int limit, bool peek) {
    for (int i = 0; i < limit; ++i) {
      QMSG q;
      if (peek) {
        if (!WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE)) continue;
      } else if (!WinGetMsg(hab, &q, 0, 0, 0)) {
        return false;
      }
      WinDispatchMsg(hab, &q);
      if (q.hwnd == client && q.msg == msg) return true;
    }
    return false;
  }
  HWND frame = 0, client = 0;
};

TEST_F(Queue_order, PostedThenInputThenPaintThenTimer) {
  make_tick_due(client);
  WinInvalidateRect(client, nullptr, FALSE);
  POINTL at = client_centre();
  display->inject_click(at.x, at.y);
  WinPostMsg(client, WM_USER, 0, 0);
  ASSERT_TRUE(run_until(WM_TIMER, 50, false));
  EXPECT_EQ(names(messages_of(client, {WM_USER, WM_BUTTON1DOWN, WM_PAINT, WM_TIMER})),
            "user click paint timer ");
}

// A window that is never done painting must not starve input, whether the
// loop waits for messages or only peeks.
TEST_F(Queue_order, InputReachesAWindowThatAlwaysHasSomethingToPaint) {
  struct Case {
    const char* name;
    bool key;   // a key press, else a click
    bool peek;  // WinPeekMsg with PM_REMOVE, else WinGetMsg
  } cases[] = {
      {"click, WinGetMsg", false, false},
      {"key, WinGetMsg", true, false},
      {"click, WinPeekMsg", false, true},
      {"key, WinPeekMsg", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    repaint_forever = true;
    WinInvalidateRect(client, nullptr, FALSE);
    ASSERT_TRUE(run_until(WM_PAINT, 5, c.peek));  // the storm is going
    message_log().clear();
    ULONG want = c.key ? WM_CHAR : WM_BUTTON1DOWN;
    if (c.key) {
      display->inject_key(0, 'a');
    } else {
      POINTL at = client_centre();
      display->inject_click(at.x, at.y);
    }
    ASSERT_TRUE(run_until(want, 50, c.peek)) << names(messages_of(client));
    // The input was read before the next paint was made, or after at most
    // the one already picked when it came.
    auto log = messages_of(client, {want, WM_PAINT});
    ASSERT_FALSE(log.empty());
    EXPECT_LE(log.size(), 2u) << names(log);
    EXPECT_EQ(log.back().msg, want) << names(log);
    // Stop the storm (the next paint asks for no other), and let time pass
    // so that the next click is not a double click.
    repaint_forever = false;
    run_for(1000);
  }
}

TEST_F(Queue_order, ALookThatDoesNotTakeADueTickLeavesIt) {
  HWND other =
      WinCreateWindow(HWND_OBJECT, "restless", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1, nullptr, nullptr);
  ASSERT_NE(other, 0u);
  struct Case {
    const char* name;
    HWND filter;
    ULONG first, last;
    ULONG fl;
    bool sees_tick;
  } cases[] = {
      {"PM_NOREMOVE", 0, 0, 0, PM_NOREMOVE, true},
      {"PM_NOREMOVE for the window", client, 0, 0, PM_NOREMOVE, true},
      {"PM_REMOVE for another window", other, 0, 0, PM_REMOVE, false},
      {"PM_REMOVE of other messages", 0, WM_USER, WM_USER + 10, PM_REMOVE, false},
      {"PM_REMOVE of all but WM_TIMER", 0, WM_TIMER + 1, WM_TIMER - 1, PM_REMOVE, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    make_tick_due(client);
    QMSG q{};
    EXPECT_EQ(WinPeekMsg(hab, &q, c.filter, c.first, c.last, c.fl) != FALSE, c.sees_tick);
    if (c.sees_tick) {
      EXPECT_EQ(q.msg, static_cast<ULONG>(WM_TIMER));
      EXPECT_EQ(q.hwnd, client);
      EXPECT_EQ(SHORT1FROMMP(q.mp1), 5);
    }
    // The tick is still there for the loop, once.
    ASSERT_TRUE(WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(q.msg, static_cast<ULONG>(WM_TIMER));
    EXPECT_EQ(q.hwnd, client);
    EXPECT_FALSE(WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE));
    WinStopTimer(hab, client, 5);
  }
  WinDestroyWindow(other);
}

TEST_F(Queue_order, AGetFilteredToAWindowTakesItsTickAndLeavesTheOthers) {
  HWND other =
      WinCreateWindow(HWND_OBJECT, "restless", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1, nullptr, nullptr);
  ASSERT_TRUE(WinStartTimer(hab, client, 5, 1000));
  ASSERT_TRUE(WinStartTimer(hab, other, 9, 1000));
  display->set_time(display->realtime_ms() + 1500);  // both are due
  QMSG q{};
  ASSERT_TRUE(WinGetMsg(hab, &q, other, 0, 0));
  EXPECT_EQ(q.hwnd, other);
  EXPECT_EQ(q.msg, static_cast<ULONG>(WM_TIMER));
  ASSERT_TRUE(WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE));
  EXPECT_EQ(q.hwnd, client);
  EXPECT_EQ(q.msg, static_cast<ULONG>(WM_TIMER));
  WinDestroyWindow(other);
}

}  // namespace
