// The X server killed under a running clock: while it ticks, while its
// popup menu is up and while its message box is up. The process must end
// by itself, saying why, and leave the profile exactly as it was (the
// record is written only on a close, and no close happened).
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "bmp_bytes.h"
#include "pm_fixture.h"
#include "prf/profile_store.h"
#include "program_fixture.h"
#include "run_process.h"
#include "xvfb_server.h"

namespace {

enum class Moment { ticking, menu_up, box_up };

struct Fault_case {
  const char* label;
  Moment moment;
};

void PrintTo(const Fault_case& fc, std::ostream* os) { *os << fc.label; }

class Display_faults : public ::testing::TestWithParam<Fault_case> {
 protected:
  void SetUp() override {
    if (!vorn_test::Xvfb_server::installed()) GTEST_SKIP() << "Xvfb is not installed";
    if (vorn_test::find_program("xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
    std::string why;
    if (!xvfb.start(why)) GTEST_SKIP() << "no X server: " << why;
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
  // Runs an xdotool command on our server; true when it succeeded.
  bool xdotool(const std::string& args) {
    std::string cmd = "DISPLAY=" + xvfb.name() + " timeout 10 xdotool " + args + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
  }

  vorn_test::Xvfb_server xvfb;
  test::Temp_dir dir;
  std::string ini = dir.file("profile.db");
};

TEST_P(Display_faults, TheClockEndsSayingWhyAndTheProfileStaysAsItWas) {
  const Fault_case& fc = GetParam();
  // A stored record puts the client at a known place: 200 x 150 at (100, 100)
  // from the bottom-left of the 1280 x 800 screen.
  store("face.bmp", test::settings_bytes(100, 100, 300, 250, 1, 1));
  store("gone.bmp", test::settings_bytes(5, 6, 7, 8, 0, 0));
  const std::string before = test::read_file(ini);

  std::string dial = fc.moment == Moment::box_up ? dir.file("gone.bmp") : bmp("face.bmp");
  test::Child c = test::spawn(test::vorn_binary(), {dial},
                              {{"DISPLAY", xvfb.name()}, {"USER_INI", ini}, {"TZ", "UTC"},
                               {"VORN_DRIVER", "x11"}});
  ASSERT_GT(c.pid, 0);
  // The window is there once the server knows its title: the clock's frame,
  // or the message box's caption.
  const std::string title = fc.moment == Moment::box_up ? "Vorn.exe" : "face.bmp";
  bool shown = xdotool("search --sync --onlyvisible --name '" + title + "'");
  if (!shown) kill(c.pid, SIGKILL);
  ASSERT_TRUE(shown) << "no window named " << title;
  if (fc.moment != Moment::box_up) {
    // The clock ticks: its client (in X's top-down coordinates) changes.
    const uint64_t first = vorn_test::screen_digest(xvfb.name(), 100, 550, 200, 150);
    bool ticked = vorn_test::wait_until(
        [&] { return vorn_test::screen_digest(xvfb.name(), 100, 550, 200, 150) != first; },
        std::chrono::seconds(5));
    if (!ticked) kill(c.pid, SIGKILL);
    ASSERT_TRUE(ticked) << "the clock does not tick";
  }
  if (fc.moment == Moment::menu_up) {
    ASSERT_TRUE(xdotool("mousemove 200 625 click 3"));  // the client's centre
    bool up = vorn_test::wait_until([&] { return vorn_test::viewable_popups(xvfb.name()) > 0; },
                                    std::chrono::seconds(5));
    if (!up) kill(c.pid, SIGKILL);
    ASSERT_TRUE(up) << "the popup menu did not come up";
  }

  xvfb.kill_now();
  test::Process_result r = test::wait_for(c);
  // Found by the wait loop the clock ends its loop (status 0); found inside
  // an Xlib call, the driver's fatal handler ends it (status 1). Either way
  // it ends by itself, not by a signal.
  EXPECT_TRUE(r.status == 0 || r.status == 1) << "status " << r.status << ": " << r.err;
  EXPECT_NE(r.err.find("lost the connection to display"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("ERROR"), std::string::npos) << r.err;  // no sanitizer report
  EXPECT_EQ(test::read_file(ini), before);
  EXPECT_FALSE(std::filesystem::exists(ini + "-journal"));
}

INSTANTIATE_TEST_SUITE_P(Moments, Display_faults,
                         ::testing::Values(Fault_case{"ticking", Moment::ticking},
                                           Fault_case{"menu_up", Moment::menu_up},
                                           Fault_case{"box_up", Moment::box_up}),
                         [](const auto& tried) { return std::string(tried.param.label); });

}  // namespace
