// What the paint and stretch benchmarks share: a PM session on a fresh
// headless desktop, a clock window built bare (no file read, no profile,
// no timer) with a clock the benchmark advances itself, and an in-memory
// 24-bit dial.
#pragma once

#include <cstdint>
#include <ctime>

#include "clock/clock_window.h"
#include "drivers/headless/headless_driver.h"

namespace bench {

// The time the clock window reads, in seconds since the epoch; the session
// runs in UTC so that the minute is the one this names.
extern time_t fake_now;
// 2026-03-14 at h:m:s UTC.
time_t at(int h, int m, int s);

class Session {
 public:
  // A desktop large enough for the biggest client measured.
  Session(int32_t desktop_w = 4096, int32_t desktop_h = 4096);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  pm::Headless_driver& display() { return *display_; }
  HAB hab() const { return hab_; }

 private:
  pm::Headless_driver* display_ = nullptr;
  HAB hab_ = 0;
  HMQ hmq_ = 0;
};

struct Bench_clock : Clock_window {
  Bench_clock();
  // Places the client at (x, y) with the given size and lets every message
  // that causes run, the first WM_PAINT included.
  void place(LONG x, LONG y, LONG cx, LONG cy);
  // The client's size as the window reports it.
  LONG client_width() const;
  LONG client_height() const;
};

// A w x h 24-bit dial with a smooth pattern, made through GpiCreateBitmap
// from an in-memory DIB as a bitmap file would be.
HBITMAP pattern_dial(HPS hps, int w, int h);

// Processes every message that is due now, presenting what changed.
void run_pending();

}  // namespace bench
