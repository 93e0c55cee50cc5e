// A second hand going round windows of 200, 800 and 3000 pels, over a
// surface of noise, as the server draws it from the driver's requests
// (polygons, rectangles and points in exclusive-or): after every tick the
// window holds the surface's pels, every one of them.
#include "x11_fixture.h"

namespace pm {
namespace x11_test {
namespace {

// Angles from twelve o'clock: seconds round the dial, and some just off the
// axes and the diagonals.
std::vector<double> angles(int step) {
  std::vector<double> a;
  for (int s = 0; s < 60; s += step) a.push_back(s * 6.0);
  for (double d :
       {0.05, 0.4, 44.6, 45.0, 45.05, 89.6, 90.05, 134.9, 180.3, 224.95, 269.7, 315.02, 359.9})
    a.push_back(d);
  return a;
}

struct Window_case {
  int32_t size;
  int step;           // every step-th second round the dial
  bool fewest_bytes;  // as for a display over the network: polygons
};
void PrintTo(const Window_case& c, std::ostream* os) {
  *os << c.size << (c.fewest_bytes ? " fewest bytes" : "");
}

class X11_xor_wire_test : public X11_driver_test, public testing::WithParamInterface<Window_case> {
 protected:
  // A screen that holds the largest window whole: pels off the screen are
  // not kept, so they could not be read back.
  static void SetUpTestSuite() {
    if (!Xvfb_server::installed()) return;
    server_ = new Xvfb_server;
    if (!server_->start(why_, 3072, 3072)) {
      delete server_;
      server_ = nullptr;
    }
  }

  // The first pel where the window differs from the surface, or "".
  std::string difference(Native n, const Surface& s) {
    driver_->sync();
    const int32_t w = s.width(), h = s.height();
    XImage* im = XGetImage(peer_, driver_->x_window(n), 0, 0, static_cast<unsigned>(w),
                           static_cast<unsigned>(h), AllPlanes, ZPixmap);
    if (!im) return "the window could not be read";
    std::string out;
    int wrong = 0;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        const uint32_t got = static_cast<uint32_t>(XGetPixel(im, x, h - 1 - y)) & 0xffffff;
        if (got != s.pel(x, y) && wrong++ == 0)
          out = "at " + std::to_string(x) + "," + std::to_string(y);
      }
    XDestroyImage(im);
    if (wrong) out += " and " + std::to_string(wrong - 1) + " more";
    return out;
  }
};

TEST_P(X11_xor_wire_test, TheWindowHoldsTheSurfacesPelsAfterEveryTick) {
  const int32_t size = GetParam().size;
  if (GetParam().fewest_bytes) {
    driver_.reset();
    XCloseDisplay(peer_);
    setenv("VORN_X11_FEWEST_BYTES", "1", 1);
    open_driver();
    unsetenv("VORN_X11_FEWEST_BYTES");
  }
  Native n = shown_frame({0, 0, size, size});
  ASSERT_TRUE(pump_until([&] { return geometry(n).width == size; }));
  Surface s(size, size);
  uint32_t seed = 2024;
  for (int32_t y = 0; y < size; ++y)
    for (int32_t x = 0; x < size; ++x) s.set_pel(x, y, (seed = seed * 1103515245 + 12345) >> 8);
  s.take_damage();
  driver_->present(n, s, {s.bounds()});
  Draw_target t;
  t.surface = &s;
  t.clip = Region(s.bounds());
  const POINTL centre{size / 2, size / 2};
  const double length = 0.75 * (size / 2);
  auto end = [&](double degrees) {
    const double a = degrees * M_PI / 180;
    return POINTL{centre.x + static_cast<LONG>(std::lround(length * std::sin(a))),
                  centre.y + static_cast<LONG>(std::lround(length * std::cos(a)))};
  };
  const std::vector<double> a = angles(GetParam().step);
  raster::line(t, centre, end(a.back()), 1, 0xffffff, FM_XOR);
  driver_->present(n, s, s.take_damage(true));
  s.forget_xor_damage();
  for (size_t i = 0; i < a.size(); ++i) {
    raster::line(t, centre, end(i == 0 ? a.back() : a[i - 1]), 1, 0xffffff, FM_XOR);
    raster::line(t, centre, end(a[i]), 1, 0xffffff, FM_XOR);
    std::vector<Rect> damage = s.take_damage(true);
    ASSERT_TRUE(damage.empty()) << "the hands went as runs, not pels";
    ASSERT_FALSE(s.xor_damage().empty());
    driver_->present(n, s, damage);
    s.forget_xor_damage();
    const std::string wrong = difference(n, s);
    ASSERT_EQ(wrong, "") << "hand at " << a[i] << " degrees in " << size;
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, X11_xor_wire_test,
                         testing::Values(Window_case{200, 1, false}, Window_case{800, 1, false},
                                         Window_case{3000, 7, false}, Window_case{200, 1, true},
                                         Window_case{800, 1, true}, Window_case{3000, 7, true}),
                         [](const auto& c) {
                           return std::to_string(c.param.size) +
                                  (c.param.fewest_bytes ? "_fewest_bytes" : "");
                         });

}  // namespace
}  // namespace x11_test
}  // namespace pm
