// Pictures shrunk by enormous factors: a sliver millions of pels long drawn
// into a small dial. pixman's filter and transform cannot take such factors
// (in 16.16 fixed point), so the scaler averages blocks first; the picture
// must still come out where it was, and nothing may overflow.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "bitmap/readbm.h"
#include "gpi/bitmap.h"
#include "gpi/bitmap_scale.h"
#include "pm_fixture.h"
#include "win/window_ps.h"

namespace {

constexpr uint32_t kRed = 0xff0000, kBlue = 0x0000ff;

// A picture of w x h whose first half along its long side is red, the rest
// blue.
pm::Image halves(int32_t w, int32_t h) {
  pm::Image img;
  img.width = w;
  img.height = h;
  img.pels.resize(size_t(w) * size_t(h));
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      bool first = w >= h ? x < w / 2 : y < h / 2;
      img.pels[size_t(y) * size_t(w) + size_t(x)] = first ? kRed : kBlue;
    }
  return img;
}

struct Extreme {
  int32_t w, h;    // the picture
  int32_t dw, dh;  // drawn at
};

void PrintTo(const Extreme& e, std::ostream* os) {
  *os << e.w << "x" << e.h << " to " << e.dw << "x" << e.dh;
}

class Stretch_extremes : public ::testing::TestWithParam<Extreme> {};

// pixman's filter weights are fixed-point fractions, so a solid area may
// come out a few steps off its colour.
bool near(uint32_t a, uint32_t b) {
  for (int c = 0; c < 3; ++c) {
    int d = int((a >> (8 * c)) & 0xff) - int((b >> (8 * c)) & 0xff);
    if (d < -6 || d > 6) return false;
  }
  return true;
}

// Along the long side the first half of the result is red and the rest
// blue, whatever the factor.
TEST_P(Stretch_extremes, HalvesStayInTheirHalves) {
  const Extreme e = GetParam();
  pm::Image img = halves(e.w, e.h);
  std::vector<uint32_t> out =
      pm::scale_image(img, {0, 0, e.w, e.h}, e.dw, e.dh, {0, 0, e.dw, e.dh});
  ASSERT_EQ(out.size(), size_t(e.dw) * size_t(e.dh));
  const bool wide = e.w >= e.h;
  const int32_t n = wide ? e.dw : e.dh;
  for (int32_t across = 0; across < (wide ? e.dh : e.dw); ++across)
    for (int32_t i = 0; i < n; ++i) {
      if (i > n / 2 - 2 && i < n / 2 + 1) continue;  // the seam blends
      const int32_t x = wide ? i : across, y = wide ? across : i;
      const uint32_t p = out[size_t(y) * size_t(e.dw) + size_t(x)];
      EXPECT_TRUE(near(p, i < n / 2 ? kRed : kBlue))
          << std::hex << p << " at " << std::dec << x << ", " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Factors, Stretch_extremes,
                         ::testing::Values(Extreme{2000000, 1, 37, 23},    // 54054 across
                                           Extreme{1, 2000000, 37, 23},    // 86956 up
                                           Extreme{40000, 300, 37, 23},    // 1081 across only
                                           Extreme{3000, 3000, 2, 2},      // 1500 both ways
                                           Extreme{900 * 37, 2, 37, 1},    // 900 across
                                           Extreme{2048, 2048, 8, 8},      // 256 both ways
                                           Extreme{257 * 37, 2, 37, 1}));  // just past 256

// The inputs the fuzzer found: 4-bit run-length files one pel wide and
// millions of pels tall, read as the clock reads a dial and drawn stretched.
class Found_files : public test::Pm_test, public ::testing::WithParamInterface<const char*> {};

TEST_P(Found_files, ReadAndDrawnStretched) {
  WinRegisterClass(hab, "canvas", WinDefWindowProc, 0, 4);
  ULONG flags = 0;
  HWND client = 0;
  HWND frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "canvas", "", 0, 0, 0, &client);
  WinSetWindowPos(frame, 0, 10, 10, 64, 48, SWP_SIZE | SWP_MOVE | SWP_SHOW);
  SIZEL page{0, 0};
  HPS hps = GpiCreatePS(hab, WinOpenWindowDC(client), &page, PU_PELS | GPIA_ASSOC);
  std::string name = std::string(VORN_SOURCE_DIR "/tests/fixtures/fuzz/") + GetParam();
  ULONG w = 0, h = 0;
  HBITMAP bm = Read_bitmap(hab, hps, name.data(), w, h);
  ASSERT_NE(bm, 0u);
  EXPECT_EQ(w, 1u);
  EXPECT_GT(h, 1000000u);
  RECTL dst{3, 5, 40, 28};
  EXPECT_TRUE(WinDrawBitmap(hps, bm, nullptr, reinterpret_cast<PPOINTL>(&dst), 0, 0, DBM_STRETCH));
  // Averages of the picture's pels lie between its darkest and brightest
  // values in each channel; what comes out must too.
  const pm::Image* img = pm::bitmap_pixels(bm);
  ASSERT_NE(img, nullptr);
  uint32_t lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
  for (uint32_t p : img->pels)
    for (int c = 0; c < 3; ++c) {
      uint32_t v = (p >> (8 * c)) & 0xff;
      lo[c] = std::min(lo[c], v);
      hi[c] = std::max(hi[c], v);
    }
  pm::Draw_target t;
  ASSERT_TRUE(pm::window_draw_target(client, t));
  for (int32_t y = 5; y < 28; ++y)
    for (int32_t x = 3; x < 40; ++x)
      for (int c = 0; c < 3; ++c) {
        uint32_t v = (t.surface->pel(t.ox + x, t.oy + y) >> (8 * c)) & 0xff;
        EXPECT_TRUE(v >= lo[c] && v <= hi[c]) << x << ", " << y << " channel " << c;
      }
  GpiDeleteBitmap(bm);
  GpiDestroyPS(hps);
  WinDestroyWindow(frame);
}

INSTANTIATE_TEST_SUITE_P(Fuzz, Found_files,
                         ::testing::Values("rle4-1x16514880.bmp", "rle4-1x3866688.bmp"));

}  // namespace
