// The X server gone or hung under a running clock. Killed while the clock
// ticks, after the user moved it, while its popup menu is up, while its
// message box is up and while the clock is held writing to it: the process
// ends by itself with 0, saying why, and stores its record as a close would
// (the place it last had; nothing for a start that failed). Stopped
// (SIGSTOP) while the clock writes to it: a close signal still stores the
// record and ends the clock, without the server ever answering again.
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include "bmp_bytes.h"
#include "pm_fixture.h"
#include "prf/profile_store.h"
#include "program_fixture.h"
#include "run_process.h"
#include "xvfb_server.h"

namespace {

using std::chrono::seconds;

enum class Moment { ticking, moved, menu_up, box_up, held_writing };

struct Fault_case {
  const char* label;
  Moment moment;
};

void PrintTo(const Fault_case& fc, std::ostream* os) { *os << fc.label; }

// The stored record puts the client at a known place: 600 x 400 at
// (100, 100) from the bottom-left of the 1280 x 800 screen, large enough
// that a repaint of it does not fit into the connection's socket.
const std::string kStored = test::settings_bytes(100, 100, 700, 500, 1, 1);

class Display_faults : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!vorn_test::Xvfb_server::installed()) GTEST_SKIP() << "Xvfb is not installed";
    if (vorn_test::find_program("xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
    std::string why;
    if (!xvfb.start(why)) GTEST_SKIP() << "no X server: " << why;
    x = XOpenDisplay(xvfb.name().c_str());
    ASSERT_NE(x, nullptr);
    // This connection outlives the server it is to: closing it afterwards
    // must only free it.
    XSetIOErrorHandler([](Display*) { return 0; });
    XSetIOErrorExitHandler(
        x, [](Display*, void*) {}, nullptr);
  }
  void TearDown() override {
    if (c.pid > 0 && !ended()) kill(c.pid, SIGKILL);
    xvfb.kill_now();
    if (x) XCloseDisplay(x);
  }
  std::string bmp(const std::string& name) {
    std::string path = dir.file(name);
    test::write_file(path, test::solid_bmp_bytes(40, 30, 0x404040));
    return path;
  }
  void store(const std::string& key, const std::string& bytes) {
    setenv("USER_INI", ini.c_str(), 1);
    pm::profile_reset_for_tests();
    PrfWriteProfileData(HINI_USERPROFILE, "vornek", key.c_str(), bytes.data(),
                        static_cast<ULONG>(bytes.size()));
    unsetenv("USER_INI");
    pm::profile_reset_for_tests();
  }
  std::string record(const std::string& key) {
    setenv("USER_INI", ini.c_str(), 1);
    pm::profile_reset_for_tests();
    char buf[64];
    ULONG size = sizeof buf;
    bool found = PrfQueryProfileData(HINI_USERPROFILE, "vornek", key.c_str(), buf, &size);
    unsetenv("USER_INI");
    pm::profile_reset_for_tests();
    return found ? std::string(buf, size) : std::string();
  }
  // Runs an xdotool command on our server; true when it succeeded.
  bool xdotool(const std::string& args) {
    std::string cmd = "DISPLAY=" + xvfb.name() + " timeout 10 xdotool " + args + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
  }
  // `through_socket`: the pels go through the connection, as to a display
  // on another machine; to this one they go through shared memory, which
  // leaves no large write for the server to hold the clock in.
  void start_clock(const std::string& dial, bool through_socket = false) {
    std::map<std::string, std::string> env = {
        {"DISPLAY", xvfb.name()}, {"USER_INI", ini}, {"TZ", "UTC"}, {"VORN_DRIVER", "x11"}};
    if (through_socket) env["VORN_X11_NO_SHM"] = "1";
    c = test::spawn(test::vorn_binary(), {dial}, env);
    ASSERT_GT(c.pid, 0);
  }
  // Whether the clock has ended (it is left to wait_for to collect).
  bool ended() {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(c.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == c.pid;
  }
  // The clock's frame, found by its title.
  Window frame(const std::string& title) {
    std::string cmd = "DISPLAY=" + xvfb.name() +
                      " timeout 10 xdotool search --sync --onlyvisible --name '" + title +
                      "' 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    unsigned long id = 0;
    if (p) {
      if (std::fscanf(p, "%lu", &id) != 1) id = 0;
      pclose(p);
    }
    return id;
  }
  void wait_for_a_tick() {
    // The clock ticks: its client (in X's top-down coordinates) changes.
    const uint64_t first = vorn_test::screen_digest(xvfb.name(), 100, 300, 600, 400);
    ASSERT_TRUE(vorn_test::wait_until(
        [&] { return vorn_test::screen_digest(xvfb.name(), 100, 300, 600, 400) != first; },
        seconds(5)))
        << "the clock does not tick";
  }
  // Moves the frame by (dx, dy) in X's terms, as a user's drag would end.
  void move_frame(Window w, int dx, int dy) {
    Window child;
    int fx = 0, fy = 0;
    XTranslateCoordinates(x, w, DefaultRootWindow(x), 0, 0, &fx, &fy, &child);
    XMoveWindow(x, w, fx + dx, fy + dy);
    XSync(x, False);
  }
  // Holds the server for this client alone and has the clock repaint its
  // whole window: the clock is left writing pels the server does not read.
  void hold_clock_writing() {
    XGrabServer(x);
    XSetWindowAttributes a{};
    a.override_redirect = True;
    Window cover = XCreateWindow(x, DefaultRootWindow(x), 0, 0, 1280, 800, 0, CopyFromParent,
                                 InputOutput, CopyFromParent, CWOverrideRedirect, &a);
    XMapWindow(x, cover);
    XSync(x, False);
    XDestroyWindow(x, cover);
    XSync(x, False);
    ASSERT_TRUE(vorn_test::wait_until([&] { return in_a_write(); }, seconds(5)))
        << "the clock is not held writing: " << syscall_line();
  }
  std::string syscall_line() {
    std::ifstream in("/proc/" + std::to_string(c.pid) + "/syscall");
    std::string line;
    std::getline(in, line);
    return line;
  }
  // Whether the clock waits inside a write to the server: Xlib's poll of
  // its one descriptor without a time limit (the wait loop polls three),
  // as poll() (-1) or ppoll() (no time limit, 0x0) makes it.
  bool in_a_write() {
    std::istringstream in(syscall_line());
    std::string number, fds, count, timeout;
    in >> number >> fds >> count >> timeout;
    if (count != "0x1") return false;
#ifdef SYS_poll
    if (number == std::to_string(SYS_poll))
      return timeout == "0xffffffff" || timeout == "0xffffffffffffffff";
#endif
    return number == std::to_string(SYS_ppoll) && timeout == "0x0";
  }

  vorn_test::Xvfb_server xvfb;
  Display* x = nullptr;
  test::Temp_dir dir;
  std::string ini = dir.file("profile.db");
  test::Child c;
};

class Display_killed : public Display_faults, public ::testing::WithParamInterface<Fault_case> {};

TEST_P(Display_killed, TheClockEndsSayingWhyAndStoresWhereItWas) {
  const Fault_case& fc = GetParam();
  store("face.bmp", kStored);
  store("gone.bmp", test::settings_bytes(5, 6, 7, 8, 0, 0));
  const std::string before = test::read_file(ini);

  const bool failed_start = fc.moment == Moment::box_up;
  start_clock(failed_start ? dir.file("gone.bmp") : bmp("face.bmp"),
              fc.moment == Moment::held_writing);
  // The window is there once the server knows its title: the clock's frame,
  // or the message box's caption.
  const Window w = frame(failed_start ? "Vorn.exe" : "face.bmp");
  ASSERT_NE(w, 0u) << "no window";
  if (!failed_start) wait_for_a_tick();
  std::string expected = kStored;
  switch (fc.moment) {
    case Moment::moved:
      move_frame(w, 30, -20);
      expected = test::settings_bytes(130, 120, 730, 520, 1, 1);
      // Input comes before the timer: a tick after the next one comes after
      // the clock took the move in.
      wait_for_a_tick();
      wait_for_a_tick();
      break;
    case Moment::menu_up:
      ASSERT_TRUE(xdotool("mousemove 400 500 click 3"));  // the client's centre
      ASSERT_TRUE(vorn_test::wait_until([&] { return vorn_test::viewable_popups(xvfb.name()) > 0; },
                                        seconds(5)))
          << "the popup menu did not come up";
      break;
    case Moment::held_writing: hold_clock_writing(); break;
    default: break;
  }
  if (HasFatalFailure()) return;

  xvfb.kill_now();
  test::Process_result r = test::wait_for(c);
  c.pid = -1;
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("lost the connection to display"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("ERROR"), std::string::npos) << r.err;  // no sanitizer report
  if (failed_start) {
    EXPECT_EQ(test::read_file(ini), before);
  } else {
    EXPECT_EQ(record("face.bmp"), expected);
    EXPECT_EQ(record("gone.bmp"), test::settings_bytes(5, 6, 7, 8, 0, 0));
  }
  EXPECT_FALSE(std::filesystem::exists(ini + "-journal"));
}

INSTANTIATE_TEST_SUITE_P(Moments, Display_killed,
                         ::testing::Values(Fault_case{"ticking", Moment::ticking},
                                           Fault_case{"moved", Moment::moved},
                                           Fault_case{"menu_up", Moment::menu_up},
                                           Fault_case{"box_up", Moment::box_up},
                                           Fault_case{"held_writing", Moment::held_writing}),
                         [](const auto& tried) { return std::string(tried.param.label); });

TEST_F(Display_faults, AStoppedServerDoesNotHoldACloseSignal) {
  store("face.bmp", kStored);
  start_clock(bmp("face.bmp"), true);
  const Window w = frame("face.bmp");
  ASSERT_NE(w, 0u) << "no window";
  wait_for_a_tick();
  move_frame(w, -40, 25);  // a place the user had, which the record must get
  wait_for_a_tick();
  wait_for_a_tick();
  hold_clock_writing();
  if (HasFatalFailure()) return;
  xvfb.freeze();
  const auto sent = std::chrono::steady_clock::now();
  ASSERT_EQ(kill(c.pid, SIGTERM), 0);
  ASSERT_TRUE(vorn_test::wait_until([&] { return ended(); }, seconds(10)))
      << "the clock waits for the stopped server";
  const auto took = std::chrono::steady_clock::now() - sent;
  test::Process_result r = test::wait_for(c);
  c.pid = -1;
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("stopped answering"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("ERROR"), std::string::npos) << r.err;
  EXPECT_EQ(record("face.bmp"), test::settings_bytes(60, 75, 660, 475, 1, 1));
  EXPECT_LT(took, seconds(5));
}

}  // namespace
