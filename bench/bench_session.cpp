/*
 * Puts a clock window on a headless desktop where time moves only when the benchmark writes
 * fake_now. A Session has to exist before a Bench_clock and outlive it, since it installs the
 * driver, the handles that windows share through OS2_window's statics, and the function the clock
 * reads its time from. After that, each paint uses fake_now, and display() gives the counts of
 * what was presented.
 */
#include "bench_session.h"

#include <cstdlib>
#include <string>

#include "bmp_bytes.h"
#include "win/queue.h"
#include "win/window.h"

namespace bench {

time_t fake_now = 0;

namespace {
time_t read_fake_clock(time_t* out) {
  if (out) *out = fake_now;
  return fake_now;
}
// Any fixed moment will do; the benchmarks only need one that they choose.
constexpr int64_t kEpochMs = 1773482921500;
}  // namespace

time_t at(int h, int m, int s) { return 1773446400 + h * 3600 + m * 60 + s; }

Session::Session(int32_t desktop_w, int32_t desktop_h) {
  setenv("TZ", "UTC", 1);
  tzset();
  auto d = std::make_unique<pm::Headless_driver>(desktop_w, desktop_h, kEpochMs);
  // Kept before the move, which leaves d null; the driver then belongs to set_driver.
  display_ = d.get();
  pm::set_driver(std::move(d));
  hab_ = WinInitialize(0);
  hmq_ = WinCreateMsgQueue(hab_, 0);
  OS2_window::hab = hab_;
  OS2_window::hmq = hmq_;
  Clock_window::read_clock = read_fake_clock;
  fake_now = at(10, 8, 0);
}

Session::~Session() {
  Clock_window::read_clock = time;
  WinDestroyMsgQueue(hmq_);
  WinTerminate(hab_);
}

Bench_clock::Bench_clock()
    : Clock_window(HWND_DESKTOP, WS_VISIBLE,
                   FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX,
                   const_cast<char*>("bench.bmp"), Bare{}) {}

void Bench_clock::place(LONG x, LONG y, LONG cx, LONG cy) {
  RECTL r{x, y, x + cx, y + cy};
  fit_frame_to_client(r);
  run_pending();
}

LONG Bench_clock::client_width() const {
  RECTL r;
  WinQueryWindowRect(client, &r);
  return r.xRight - r.xLeft;
}

LONG Bench_clock::client_height() const {
  RECTL r;
  WinQueryWindowRect(client, &r);
  return r.yTop - r.yBottom;
}

HBITMAP pattern_dial(HPS hps, int w, int h) {
  const std::string dib = test::dib_bytes(w, h, test::pattern_colour);
  auto* header = reinterpret_cast<const BITMAPINFOHEADER2*>(dib.data());
  // The pels follow the cbFix header bytes directly, since a 24-bit DIB needs no colour table.
  const auto* pels = reinterpret_cast<const BYTE*>(dib.data()) + header->cbFix;
  return GpiCreateBitmap(hps, header, CBM_INIT, pels,
                         reinterpret_cast<const BITMAPINFO2*>(dib.data()));
}

void run_pending() { pm::pump_until(pm::now_ms()); }

}  // namespace bench
