// Input from the server in PM's terms: buttons, keys, focus, close requests,
// moves by others and our own, and a popup's grab.
#include "x11_fixture.h"

namespace pm {
namespace x11_test {
namespace {

TEST_F(X11_driver_test, ButtonsArriveInPmNumbersAndCoordinates) {
  Native n = shown_frame({50, 50, 250, 150});
  (void)n;
  // X counts the middle button as 2 and the right one as 3; PM has them the other way round, so
  // those two swap and 1 stays.
  struct {
    unsigned x_button;
    int pm_button;
  } cases[] = {{1, 1}, {3, 2}, {2, 3}};
  for (const auto& c : cases) {
    sink_.buttons.clear();
    click(c.x_button, 100, 700);
    ASSERT_TRUE(pump_until([&] { return sink_.buttons.size() >= 2; })) << "X button " << c.x_button;
    EXPECT_EQ(sink_.buttons[0].button, c.pm_button);
    EXPECT_TRUE(sink_.buttons[0].down);
    EXPECT_FALSE(sink_.buttons[1].down);
    EXPECT_EQ(sink_.buttons[0].x, 100);
    // X counts rows down from the top and PM up from the bottom, so row 700 of 800 becomes 800 - 1
    // - 700 = 99, which lies inside the frame's 50 to 150.
    EXPECT_EQ(sink_.buttons[0].y, screen_h - 1 - 700);
  }
  // The wheel is no button in PM.
  sink_.buttons.clear();
  // X reports a wheel step as button 4. The real click after it, one pel to the right, serves as a
  // marker: events arrive in order, so a wheel step passed on as a button would be the first
  // entry, with x 100 instead of 101.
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
  // Other focus changes may be recorded too, so the wait looks for this frame gaining the focus.
  // The faked keys below go to whichever window holds it.
  ASSERT_TRUE(pump_until([&] {
    for (auto& f : sink_.focus_changes)
      if (f.first == n && f.second) return true;
    return false;
  }));
  // Key codes depend on the server's keyboard map, so the code for Return is looked up, not fixed.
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
  // Faked keys reach the driver only through a focused window, so typing waits for a focus change.
  ASSERT_TRUE(pump_until([&] { return !sink_.focus_changes.empty(); }));
  (void)n;
  // Spare key codes given keysyms of the old kinds and Unicode ones.
  int min_code, max_code;
  XDisplayKeycodes(peer_, &min_code, &max_code);
  // clang-format off
  struct { KeySym keysym; uint32_t chr; } cases[] = {
      {XK_EuroSign, 0x20ac}, {XK_Cyrillic_ya, 0x44f}, {XK_Greek_omega, 0x3c9},
      {0x1000416, 0x416}, {XK_ssharp, 0xdf},
  };
  // clang-format on
  // All set before the first key: Xlib loads the keyboard map once.
  const int count = sizeof cases / sizeof cases[0];
  for (int i = 0; i < count; ++i) {
    KeySym sym = cases[i].keysym;
    // Counts down from just below the highest code: with a maximum of 255 the five cases take 254
    // to 250. Typing must use the same formula to hit the same keysyms.
    XChangeKeyboardMapping(peer_, max_code - 1 - i, 1, &sym, 1);
  }
  // The round trip makes sure the server has taken in the new map before a key is pressed.
  XSync(peer_, False);
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE(cases[i].chr);
    sink_.keys.clear();
    XTestFakeKeyEvent(peer_, max_code - 1 - i, True, 0);
    XTestFakeKeyEvent(peer_, max_code - 1 - i, False, 0);
    XFlush(peer_);
    ASSERT_TRUE(pump_until([&] { return sink_.keys.size() >= 2; }));
    EXPECT_EQ(sink_.keys[0].chr, cases[i].chr);
    // A key that types a character carries no virtual key, unlike Return, which reports both.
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
  // With an empty event mask the server delivers the message to the client that created the
  // window, here the driver.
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
  // The window's X rows 200 to 290 turn into 800 - 200 - 90 = 510 up to 800 - 200 = 600. Rect
  // holds left, bottom, right, top.
  EXPECT_EQ(sink_.configures.back().second, (Rect{300, screen_h - 200 - 90, 420, screen_h - 200}));

  // A synthetic notice in root coordinates, as a reparenting manager sends
  // after moving its frame (the window itself does not move in it).
  XSetWindowAttributes a{};
  a.override_redirect = True;
  ::Window frame =
      XCreateWindow(peer_, DefaultRootWindow(peer_), 300, 200, 120, 90, 0, CopyFromParent,
                    InputOutput, CopyFromParent, CWOverrideRedirect, &a);
  XMapWindow(peer_, frame);
  XReparentWindow(peer_, xid, frame, 0, 0);
  XMoveWindow(peer_, frame, 500, 100);
  XConfigureEvent c{};
  c.type = ConfigureNotify;
  c.event = c.window = xid;
  c.x = 500;
  c.y = 100;
  c.width = 120;
  c.height = 90;
  // This goes to the clients that selected structure events on the window, so the driver hears it
  // as it would a real configure.
  XSendEvent(peer_, xid, False, StructureNotifyMask, reinterpret_cast<XEvent*>(&c));
  XFlush(peer_);
  ASSERT_TRUE(pump_until([&] { return sink_.configures.size() >= 2; }));
  EXPECT_EQ(sink_.configures.back().second, (Rect{500, screen_h - 100 - 90, 620, screen_h - 100}));
  // Destroying a window destroys its subwindows as well, so the driver's window goes with the
  // frame and must not be used after this.
  XDestroyWindow(peer_, frame);
  XSync(peer_, False);
}

TEST_F(X11_driver_test, WithoutAWindowManagerMovesAndResizesAreFollowedHere) {
  struct {
    Move_edge edge;
    int dx, dy;  // pointer travel, X directions
    // Every case starts from {50, 50, 250, 150}. A drag down lowers y: bottom_right by 40, 30
    // moves the right edge to 290 and the bottom to 20. A minimum holds the edge opposite the
    // dragged one: left by 500 stops at 250 - 118 = 132, and top_right stops at 50 + 118 = 168 and
    // 50 + 52 = 102.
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
    // X row 699 is PM row 100, the middle of the frame's height. The faked events take the X
    // value, while begin_move takes the PM one.
    int sx = 150, sy = screen_h - 1 - 100;  // inside the window
    XTestFakeMotionEvent(peer_, DefaultScreen(peer_), sx, sy, 0);
    XTestFakeButtonEvent(peer_, 1, True, 0);
    XFlush(peer_);
    // The driver has to see the press first, since begin_move takes over a drag whose button is
    // already down.
    ASSERT_TRUE(pump_until([&] { return !sink_.buttons.empty(); }));
    driver_->begin_move(n, c.edge, sx, screen_h - 1 - sy);
    XTestFakeMotionEvent(peer_, DefaultScreen(peer_), sx + c.dx / 2, sy + c.dy / 2, 0);
    XTestFakeMotionEvent(peer_, DefaultScreen(peer_), sx + c.dx, sy + c.dy, 0);
    XTestFakeButtonEvent(peer_, 1, False, 0);
    XFlush(peer_);
    // The halfway motion may be reported as well, so only the latest configure is compared.
    ASSERT_TRUE(pump_until(
        [&] { return !sink_.configures.empty() && sink_.configures.back().second == c.expect; }));
    // The sink shows what the driver reported; this asks the server where the window really is. X
    // wants the top edge, so a PM top of 120 becomes 800 - 120 = 680.
    EXPECT_TRUE(pump_until([&] {
      return geometry_is(n, c.expect.x0, screen_h - c.expect.y1, c.expect.width(),
                         c.expect.height());
    }));
    // The grab ends with the button: the next click is an ordinary one.
    sink_.buttons.clear();
    sink_.configures.clear();
    int cx = c.expect.x0 + c.expect.width() / 2,
        cy = screen_h - c.expect.y1 + c.expect.height() / 2;
    // The click lands in the middle of the frame's new place and also moves the pointer there. A
    // move still in progress would follow it and record a configure.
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
  // Nothing is pumped between show and here, so the window must already be mapped. The server
  // refuses a pointer grab on a window that is not viewable.
  EXPECT_TRUE(viewable(n));
  // The server grants the pointer to one client at a time, so a refused grab from the peer proves
  // that another client has it.
  EXPECT_EQ(XGrabPointer(peer_, DefaultRootWindow(peer_), False, ButtonPressMask, GrabModeAsync,
                         GrabModeAsync, None, None, CurrentTime),
            AlreadyGrabbed)
      << "the menu does not hold the pointer";
  // Lets go of the pointer in case the peer's grab did succeed; otherwise it has no effect on the
  // driver's grab.
  XUngrabPointer(peer_, CurrentTime);
  driver_->grab(n, false);
  driver_->destroy(n);
}

}  // namespace
}  // namespace x11_test
}  // namespace pm
