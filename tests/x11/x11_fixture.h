// What the X11 driver's tests share: an Xvfb of the test's own, with a
// second connection ("peer") that looks at what the driver made and acts
// as the user, a window manager or a drag source would, and a sink that
// records what the driver hands over. Without Xvfb on the machine every test
// is skipped.
#pragma once

// GoogleTest first: Xlib's macros (None, Bool) would break its headers.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include "drivers/x11/x11_driver.h"
#include "gpi/raster.h"
#include "pmdrg.h"
#include "pmwin.h"
#include "x11_pump.h"
#include "xvfb_server.h"
#include "xvfb_suite.h"

namespace pm {
namespace x11_test {

using vorn_test::Xvfb_server;

constexpr int32_t screen_w = 1280, screen_h = 800;

struct Button {
  int32_t x, y;
  int button;
  bool down;
};

struct Drag_seen {
  int32_t x, y;
  std::vector<Drag_entry> entries;
};

// Records everything the driver hands over; answers drags as told.
class Recording_sink : public Input_sink {
 public:
  std::vector<std::pair<int32_t, int32_t>> motions;
  std::vector<Button> buttons;
  std::vector<Key_event> keys;
  std::vector<std::pair<Native, bool>> focus_changes;
  std::vector<Native> closes;
  std::vector<std::pair<Native, Rect>> configures;
  struct State {
    bool maximized, minimized, held;
    bool operator==(const State&) const = default;
  };
  std::vector<State> states;
  size_t configures_before_state = 0;  // how many configures came before the last state
  int exposures = 0;
  std::vector<Drag_seen> drags, drops;
  int leaves = 0;
  bool lost = false;
  uint16_t drag_answer = DOR_DROP;
  bool drop_answer = true;

  void pointer_motion(int32_t x, int32_t y) override { motions.push_back({x, y}); }
  void pointer_button(int32_t x, int32_t y, int b, bool down) override {
    buttons.push_back({x, y, b, down});
  }
  void key(const Key_event& k) override { keys.push_back(k); }
  void focus(Native n, bool in) override { focus_changes.push_back({n, in}); }
  void close_request(Native n) override { closes.push_back(n); }
  void configured(Native n, const Rect& r) override { configures.push_back({n, r}); }
  void state_changed(Native, bool maximized, bool minimized, bool held) override {
    states.push_back({maximized, minimized, held});
    configures_before_state = configures.size();
  }
  void exposed(Native) override { ++exposures; }
  uint16_t drag_over(int32_t x, int32_t y, const std::vector<Drag_entry>& e) override {
    drags.push_back({x, y, e});
    return drag_answer;
  }
  void drag_leave() override { ++leaves; }
  bool drop(int32_t x, int32_t y, const std::vector<Drag_entry>& e) override {
    drops.push_back({x, y, e});
    return drop_answer;
  }
  void display_lost() override { lost = true; }
};

// Asks window `w` to close through `d`, as a window manager's close button does.
inline void send_close_request(Display* d, ::Window w) {
  XClientMessageEvent m{};
  m.type = ClientMessage;
  m.window = w;
  m.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  m.format = 32;
  m.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  XSendEvent(d, w, False, NoEventMask, reinterpret_cast<XEvent*>(&m));
}

// A clock's hands over a surface of noise: a hand swept in exclusive-or,
// one step a tick (the last one erased, the next drawn), and a thick black
// hand drawn over everything every fifth tick.
struct Hand_sweep {
  Surface surface{200, 100};
  Draw_target target;
  static constexpr POINTL centre{100, 50};

  Hand_sweep() {
    uint32_t seed = 12345;
    for (int32_t y = 0; y < 100; ++y)
      for (int32_t x = 0; x < 200; ++x)
        surface.set_pel(x, y, (seed = seed * 1103515245 + 12345) >> 8);
    surface.take_damage();
    target.surface = &surface;
    target.clip = Region(surface.bounds());
  }
  static POINTL end_at(int tick) {
    const double a = tick * 0.45;
    return POINTL{centre.x + static_cast<LONG>(std::lround(90 * std::sin(a))),
                  centre.y + static_cast<LONG>(std::lround(45 * std::cos(a)))};
  }
  static bool black_at(int tick) { return tick % 5 == 0; }
  void first() { raster::line(target, centre, end_at(0), 1, 0xffffff, FM_XOR); }
  void tick(int n) {
    raster::line(target, centre, end_at(n - 1), 1, 0xffffff, FM_XOR);
    if (black_at(n)) raster::line(target, centre, end_at(n + 2), 2, 0, FM_OVERPAINT);
    raster::line(target, centre, end_at(n), 1, 0xffffff, FM_XOR);
  }
};

class X11_driver_test : public vorn_test::Xvfb_suite {
 protected:
  void SetUp() override {
    Xvfb_suite::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    open_driver();
  }
  void TearDown() override {
    driver_.reset();
    if (peer_) XCloseDisplay(peer_);
    unsetenv("VORN_X11_COPY");
  }

  void open_driver() { open_driver(server_->name()); }
  void open_driver(const std::string& display) {
    setenv("DISPLAY", display.c_str(), 1);
    std::string error;
    driver_ = X11_driver::open(error);
    ASSERT_TRUE(driver_) << error;
    peer_ = XOpenDisplay(display.c_str());
    ASSERT_NE(peer_, nullptr);
  }

  bool pump_until(const std::function<bool()>& done, int limit_ms = 5000) {
    return vorn_test::pump_driver_until(*driver_, sink_, done, limit_ms);
  }

  Native shown_frame(const Rect& r, bool task_list = false) {
    Native_params params;
    params.kind = Native_kind::frame;
    params.rect = r;
    params.title = "Dial \xc3\xa9t\xc3\xa9";  // UTF-8 on purpose
    params.task_list = task_list;
    return shown(params);
  }
  Native shown(const Native_params& params) {
    Native n = driver_->create(params);
    const int exposed = sink_.exposures;
    driver_->show(n, true);
    // The driver sends pels once it has the first Expose: a map's pels
    // would only be dropped by the server before that.
    EXPECT_TRUE(pump_until([&] { return viewable(n) && sink_.exposures > exposed; }));
    return n;
  }

  bool viewable(Native n) {
    XWindowAttributes a;
    XSync(peer_, False);
    return XGetWindowAttributes(peer_, driver_->x_window(n), &a) && a.map_state == IsViewable;
  }

  // The window's place in X terms: root position and size.
  XRectangle geometry(Native n) { return vorn_test::root_geometry(peer_, driver_->x_window(n)); }

  bool geometry_is(Native n, int x, int y, int w, int h) {
    XRectangle g = geometry(n);
    return g.x == x && g.y == y && g.width == w && g.height == h;
  }

  std::string property_text(Native n, const char* name) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::string out;
    if (XGetWindowProperty(peer_, driver_->x_window(n), XInternAtom(peer_, name, False), 0, 1024,
                           False, AnyPropertyType, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
      size_t bytes = format == 8 ? count : count * sizeof(long);
      out.assign(reinterpret_cast<char*>(data), bytes);
    }
    if (data) XFree(data);
    return out;
  }

  std::vector<long> property_longs(Native n, const char* name) {
    std::string raw = property_text(n, name);
    std::vector<long> v(raw.size() / sizeof(long));
    if (!v.empty()) std::memcpy(v.data(), raw.data(), v.size() * sizeof(long));
    return v;
  }

  uint32_t pixel(Native n, int x, int y) {
    driver_->sync();  // small presents are only flushed, not waited for
    XSync(peer_, False);
    XImage* im = XGetImage(peer_, driver_->x_window(n), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!im) return 0xdeadbeef;
    uint32_t p = static_cast<uint32_t>(XGetPixel(im, 0, 0)) & 0xffffff;
    XDestroyImage(im);
    return p;
  }

  void click(unsigned x_button, int root_x, int root_y) {
    XTestFakeMotionEvent(peer_, DefaultScreen(peer_), root_x, root_y, 0);
    XTestFakeButtonEvent(peer_, x_button, True, 0);
    XTestFakeButtonEvent(peer_, x_button, False, 0);
    XFlush(peer_);
  }

  std::unique_ptr<X11_driver> driver_;
  Display* peer_ = nullptr;
  Recording_sink sink_;
};

}  // namespace x11_test
}  // namespace pm
