/*
 * Builds a test's clock window session and reads back what it draws. The fixture starts the base
 * PM session, hands its handles to OS2_window and makes Clock_window read fake_now, which a test
 * then changes to move the time.
 */
#include "clock_fixture.h"

#include <cstdlib>

#include "bmp_bytes.h"

namespace test {

time_t fake_now = 0;

time_t read_fake_clock(time_t* out) {
  if (out) *out = fake_now;
  return fake_now;
}

time_t at(int h, int m, int s) { return 1773446400 + h * 3600 + m * 60 + s; }

std::vector<uint32_t> Test_clock::pels() const { return client_pels(client); }
uint32_t Test_clock::pel(int x, int y) const { return client_pel(client, x, y); }

std::vector<uint32_t> client_pels(HWND client) {
  pm::Draw_target t;
  std::vector<uint32_t> out;
  // A window with no draw target gives an empty vector, while client_pel gives 0xdeadbeef.
  if (!pm::window_draw_target(client, t)) return out;
  RECTL r;
  WinQueryWindowRect(client, &r);
  // The surface may be larger than the client, so ox and oy shift client coordinates to surface
  // ones.
  for (int y = 0; y < r.yTop; ++y)
    for (int x = 0; x < r.xRight; ++x) out.push_back(t.surface->pel(x + t.ox, y + t.oy));
  return out;
}

uint32_t client_pel(HWND client, int x, int y) {
  pm::Draw_target t;
  if (!pm::window_draw_target(client, t)) return 0xdeadbeef;
  return t.surface->pel(x + t.ox, y + t.oy);
}

void Clock_test::SetUp() {
  setenv("TZ", "UTC", 1);
  tzset();
  // The base class makes hab and hmq, so it has to run before they are copied.
  Pm_test::SetUp();
  OS2_window::hab = hab;
  OS2_window::hmq = hmq;
  Clock_window::read_clock = read_fake_clock;
  fake_now = at(10, 8, 42);
}

void Clock_test::TearDown() {
  Clock_window::read_clock = time;
  Pm_test::TearDown();
}

static HBITMAP make_dib(HPS hps, int w, int h, const Pel_colour& colour_of) {
  const std::string dib = dib_bytes(w, h, colour_of);
  auto* header = reinterpret_cast<const BITMAPINFOHEADER2*>(dib.data());
  // At 24 bits no colour table follows the header, so the pels start cbFix bytes in.
  const auto* pels = reinterpret_cast<const BYTE*>(dib.data()) + header->cbFix;
  return GpiCreateBitmap(hps, header, CBM_INIT, pels,
                         reinterpret_cast<const BITMAPINFO2*>(dib.data()));
}

HBITMAP solid_bitmap(HPS hps, int w, int h, uint32_t rgb) {
  return make_dib(hps, w, h, [rgb](int, int) { return rgb; });
}

HBITMAP pattern_bitmap(HPS hps, int w, int h) { return make_dib(hps, w, h, pattern_colour); }

}  // namespace test
