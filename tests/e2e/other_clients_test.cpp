// Other clients beside the clock. Input that comes while the clock writes a
// large picture to the server is answered at once, not at the next tick: a
// close sent right after a drop (tests/x11/x11_wait_test.cpp makes the
// moment exact). A menu opened while another client holds the pointer
// closes at the first click outside once that grab ends. A frame another
// client destroys, itself or with the manager's frame around it, closes the
// clock as a close request would.
// GoogleTest first: Xlib's macros (None, Bool) would break its headers.
#include <signal.h>

#include <chrono>

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include "e2e_fixture.h"

namespace vorn_e2e {
namespace {

using namespace std::chrono;

// Well inside the next second: the old wait answered at the next tick.
constexpr milliseconds kPrompt{500};

class Other_clients : public E2e_test {
 protected:
  void TearDown() override {
    if (x_) XCloseDisplay(x_);
    E2e_test::TearDown();
  }
  Display* x() {
    if (!x_) x_ = XOpenDisplay(session.display().c_str());
    return x_;
  }
  // Asks the clock's frame to close, as a window manager's close button does.
  void send_close(const std::string& bitmap) {
    Window w = session.window_named(bitmap);
    XClientMessageEvent m{};
    m.type = ClientMessage;
    m.window = w;
    m.message_type = XInternAtom(x(), "WM_PROTOCOLS", False);
    m.format = 32;
    m.data.l[0] = static_cast<long>(XInternAtom(x(), "WM_DELETE_WINDOW", False));
    XSendEvent(x(), w, False, NoEventMask, reinterpret_cast<XEvent*>(&m));
    XFlush(x());
  }
  Display* x_ = nullptr;
};

TEST_P(Other_clients, ACloseRightAfterADropEndsTheClockAtOnce) {
  if (HasFatalFailure()) return;
  // Faces too large for the socket: the new one is still being written
  // when the close comes.
  const Test_dial face{600, 400, 0x60}, dropped{600, 400, 0xc0};
  const std::string path = session.folder() + "/face.bmp";
  ASSERT_TRUE(face.write(path));
  ASSERT_TRUE(dropped.write(session.folder() + "/other.bmp"));
  const Box client = session.pm_box(50, 50, face.width, face.height);
  // The delay was a matter of timing: several runs show it.
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    start_clock(path, client, face);
    if (HasFatalFailure()) return;
    std::string out;
    session.run({XDND_SOURCE, std::to_string(client.x + client.w / 3),
                 std::to_string(client.y + client.h / 3), session.folder() + "/other.bmp"},
                &out);
    ASSERT_EQ(out.substr(0, out.find('\n')), "accepted");
    const auto sent = steady_clock::now();
    send_close(path);
    std::optional<int> status = session.wait_vorn_exit(seconds(5));
    const auto took = duration_cast<milliseconds>(steady_clock::now() - sent);
    ASSERT_TRUE(status) << "the clock did not end";
    EXPECT_EQ(*status, 0);
    EXPECT_LT(took, kPrompt) << "the close waited " << took.count() << " ms";
  }
}

TEST_P(Other_clients, AMenuOpenedUnderAnotherClientsGrabClosesAtTheFirstClickAfterIt) {
  if (HasFatalFailure()) return;
  const Box client = session.pm_box(50, 50, dial.width, dial.height);
  start_clock(dial_path, client, dial);
  if (HasFatalFailure()) return;
  ASSERT_EQ(XGrabPointer(x(), DefaultRootWindow(x()), False, ButtonPressMask, GrabModeAsync,
                         GrabModeAsync, None, None, CurrentTime),
            GrabSuccess);
  XSync(x(), False);
  // The keyboard still reaches the clock: its menu key opens the menu.
  session.xdotool({"key", "shift+F10"});
  ASSERT_TRUE(poll_until([&] { return !session.viewable_popups().empty(); }))
      << "the menu did not open";
  // The grab is held on while the clock goes on ticking with its menu up.
  // The menu opens at the dial's centre and may hide the second hand for up
  // to a quarter of a minute, so a tick may take that long to show.
  for (int tick = 0; tick < 2; ++tick) {
    const Shot before = session.grab(client);
    ASSERT_TRUE(poll_until([&] { return !(session.grab(client) == before); }, seconds(20)));
  }
  XUngrabPointer(x(), CurrentTime);
  XSync(x(), False);
  // The menu takes the pointer then: a grab of this client's is refused.
  EXPECT_TRUE(poll_until([&] {
    int r = XGrabPointer(x(), DefaultRootWindow(x()), False, ButtonPressMask, GrabModeAsync,
                         GrabModeAsync, None, None, CurrentTime);
    if (r == GrabSuccess) XUngrabPointer(x(), CurrentTime);
    XSync(x(), False);
    return r == AlreadyGrabbed;
  })) << "the menu never took the pointer";
  const Box far{session.screen_width() - 100, 100, 1, 1};
  session.xdotool({"mousemove", std::to_string(far.x), std::to_string(far.y), "click", "1"});
  EXPECT_TRUE(poll_until([&] { return session.viewable_popups().empty(); }))
      << "the menu stayed up after the click outside";
}

// What the manager's frame is and does differs from one to the next.
using Taken_frame = Other_clients;

TEST_P(Taken_frame, ADestroyedFrameClosesTheClockAndKeepsItsPlace) {
  if (HasFatalFailure()) return;
  const Box client = session.pm_box(50, 50, dial.width, dial.height);
  // The manager's frame is there only under a reparenting manager.
  for (bool parent : {false, true}) {
    SCOPED_TRACE(parent ? "its parent destroyed" : "destroyed");
    // A dial of its own per case: no record before, so one after shows
    // that the close stored it.
    const std::string path = session.folder() + (parent ? "/parent.bmp" : "/self.bmp");
    ASSERT_TRUE(dial.write(path));
    start_clock(path, client, dial);
    if (HasFatalFailure()) return;
    Window w = session.window_named(path);
    ASSERT_NE(w, 0u);
    if (parent) {
      Window root, up, *children = nullptr;
      unsigned count = 0;
      ASSERT_TRUE(XQueryTree(x(), w, &root, &up, &children, &count));
      if (children) XFree(children);
      if (up == root) {
        kill(session.vorn_pid(), SIGTERM);
        session.wait_vorn_exit(seconds(10));
        continue;  // no frame around it
      }
      w = up;
    }
    XDestroyWindow(x(), w);
    XFlush(x());
    std::optional<int> status = session.wait_vorn_exit(seconds(10));
    ASSERT_TRUE(status) << "the clock went on without its window";
    EXPECT_EQ(*status, 0) << session.vorn_stderr();
    EXPECT_EQ(session.stored_record(parent ? "parent.bmp" : "self.bmp"),
              record(50, 50, 50 + dial.width, 50 + dial.height, 1, 1));
  }
}

INSTANTIATE_TEST_SUITE_P(Wm, Other_clients, ::testing::Values(Wm::none, Wm::openbox), wm_test_name);
INSTANTIATE_TEST_SUITE_P(Wm, Taken_frame, ::testing::ValuesIn(all_managers()), wm_test_name);

}  // namespace
}  // namespace vorn_e2e
