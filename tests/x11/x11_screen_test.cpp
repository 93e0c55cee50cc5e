// The X11 driver and the screen: numbers X cannot carry, the frame minimum
// told to the window manager, the monitors RandR lists, and a screen that
// changes size under running windows. Each test has an Xvfb of its own (one
// of them changes the screen's size); without Xvfb they are skipped.
// GoogleTest first: Xlib's macros (None, Bool) would break its headers.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xrandr.h>

#include "drivers/x11/x11_driver.h"
#include "screen_size.h"
#include "x11_pump.h"
#include "xvfb_server.h"

namespace pm {
namespace {

using vorn_test::Xvfb_server;

constexpr int32_t screen_w = 1280, screen_h = 800;

class Sink : public Input_sink {
 public:
  std::vector<std::pair<Native, Rect>> configures;
  std::vector<std::pair<int32_t, int32_t>> presses;
  int monitor_changes = 0;
  void monitors_changed() override { ++monitor_changes; }
  void pointer_motion(int32_t, int32_t) override {}
  void pointer_button(int32_t x, int32_t y, int, bool down) override {
    if (down) presses.push_back({x, y});
  }
  void key(const Key_event&) override {}
  void focus(Native, bool) override {}
  void close_request(Native) override {}
  void configured(Native n, const Rect& r) override { configures.push_back({n, r}); }
  uint16_t drag_over(int32_t, int32_t, const std::vector<Drag_entry>&) override { return 0; }
  void drag_leave() override {}
  bool drop(int32_t, int32_t, const std::vector<Drag_entry>&) override { return false; }
  void display_lost() override {}
};

class X11_screen : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Xvfb_server::installed()) GTEST_SKIP() << "Xvfb is not installed";
    std::string why;
    ASSERT_TRUE(server_.start(why, screen_w, screen_h)) << why;
    setenv("DISPLAY", server_.name().c_str(), 1);
    std::string error;
    driver_ = X11_driver::open(error);
    ASSERT_TRUE(driver_) << error;
    peer_ = XOpenDisplay(server_.name().c_str());
    ASSERT_NE(peer_, nullptr);
  }
  void TearDown() override {
    driver_.reset();
    if (peer_) XCloseDisplay(peer_);
  }

  bool pump_until(const std::function<bool()>& done, int limit_ms = 5000) {
    return vorn_test::pump_driver_until(*driver_, sink_, done, limit_ms);
  }

  Native shown_frame(const Rect& r) {
    Native_params params;
    params.rect = r;
    params.title = "screen";
    Native n = driver_->create(params);
    driver_->show(n, true);
    EXPECT_TRUE(pump_until([&] {
      XWindowAttributes a;
      XSync(peer_, False);
      return XGetWindowAttributes(peer_, driver_->x_window(n), &a) && a.map_state == IsViewable;
    }));
    return n;
  }

  // Root position and size of a window, as X holds them.
  XRectangle geometry(Native n) {
    driver_->sync();  // the driver's requests are done before ours look
    return vorn_test::root_geometry(peer_, driver_->x_window(n));
  }

  Xvfb_server server_;
  std::unique_ptr<X11_driver> driver_;
  Display* peer_ = nullptr;
  Sink sink_;
};

std::string describe(const Rect& r) {
  return "(" + std::to_string(r.x0) + "," + std::to_string(r.y0) + ")-(" + std::to_string(r.x1) +
         "," + std::to_string(r.y1) + ")";
}

TEST_F(X11_screen, PlacesBeyondWhatXCanCarryAreBroughtWithinIt) {
  struct {
    const char* name;
    Rect asked;
    Rect held;  // PM coordinates on the 800-pel-high screen
  } cases[] = {
      {"on the screen", {50, 50, 250, 150}, {50, 50, 250, 150}},
      {"far right", {100000, 50, 100200, 150}, {32767, 50, 32967, 150}},
      {"far left", {-100000, 50, -99800, 150}, {-32768, 50, -32568, 150}},
      {"far below", {50, -100000, 250, -99900}, {50, 800 - 32767 - 100, 250, 800 - 32767}},
      {"far above", {50, 100000, 250, 100100}, {50, 800 + 32768 - 100, 250, 800 + 32768}},
      {"too wide", {50, 50, 100050, 150}, {50, 50, 50 + 32767, 150}},
  };
  Native n = shown_frame({50, 50, 250, 150});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rect held = driver_->placeable(c.asked);
    EXPECT_EQ(held, c.held) << describe(held);
    driver_->place(n, c.asked);
    XRectangle g = geometry(n);
    // What X has is what the driver says it holds, in X's own terms.
    EXPECT_EQ(g.x, held.x0);
    EXPECT_EQ(g.y, screen_h - held.y1);
    EXPECT_EQ(g.width, held.width());
    EXPECT_EQ(g.height, held.height());
  }
  EXPECT_TRUE(sink_.configures.empty()) << "our own places are no news to the core";
}

TEST_F(X11_screen, TheFrameMinimumIsHintedToTheWindowManager) {
  Native n = shown_frame({50, 50, 250, 150});
  driver_->set_min_size(n, 118, 52);
  XSizeHints hints{};
  long supplied = 0;
  ASSERT_TRUE(pump_until([&] {
    XSync(peer_, False);
    return XGetWMNormalHints(peer_, driver_->x_window(n), &hints, &supplied) &&
           (hints.flags & PMinSize);
  }));
  EXPECT_EQ(hints.min_width, 118);
  EXPECT_EQ(hints.min_height, 52);
  EXPECT_TRUE(hints.flags & USPosition) << "the place stays the user's own";
}

TEST_F(X11_screen, MonitorsComeFromRandRAndTheirChangesAreTold) {
  // One screen, one monitor, the whole of it.
  EXPECT_EQ(driver_->monitors(), std::vector<Rect>{(Rect{0, 0, screen_w, screen_h})});

  // Two more, laid out by another client as `xrandr --setmonitor` does.
  XRRMonitorInfo* m = XRRAllocateMonitor(peer_, 0);
  ASSERT_NE(m, nullptr);
  m->name = XInternAtom(peer_, "LEFT", False);
  m->x = 0, m->y = 0, m->width = 640, m->height = 480, m->mwidth = 160, m->mheight = 120;
  XRRSetMonitor(peer_, DefaultRootWindow(peer_), m);
  m->name = XInternAtom(peer_, "RIGHT", False);
  m->x = 640, m->y = 200, m->width = 640, m->height = 600, m->primary = True;
  XRRSetMonitor(peer_, DefaultRootWindow(peer_), m);
  XSync(peer_, False);
  XRRFreeMonitors(m);
  // Each change is told as it comes, for the core to look at its windows.
  EXPECT_TRUE(pump_until([&] { return sink_.monitor_changes >= 2; }));
  std::vector<Rect> list = driver_->monitors();
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list[0], (Rect{640, 0, 1280, 600})) << "the primary one first, in PM's coordinates";
  EXPECT_NE(std::find(list.begin(), list.end(), Rect{0, 320, 640, 800}), list.end());

  // One taken away again, as `xrandr --delmonitor` does.
  XRRDeleteMonitor(peer_, DefaultRootWindow(peer_), XInternAtom(peer_, "LEFT", False));
  XSync(peer_, False);
  EXPECT_TRUE(pump_until([&] { return sink_.monitor_changes >= 3; }));
  list = driver_->monitors();
  EXPECT_EQ(std::find(list.begin(), list.end(), Rect{0, 320, 640, 800}), list.end());
}

TEST_F(X11_screen, ARootThatChangesSizeKeepsPmCoordinatesTrue) {
  // 100 pels from the top of X's screen, 200 from its bottom.
  Native n = shown_frame({100, 200, 300, 700});
  std::string why;
  ASSERT_TRUE(vorn_test::set_screen_size(peer_, 1024, 600, why)) << why;
  ASSERT_TRUE(pump_until([&] {
    return driver_->desktop() == Rect{0, 0, 1024, 600};
  })) << "the driver still thinks the desktop is "
      << describe(driver_->desktop());
  // X keeps the window's top-left corner; measured from the new bottom, it
  // is 200 pels lower.
  ASSERT_FALSE(sink_.configures.empty());
  EXPECT_EQ(sink_.configures.back().first, n);
  EXPECT_EQ(sink_.configures.back().second, (Rect{100, 0, 300, 500}));
  XRectangle g = geometry(n);
  EXPECT_EQ(g.x, 100);
  EXPECT_EQ(g.y, 100);

  // A click lands where PM now has the window.
  XTestFakeMotionEvent(peer_, DefaultScreen(peer_), 150, 150, 0);
  XTestFakeButtonEvent(peer_, 1, True, 0);
  XTestFakeButtonEvent(peer_, 1, False, 0);
  XFlush(peer_);
  ASSERT_TRUE(pump_until([&] { return !sink_.presses.empty(); }));
  EXPECT_EQ(sink_.presses[0].first, 150);
  EXPECT_EQ(sink_.presses[0].second, 600 - 1 - 150);

  // A place asked for afterwards lands by the new height.
  driver_->place(n, {10, 10, 110, 60});
  g = geometry(n);
  EXPECT_EQ(g.y, 600 - 60);
}

}  // namespace
}  // namespace pm
