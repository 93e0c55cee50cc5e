// Native windows: where X puts them, when they are mapped, what the window
// manager is told, and requests for windows that are gone.
#include <filesystem>

#include "../support/zone_file.h"
#include "core/local_zone.h"
#include "x11_fixture.h"

namespace pm {
namespace x11_test {
namespace {

TEST_F(X11_driver_test, DesktopIsTheRootWindow) {
  Rect d = driver_->desktop();
  EXPECT_EQ(d, (Rect{0, 0, screen_w, screen_h}));
}

TEST_F(X11_driver_test, FrameIsPlacedUpsideDownExactlyAndFollowsPlace) {
  Native n = shown_frame({50, 50, 250, 150});
  ASSERT_NE(n, 0u);
  EXPECT_TRUE(geometry_is(n, 50, screen_h - 50 - 100, 200, 100));

  struct {
    Rect to;
    int x, y, w, h;
  } moves[] = {
      {{300, 400, 420, 490}, 300, 310, 120, 90},
      {{0, 0, 1280, 800}, 0, 0, 1280, 800},       // the whole desktop, as maximising does
      {{-20, 700, 80, 850}, -20, -50, 100, 150},  // partly off the screen
  };
  for (const auto& m : moves) {
    driver_->place(n, m.to);
    EXPECT_TRUE(pump_until([&] { return geometry_is(n, m.x, m.y, m.w, m.h); }))
        << "to " << m.to.x0 << "," << m.to.y0;
  }
  // Our own moves are no news to the core.
  EXPECT_TRUE(sink_.configures.empty());
}

TEST_F(X11_driver_test, ZeroSizeFrameStaysUnmappedUntilItHasASize) {
  Native_params params;
  Native n = driver_->create(params);
  driver_->show(n, true);
  driver_->wait(sink_, 50, {});
  EXPECT_FALSE(viewable(n));
  driver_->place(n, {10, 20, 110, 100});
  EXPECT_TRUE(pump_until([&] { return viewable(n); }));
  EXPECT_TRUE(geometry_is(n, 10, screen_h - 100, 100, 80));
  driver_->show(n, false);
  EXPECT_TRUE(pump_until([&] { return !viewable(n); }));
}

TEST_F(X11_driver_test, FrameTellsTheWindowManagerWhatItIs) {
  Native n = shown_frame({50, 50, 250, 150});
  EXPECT_EQ(property_text(n, "_NET_WM_NAME"), "Dial \xc3\xa9t\xc3\xa9");
  EXPECT_EQ(property_text(n, "WM_CLASS"), std::string("vorn\0vorn\0", 10));
  std::vector<long> motif = property_longs(n, "_MOTIF_WM_HINTS");
  ASSERT_EQ(motif.size(), 5u);
  EXPECT_EQ(motif[0] & 2, 2) << "decorations are given";
  EXPECT_EQ(motif[2], 0) << "and there are none";
  EXPECT_EQ(property_longs(n, "XdndAware"), std::vector<long>{5});
  EXPECT_EQ(property_longs(n, "_NET_WM_PID"), std::vector<long>{getpid()});
  std::vector<long> state = property_longs(n, "_NET_WM_STATE");
  EXPECT_EQ(state, std::vector<long>{
                       static_cast<long>(XInternAtom(peer_, "_NET_WM_STATE_SKIP_TASKBAR", False))});

  Native listed = shown_frame({300, 50, 400, 150}, true);
  EXPECT_TRUE(property_longs(listed, "_NET_WM_STATE").empty());
  driver_->set_title(listed, "renamed");
  XSync(peer_, False);
  EXPECT_TRUE(pump_until([&] { return property_text(listed, "_NET_WM_NAME") == "renamed"; }));
  EXPECT_EQ(property_text(listed, "WM_NAME"), "renamed");
}

// Presenting, straight from the surface's memory and through an image of
// the driver's own (the path for servers whose pixel layout differs).

TEST_F(X11_driver_test, BadRequestsAreRefusedQuietly) {
  Native n = shown_frame({50, 50, 250, 150});
  Surface s(10, 10);
  const Native stale = 999;
  driver_->place(stale, {0, 0, 10, 10});
  driver_->show(stale, true);
  driver_->present(stale, s, {s.bounds()});
  driver_->raise(stale);
  driver_->grab(stale, true);
  driver_->begin_move(stale, Move_edge::move, 0, 0);
  driver_->minimize(stale);
  driver_->destroy(stale);
  EXPECT_EQ(driver_->x_window(stale), 0u);
  // Damage outside the surface is clipped, not followed out of bounds.
  driver_->present(n, s, {{-50, -50, 5000, 5000}, {300, 300, 400, 400}});
  driver_->destroy(n);
  driver_->destroy(n);
  driver_->wait(sink_, 0, {});
  EXPECT_FALSE(driver_->lost());
}

TEST(X11_driver_open, NamesTheDisplayItCannotOpen) {
  const char* old = std::getenv("DISPLAY");
  std::string saved = old ? old : "";
  std::string error;
  unsetenv("DISPLAY");
  EXPECT_EQ(X11_driver::open(error), nullptr);
  EXPECT_EQ(error, "cannot open display (DISPLAY is not set)");
  // A display nobody serves: no server's socket or lock file has its number.
  int number = 7999;
  auto served = [](const std::string& n) {
    return std::filesystem::exists(std::string("/tmp/.X11-unix/X").append(n)) ||
           std::filesystem::exists(std::string("/tmp/.X").append(n).append("-lock"));
  };
  while (served(std::to_string(number))) ++number;
  const std::string name = std::string(":").append(std::to_string(number));
  setenv("DISPLAY", name.c_str(), 1);
  EXPECT_EQ(X11_driver::open(error), nullptr);
  EXPECT_EQ(error, std::string("cannot open display '") + name + "'");
  if (old) setenv("DISPLAY", saved.c_str(), 1);
}

// The zone watch is one of the things the queue has the driver watch: a
// new zone wakes the wait while the clock sleeps, and once taken the next
// tick shows its hour.
TEST_F(X11_driver_test, AChangeOfZoneIsTakenWhileWaiting) {
  const char* tz = std::getenv("TZ");
  const std::string saved = tz ? tz : "";
  unsetenv("TZ");
  char pattern[] = "/tmp/vorn-zone-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path zone = std::filesystem::path(pattern) / "localtime";
  test::write_zone(zone, 1);
  follow_local_zone(zone.c_str());
  const time_t epoch = 0;
  EXPECT_EQ(localtime(&epoch)->tm_hour, 1);

  test::replace_zone(zone, 4);
  Watched watched[] = {{local_zone_fd()}};
  driver_->wait(sink_, 10000, watched);  // nothing comes from the server meanwhile
  EXPECT_TRUE(watched[0].ready) << "the zone's change did not wake the wait";
  EXPECT_TRUE(take_local_zone_change());
  EXPECT_EQ(localtime(&epoch)->tm_hour, 4) << "the zone's change was not taken";

  release_local_zone();
  if (tz) setenv("TZ", saved.c_str(), 1);
  tzset();
  std::filesystem::remove_all(pattern);
}

}  // namespace
}  // namespace x11_test
}  // namespace pm
