// What the driver makes of a window manager's answers to the places it
// asks for, with a manager of the test's own that answers as the real ones
// do: carrying a request out, keeping the window in a tile, putting it
// elsewhere at the map (once, or every time), keeping it maximised; and the
// part of a monitor that a maximised window fills when docks, not a
// manager, keep edges clear.
#include "x11_fixture.h"

namespace pm {
namespace x11_test {
namespace {

// How the scripted manager answers.
enum class Answer { carry_out, tile, lower_at_map, always_lower, keep_maximized };

class Answers : public X11_driver_test {
 protected:
  void SetUp() override {
    X11_driver_test::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    XSelectInput(peer_, DefaultRootWindow(peer_), SubstructureRedirectMask);
    XSync(peer_, False);
  }

  // The manager's part: what it does with each request that reached it.
  void manage(Answer how) {
    while (XPending(peer_)) {
      XEvent ev;
      XNextEvent(peer_, &ev);
      if (ev.type == MapRequest) {
        ::Window w = ev.xmaprequest.window;
        XRectangle g = vorn_test::root_geometry(peer_, w);
        if (how == Answer::tile)
          XMoveResizeWindow(peer_, w, tile.x, tile.y, tile.width, tile.height);
        if (how == Answer::lower_at_map || how == Answer::always_lower)
          XMoveWindow(peer_, w, g.x, g.y + 9);
        XMapWindow(peer_, w);
      } else if (ev.type == ConfigureRequest) {
        const XConfigureRequestEvent& r = ev.xconfigurerequest;
        // XMapRaised asks for the stacking alone, which is no place.
        if (!(r.value_mask & (CWX | CWY | CWWidth | CWHeight))) continue;
        ++requests;
        if (how == Answer::carry_out || how == Answer::lower_at_map) {
          XMoveResizeWindow(peer_, r.window, r.x, r.y, r.width, r.height);
        } else if (how == Answer::always_lower) {
          XMoveResizeWindow(peer_, r.window, r.x, r.y + 9, r.width, r.height);
          tell_place(r.window);  // the window may not have moved at all
        } else {
          tell_place(r.window);  // refused: the window keeps its place
        }
      }
    }
    XFlush(peer_);
  }
  // A manager that leaves a window where it is says so (ICCCM 4.1.5).
  void tell_place(::Window w) {
    XSync(peer_, False);
    XRectangle g = vorn_test::root_geometry(peer_, w);
    XConfigureEvent c{};
    c.type = ConfigureNotify;
    c.event = c.window = w;
    c.x = g.x, c.y = g.y, c.width = g.width, c.height = g.height;
    XSendEvent(peer_, w, False, StructureNotifyMask, reinterpret_cast<XEvent*>(&c));
  }
  bool run_until(Answer how, const std::function<bool()>& done) {
    return pump_until([&] {
      manage(how);
      return done();
    });
  }
  // Lets both run a while, for what must not happen.
  void run_for(Answer how, int ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      manage(how);
      driver_->wait(sink_, 20, {});
    }
  }
  Native mapped_frame(Answer how, const Rect& r) {
    Native_params params;
    params.kind = Native_kind::frame;
    params.rect = r;
    Native n = driver_->create(params);
    driver_->show(n, true);
    EXPECT_TRUE(run_until(how, [&] { return viewable(n); }));
    run_for(how, 150);
    return n;
  }
  void set_maximized_state(Native n) {
    Atom list[] = {XInternAtom(peer_, "_NET_WM_STATE_MAXIMIZED_VERT", False),
                   XInternAtom(peer_, "_NET_WM_STATE_MAXIMIZED_HORZ", False)};
    XChangeProperty(peer_, driver_->x_window(n), XInternAtom(peer_, "_NET_WM_STATE", False),
                    XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(list), 2);
    XSync(peer_, False);
  }

  const XRectangle tile{0, 0, 640, 800};
  const Rect tile_rect{0, 0, 640, 800};  // the same, in PM's terms
  const Rect asked{100, 100, 300, 250};  // at X's (100, 550), 200 x 150
  int requests = 0;
};

TEST_F(Answers, ARequestCarriedOutIsNoStateAndNoMoveOfTheManagers) {
  Native n = mapped_frame(Answer::carry_out, asked);
  driver_->place(n, asked.moved(50, 0));
  EXPECT_TRUE(run_until(Answer::carry_out, [&] { return geometry_is(n, 150, 550, 200, 150); }));
  run_for(Answer::carry_out, 100);
  EXPECT_TRUE(sink_.states.empty());
  EXPECT_TRUE(sink_.configures.empty());
}

TEST_F(Answers, ATileIsHeldAndLaidOutBeforeTheCoreFollowsIt) {
  Native n = mapped_frame(Answer::tile, asked);
  ASSERT_FALSE(sink_.states.empty());
  EXPECT_EQ(sink_.states.back(), (Recording_sink::State{false, false, true}));
  EXPECT_EQ(sink_.configures_before_state, 0u) << "held only after the core followed the tile";
  ASSERT_FALSE(sink_.configures.empty());
  EXPECT_EQ(sink_.configures.back().second, tile_rect);
  // A smaller size refused: the core hears of the tile again, to lay its
  // controls out for it.
  sink_.configures.clear();
  driver_->place(n, {0, 0, 640, 778});
  EXPECT_TRUE(run_until(Answer::tile, [&] {
    return !sink_.configures.empty() && sink_.configures.back().second == tile_rect;
  }));
  EXPECT_EQ(sink_.states.size(), 1u);
}

TEST_F(Answers, AFirstPlaceMovedByTheManagerIsAskedForOnceAndNeverFought) {
  {
    SCOPED_TRACE("moved at the map only");
    Native n = mapped_frame(Answer::lower_at_map, asked);
    EXPECT_TRUE(
        run_until(Answer::lower_at_map, [&] { return geometry_is(n, 100, 550, 200, 150); }));
    EXPECT_EQ(requests, 1);
    EXPECT_TRUE(sink_.configures.empty()) << "the core is where it asked to be";
    driver_->destroy(n);
  }
  {
    SCOPED_TRACE("moved every time");
    requests = 0;
    Native n = mapped_frame(Answer::always_lower, asked);
    run_for(Answer::always_lower, 300);
    EXPECT_EQ(requests, 1) << "asked again more than once";
    EXPECT_TRUE(geometry_is(n, 100, 559, 200, 150));
    ASSERT_FALSE(sink_.configures.empty());
    EXPECT_EQ(sink_.configures.back().second, asked.moved(0, -9)) << "the core follows the manager";
    EXPECT_TRUE(sink_.states.empty());
  }
}

TEST_F(Answers, ARestoreAnsweredWithTheMaximisedSizeIsAMaximisedFrame) {
  Native n = mapped_frame(Answer::carry_out, asked);
  // The manager maximises it (its keys, a task bar).
  XMoveResizeWindow(peer_, driver_->x_window(n), 0, 0, 1280, 800);
  set_maximized_state(n);
  ASSERT_TRUE(run_until(Answer::carry_out, [&] { return !sink_.states.empty(); }));
  sink_.states.clear();
  sink_.configures.clear();
  // The core restores; the manager keeps its maximised window as it is.
  driver_->set_maximized(n, false);
  driver_->place(n, asked);
  EXPECT_TRUE(run_until(Answer::keep_maximized, [&] { return !sink_.states.empty(); }));
  EXPECT_EQ(sink_.states.back(), (Recording_sink::State{true, false, false}));
  ASSERT_FALSE(sink_.configures.empty());
  EXPECT_EQ(sink_.configures.back().second, (Rect{0, 0, 1280, 800}));
}

TEST_F(Answers, WithoutAManagerDocksKeepTheirEdgesOfEachMonitorClear) {
  XSelectInput(peer_, DefaultRootWindow(peer_), 0);  // no manager here
  auto dock = [&](const char* property, std::vector<long> values) {
    ::Window w = XCreateSimpleWindow(peer_, DefaultRootWindow(peer_), 0, 0, 10, 10, 0, 0, 0);
    XChangeProperty(peer_, w, XInternAtom(peer_, property, False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(values.data()),
                    static_cast<int>(values.size()));
    XMapWindow(peer_, w);
    return w;
  };
  // A bar 30 pels high along the bottom of the left half only, and one 20
  // pels high across the whole top.
  ::Window bottom = dock("_NET_WM_STRUT_PARTIAL", {0, 0, 0, 30, 0, 0, 0, 0, 0, 0, 0, 639});
  ::Window top = dock("_NET_WM_STRUT", {0, 0, 20, 0});
  XSync(peer_, False);
  struct Case {
    const char* what;
    Rect monitor, area;
  } cases[] = {
      {"the whole screen", {0, 0, 1280, 800}, {0, 30, 1280, 780}},
      {"the left half", {0, 0, 640, 800}, {0, 30, 640, 780}},
      {"the right half, clear of the bottom bar", {640, 0, 1280, 800}, {640, 0, 1280, 780}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(driver_->work_area(c.monitor), c.area);
  }
  XDestroyWindow(peer_, bottom);
  XDestroyWindow(peer_, top);
  XSync(peer_, False);
  EXPECT_EQ(driver_->work_area({0, 0, 1280, 800}), (Rect{0, 0, 1280, 800})) << "docks gone";
}

}  // namespace
}  // namespace x11_test
}  // namespace pm
