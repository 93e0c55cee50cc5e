// The clock in a desktop session (XSMP), with the tests' own session
// manager: saving the session (as at a logout) stores the place, ending it
// closes the clock as its close button does, and the restart command, run
// in the folder the manager is told of, brings the clock back where it was
// with the same title.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <sstream>

#include "e2e_fixture.h"

namespace vorn_e2e {
namespace {

class Desktop_session : public E2e_test {
 protected:
  // The manager's output so far, and whether it holds `line`.
  std::string said() { return read_file(session.folder() + "/xsmp.out"); }
  bool says(const std::string& line) {
    return poll_until([&] { return said().find(line + "\n") != std::string::npos; });
  }
  // The value of a property the clock told the manager, last told first.
  std::string property(const std::string& name) {
    std::string all = said(), key = "property " + name + " ";
    size_t at = all.rfind(key);
    if (at == std::string::npos) return "";
    size_t end = all.find('\n', at);
    return all.substr(at + key.size(), end - at - key.size());
  }
};

TEST_P(Desktop_session, ALogoutStoresThePlaceAndTheNextLoginBringsTheClockBack) {
  pid_t manager = session.start_program({XSMP_MANAGER}, "xsmp");
  ASSERT_GT(manager, 0);
  ASSERT_TRUE(poll_until([&] { return said().find("SESSION_MANAGER=") != std::string::npos; }));
  std::string ids = said().substr(said().find('=') + 1);
  ids = ids.substr(0, ids.find('\n'));

  // Started by name in its folder, as from a shell there.
  session.set_vorn_start({{"SESSION_MANAGER", ids}}, session.folder());
  const Box client = session.pm_box(50, 50, dial.width, dial.height);
  start_clock("Dial.BMP", client, dial);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(says("registered"));
  EXPECT_TRUE(poll_until([&] { return !property("CurrentDirectory").empty(); }));
  EXPECT_EQ(property("RestartCommand"), std::string(VORN_BINARY) + " Dial.BMP");
  EXPECT_EQ(property("CurrentDirectory"), session.folder());
  EXPECT_EQ(property("RestartStyleHint"), "0") << "restarted if it was running";

  // The user moved it; the session is saved at the logout.
  unsigned long w = session.window_named("Dial.BMP");
  ASSERT_NE(w, 0u);
  Box moved = client;
  moved.x += 300;
  moved.y -= 200;
  ASSERT_EQ(session.xdotool({"windowmove", std::to_string(w), std::to_string(moved.x - kBorder),
                             std::to_string(moved.y - kBorder - 22)}),
            0);
  ASSERT_TRUE(wait_for_dial(moved, dial));
  const int px = moved.x, py = session.screen_height() - moved.y - moved.h;
  const std::string stored = record(px, py, px + dial.width, py + dial.height, 1, 1);
  ASSERT_EQ(kill(manager, SIGUSR1), 0);
  EXPECT_TRUE(says("saved 1"));
  EXPECT_EQ(session.stored_record("dial.bmp"), stored) << "saving did not store the place";
  EXPECT_TRUE(session.vorn_running()) << "saving is not the end";

  // The session ends: the clock closes as its close button would.
  ASSERT_EQ(kill(manager, SIGUSR2), 0);
  std::optional<int> status = session.wait_vorn_exit(std::chrono::seconds(10));
  ASSERT_TRUE(status) << "Die did not end the clock";
  EXPECT_EQ(*status, 0) << session.vorn_stderr();
  EXPECT_TRUE(says("closed"));
  EXPECT_EQ(session.stored_record("dial.bmp"), stored);

  // The next login runs the restart command in the folder it was told.
  std::istringstream words(property("RestartCommand"));
  std::string program, dial_name;
  words >> program >> dial_name;
  session.set_vorn_start({}, property("CurrentDirectory"));
  start_clock(dial_name, moved, dial);
  if (HasFatalFailure()) return;
  EXPECT_EQ(session.windows_named("Dial.BMP").size(), 1u) << "the title is the dial's name again";
  if (HasFailure()) keep(session.grab_screen(), "session");
}

TEST_P(Desktop_session, WithoutItsManagerTheClockGoesOn) {
  struct Case {
    const char* what;
    bool killed;  // the manager ends under the clock, else none was ever there
  } cases[] = {{"the manager is killed", true}, {"SESSION_MANAGER names none", false}};
  const Box client = session.pm_box(50, 50, dial.width, dial.height);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string ids = "local/nowhere:" + session.folder() + "/no-such-socket";
    pid_t manager = -1;
    if (c.killed) {
      manager = session.start_program({XSMP_MANAGER}, "xsmp");
      ASSERT_TRUE(poll_until([&] { return said().find("SESSION_MANAGER=") != std::string::npos; }));
      ids = said().substr(said().find('=') + 1);
      ids = ids.substr(0, ids.find('\n'));
    }
    session.set_vorn_start({{"SESSION_MANAGER", ids}}, "");
    start_clock(dial_path, client, dial);
    if (HasFatalFailure()) return;
    if (c.killed) {
      ASSERT_TRUE(says("registered"));
      ASSERT_EQ(kill(manager, SIGKILL), 0);
      session.wait_program(manager, std::chrono::seconds(5));
      // A killed manager leaves its socket behind.
      size_t unix_at = ids.find("unix/");
      if (unix_at != std::string::npos) {
        std::string id = ids.substr(unix_at, ids.find(',', unix_at) - unix_at);
        unlink(id.substr(id.find(':') + 1).c_str());
      }
      sleep_to_mid_second();
    }
    EXPECT_TRUE(session.vorn_running());
    std::optional<int> status = close_from_menu(client);
    ASSERT_TRUE(status) << "the clock does not close";
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(session.stored_record("dial.bmp"),
              record(50, 50, 50 + dial.width, 50 + dial.height, 1, 1));
    if (!c.killed) {
      EXPECT_NE(session.vorn_stderr().find("cannot join the desktop session"), std::string::npos)
          << session.vorn_stderr();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Wm, Desktop_session, ::testing::Values(Wm::none, Wm::openbox),
                         wm_test_name);

}  // namespace
}  // namespace vorn_e2e
