#include "clock_fixture.h"

#include <cstdlib>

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
  if (!pm::window_draw_target(client, t)) return out;
  RECTL r;
  WinQueryWindowRect(client, &r);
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

static HBITMAP make_dib(HPS hps, int w, int h, uint32_t (*color)(int, int, uint32_t),
                        uint32_t arg) {
  int stride = (w * 3 + 3) & ~3;
  std::vector<unsigned char> file(40 + static_cast<size_t>(stride) * h, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<unsigned char>(v >> (8 * i));
  };
  put32(0, 40);
  put32(4, static_cast<uint32_t>(w));
  put32(8, static_cast<uint32_t>(h));
  file[12] = 1;
  file[14] = 24;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t c = color(x, y, arg);
      unsigned char* p = &file[40 + static_cast<size_t>(y) * stride + x * 3];
      p[0] = c & 0xff;
      p[1] = (c >> 8) & 0xff;
      p[2] = (c >> 16) & 0xff;
    }
  auto* header = reinterpret_cast<const BITMAPINFOHEADER2*>(file.data());
  return GpiCreateBitmap(hps, header, CBM_INIT, file.data() + 40,
                         reinterpret_cast<const BITMAPINFO2*>(file.data()));
}

HBITMAP solid_bitmap(HPS hps, int w, int h, uint32_t rgb) {
  return make_dib(hps, w, h, [](int, int, uint32_t c) { return c; }, rgb);
}

HBITMAP pattern_bitmap(HPS hps, int w, int h) {
  return make_dib(hps, w, h, [](int x, int y, uint32_t) {
    return static_cast<uint32_t>(((x * 7) & 0xff) << 16 | ((y * 5) & 0xff) << 8 | ((x + y) & 0xff));
  }, 0);
}

}  // namespace test
