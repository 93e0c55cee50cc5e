// The driver on every visual an Xvfb offers: it opens on each, shows each
// colour as near as the visual's colours allow (in frames, popups and the
// icon), and leaves on the screen exactly the surface's pels converted,
// tick after tick of exclusive-or hands; and a default colormap too full
// for its colours. Each test has an Xvfb of its own, of the row's visual.
#include <map>

#include "x11_fixture.h"

namespace pm {
namespace x11_test {
namespace {

using vorn_test::Screen_visual;

// What the driver should make of each screen of every_visual().
struct Expected {
  const char* screen;
  int window_class, window_depth;
  int tolerance;  // per channel (grey visuals: of the luminance), 0 to 255
  bool grey;
  bool near_greys_grey;  // a colour near grey is shown as a grey, not tinted
  int server_xor;        // exclusive-or runs applied by the server: 1, 0, -1 either
};

const Expected expected_table[] = {
    {"TrueColor24", TrueColor, 24, 0, false, false, 1},
    {"TrueColor30", TrueColor, 30, 1, false, false, 1},
    {"TrueColor16", TrueColor, 16, 5, false, false, 1},
    {"TrueColor15", TrueColor, 15, 5, false, false, 1},
    {"TrueColor8", TrueColor, 8, 43, false, false, 1},
    {"DirectColor24", DirectColor, 24, 0, false, false, -1},
    {"DirectColor16", DirectColor, 16, 5, false, false, -1},
    {"DirectColor8", DirectColor, 8, 43, false, false, -1},
    // RENDER's own colours leave room for a cube of 5 levels and greys.
    {"PseudoColor8", PseudoColor, 8, 32, false, true, 0},
    {"StaticColor8", StaticColor, 8, 51, false, false, 0},
    {"GrayScale8", GrayScale, 8, 3, true, true, 0},
    {"StaticGray8", StaticGray, 8, 2, true, true, 0},
};

const Expected& expected_for(const Screen_visual& v) {
  for (const Expected& e : expected_table)
    if (std::string(e.screen) == v.name) return e;
  ADD_FAILURE() << "no expectations for " << v.name;
  return expected_table[0];
}

// Colours the visuals handle differently: greys and near greys (the
// frame's light one, a dark one), primaries, their mixes, odd ones.
const uint32_t test_colours[] = {0x000000, 0xffffff, 0x808080, 0x2a2e33, 0xc0c0c0, 0xff0000,
                                 0x00ff00, 0x0000ff, 0xffff00, 0x00ffff, 0xff00ff, 0x603020,
                                 0x2080c0, 0xdfe0e4, 0x123456, 0xfedcba};
constexpr int kBlock = 20;  // pels a side of each colour's square, four a row

Surface colour_squares() {
  Surface s(4 * kBlock, 4 * kBlock);
  for (int32_t y = 0; y < s.height(); ++y)
    for (int32_t x = 0; x < s.width(); ++x)
      s.set_pel(x, y, test_colours[(y / kBlock) * 4 + x / kBlock]);
  return s;
}

int channel(uint32_t c, int shift) { return static_cast<int>(c >> shift & 0xff); }
bool is_grey(uint32_t c) {
  return channel(c, 16) == channel(c, 8) && channel(c, 8) == channel(c, 0);
}
// Within a few steps of grey, as the frame's and the dials' greys often are.
bool near_grey(uint32_t c) {
  const int r = channel(c, 16), g = channel(c, 8), b = channel(c, 0);
  return std::max({r, g, b}) - std::min({r, g, b}) <= 8;
}

// How far the colour seen is from the one wanted: the largest channel
// difference, or on a grey visual the difference from the wanted colour's
// luminance (and a colour that is not grey is as far as can be).
int distance(uint32_t seen, uint32_t want, bool grey) {
  if (grey) {
    if (!is_grey(seen)) return 255;
    const double luminance =
        0.299 * channel(want, 16) + 0.587 * channel(want, 8) + 0.114 * channel(want, 0);
    return static_cast<int>(std::lround(std::abs(channel(seen, 0) - luminance)));
  }
  int worst = 0;
  for (int shift : {16, 8, 0})
    worst = std::max(worst, std::abs(channel(seen, shift) - channel(want, shift)));
  return worst;
}

class X11_visual_test : public X11_driver_test, public testing::WithParamInterface<Screen_visual> {
 protected:
  // No server shared by the suite: each test starts one of its visual.
  static void SetUpTestSuite() {}
  static void TearDownTestSuite() {}
  void SetUp() override { start(GetParam()); }

  void start(const Screen_visual& v) {
    if (!Xvfb_server::installed()) GTEST_SKIP() << "Xvfb is not installed";
    std::string why;
    ASSERT_TRUE(own_.start(why, screen_w, screen_h, v)) << why;
  }
  void open() { open_driver(own_.name()); }

  Colormap colormap_of(::Window w) {
    XWindowAttributes a{};
    XGetWindowAttributes(peer_, w, &a);
    return a.colormap;
  }

  // The colours of a drawable's pels, top row first, through `map` (as the
  // screen shows them while it is installed).
  std::vector<uint32_t> colours(Drawable d, Colormap map, int w, int h) {
    driver_->sync();
    XSync(peer_, False);
    std::vector<uint32_t> out;
    XImage* im = XGetImage(peer_, d, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h),
                           AllPlanes, ZPixmap);
    if (!im) return out;
    std::map<unsigned long, uint32_t> known;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const unsigned long p = XGetPixel(im, x, y);
        auto it = known.find(p);
        if (it == known.end()) {
          XColor c{};
          c.pixel = p;
          XQueryColor(peer_, map, &c);
          it = known
                   .emplace(p, static_cast<uint32_t>(c.red >> 8) << 16 |
                                   static_cast<uint32_t>(c.green >> 8) << 8 | c.blue >> 8)
                   .first;
        }
        out.push_back(it->second);
      }
    XDestroyImage(im);
    return out;
  }

  // Every square of colour_squares() on window w, each pel of it.
  void expect_squares(::Window w, const Expected& e, const char* what) {
    const int side = 4 * kBlock;
    std::vector<uint32_t> seen = colours(w, colormap_of(w), side, side);
    ASSERT_EQ(seen.size(), static_cast<size_t>(side * side)) << what;
    for (int i = 0; i < 16; ++i) {
      const int x = (i % 4) * kBlock, y = side - 1 - (i / 4) * kBlock;  // X rows run down
      const uint32_t want = test_colours[i];
      const uint32_t got = seen[static_cast<size_t>(y) * side + x];
      EXPECT_LE(distance(got, want, e.grey), e.tolerance)
          << what << ": " << std::hex << want << " shows as " << got;
      if (e.near_greys_grey && near_grey(want)) {
        EXPECT_TRUE(is_grey(got)) << what << ": grey " << std::hex << want << " shows as " << got;
      }
      // One colour is one pixel value: the whole square is alike.
      for (int dy = 0; dy < kBlock; ++dy)
        for (int dx = 0; dx < kBlock; ++dx)
          if (seen[static_cast<size_t>(y - dy) * side + x + dx] != got) {
            ADD_FAILURE() << what << ": the square of " << std::hex << want << " is uneven";
            return;
          }
    }
  }

  Xvfb_server own_;
};

TEST_P(X11_visual_test, FramesPopupsAndTheIconShowEachColourAsNearAsTheVisualCan) {
  const Expected& e = expected_for(GetParam());
  open();
  Native_params params;
  params.kind = Native_kind::frame;
  params.rect = {50, 50, 50 + 4 * kBlock, 50 + 4 * kBlock};
  params.title = "colours";
  params.icons = {{32, 32, std::vector<uint32_t>(32 * 32, 0xff603020)}};
  Native frame = shown(params);
  const ::Window xid = driver_->x_window(frame);
  XWindowAttributes a{};
  XGetWindowAttributes(peer_, xid, &a);
  EXPECT_EQ(a.visual->c_class, e.window_class);
  EXPECT_EQ(a.depth, e.window_depth);

  Surface s = colour_squares();
  driver_->present(frame, s, {s.bounds()});
  expect_squares(xid, e, "frame");
  params = {};
  params.kind = Native_kind::popup;
  params.rect = {200, 50, 200 + 4 * kBlock, 50 + 4 * kBlock};
  Native popup = shown(params);
  driver_->present(popup, s, {s.bounds()});
  expect_squares(driver_->x_window(popup), e, "popup");

  // The icon's pixmap, where the manager can read it through the default
  // colormap.
  XWMHints* hints = XGetWMHints(peer_, xid);
  ASSERT_NE(hints, nullptr);
  const bool default_visual = a.visual == DefaultVisual(peer_, DefaultScreen(peer_));
  EXPECT_EQ((hints->flags & IconPixmapHint) != 0, default_visual);
  if (hints->flags & IconPixmapHint) {
    std::vector<uint32_t> icon = colours(hints->icon_pixmap, DefaultColormap(peer_, 0), 32, 32);
    ASSERT_FALSE(icon.empty());
    EXPECT_LE(distance(icon[5 * 32 + 5], 0x603020, e.grey), e.tolerance)
        << "the icon shows as " << std::hex << icon[5 * 32 + 5];
  }
  XFree(hints);
}

// A second hand drawn in exclusive-or over noise, tick after tick, with a
// thick black hand now and then: after each present the window holds the
// same pixels as one given all of the surface at once.
TEST_P(X11_visual_test, TicksLeaveExactlyTheSurfaceConverted) {
  const Expected& e = expected_for(GetParam());
  open();
  Native n = shown_frame({50, 50, 250, 150});
  Native whole = shown_frame({300, 50, 500, 150});
  Hand_sweep sweep;
  Surface& s = sweep.surface;
  driver_->present(n, s, {s.bounds()});
  auto pixels = [&](Native w) {
    driver_->sync();
    XImage* im = XGetImage(peer_, driver_->x_window(w), 0, 0, 200, 100, AllPlanes, ZPixmap);
    std::vector<unsigned long> out;
    if (!im) return out;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 200; ++x) out.push_back(XGetPixel(im, x, y));
    XDestroyImage(im);
    return out;
  };
  sweep.first();
  for (int tick = 1; tick <= 14; ++tick) {
    SCOPED_TRACE("tick " + std::to_string(tick));
    sweep.tick(tick);
    std::vector<Rect> damage = s.take_damage(true);
    driver_->present(n, s, damage);
    s.forget_xor_damage();
    if (!Hand_sweep::black_at(tick) && e.server_xor >= 0) {
      // The server applied the runs (the memory has yet to), or the
      // surface's pels went, applied.
      const Pels memory(s.memory(), s.memory() + 200 * 100);
      EXPECT_EQ(memory != s.pels(), e.server_xor == 1);
    }
    driver_->present(whole, s, {s.bounds()});
    const std::vector<unsigned long> got = pixels(n), want = pixels(whole);
    ASSERT_EQ(got.size(), want.size());
    size_t wrong = 0, first = 0;
    for (size_t i = 0; i < got.size(); ++i)
      if (got[i] != want[i] && wrong++ == 0) first = i;
    ASSERT_EQ(wrong, 0u) << "first at x " << first % 200 << ", X row " << first / 200;
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, X11_visual_test, testing::ValuesIn(vorn_test::every_visual()),
                         [](const auto& tried) { return std::string(tried.param.name); });

// An 8-bit PseudoColor screen without RENDER's colours, its default map
// filled by another client (read-write cells) but for `free_cells`.
class X11_full_colormap_test : public X11_visual_test {
 protected:
  void SetUp() override {}
  void fill_default_map(int free_cells) {
    start({"PseudoColor8", 8, PseudoColor, true});
    if (IsSkipped() || HasFatalFailure()) return;
    filler_ = XOpenDisplay(own_.name().c_str());
    ASSERT_NE(filler_, nullptr);
    const Colormap map = DefaultColormap(filler_, 0);
    std::vector<unsigned long> cells;
    unsigned long cell;
    while (XAllocColorCells(filler_, map, False, nullptr, 0, &cell, 1)) cells.push_back(cell);
    ASSERT_GT(cells.size(), static_cast<size_t>(free_cells));
    XFreeColors(filler_, map, cells.data(), free_cells, 0);
    XSync(filler_, False);
  }
  void TearDown() override {
    X11_visual_test::TearDown();
    if (filler_) XCloseDisplay(filler_);
  }
  // A frame showing the squares: its colormap.
  Colormap show_squares(int tolerance) {
    open();
    Native n = shown_frame({50, 50, 50 + 4 * kBlock, 50 + 4 * kBlock});
    Surface s = colour_squares();
    driver_->present(n, s, {s.bounds()});
    const Expected e{"PseudoColor8", PseudoColor, 8, tolerance, false, true, 0};
    expect_squares(driver_->x_window(n), e, "frame");
    return colormap_of(driver_->x_window(n));
  }
  Display* filler_ = nullptr;
};

TEST_F(X11_full_colormap_test, ASmallerCubeInTheSharedMapWhenTheLargerDoNotFit) {
  fill_default_map(70);  // room for a cube of 4 levels (64 colours) and 8 greys, not of 5
  if (IsSkipped() || HasFatalFailure()) return;
  const Colormap map = show_squares(43);
  EXPECT_EQ(map, DefaultColormap(peer_, 0));
}

TEST_F(X11_full_colormap_test, APrivateMapWhenEvenTheSmallestDoesNotFit) {
  fill_default_map(4);
  if (IsSkipped() || HasFatalFailure()) return;
  // A cube of 6 levels and greys in a map of the clock's own.
  const Colormap map = show_squares(26);
  EXPECT_NE(map, DefaultColormap(peer_, 0));
}

}  // namespace
}  // namespace x11_test
}  // namespace pm
