// Large images through shared memory: on a local Xvfb (which offers
// MIT-SHM) a big window's pels go through the segment from the second
// whole picture of a size on (an exposure, pictures in a row; the first,
// and the first after a resize, go through the socket), and the screen
// holds exactly the surface's pels after each; with the switch set, or over
// TCP (a loopback port forwarded to the server's socket), all go through
// the socket. Small damage goes through the socket either way.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <atomic>

#include "x11_fixture.h"

namespace pm {
namespace x11_test {
namespace {

// A TCP port on 127.0.0.1 that forwards each connection to a display's
// local socket: to the driver, a display on another machine. It takes the
// first port of 6000 + N that is free, so that "127.0.0.1:N" names it.
class Tcp_forward {
 public:
  ~Tcp_forward() { stop(); }
  // The server's socket is where a local connection to `display` leads.
  bool start(const std::string& display, std::string& why) {
    Display* probe = XOpenDisplay(display.c_str());
    if (!probe) return why = "cannot connect to " + display, false;
    target_size_ = sizeof target_;
    const bool found = getpeername(ConnectionNumber(probe), reinterpret_cast<sockaddr*>(&target_),
                                   &target_size_) == 0 &&
                       target_.sun_family == AF_UNIX;
    XCloseDisplay(probe);
    if (!found) return why = "no local socket for " + display, false;
    const int display_number = std::stoi(display.substr(display.find(':') + 1));
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    if (listener_ < 0) return why = "no socket", false;
    for (int n = 1; n < 200 && number_ < 0; ++n) {
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      a.sin_port = htons(static_cast<uint16_t>(6000 + display_number + n));
      if (bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0)
        number_ = display_number + n;
    }
    if (number_ < 0 || listen(listener_, 4) != 0) return why = "no free port", false;
    if (pipe(stop_pipe_) != 0) return why = "no pipe", false;
    thread_ = std::thread([this] { run(); });
    return true;
  }
  void stop() {
    if (thread_.joinable()) {
      (void)!write(stop_pipe_[1], "x", 1);
      thread_.join();
    }
    for (int fd : {listener_, stop_pipe_[0], stop_pipe_[1]})
      if (fd >= 0) close(fd);
    listener_ = stop_pipe_[0] = stop_pipe_[1] = -1;
  }
  std::string name() const { return "127.0.0.1:" + std::to_string(number_); }

 private:
  void run() {
    std::vector<std::pair<int, int>> pairs;  // (tcp, local)
    for (;;) {
      std::vector<pollfd> fds = {{stop_pipe_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
      for (auto [a, b] : pairs) {
        fds.push_back({a, POLLIN, 0});
        fds.push_back({b, POLLIN, 0});
      }
      if (poll(fds.data(), fds.size(), -1) < 0) continue;
      if (fds[0].revents) break;
      // The pairs polled, last first so that closing one leaves the
      // others' places; a connection accepted below is polled next time.
      for (size_t i = pairs.size(); i-- > 0;) {
        bool open = true;
        if (fds[2 + 2 * i].revents) open = copy(pairs[i].first, pairs[i].second);
        if (open && fds[3 + 2 * i].revents) open = copy(pairs[i].second, pairs[i].first);
        if (open) continue;
        close(pairs[i].first);
        close(pairs[i].second);
        pairs.erase(pairs.begin() + static_cast<long>(i));
      }
      if (fds[1].revents & POLLIN) {
        int tcp = accept(listener_, nullptr, nullptr);
        int local = socket(AF_UNIX, SOCK_STREAM, 0);
        if (tcp >= 0 && local >= 0 &&
            connect(local, reinterpret_cast<sockaddr*>(&target_), target_size_) == 0) {
          pairs.push_back({tcp, local});
        } else {
          if (tcp >= 0) close(tcp);
          if (local >= 0) close(local);
        }
      }
    }
    for (auto [a, b] : pairs) close(a), close(b);
  }
  static bool copy(int from, int to) {
    char buf[65536];
    ssize_t got = read(from, buf, sizeof buf);
    if (got <= 0) return false;
    for (ssize_t sent = 0; sent < got;) {
      ssize_t k = write(to, buf + sent, got - sent);
      if (k <= 0) return false;
      sent += k;
    }
    return true;
  }

  sockaddr_un target_{};
  socklen_t target_size_ = 0;
  int listener_ = -1, stop_pipe_[2] = {-1, -1}, number_ = -1;
  std::thread thread_;
};

// A surface of noise (seeded), so that any pel out of place shows.
Surface noise(int32_t w, int32_t h, uint32_t seed) {
  Surface s(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) s.set_pel(x, y, (seed = seed * 1103515245 + 12345) >> 8);
  return s;
}

struct Way {
  const char* name;
  bool converted;  // VORN_X11_COPY: the converting path
  bool switched_off;
  bool over_tcp;
  bool shared;  // what the driver should do with large images
};

void PrintTo(const Way& way, std::ostream* os) { *os << way.name; }

const Way ways[] = {
    {"shared", false, false, false, true},
    {"shared_converted", true, false, false, true},
    {"switched_off", false, true, false, false},
    {"over_tcp", false, false, true, false},
    {"over_tcp_converted", true, false, true, false},
};

class X11_shm_test : public X11_driver_test, public testing::WithParamInterface<Way> {
 protected:
  void SetUp() override {
    if (!Xvfb_server::installed()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_NE(server_, nullptr) << why_;
    const Way& way = GetParam();
    if (way.converted) setenv("VORN_X11_COPY", "1", 1);
    if (way.switched_off) setenv("VORN_X11_NO_SHM", "1", 1);
    if (!way.over_tcp) return open_driver();
    std::string why;
    ASSERT_TRUE(forward_.start(server_->name(), why)) << why;
    open_driver(forward_.name());
  }
  void TearDown() override {
    X11_driver_test::TearDown();
    unsetenv("VORN_X11_NO_SHM");
    forward_.stop();
  }

  // The number of the window's pels that differ from the surface's.
  int wrong_pels(Native n, const Surface& s) {
    driver_->sync();
    XSync(peer_, False);
    XImage* im =
        XGetImage(peer_, driver_->x_window(n), 0, 0, s.width(), s.height(), AllPlanes, ZPixmap);
    if (!im) return -1;
    int wrong = 0;
    for (int32_t y = 0; y < s.height(); ++y)
      for (int32_t x = 0; x < s.width(); ++x)
        if ((static_cast<uint32_t>(XGetPixel(im, x, s.height() - 1 - y)) & 0xffffff) != s.pel(x, y))
          ++wrong;
    XDestroyImage(im);
    return wrong;
  }

  Tcp_forward forward_;
};

TEST_P(X11_shm_test, LargeImagesGoThroughSharedMemoryWhereTheServerCanMapItAndStayExact) {
  const Way& way = GetParam();
  Surface s = noise(400, 300, 1);
  Native_params params;
  params.kind = Native_kind::frame;
  params.rect = {50, 50, 450, 350};
  Native n = driver_->create(params);
  driver_->present(n, s, {s.bounds()});
  driver_->show(n, true);
  ASSERT_TRUE(pump_until([&] { return viewable(n) && sink_.exposures > 0; }));
  EXPECT_EQ(wrong_pels(n, s), 0) << "after the first picture";
  EXPECT_EQ(driver_->pels_sent_shared(n), 0u) << "the first picture of a size";
  // The same size again: through the segment.
  s = noise(400, 300, 7);
  driver_->present(n, s, {s.bounds()});
  EXPECT_EQ(wrong_pels(n, s), 0) << "after the second picture";
  const uint64_t first = driver_->pels_sent_shared(n);
  if (way.shared) EXPECT_EQ(first, 400u * 300u);
  else EXPECT_EQ(first, 0u);

  // A resize: a new surface of a new size, and in time a new segment.
  driver_->place(n, {50, 50, 530, 410});
  ASSERT_TRUE(pump_until([&] { return geometry_is(n, 50, screen_h - 410, 480, 360); }));
  Surface bigger = noise(480, 360, 2);
  driver_->present(n, bigger, {bigger.bounds()});
  EXPECT_EQ(wrong_pels(n, bigger), 0) << "after the resize";
  // The first picture of the new size goes through the socket.
  const uint64_t resized = driver_->pels_sent_shared(n);
  EXPECT_EQ(resized, first);

  // A tick's small damage goes through the socket.
  for (int32_t x = 10; x < 30; ++x) bigger.set_pel(x, 20, 0xffffff);
  driver_->present(n, bigger, {{10, 20, 30, 21}});
  EXPECT_EQ(driver_->pels_sent_shared(n), resized);
  EXPECT_EQ(wrong_pels(n, bigger), 0) << "after a small present";

  // Another client draws over the window; the exposure is repainted.
  ::Window xid = driver_->x_window(n);
  GC gc = XCreateGC(peer_, xid, 0, nullptr);
  XSetForeground(peer_, gc, 0x123456);
  XFillRectangle(peer_, xid, gc, 0, 0, 480, 360);
  XFreeGC(peer_, gc);
  XClearArea(peer_, xid, 0, 0, 0, 0, True);
  XFlush(peer_);
  EXPECT_TRUE(pump_until([&] { return wrong_pels(n, bigger) == 0; })) << "after the exposure";
  const uint64_t exposed = driver_->pels_sent_shared(n);
  if (way.shared) {
    EXPECT_GE(exposed - resized, 480u * 360u) << "a new segment for the new size";
  } else {
    EXPECT_EQ(exposed, 0u);
  }

  // Whole pictures one after the other, each written into the segment
  // only once the server has read the last.
  for (uint32_t seed = 3; seed < 6; ++seed) {
    bigger = noise(480, 360, seed);
    driver_->present(n, bigger, {bigger.bounds()});
  }
  EXPECT_EQ(wrong_pels(n, bigger), 0) << "after pictures in a row";
  if (way.shared) {
    EXPECT_EQ(driver_->pels_sent_shared(n) - exposed, 3u * 480u * 360u);
  }
  driver_->destroy(n);
}

INSTANTIATE_TEST_SUITE_P(Ways, X11_shm_test, testing::ValuesIn(ways),
                         [](const auto& way) { return std::string(way.param.name); });

}  // namespace
}  // namespace x11_test
}  // namespace pm
