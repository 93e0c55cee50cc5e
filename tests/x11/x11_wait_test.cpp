// What arrives while the driver writes: flushing a large image, xcb reads the
// server's events into its queue, where poll() on the socket cannot see
// them. Each must still be handed over at once, not at the next tick. And
// the descriptors the window layer has the wait watch beside the display.
#include <sys/timerfd.h>

#include <tuple>

#include "../support/watched_pipes.h"
#include "x11_fixture.h"

namespace pm {
namespace x11_test {
namespace {

// Another client's input, sent and seen through by the server before the
// driver writes anything.
struct Arrival {
  const char* label;
  std::function<void(X11_driver_test&, Display*, ::Window, Native)> send;
  std::function<bool(const Recording_sink&)> handed;
};

void PrintTo(const Arrival& a, std::ostream* os) { *os << a.label; }

// What was presented just before: a whole face (a drop's repaint, 960 kB,
// far more than a socket holds) or the hands' few rectangles (the minute's).
enum class Repaint { whole_face, hands };
void PrintTo(Repaint r, std::ostream* os) { *os << (r == Repaint::hands ? "hands" : "whole face"); }

class X11_wait_test : public X11_driver_test,
                      public testing::WithParamInterface<std::tuple<Arrival, Repaint>> {};

TEST_P(X11_wait_test, InputThatCameDuringAFlushIsHandedOverAtOnce) {
  const Arrival& a = std::get<0>(GetParam());
  const Repaint repaint = std::get<1>(GetParam());
  Native n = shown_frame({0, 0, 600, 400});
  Surface face(600, 400);
  driver_->present(n, face, {face.bounds()});
  pump_until([] { return false; }, 100);  // the map's own events done with
  sink_ = Recording_sink{};
  a.send(*this, peer_, driver_->x_window(n), n);
  XSync(peer_, False);  // the event is on its way to the driver's socket
  for (int32_t y = 0; y < 400; ++y) face.set_pel(y, y, 0xffffff);
  if (repaint == Repaint::whole_face) driver_->present(n, face, {face.bounds()});
  else
    driver_->present(n, face, {{250, 150, 350, 250}, {290, 250, 310, 330}, {100, 100, 110, 110}});
  const auto start = std::chrono::steady_clock::now();
  const auto end = start + std::chrono::seconds(3);
  while (!a.handed(sink_) && std::chrono::steady_clock::now() < end) driver_->wait(sink_, 1000, {});
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  ASSERT_TRUE(a.handed(sink_)) << a.label << " never arrived";
  EXPECT_LT(took.count(), 300) << a.label << " waited for the timer";
}

void send_delete(X11_driver_test&, Display* peer, ::Window w, Native) {
  send_close_request(peer, w);
}

void press_inside(X11_driver_test&, Display* peer, ::Window, Native) {
  XTestFakeMotionEvent(peer, DefaultScreen(peer), 300, 600, 0);
  XTestFakeButtonEvent(peer, Button3, True, 0);
  XTestFakeButtonEvent(peer, Button3, False, 0);
}

void type_key(X11_driver_test&, Display* peer, ::Window, Native) {
  KeyCode escape = XKeysymToKeycode(peer, XK_Escape);
  XTestFakeKeyEvent(peer, escape, True, 0);
  XTestFakeKeyEvent(peer, escape, False, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Arrivals, X11_wait_test,
    testing::Combine(
        testing::Values(Arrival{"close request", send_delete,
                                [](const Recording_sink& s) { return !s.closes.empty(); }},
                        Arrival{"click", press_inside,
                                [](const Recording_sink& s) { return s.buttons.size() >= 2; }},
                        Arrival{"key", type_key,
                                [](const Recording_sink& s) { return s.keys.size() >= 2; }}),
        testing::Values(Repaint::whole_face, Repaint::hands)),
    [](const auto& tried) {
      std::string name = std::get<0>(tried.param).label;
      for (char& c : name)
        if (c == ' ') c = '_';
      return name + (std::get<1>(tried.param) == Repaint::hands ? "_after_hands" : "_after_face");
    });

// Which of the window layer's descriptors the wait marks (the cases in
// watched_pipes.h).
class X11_watch_test : public X11_driver_test,
                       public testing::WithParamInterface<test::Watch_case> {};

TEST_P(X11_watch_test, MarksWhatIsReadable) {
  const test::Watch_case& c = GetParam();
  test::Watched_pipes pipes(c.pipes);
  ASSERT_TRUE(pipes.opened());
  for (size_t i : c.written) pipes.write_to(i);
  std::vector<Watched> watched = pipes.watched(c.gap);
  // Without a readable one the wait runs to its end; with one, it returns
  // for it long before.
  driver_->wait(sink_, c.written.empty() ? 50 : 10000, watched);
  EXPECT_EQ(test::marks(watched), c.marked);
}

INSTANTIATE_TEST_SUITE_P(Descriptors, X11_watch_test, testing::ValuesIn(test::kWatchCases),
                         [](const auto& tried) { return std::string(tried.param.label); });

// A descriptor that becomes readable while the wait sleeps wakes it.
TEST_F(X11_driver_test, AWatchedDescriptorWakesTheWait) {
  const int timer = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
  ASSERT_GE(timer, 0);
  itimerspec soon{};
  soon.it_value.tv_nsec = 50 * 1000 * 1000;
  ASSERT_EQ(timerfd_settime(timer, 0, &soon, nullptr), 0);
  Watched watched[] = {{timer}};
  driver_->wait(sink_, 30000, watched);
  EXPECT_TRUE(watched[0].ready) << "the wait ran to its end";
  close(timer);
}

// The display's input that came with a readable descriptor is not lost,
// nor held back by one that stays readable: the wait returns for the
// descriptor, and a later one hands the input over.
TEST_F(X11_driver_test, InputThatCameWithAWatchedDescriptorFollows) {
  Native n = shown_frame({0, 0, 300, 200});
  pump_until([] { return false; }, 100);  // the map's own events done with
  sink_ = Recording_sink{};
  test::Watched_pipes pipe(1);
  ASSERT_TRUE(pipe.opened());
  send_close_request(peer_, driver_->x_window(n));
  XSync(peer_, False);
  pipe.write_to(0);  // and never read: it stays readable
  bool marked = false;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!(marked && !sink_.closes.empty()) && std::chrono::steady_clock::now() < end) {
    std::vector<Watched> watched = pipe.watched();
    driver_->wait(sink_, 1000, watched);
    marked = marked || watched[0].ready;
  }
  EXPECT_TRUE(marked) << "the descriptor was not marked";
  EXPECT_EQ(sink_.closes, std::vector<Native>{n}) << "the close request was lost";
}

}  // namespace
}  // namespace x11_test
}  // namespace pm
