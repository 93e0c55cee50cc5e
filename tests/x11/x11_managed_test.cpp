// Under a reparenting window manager, and losing the display.
#include "x11_fixture.h"

namespace pm {
namespace x11_test {
namespace {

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
  ASSERT_TRUE(vorn_test::wait_for_window_manager(peer, true, why)) << why;
  const Atom wm_state = XInternAtom(peer, "WM_STATE", False);
  auto managed = [&](::Window w) { return vorn_test::has_property(peer, w, wm_state, wm_state); };

  setenv("DISPLAY", server.name().c_str(), 1);
  std::string error;
  std::unique_ptr<X11_driver> d = X11_driver::open(error);
  ASSERT_TRUE(d) << error;
  Recording_sink sink;
  // True as soon as `done` holds once: a state seen is not asked again.
  auto pump_until = [&](const std::function<bool()>& done) {
    for (int i = 0; i < 250; ++i) {
      if (done()) return true;
      d->wait(sink, 20, {});
    }
    return done();
  };
  auto root_geometry = [&](Native n) {
    XRectangle g = vorn_test::root_geometry(peer, d->x_window(n));
    return std::vector<int>{g.x, g.y, g.width, g.height};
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
  EXPECT_TRUE(pump_until([&] {
    return root_geometry(n) == std::vector<int>{50, 650, 200, 100};
  })) << "undecorated and exactly where it was asked to be";
  d->place(n, {100, 200, 300, 300});
  EXPECT_TRUE(pump_until([&] {
    return root_geometry(n) == std::vector<int>{100, 500, 200, 100};
  })) << testing::PrintToString(root_geometry(n));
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
  EXPECT_TRUE(pump_until(
      [&] { return !sink.configures.empty() && sink.configures.back().second == moved; }));

  // A move begun on our title bar is the manager's to follow.
  XTestFakeMotionEvent(peer, DefaultScreen(peer), 450, 320, 0);
  XTestFakeButtonEvent(peer, 1, True, 0);
  XFlush(peer);
  ASSERT_TRUE(pump_until([&] { return !sink.buttons.empty(); }));
  sink.configures.clear();
  d->begin_move(n, Move_edge::move, 450, 800 - 1 - 320);
  for (int step = 1; step <= 5; ++step) {
    d->wait(sink, 30, {});
    XTestFakeMotionEvent(peer, DefaultScreen(peer), 450 + step * 10, 320 + step * 10, 0);
    XFlush(peer);
  }
  d->wait(sink, 30, {});
  XTestFakeButtonEvent(peer, 1, False, 0);
  XFlush(peer);
  const Rect dragged = moved.moved(50, -50);
  EXPECT_TRUE(pump_until(
      [&] { return !sink.configures.empty() && sink.configures.back().second == dragged; }));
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
  d->wait(sink, 100, {});
  ASSERT_FALSE(sink.lost);

  std::thread killer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    server.kill_now();
  });
  for (int i = 0; i < 100 && !sink.lost; ++i) d->wait(sink, 200, {});
  killer.join();
  EXPECT_TRUE(sink.lost);
  EXPECT_TRUE(d->lost());
  // Everything after is a quiet no-op; the process is not ended under us.
  d->present(n, s, {s.bounds()});
  d->place(n, {0, 0, 50, 50});
  EXPECT_EQ(d->create(params), 0u);
  d->destroy(n);
  d->wait(sink, 10, {});
  d.reset();
}

}  // namespace
}  // namespace x11_test
}  // namespace pm
