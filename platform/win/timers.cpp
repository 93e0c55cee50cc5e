// Window timers. A timer whose period is a whole number of seconds is kept
// on the real-time clock and fires just after its second changes, so a clock
// that reads the time on each tick never skips or repeats a second. Its due
// time is kept in real time, with the distance between the real-time and
// the monotonic clock at the moment it was set: when that distance changes
// (a suspend, a time change, an RTC set right, whether while the loop waits
// or not), the wall clock stepped, and the timer fires at once for the
// second the wall clock now shows and goes on aligned from there, so no tick
// is held and no second skipped. Late ticks are not queued up: a timer has
// at most one WM_TIMER outstanding, made when the queue is empty, and a look
// at it that does not take it (a peek without PM_REMOVE, or a filter for
// another window) leaves it due.
#include "win/timers.h"

#include <cstdlib>
#include <vector>

#include "win/queue.h"
#include "win/win_state.h"
#include "win/window.h"

namespace pm {

namespace {

// How long after the second changes an aligned timer fires. A clock reads
// the time with time(), which the C library takes from the kernel's coarse
// real-time clock: that one moves on each timer interrupt (every 4 or 10 ms)
// and so trails the precise clock by up to that much. Firing 2 ms after the
// second, the clock read the old second and showed it for a whole second.
constexpr int64_t kAfterSecond = 15;

// A change of the real-time clock against the monotonic one larger than
// this is a step; the kernel's slewing moves it by under a millisecond a
// second.
constexpr int64_t kStepMs = 100;

struct Timer {
  HWND hwnd = 0;
  ULONG id = 0;
  int64_t period = 0;
  bool aligned = false;  // due is real time; otherwise monotonic
  int64_t due = 0;
  int64_t offset = 0;  // real time minus monotonic time when due was set
};

std::vector<Timer>& timers() {
  static std::vector<Timer> t;
  return t;
}

int64_t next_aligned(int64_t rt, int64_t period) {
  int64_t second = rt - kAfterSecond;
  second = (second >= 0 ? second / 1000 : (second - 999) / 1000) * 1000;
  return second + period + kAfterSecond;
}

// The tick of the second the wall clock shows at `rt`: due already.
int64_t this_second(int64_t rt) { return next_aligned(rt, 0); }

void schedule_first(Timer& t) {
  if (t.aligned) {
    const int64_t rt = driver().realtime_ms();
    t.due = next_aligned(rt, t.period);
    t.offset = rt - now_ms();
  } else {
    t.due = now_ms() + t.period;
  }
}

// The due time of `t` on the monotonic clock, re-aligning after a step.
int64_t due_monotonic(Timer& t, int64_t mono, int64_t rt) {
  if (!t.aligned) return t.due;
  if (std::abs((rt - mono) - t.offset) > kStepMs) {
    t.due = this_second(rt);
    t.offset = rt - mono;
  }
  return mono + (t.due - rt);
}

}  // namespace

int64_t next_timer_deadline(HWND filter) {
  int64_t mono = now_ms(), rt = driver().realtime_ms();
  int64_t best = -1;
  for (Timer& t : timers()) {
    if (filter && t.hwnd != filter) continue;
    int64_t d = due_monotonic(t, mono, rt);
    if (best < 0 || d < best) best = d;
  }
  return best;
}

bool take_due_timer(QMSG& out, HWND filter, bool remove) {
  int64_t mono = now_ms(), rt = driver().realtime_ms();
  Timer* pick = nullptr;
  int64_t pick_due = 0;
  for (Timer& t : timers()) {
    if (filter && t.hwnd != filter) continue;
    int64_t d = due_monotonic(t, mono, rt);
    if (d <= mono && (!pick || d < pick_due)) {
      pick = &t;
      pick_due = d;
    }
  }
  if (!pick) return false;
  out = QMSG{};
  out.hwnd = pick->hwnd;
  out.msg = WM_TIMER;
  out.mp1 = MPFROMSHORT(pick->id);
  out.time = static_cast<ULONG>(mono);
  if (!remove) return true;
  if (pick->aligned) {
    pick->due = next_aligned(rt, pick->period);
    pick->offset = rt - mono;
  } else {
    pick->due += pick->period;
    if (pick->due <= mono) pick->due = mono + pick->period;
  }
  return true;
}

void forget_timers(HWND hwnd) {
  std::erase_if(timers(), [hwnd](const Timer& t) { return t.hwnd == hwnd; });
}

}  // namespace pm

using namespace pm;

extern "C" {

ULONG APIENTRY WinStartTimer(HAB hab, HWND hwnd, ULONG id, ULONG timeout) {
  if (hab == 0 || hab != state().hab || !find_window(hwnd)) return 0;
  forget_timers(0);  // no thread timers are kept
  std::erase_if(timers(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  Timer t;
  t.hwnd = hwnd;
  t.id = id;
  t.period = std::max<ULONG>(timeout, 1);
  t.aligned = timeout >= 1000 && timeout % 1000 == 0;
  schedule_first(t);
  timers().push_back(t);
  return id ? id : 1;
}

BOOL APIENTRY WinStopTimer(HAB, HWND hwnd, ULONG id) {
  auto& ts = timers();
  auto n = ts.size();
  std::erase_if(ts, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  return ts.size() != n ? TRUE : FALSE;
}

}  // extern "C"
