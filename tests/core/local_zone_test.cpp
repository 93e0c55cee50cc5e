// The local zone is read once, not at every localtime(), and read again
// when its file is written, replaced, or (for a link) pointed elsewhere or
// replaced at the far end; a TZ the user set is left as it is.
#include "core/local_zone.h"

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "pm_fixture.h"
#include "zone_file.h"

namespace {

namespace fs = std::filesystem;

void relink(const fs::path& link, const fs::path& to) {
  fs::path fresh = link;
  fresh += ".new";
  fs::create_symlink(to, fresh);
  fs::rename(fresh, link);
}

int hour_of_epoch() {
  const time_t epoch = 0;
  return localtime(&epoch)->tm_hour;
}

// Waits (up to 5 s) until the watch has something to say, then takes it.
bool change_taken() {
  pollfd p{pm::local_zone_fd(), POLLIN, 0};
  if (p.fd < 0 || poll(&p, 1, 5000) != 1) return false;
  return pm::take_local_zone_change();
}

class Local_zone : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    had_tz = tz != nullptr;
    if (tz) saved_tz = tz;
    unsetenv("TZ");
  }
  void TearDown() override {
    pm::release_local_zone();
    if (had_tz) setenv("TZ", saved_tz.c_str(), 1);
    tzset();
  }
  test::Temp_dir dir;
  bool had_tz = false;
  std::string saved_tz;
};

struct Zone_change {
  const char* name;
  bool link;                                           // the zone file is a link to zones/a
  std::function<void(const fs::path& folder)> change;  // to a zone 3 hours east
};

class Followed_change : public Local_zone, public ::testing::WithParamInterface<Zone_change> {};

TEST_P(Followed_change, ShowsInTheNextLocaltime) {
  const fs::path folder = fs::path(dir.path());
  const fs::path zone = folder / "localtime";
  fs::create_directory(folder / "zones");
  test::write_zone(folder / "zones" / "a", 1);
  test::write_zone(folder / "zones" / "b", 3);
  if (GetParam().link) fs::create_symlink(folder / "zones" / "a", zone);
  else test::write_zone(zone, 1);

  pm::follow_local_zone(zone.c_str());
  ASSERT_NE(std::getenv("TZ"), nullptr);
  EXPECT_EQ(std::string(":") + zone.string(), std::getenv("TZ"));
  EXPECT_EQ(hour_of_epoch(), 1);

  GetParam().change(folder);
  // Read once: until the watch is heard, localtime() keeps the zone it has.
  EXPECT_EQ(hour_of_epoch(), 1);
  EXPECT_TRUE(change_taken()) << "the watch did not report the change";
  EXPECT_EQ(hour_of_epoch(), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, Followed_change,
    ::testing::Values(
        Zone_change{"WrittenInPlace", false,
                    [](const fs::path& f) { test::write_zone(f / "localtime", 3); }},
        Zone_change{"ReplacedByRename", false,
                    [](const fs::path& f) { test::replace_zone(f / "localtime", 3); }},
        Zone_change{"LinkPointedElsewhere", true,
                    [](const fs::path& f) { relink(f / "localtime", f / "zones" / "b"); }},
        Zone_change{"LinkedFileReplaced", true,
                    [](const fs::path& f) { test::replace_zone(f / "zones" / "a", 3); }}),
    [](const auto& tried) { return std::string(tried.param.name); });

TEST_F(Local_zone, OtherFilesInTheFolderAreNoChange) {
  const fs::path zone = fs::path(dir.path()) / "localtime";
  test::write_zone(zone, 1);
  pm::follow_local_zone(zone.c_str());
  test::write_zone(fs::path(dir.path()) / "hostname", 0);
  EXPECT_FALSE(change_taken());
  EXPECT_EQ(hour_of_epoch(), 1);
}

TEST_F(Local_zone, ALinkRetargetedIsFollowedFromItsNewFile) {
  const fs::path folder = fs::path(dir.path());
  fs::create_directory(folder / "zones");
  test::write_zone(folder / "zones" / "a", 1);
  test::write_zone(folder / "zones" / "b", 3);
  fs::create_symlink(folder / "zones" / "a", folder / "localtime");
  pm::follow_local_zone((folder / "localtime").c_str());
  relink(folder / "localtime", folder / "zones" / "b");
  ASSERT_TRUE(change_taken());
  ASSERT_EQ(hour_of_epoch(), 3);
  // The old zone is no longer watched, the new one is.
  test::replace_zone(folder / "zones" / "a", 5);
  EXPECT_FALSE(change_taken());
  test::replace_zone(folder / "zones" / "b", 7);
  EXPECT_TRUE(change_taken());
  EXPECT_EQ(hour_of_epoch(), 7);
}

TEST_F(Local_zone, AZoneFileThatComesLaterIsRead) {
  const fs::path zone = fs::path(dir.path()) / "localtime";
  pm::follow_local_zone(zone.c_str());
  EXPECT_EQ(hour_of_epoch(), 0);  // none: glibc shows UTC
  test::replace_zone(zone, 3);
  EXPECT_TRUE(change_taken());
  EXPECT_EQ(hour_of_epoch(), 3);
}

TEST_F(Local_zone, TheUsersTzIsLeftAlone) {
  const fs::path zone = fs::path(dir.path()) / "localtime";
  test::write_zone(zone, 1);
  setenv("TZ", "UTC0", 1);
  pm::follow_local_zone(zone.c_str());
  EXPECT_STREQ(std::getenv("TZ"), "UTC0");
  EXPECT_EQ(pm::local_zone_fd(), -1);
  EXPECT_FALSE(pm::take_local_zone_change());
  EXPECT_EQ(hour_of_epoch(), 0);
}

TEST_F(Local_zone, ReleasingPutsTzBack) {
  const fs::path zone = fs::path(dir.path()) / "localtime";
  test::write_zone(zone, 1);
  pm::follow_local_zone(zone.c_str());
  pm::release_local_zone();
  EXPECT_EQ(std::getenv("TZ"), nullptr);
  EXPECT_EQ(pm::local_zone_fd(), -1);
}

}  // namespace
