// The X11 driver against a real server: an Xvfb of the test's own, with a
// second connection ("peer") that looks at what the driver made and acts
// as the user, a window manager or a drag source would. Without Xvfb on
// the machine every test is skipped.
// GoogleTest first: Xlib's macros (None, Bool) would break its headers.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <thread>

#include "drivers/x11/x11_driver.h"
#include "gpi/raster.h"
#include "pmdrg.h"
#include "pmwin.h"
#include "xvfb_server.h"

namespace pm {
namespace {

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

class X11_driver_test : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!Xvfb_server::installed()) return;
    server_ = new Xvfb_server;
    if (!server_->start(why_)) {
      delete server_;
      server_ = nullptr;
    }
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }

  void SetUp() override {
    if (!Xvfb_server::installed()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_NE(server_, nullptr) << why_;
    open_driver();
  }
  void TearDown() override {
    driver_.reset();
    if (peer_) XCloseDisplay(peer_);
    unsetenv("VORN_X11_COPY");
  }

  void open_driver() {
    setenv("DISPLAY", server_->name().c_str(), 1);
    std::string error;
    driver_ = X11_driver::open(error);
    ASSERT_TRUE(driver_) << error;
    peer_ = XOpenDisplay(server_->name().c_str());
    ASSERT_NE(peer_, nullptr);
  }

  // Lets the driver run until `done` holds; false if it never does (the
  // bound is there only so that a broken driver fails instead of hanging).
  bool pump_until(const std::function<bool()>& done, int limit_ms = 5000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      driver_->wait(sink_, 20);
    }
    return true;
  }

  Native shown_frame(const Rect& r, bool task_list = false) {
    Native_params params;
    params.kind = Native_kind::frame;
    params.rect = r;
    params.title = "Dial \xc3\xa9t\xc3\xa9";  // UTF-8 on purpose
    params.task_list = task_list;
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
  XRectangle geometry(Native n) {
    XSync(peer_, False);
    ::Window xid = driver_->x_window(n), child;
    int x = 0, y = 0;
    XTranslateCoordinates(peer_, xid, DefaultRootWindow(peer_), 0, 0, &x, &y, &child);
    XWindowAttributes a{};
    XGetWindowAttributes(peer_, xid, &a);
    return {static_cast<short>(x), static_cast<short>(y), static_cast<unsigned short>(a.width),
            static_cast<unsigned short>(a.height)};
  }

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
                           &data) == Success && data) {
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

  static Xvfb_server* server_;
  static std::string why_;
  std::unique_ptr<X11_driver> driver_;
  Display* peer_ = nullptr;
  Recording_sink sink_;
};

Xvfb_server* X11_driver_test::server_ = nullptr;
std::string X11_driver_test::why_;

TEST_F(X11_driver_test, DesktopIsTheRootWindow) {
  Rect d = driver_->desktop();
  EXPECT_EQ(d, (Rect{0, 0, screen_w, screen_h}));
}

TEST_F(X11_driver_test, FrameIsPlacedUpsideDownExactlyAndFollowsPlace) {
  Native n = shown_frame({50, 50, 250, 150});
  ASSERT_NE(n, 0u);
  EXPECT_TRUE(geometry_is(n, 50, screen_h - 50 - 100, 200, 100));

  struct { Rect to; int x, y, w, h; } moves[] = {
      {{300, 400, 420, 490}, 300, 310, 120, 90},
      {{0, 0, 1280, 800}, 0, 0, 1280, 800},    // the whole desktop, as maximising does
      {{-20, 700, 80, 850}, -20, -50, 100, 150},  // partly off the screen
  };
  for (const auto& m : moves) {
    driver_->place(n, m.to);
    EXPECT_TRUE(pump_until([&] { return geometry_is(n, m.x, m.y, m.w, m.h); }))
        << "to " << m.to.x0 << "," << m.to.y0;
  }
  // Our own moves are no news to the core.
  EXPECT_TRUE(sink_.configures.empty());
}

TEST_F(X11_driver_test, ZeroSizeFrameStaysUnmappedUntilItHasASize) {
  Native_params params;
  Native n = driver_->create(params);
  driver_->show(n, true);
  driver_->wait(sink_, 50);
  EXPECT_FALSE(viewable(n));
  driver_->place(n, {10, 20, 110, 100});
  EXPECT_TRUE(pump_until([&] { return viewable(n); }));
  EXPECT_TRUE(geometry_is(n, 10, screen_h - 100, 100, 80));
  driver_->show(n, false);
  EXPECT_TRUE(pump_until([&] { return !viewable(n); }));
}

TEST_F(X11_driver_test, FrameTellsTheWindowManagerWhatItIs) {
  Native n = shown_frame({50, 50, 250, 150});
  EXPECT_EQ(property_text(n, "_NET_WM_NAME"), "Dial \xc3\xa9t\xc3\xa9");
  EXPECT_EQ(property_text(n, "WM_CLASS"), std::string("vorn\0vorn\0", 10));
  std::vector<long> motif = property_longs(n, "_MOTIF_WM_HINTS");
  ASSERT_EQ(motif.size(), 5u);
  EXPECT_EQ(motif[0] & 2, 2) << "decorations are given";
  EXPECT_EQ(motif[2], 0) << "and there are none";
  EXPECT_EQ(property_longs(n, "XdndAware"), std::vector<long>{5});
  EXPECT_EQ(property_longs(n, "_NET_WM_PID"), std::vector<long>{getpid()});
  std::vector<long> state = property_longs(n, "_NET_WM_STATE");
  EXPECT_EQ(state, std::vector<long>{static_cast<long>(XInternAtom(peer_, "_NET_WM_STATE_SKIP_TASKBAR", False))});

  Native listed = shown_frame({300, 50, 400, 150}, true);
  EXPECT_TRUE(property_longs(listed, "_NET_WM_STATE").empty());
  driver_->set_title(listed, "renamed");
  XSync(peer_, False);
  EXPECT_TRUE(pump_until([&] { return property_text(listed, "_NET_WM_NAME") == "renamed"; }));
  EXPECT_EQ(property_text(listed, "WM_NAME"), "renamed");
}

// Presenting, straight from the surface's memory and through an image of
// the driver's own (the path for servers whose pixel layout differs).
class X11_present_test : public X11_driver_test, public testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    if (!Xvfb_server::installed()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_NE(server_, nullptr) << why_;
    if (!GetParam()) setenv("VORN_X11_COPY", "1", 1);
    open_driver();
  }
};

constexpr uint32_t red = 0xff0000, blue = 0x0000ff, green = 0x00ff00, white = 0xffffff;

// Bottom half red, top half blue, one green pel in the bottom-left corner.
Surface test_pattern() {
  Surface s(200, 100);
  for (int32_t y = 0; y < 100; ++y)
    for (int32_t x = 0; x < 200; ++x) s.set_pel(x, y, y < 50 ? red : blue);
  s.set_pel(0, 0, green);
  return s;
}

TEST_P(X11_present_test, RowsAreFlippedAndOnlyDamageIsCopied) {
  Native n = shown_frame({50, 50, 250, 150});
  Surface s = test_pattern();
  driver_->present(n, s, {s.bounds()});
  EXPECT_EQ(pixel(n, 0, 99), green);   // bottom-left in X's terms
  EXPECT_EQ(pixel(n, 10, 90), red);
  EXPECT_EQ(pixel(n, 10, 10), blue);
  EXPECT_EQ(pixel(n, 199, 0), blue);

  // Change two places, report only one of them.
  for (int32_t y = 10; y < 20; ++y)
    for (int32_t x = 100; x < 120; ++x) s.set_pel(x, y, white);
  s.set_pel(150, 80, green);
  driver_->present(n, s, {{100, 10, 120, 20}});
  EXPECT_EQ(pixel(n, 100, 89), white);  // PM row 10 is X row 89
  EXPECT_EQ(pixel(n, 119, 80), white);
  EXPECT_EQ(pixel(n, 120, 85), red);
  EXPECT_EQ(pixel(n, 150, 19), blue) << "an undamaged change is not presented";
}

TEST_P(X11_present_test, ResizedSurfaceIsPresentedWhole) {
  Native n = shown_frame({50, 50, 250, 150});
  Surface s = test_pattern();
  driver_->present(n, s, {s.bounds()});
  driver_->place(n, {50, 50, 350, 200});
  Surface big(300, 150);
  for (int32_t y = 0; y < 150; ++y)
    for (int32_t x = 0; x < 300; ++x) big.set_pel(x, y, x < 150 ? green : white);
  // Damage that says little: a new size must still be presented entirely.
  driver_->present(n, big, {{0, 0, 1, 1}});
  EXPECT_TRUE(pump_until([&] { return geometry_is(n, 50, screen_h - 200, 300, 150); }));
  EXPECT_EQ(pixel(n, 10, 10), green);
  EXPECT_EQ(pixel(n, 299, 149), white);
}

TEST_P(X11_present_test, ExposedPelsAreRepaintedWithoutTheCore) {
  Native n = shown_frame({50, 50, 250, 150});
  Surface s = test_pattern();
  driver_->present(n, s, {s.bounds()});
  // The map's own exposure first, so that the one counted below is ours.
  ASSERT_TRUE(pump_until([&] { return sink_.exposures > 0; }));
  sink_.exposures = 0;
  // Another client scribbles over the window, then the server says the
  // pels are lost.
  ::Window xid = driver_->x_window(n);
  GC gc = XCreateGC(peer_, xid, 0, nullptr);
  XSetForeground(peer_, gc, 0x123456);
  XFillRectangle(peer_, xid, gc, 0, 0, 200, 100);
  XFreeGC(peer_, gc);
  EXPECT_EQ(pixel(n, 10, 90), 0x123456u);
  // An exposure left over from the map may be counted before the server's
  // new one arrives, so wait for the repainted pels themselves.
  XClearArea(peer_, xid, 0, 0, 0, 0, True);
  XFlush(peer_);
  ASSERT_TRUE(pump_until([&] { return pixel(n, 10, 90) == red; }));
  EXPECT_GT(sink_.exposures, 0);
  EXPECT_EQ(pixel(n, 0, 99), green);
  EXPECT_EQ(pixel(n, 10, 10), blue);
}

// Pels presented before the window is on the screen are not sent (the
// server would drop them); the first Expose sends what the surface has then.
TEST_P(X11_present_test, PelsPresentedBeforeTheMapArriveWithTheFirstExpose) {
  Native_params params;
  params.kind = Native_kind::frame;
  params.rect = {50, 50, 250, 150};
  Native n = driver_->create(params);
  Surface s = test_pattern();
  driver_->present(n, s, {s.bounds()});
  s.set_pel(150, 80, white);  // changed after the present, never reported
  const int exposed = sink_.exposures;
  driver_->show(n, true);
  ASSERT_TRUE(pump_until([&] { return viewable(n) && sink_.exposures > exposed; }));
  EXPECT_EQ(pixel(n, 0, 99), green);
  EXPECT_EQ(pixel(n, 10, 10), blue);
  EXPECT_EQ(pixel(n, 150, 19), white) << "the surface as it is at the Expose";
}

// A second hand sent as exclusive-or runs for the server to apply: over a
// surface of noise, tick after tick, with a thick black hand now and then
// (tiles and runs in one present), the window ends with the surface's pels.
TEST_P(X11_present_test, ExclusiveOrRunsLeaveTheWindowAsTheSurfaceIs) {
  Native n = shown_frame({50, 50, 250, 150});
  Surface s(200, 100);
  uint32_t seed = 12345;
  for (int32_t y = 0; y < 100; ++y)
    for (int32_t x = 0; x < 200; ++x) s.set_pel(x, y, (seed = seed * 1103515245 + 12345) >> 8);
  s.take_damage();
  driver_->present(n, s, {s.bounds()});
  Draw_target t;
  t.surface = &s;
  t.clip = Region(s.bounds());
  const POINTL centre{100, 50};
  auto end_at = [&](int tick) {
    const double a = tick * 0.45;
    return POINTL{centre.x + static_cast<LONG>(std::lround(90 * std::sin(a))),
                  centre.y + static_cast<LONG>(std::lround(45 * std::cos(a)))};
  };
  raster::line(t, centre, end_at(0), 1, white, FM_XOR);
  for (int tick = 1; tick <= 14; ++tick) {
    raster::line(t, centre, end_at(tick - 1), 1, white, FM_XOR);
    if (tick % 5 == 0) raster::line(t, centre, end_at(tick + 2), 2, 0, FM_OVERPAINT);
    raster::line(t, centre, end_at(tick), 1, white, FM_XOR);
    std::vector<Rect> damage = s.take_damage(true);
    EXPECT_EQ(s.xor_damage().empty(), tick % 5 == 0) << "tick " << tick;
    driver_->present(n, s, damage);
    s.forget_xor_damage();
    if (tick % 5 != 0) {
      // The server applied the runs; the memory has yet to.
      const std::vector<uint32_t> memory(s.memory(), s.memory() + 200 * 100);
      EXPECT_NE(memory, s.pels()) << "tick " << tick << ": presenting applied the runs";
    }
    driver_->sync();
    XImage* im = XGetImage(peer_, driver_->x_window(n), 0, 0, 200, 100, AllPlanes, ZPixmap);
    ASSERT_NE(im, nullptr);
    int wrong = 0, first_x = -1, first_y = -1;
    for (int32_t y = 0; y < 100; ++y)
      for (int32_t x = 0; x < 200; ++x)
        if ((static_cast<uint32_t>(XGetPixel(im, x, 99 - y)) & 0xffffff) != s.pel(x, y) &&
            wrong++ == 0)
          first_x = x, first_y = y;
    XDestroyImage(im);
    ASSERT_EQ(wrong, 0) << "tick " << tick << ", first at " << first_x << "," << first_y;
  }
}

INSTANTIATE_TEST_SUITE_P(Images, X11_present_test, testing::Values(true, false),
                         [](const auto& tried) { return tried.param ? "direct" : "converted"; });

TEST_F(X11_driver_test, ButtonsArriveInPmNumbersAndCoordinates) {
  Native n = shown_frame({50, 50, 250, 150});
  (void)n;
  struct { unsigned x_button; int pm_button; } cases[] = {{1, 1}, {3, 2}, {2, 3}};
  for (const auto& c : cases) {
    sink_.buttons.clear();
    click(c.x_button, 100, 700);
    ASSERT_TRUE(pump_until([&] { return sink_.buttons.size() >= 2; })) << "X button " << c.x_button;
    EXPECT_EQ(sink_.buttons[0].button, c.pm_button);
    EXPECT_TRUE(sink_.buttons[0].down);
    EXPECT_FALSE(sink_.buttons[1].down);
    EXPECT_EQ(sink_.buttons[0].x, 100);
    EXPECT_EQ(sink_.buttons[0].y, screen_h - 1 - 700);
  }
  // The wheel is no button in PM.
  sink_.buttons.clear();
  click(4, 100, 700);
  click(1, 101, 700);
  ASSERT_TRUE(pump_until([&] { return !sink_.buttons.empty(); }));
  EXPECT_EQ(sink_.buttons[0].button, 1);
  EXPECT_EQ(sink_.buttons[0].x, 101);
  ASSERT_FALSE(sink_.motions.empty());
  EXPECT_EQ(sink_.motions.back(), std::make_pair(101, screen_h - 1 - 700));
}

TEST_F(X11_driver_test, NewFrameGetsTheKeyboardWithoutAWindowManager) {
  Native n = shown_frame({50, 50, 250, 150});
  ASSERT_TRUE(pump_until([&] {
    for (auto& f : sink_.focus_changes)
      if (f.first == n && f.second) return true;
    return false;
  }));
  KeyCode enter = XKeysymToKeycode(peer_, XK_Return);
  XTestFakeKeyEvent(peer_, enter, True, 0);
  XTestFakeKeyEvent(peer_, enter, False, 0);
  XFlush(peer_);
  ASSERT_TRUE(pump_until([&] { return sink_.keys.size() >= 2; }));
  EXPECT_TRUE(sink_.keys[0].down);
  EXPECT_EQ(sink_.keys[0].vkey, VK_NEWLINE);
  EXPECT_EQ(sink_.keys[0].chr, uint32_t{'\r'});
  EXPECT_FALSE(sink_.keys[1].down);
}

TEST_F(X11_driver_test, KeysTypeTheirUnicodeCharacters) {
  Native n = shown_frame({50, 50, 250, 150});
  ASSERT_TRUE(pump_until([&] { return !sink_.focus_changes.empty(); }));
  (void)n;
  // Spare key codes given keysyms of the old kinds and Unicode ones.
  int min_code, max_code;
  XDisplayKeycodes(peer_, &min_code, &max_code);
  struct { KeySym keysym; uint32_t chr; } cases[] = {
      {XK_EuroSign, 0x20ac}, {XK_Cyrillic_ya, 0x44f}, {XK_Greek_omega, 0x3c9},
      {0x1000416, 0x416}, {XK_ssharp, 0xdf},
  };
  // All set before the first key: Xlib loads the keyboard map once.
  const int count = sizeof cases / sizeof cases[0];
  for (int i = 0; i < count; ++i) {
    KeySym sym = cases[i].keysym;
    XChangeKeyboardMapping(peer_, max_code - 1 - i, 1, &sym, 1);
  }
  XSync(peer_, False);
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE(cases[i].chr);
    sink_.keys.clear();
    XTestFakeKeyEvent(peer_, max_code - 1 - i, True, 0);
    XTestFakeKeyEvent(peer_, max_code - 1 - i, False, 0);
    XFlush(peer_);
    ASSERT_TRUE(pump_until([&] { return sink_.keys.size() >= 2; }));
    EXPECT_EQ(sink_.keys[0].chr, cases[i].chr);
    EXPECT_EQ(sink_.keys[0].vkey, 0);
  }
}

TEST_F(X11_driver_test, DeleteWindowMessageIsACloseRequest) {
  Native n = shown_frame({50, 50, 250, 150});
  XClientMessageEvent m{};
  m.type = ClientMessage;
  m.window = driver_->x_window(n);
  m.message_type = XInternAtom(peer_, "WM_PROTOCOLS", False);
  m.format = 32;
  m.data.l[0] = static_cast<long>(XInternAtom(peer_, "WM_DELETE_WINDOW", False));
  m.data.l[1] = CurrentTime;
  XSendEvent(peer_, m.window, False, NoEventMask, reinterpret_cast<XEvent*>(&m));
  XFlush(peer_);
  ASSERT_TRUE(pump_until([&] { return !sink_.closes.empty(); }));
  EXPECT_EQ(sink_.closes, std::vector<Native>{n});
}

TEST_F(X11_driver_test, MovesByOthersAreReportedInDesktopCoordinates) {
  Native n = shown_frame({50, 50, 250, 150});
  ::Window xid = driver_->x_window(n);
  // A real move by another client, as a non-reparenting manager makes it.
  XMoveResizeWindow(peer_, xid, 300, 200, 120, 90);
  XFlush(peer_);
  ASSERT_TRUE(pump_until([&] { return !sink_.configures.empty(); }));
  EXPECT_EQ(sink_.configures.back().first, n);
  EXPECT_EQ(sink_.configures.back().second, (Rect{300, screen_h - 200 - 90, 420, screen_h - 200}));

  // A synthetic notice in root coordinates, as a reparenting manager sends
  // after moving its frame.
  XConfigureEvent c{};
  c.type = ConfigureNotify;
  c.event = c.window = xid;
  c.x = 500;
  c.y = 100;
  c.width = 120;
  c.height = 90;
  XSendEvent(peer_, xid, False, StructureNotifyMask, reinterpret_cast<XEvent*>(&c));
  XFlush(peer_);
  ASSERT_TRUE(pump_until([&] { return sink_.configures.size() >= 2; }));
  EXPECT_EQ(sink_.configures.back().second, (Rect{500, screen_h - 100 - 90, 620, screen_h - 100}));
}

TEST_F(X11_driver_test, WithoutAWindowManagerMovesAndResizesAreFollowedHere) {
  struct {
    Move_edge edge;
    int dx, dy;  // pointer travel, X directions
    Rect expect;
    int32_t min_w = 0, min_h = 0;  // the frame's minimum, as the core tells it
  } cases[] = {
      {Move_edge::move, 40, 30, {90, 20, 290, 120}},
      {Move_edge::bottom_right, 40, 30, {50, 20, 290, 150}},
      {Move_edge::top_left, -10, -20, {40, 50, 250, 170}},
      {Move_edge::left, 500, 0, {234, 50, 250, 150}},  // no narrower than 16 pels
      {Move_edge::left, 500, 0, {132, 50, 250, 150}, 118, 52},
      {Move_edge::top_right, -500, 500, {50, 50, 168, 102}, 118, 52},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.edge));
    Native n = shown_frame({50, 50, 250, 150});
    driver_->set_min_size(n, c.min_w, c.min_h);
    sink_.configures.clear();
    sink_.buttons.clear();
    int sx = 150, sy = screen_h - 1 - 100;  // inside the window
    XTestFakeMotionEvent(peer_, DefaultScreen(peer_), sx, sy, 0);
    XTestFakeButtonEvent(peer_, 1, True, 0);
    XFlush(peer_);
    ASSERT_TRUE(pump_until([&] { return !sink_.buttons.empty(); }));
    driver_->begin_move(n, c.edge, sx, screen_h - 1 - sy);
    XTestFakeMotionEvent(peer_, DefaultScreen(peer_), sx + c.dx / 2, sy + c.dy / 2, 0);
    XTestFakeMotionEvent(peer_, DefaultScreen(peer_), sx + c.dx, sy + c.dy, 0);
    XTestFakeButtonEvent(peer_, 1, False, 0);
    XFlush(peer_);
    ASSERT_TRUE(pump_until([&] {
      return !sink_.configures.empty() && sink_.configures.back().second == c.expect;
    }));
    EXPECT_TRUE(pump_until([&] {
      return geometry_is(n, c.expect.x0, screen_h - c.expect.y1, c.expect.width(),
                         c.expect.height());
    }));
    // The grab ends with the button: the next click is an ordinary one.
    sink_.buttons.clear();
    sink_.configures.clear();
    int cx = c.expect.x0 + c.expect.width() / 2, cy = screen_h - c.expect.y1 + c.expect.height() / 2;
    click(1, cx, cy);
    ASSERT_TRUE(pump_until([&] { return sink_.buttons.size() >= 2; }));
    EXPECT_EQ(sink_.buttons[0].x, cx);
    EXPECT_TRUE(sink_.configures.empty());
    driver_->destroy(n);
  }
}

TEST_F(X11_driver_test, APopupIsOnTheScreenAndHoldsThePointerAsSoonAsItIsShown) {
  Native_params params;
  params.kind = Native_kind::popup;
  params.rect = {100, 100, 200, 160};
  Native n = driver_->create(params);
  driver_->show(n, true);
  driver_->grab(n, true);  // a menu grabs at once, before any wait
  XSync(peer_, False);
  EXPECT_TRUE(viewable(n));
  EXPECT_EQ(XGrabPointer(peer_, DefaultRootWindow(peer_), False, ButtonPressMask, GrabModeAsync,
                         GrabModeAsync, None, None, CurrentTime),
            AlreadyGrabbed)
      << "the menu does not hold the pointer";
  XUngrabPointer(peer_, CurrentTime);
  driver_->grab(n, false);
  driver_->destroy(n);
}

TEST_F(X11_driver_test, BadRequestsAreRefusedQuietly) {
  Native n = shown_frame({50, 50, 250, 150});
  Surface s(10, 10);
  const Native stale = 999;
  driver_->place(stale, {0, 0, 10, 10});
  driver_->show(stale, true);
  driver_->present(stale, s, {s.bounds()});
  driver_->raise(stale);
  driver_->grab(stale, true);
  driver_->begin_move(stale, Move_edge::move, 0, 0);
  driver_->minimize(stale);
  driver_->destroy(stale);
  EXPECT_EQ(driver_->x_window(stale), 0u);
  // Damage outside the surface is clipped, not followed out of bounds.
  driver_->present(n, s, {{-50, -50, 5000, 5000}, {300, 300, 400, 400}});
  driver_->destroy(n);
  driver_->destroy(n);
  driver_->wait(sink_, 0);
  EXPECT_FALSE(driver_->lost());
}

TEST(X11_driver_open, NamesTheDisplayItCannotOpen) {
  const char* old = std::getenv("DISPLAY");
  std::string saved = old ? old : "";
  std::string error;
  unsetenv("DISPLAY");
  EXPECT_EQ(X11_driver::open(error), nullptr);
  EXPECT_EQ(error, "cannot open display (DISPLAY is not set)");
  setenv("DISPLAY", ":7999", 1);  // nobody's
  EXPECT_EQ(X11_driver::open(error), nullptr);
  EXPECT_EQ(error, "cannot open display ':7999'");
  if (old) setenv("DISPLAY", saved.c_str(), 1);
}

// --- drag and drop, with our own drag source in another process ---

class X11_drop_test : public X11_driver_test {
 protected:
  void SetUp() override {
    X11_driver_test::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    frame_ = shown_frame({50, 50, 250, 150});
    char dir[] = "/tmp/vorn_x11_dnd_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    file_ = dir_ + "/my dial%.bmp";  // a space and a percent sign to encode
    std::ofstream(file_) << "BM";
  }
  void TearDown() override {
    if (!file_.empty()) {
      unlink(file_.c_str());
      rmdir(dir_.c_str());
    }
    X11_driver_test::TearDown();
  }

  // Runs the source to the middle of the frame while the driver serves it;
  // the source's exit status and what it printed.
  std::pair<int, std::string> drag(std::vector<std::string> options) {
    std::vector<std::string> argv{XDND_SOURCE};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back("150");
    argv.push_back(std::to_string(screen_h - 100));
    argv.push_back(file_);
    vorn_test::Child child = vorn_test::spawn(server_->name(), argv);
    int status = -1;
    std::string out;
    bool ended = pump_until([&] { return vorn_test::child_done(child, status, out); }, 15000);
    if (!ended) {
      kill(child.pid, SIGKILL);
      vorn_test::child_done(child, status, out);
    }
    return {status, out};
  }

  Native frame_ = 0;
  std::string dir_, file_;
};

TEST_F(X11_drop_test, FileDraggedToAWillingWindowIsDropped) {
  for (bool type_list : {false, true}) {
    SCOPED_TRACE(type_list ? "types in XdndTypeList" : "types in XdndEnter");
    sink_ = {};
    sink_.drag_answer = DOR_DROP;
    auto [status, out] = drag(type_list ? std::vector<std::string>{"--type-list"}
                                        : std::vector<std::string>{});
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "accepted\n");
    ASSERT_FALSE(sink_.drags.empty());
    ASSERT_EQ(sink_.drags[0].entries.size(), 1u);
    EXPECT_TRUE(sink_.drags[0].entries[0].is_file);
    EXPECT_EQ(sink_.drags[0].entries[0].path, file_);
    EXPECT_EQ(sink_.drags[0].x, 150);
    EXPECT_EQ(sink_.drags[0].y, 99);
    ASSERT_EQ(sink_.drops.size(), 1u);
    EXPECT_EQ(sink_.drops[0].entries[0].path, file_);
    EXPECT_EQ(sink_.drops[0].x, 150);
    EXPECT_EQ(sink_.drops[0].y, 99);
  }
}

TEST_F(X11_drop_test, UnwillingWindowRefusesTheDrag) {
  struct { uint16_t answer; bool drop_result; } cases[] = {
      {DOR_NEVERDROP, true}, {DOR_NODROP, true}, {DOR_NODROPOP, true},
      {DOR_DROP, false},  // it said yes, then did not take it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    sink_ = {};
    sink_.drag_answer = c.answer;
    sink_.drop_answer = c.drop_result;
    auto [status, out] = drag({});
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, "refused\n");
    ASSERT_FALSE(sink_.drags.empty());
    EXPECT_EQ(sink_.drags[0].entries[0].path, file_);
    EXPECT_EQ(sink_.drops.size(), c.answer == DOR_DROP ? 1u : 0u);
  }
}

TEST_F(X11_drop_test, DataTooLargeOrNeverSentIsRefused) {
  for (const char* option : {"--huge", "--no-data"}) {
    SCOPED_TRACE(option);
    sink_ = {};
    auto [status, out] = drag({option});
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, "refused\n");
    EXPECT_TRUE(sink_.drags.empty()) << "the core is not asked about data it cannot have";
    EXPECT_TRUE(sink_.drops.empty());
  }
  // The driver is still fine for the next drag.
  sink_ = {};
  EXPECT_EQ(drag({}).first, 0);
}

// --- under a reparenting window manager ---

TEST(X11_driver_managed, PlacesStayExactAndTheManagersMovesAreReported) {
  if (!Xvfb_server::installed()) GTEST_SKIP() << "Xvfb is not installed";
  std::string openbox = vorn_test::find_program("openbox");
  if (openbox.empty()) GTEST_SKIP() << "openbox is not installed";
  Xvfb_server server;
  std::string why;
  ASSERT_TRUE(server.start(why)) << why;
  vorn_test::Child wm = vorn_test::spawn(server.name(), {openbox, "--sm-disable"});
  Display* peer = XOpenDisplay(server.name().c_str());
  ASSERT_NE(peer, nullptr);
  ::Window root = DefaultRootWindow(peer);
  Atom check = XInternAtom(peer, "_NET_SUPPORTING_WM_CHECK", False);
  auto manager_running = [&] {
    Atom type;
    int format;
    unsigned long count = 0, after;
    unsigned char* data = nullptr;
    XGetWindowProperty(peer, root, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                       &data);
    if (data) XFree(data);
    return count == 1;
  };
  for (int i = 0; i < 250 && !manager_running(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(manager_running());
  Atom wm_state = XInternAtom(peer, "WM_STATE", False);
  auto managed = [&](::Window w) {
    Atom type;
    int format;
    unsigned long count = 0, after;
    unsigned char* data = nullptr;
    XGetWindowProperty(peer, w, wm_state, 0, 2, False, wm_state, &type, &format, &count, &after,
                       &data);
    if (data) XFree(data);
    return count > 0;
  };
  // The manager names itself before it is done starting and may lose a
  // window mapped meanwhile; it is ready once it manages a probe of ours.
  ::Window probe = XCreateSimpleWindow(peer, root, 0, 0, 10, 10, 0, 0, 0);
  bool ready = false;
  for (int i = 0; i < 50 && !ready; ++i) {
    XUnmapWindow(peer, probe);
    XMapWindow(peer, probe);
    XSync(peer, False);
    for (int j = 0; j < 10 && !(ready = managed(probe)); ++j)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(ready);
  XDestroyWindow(peer, probe);

  setenv("DISPLAY", server.name().c_str(), 1);
  std::string error;
  std::unique_ptr<X11_driver> d = X11_driver::open(error);
  ASSERT_TRUE(d) << error;
  Recording_sink sink;
  // True as soon as `done` holds once: a state seen is not asked again.
  auto pump_until = [&](const std::function<bool()>& done) {
    for (int i = 0; i < 250; ++i) {
      if (done()) return true;
      d->wait(sink, 20);
    }
    return done();
  };
  auto root_geometry = [&](Native n) {
    XSync(peer, False);
    ::Window child;
    int x = -1, y = -1;
    XTranslateCoordinates(peer, d->x_window(n), root, 0, 0, &x, &y, &child);
    XWindowAttributes a{};
    XGetWindowAttributes(peer, d->x_window(n), &a);
    return std::vector<int>{x, y, a.width, a.height};
  };
  Native_params params;
  params.rect = {50, 50, 250, 150};
  Native n = d->create(params);
  d->show(n, true);
  Surface s(200, 100);
  d->present(n, s, {s.bounds()});
  // While the manager takes the window in, it may stand elsewhere for a
  // moment; where it ends is what counts.
  EXPECT_TRUE(pump_until([&] { return managed(d->x_window(n)); }));
  EXPECT_TRUE(pump_until([&] { return root_geometry(n) == std::vector<int>{50, 650, 200, 100}; }))
      << "undecorated and exactly where it was asked to be";
  d->place(n, {100, 200, 300, 300});
  EXPECT_TRUE(pump_until([&] { return root_geometry(n) == std::vector<int>{100, 500, 200, 100}; }))
      << testing::PrintToString(root_geometry(n));
  EXPECT_TRUE(sink.configures.empty());

  // The manager moves the window (as a pager asks it to): it moves its own
  // frame, and only its notice in root coordinates says where we are.
  XClientMessageEvent m{};
  m.type = ClientMessage;
  m.window = d->x_window(n);
  m.message_type = XInternAtom(peer, "_NET_MOVERESIZE_WINDOW", False);
  m.format = 32;
  m.data.l[0] = 10 | 1 << 8 | 1 << 9 | 2 << 12;  // static gravity, x and y, from a pager
  m.data.l[1] = 400;
  m.data.l[2] = 300;
  XSendEvent(peer, root, False, SubstructureRedirectMask | SubstructureNotifyMask,
             reinterpret_cast<XEvent*>(&m));
  XFlush(peer);
  const Rect moved{400, 800 - 300 - 100, 600, 800 - 300};
  EXPECT_TRUE(pump_until([&] {
    return !sink.configures.empty() && sink.configures.back().second == moved;
  }));

  // A move begun on our title bar is the manager's to follow.
  XTestFakeMotionEvent(peer, DefaultScreen(peer), 450, 320, 0);
  XTestFakeButtonEvent(peer, 1, True, 0);
  XFlush(peer);
  ASSERT_TRUE(pump_until([&] { return !sink.buttons.empty(); }));
  sink.configures.clear();
  d->begin_move(n, Move_edge::move, 450, 800 - 1 - 320);
  for (int step = 1; step <= 5; ++step) {
    d->wait(sink, 30);
    XTestFakeMotionEvent(peer, DefaultScreen(peer), 450 + step * 10, 320 + step * 10, 0);
    XFlush(peer);
  }
  d->wait(sink, 30);
  XTestFakeButtonEvent(peer, 1, False, 0);
  XFlush(peer);
  const Rect dragged = moved.moved(50, -50);
  EXPECT_TRUE(pump_until([&] {
    return !sink.configures.empty() && sink.configures.back().second == dragged;
  }));
  EXPECT_TRUE(pump_until([&] { return root_geometry(n) == std::vector<int>{450, 350, 200, 100}; }));

  d.reset();
  XCloseDisplay(peer);
  kill(wm.pid, SIGTERM);
  int status;
  std::string out;
  for (int i = 0; i < 200 && !vorn_test::child_done(wm, status, out); ++i) {
    if (i == 199) kill(wm.pid, SIGKILL);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// --- losing the display ---

TEST(X11_driver_lost, KilledServerEndsWaitWithDisplayLost) {
  if (!Xvfb_server::installed()) GTEST_SKIP() << "Xvfb is not installed";
  Xvfb_server server;
  std::string why;
  ASSERT_TRUE(server.start(why)) << why;
  setenv("DISPLAY", server.name().c_str(), 1);
  std::string error;
  std::unique_ptr<X11_driver> d = X11_driver::open(error);
  ASSERT_TRUE(d) << error;
  Native_params params;
  params.rect = {10, 10, 110, 110};
  Native n = d->create(params);
  d->show(n, true);
  Surface s(100, 100);
  d->present(n, s, {s.bounds()});
  Recording_sink sink;
  d->wait(sink, 100);
  ASSERT_FALSE(sink.lost);

  std::thread killer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    server.kill_now();
  });
  for (int i = 0; i < 100 && !sink.lost; ++i) d->wait(sink, 200);
  killer.join();
  EXPECT_TRUE(sink.lost);
  EXPECT_TRUE(d->lost());
  // Everything after is a quiet no-op; the process is not ended under us.
  d->present(n, s, {s.bounds()});
  d->place(n, {0, 0, 50, 50});
  EXPECT_EQ(d->create(params), 0u);
  d->destroy(n);
  d->wait(sink, 10);
  d.reset();
}

}  // namespace
}  // namespace pm
