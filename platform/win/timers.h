// Window timers as the queue takes them (timers.cpp).
#pragma once

#include <cstdint>

#include "pmwin.h"

namespace pm {

// When the next timer (of `filter` only, when set) is due: monotonic ms, or -1.
int64_t next_timer_deadline(HWND filter);
// The WM_TIMER of the timer that is due first (of `filter` only, when set);
// with `remove` the timer moves on to its next due time.
bool take_due_timer(QMSG& out, HWND filter, bool remove);
void forget_timers(HWND hwnd);

}  // namespace pm
