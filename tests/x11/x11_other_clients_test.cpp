// Other clients acting on the driver's windows: events they make up and
// send (only the server's word counts), a grab they hold while a menu
// opens, and windows they destroy or unmap.
#include <algorithm>

#include "x11_fixture.h"

namespace pm {
namespace x11_test {
namespace {

class X11_other_clients_test : public X11_driver_test {
 protected:
  // A close request sent after the events under test: once it is handed
  // over, the driver has dealt with everything before it.
  bool handled_up_to_marker(::Window w) {
    const size_t before = sink_.closes.size();
    send_close_request(peer_, w);
    XFlush(peer_);
    return pump_until([&] { return sink_.closes.size() > before; });
  }
  int closes_of(Native n) const {
    return static_cast<int>(std::count(sink_.closes.begin(), sink_.closes.end(), n));
  }

  void send_configure(::Window to, ::Window about, int x, int y, int w, int h) {
    XConfigureEvent c{};
    c.type = ConfigureNotify;
    c.event = about;
    c.window = about;
    c.x = x, c.y = y, c.width = w, c.height = h;
    XSendEvent(peer_, to, False, StructureNotifyMask, reinterpret_cast<XEvent*>(&c));
  }

  void send_structure(int type, ::Window w) {
    XEvent e{};
    e.xany.type = type;
    e.xmap.event = w;
    e.xmap.window = w;
    XSendEvent(peer_, w, False, StructureNotifyMask, &e);
  }
};

TEST_F(X11_other_clients_test, AMadeUpConfigureNotifyMovesNothing) {
  Native n = shown_frame({100, 100, 300, 250});
  const ::Window w = driver_->x_window(n);
  struct Lie {
    int x, y, w, h;
  } lies[] = {
      {5004, 4428 + 800, 192, 170},  // far away, about the right size
      {-30000, -30000, 4096, 4096},  // off the screen and huge
      {100, 550, 4096, 4096},        // where it is, another size
      {0, 0, 1, 1},
  };
  for (const Lie& lie : lies) {
    SCOPED_TRACE(testing::Message() << lie.x << "," << lie.y << " " << lie.w << "x" << lie.h);
    sink_.configures.clear();
    send_configure(w, w, lie.x, lie.y, lie.w, lie.h);
    ASSERT_TRUE(handled_up_to_marker(w));
    EXPECT_TRUE(sink_.configures.empty());
    EXPECT_TRUE(geometry_is(n, 100, screen_h - 250, 200, 150));
  }
  // A click still lands where the window really is.
  sink_.buttons.clear();
  click(1, 150, screen_h - 200);
  ASSERT_TRUE(pump_until([&] { return sink_.buttons.size() >= 2; }));
  EXPECT_EQ(sink_.buttons[0].x, 150);
  EXPECT_EQ(sink_.buttons[0].y, 199);
}

TEST_F(X11_other_clients_test, AManagersConfigureNotifyIsNotBelievedOverTheServer) {
  // A reparenting manager moves its frame, so the client hears of its new
  // root position only from the manager (X11_driver_test.MovesByOthers...);
  // a notice that the server does not bear out is someone else's.
  Native n = shown_frame({100, 100, 300, 250});
  const ::Window w = driver_->x_window(n);
  XSetWindowAttributes a{};
  a.override_redirect = True;
  ::Window frame =
      XCreateWindow(peer_, DefaultRootWindow(peer_), 100, screen_h - 250, 200, 150, 0,
                    CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect, &a);
  XMapWindow(peer_, frame);
  XReparentWindow(peer_, w, frame, 0, 0);
  XSync(peer_, False);
  ASSERT_TRUE(handled_up_to_marker(w));
  sink_.configures.clear();
  XMoveWindow(peer_, frame, 10, 20);
  send_configure(w, w, 700, 100, 3000, 3000);
  ASSERT_TRUE(handled_up_to_marker(w));
  ASSERT_EQ(sink_.configures.size(), 1u);
  EXPECT_EQ(sink_.configures[0].second, (Rect{10, screen_h - 20 - 150, 210, screen_h - 20}));
  XDestroyWindow(peer_, frame);  // takes the window with it
  XSync(peer_, False);
}

TEST_F(X11_other_clients_test, AMadeUpUnmapOrMapLeavesTheWindowShowingWhatIsPresented) {
  Native n = shown_frame({100, 100, 300, 250});
  const ::Window w = driver_->x_window(n);
  Surface s(200, 150);
  driver_->present(n, s, {s.bounds()});
  const int types[] = {UnmapNotify, MapNotify};
  uint32_t colour = 0x00ff0000;
  for (int type : types) {
    SCOPED_TRACE(type == UnmapNotify ? "UnmapNotify" : "MapNotify");
    send_structure(type, w);
    ASSERT_TRUE(handled_up_to_marker(w));
    for (int32_t y = 0; y < 150; ++y)
      for (int32_t x = 0; x < 200; ++x) s.set_pel(x, y, colour);
    driver_->present(n, s, {s.bounds()});
    EXPECT_EQ(pixel(n, 50, 50), colour);
    colour = 0x0000ff00;
  }
}

TEST_F(X11_other_clients_test, AMadeUpRootConfigureNotifyKeepsTheDesktop) {
  Native n = shown_frame({100, 100, 300, 250});
  const ::Window w = driver_->x_window(n);
  sink_.configures.clear();
  const ::Window root = DefaultRootWindow(peer_);
  send_configure(root, root, 0, 0, screen_w, screen_h + 4428);
  ASSERT_TRUE(handled_up_to_marker(w));
  EXPECT_EQ(driver_->desktop(), (Rect{0, 0, screen_w, screen_h}));
  EXPECT_TRUE(sink_.configures.empty());
}

TEST_F(X11_other_clients_test, AMadeUpSelectionNotifyTouchesNoProperty) {
  Native n = shown_frame({100, 100, 300, 250});
  const ::Window w = driver_->x_window(n);
  ::Window other = XCreateSimpleWindow(peer_, DefaultRootWindow(peer_), 0, 0, 10, 10, 0, 0, 0);
  const Atom keep = XInternAtom(peer_, "HOSTILE_KEEP", False);
  const Atom selection = XInternAtom(peer_, "XdndSelection", False);
  const char text[] = "kept";
  XChangeProperty(peer_, other, keep, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(text), 4);
  const Atom wm_name = XInternAtom(peer_, "WM_NAME", False);
  // Another window's property, and a property of ours that is not the
  // one a drop is read from.
  struct Named {
    ::Window requestor;
    Atom property;
  } names[] = {{other, keep}, {w, wm_name}};
  for (const Named& named : names) {
    XSelectionEvent e{};
    e.type = SelectionNotify;
    e.requestor = named.requestor;
    e.selection = selection;
    e.target = XInternAtom(peer_, "text/uri-list", False);
    e.property = named.property;
    XSendEvent(peer_, w, False, NoEventMask, reinterpret_cast<XEvent*>(&e));
  }
  ASSERT_TRUE(handled_up_to_marker(w));
  XSync(peer_, False);
  EXPECT_TRUE(vorn_test::has_property(peer_, other, keep, XA_STRING));
  EXPECT_FALSE(property_text(n, "WM_NAME").empty());
  XDestroyWindow(peer_, other);
}

TEST_F(X11_other_clients_test, AMenuOpenedUnderAnotherClientsGrabHearsTheFirstClickAfterIt) {
  Native frame = shown_frame({100, 100, 300, 250});
  ::Window other = XCreateSimpleWindow(peer_, DefaultRootWindow(peer_), 900, 0, 10, 10, 0, 0, 0);
  XMapWindow(peer_, other);
  XSync(peer_, False);
  ASSERT_EQ(XGrabPointer(peer_, other, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None,
                         None, CurrentTime),
            GrabSuccess);
  XSync(peer_, False);
  Native_params params;
  params.kind = Native_kind::popup;
  params.rect = {150, 150, 250, 210};
  Native menu = driver_->create(params);
  driver_->show(menu, true);
  driver_->grab(menu, true);  // refused for now
  XUngrabPointer(peer_, CurrentTime);
  XSync(peer_, False);
  // The menu's grab is taken once the other one ends: a grab of our own is
  // then refused.
  ASSERT_TRUE(pump_until([&] {
    int r = XGrabPointer(peer_, other, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None,
                         None, CurrentTime);
    if (r == GrabSuccess) XUngrabPointer(peer_, CurrentTime);
    XSync(peer_, False);
    return r == AlreadyGrabbed;
  })) << "the menu never took the pointer";
  sink_.buttons.clear();
  click(1, 1000, 700);  // far outside both of our windows
  ASSERT_TRUE(pump_until([&] { return !sink_.buttons.empty(); }));
  EXPECT_EQ(sink_.buttons[0].x, 1000);
  EXPECT_EQ(sink_.buttons[0].y, screen_h - 1 - 700);
  driver_->grab(menu, false);
  driver_->destroy(menu);
  driver_->destroy(frame);
  XDestroyWindow(peer_, other);
}

// Windows taken away: destroyed by another client, or with a parent of
// another client's; one only unmapped is left as it is.
enum class Taken { destroyed, parent_destroyed, made_up_destroy, unmapped };
struct Taking {
  const char* label;
  Taken how;
  bool closes;
};
void PrintTo(const Taking& t, std::ostream* os) { *os << t.label; }

class X11_taken_window_test : public X11_other_clients_test,
                              public testing::WithParamInterface<Taking> {};

TEST_P(X11_taken_window_test, AFrameTakenAwayIsClosedAsTheDesktopWould) {
  const Taking& t = GetParam();
  Native n = shown_frame({100, 100, 300, 250});
  const ::Window w = driver_->x_window(n);
  sink_.closes.clear();
  switch (t.how) {
    case Taken::destroyed: XDestroyWindow(peer_, w); break;
    case Taken::parent_destroyed: {
      ::Window frame =
          XCreateSimpleWindow(peer_, DefaultRootWindow(peer_), 90, 90, 300, 300, 0, 0, 0);
      XReparentWindow(peer_, w, frame, 10, 10);
      XSync(peer_, False);
      XDestroyWindow(peer_, frame);
      break;
    }
    case Taken::made_up_destroy: send_structure(DestroyNotify, w); break;
    case Taken::unmapped: XUnmapWindow(peer_, w); break;
  }
  XSync(peer_, False);
  if (t.closes) {
    ASSERT_TRUE(pump_until([&] { return !sink_.closes.empty(); }));
    EXPECT_EQ(sink_.closes[0], n);
    // Ending it afterwards asks nothing more of the server about it.
    driver_->destroy(n);
    driver_->sync();
    EXPECT_FALSE(driver_->lost());
  } else {
    // The marker goes to a window of its own, whose close is the only one.
    Native witness = shown_frame({400, 100, 500, 200});
    ASSERT_TRUE(handled_up_to_marker(driver_->x_window(witness)));
    EXPECT_EQ(closes_of(n), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, X11_taken_window_test,
                         testing::Values(Taking{"destroyed", Taken::destroyed, true},
                                         Taking{"parent_destroyed", Taken::parent_destroyed, true},
                                         Taking{"made_up_destroy", Taken::made_up_destroy, false},
                                         Taking{"unmapped", Taken::unmapped, false}),
                         [](const auto& tried) { return std::string(tried.param.label); });

}  // namespace
}  // namespace x11_test
}  // namespace pm
