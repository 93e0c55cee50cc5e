// A clock window for tests: built with every field at its default and
// nothing read or placed, on a fresh headless desktop, with a clock under the
// test's control.
#pragma once

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "clock/clock_window.h"
#include "pm_fixture.h"
#include "win/window_ps.h"

namespace test {

// The time the clock reads, in seconds since the epoch (UTC in tests).
extern time_t fake_now;
time_t read_fake_clock(time_t* out);
// Seconds since the epoch of 2026-03-14 at h:m:s UTC.
time_t at(int h, int m, int s);

struct Test_clock : Clock_window {
  explicit Test_clock(const char* name = "test.bmp",
                      ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX)
      : Clock_window(HWND_DESKTOP, WS_VISIBLE, flags, const_cast<char*>(name), Bare{}) {}
  // Places the client at (x, y) with the given size.
  void place(LONG x, LONG y, LONG cx, LONG cy) {
    RECTL r{x, y, x + cx, y + cy};
    fit_frame_to_client(r);
  }
  std::vector<uint32_t> pels() const;
  uint32_t pel(int x, int y) const;
};

// A window's pels as they stand on its surface, bottom row first.
std::vector<uint32_t> client_pels(HWND hwnd);
uint32_t client_pel(HWND hwnd, int x, int y);

class Clock_test : public Pm_test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// A bitmap of one colour, or with a pattern, made from an in-memory 24-bit DIB.
HBITMAP solid_bitmap(HPS hps, int w, int h, uint32_t rgb);
HBITMAP pattern_bitmap(HPS hps, int w, int h);

}  // namespace test
