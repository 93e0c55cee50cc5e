// The queue as the rest of the layer uses it (queue.cpp): sending and
// posting inside the layer, modal loops, and the monotonic clock.
#pragma once

#include <cstdint>

#include "pmwin.h"

namespace pm {

void post_message(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT send_message(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Runs the message loop until `done` returns true (modal loops: menus,
// message boxes); returns false if WM_QUIT was seen, which is then posted
// again for the outer loop.
bool modal_loop(bool (*done)(void*), void* ctx);
// Processes what is due without waiting, then waits for the driver at most
// until monotonic time `until_ms`; returns when `until_ms` has passed. For
// tests and modal loops driven by time.
void pump_until(int64_t until_ms);
int64_t now_ms();

}  // namespace pm
