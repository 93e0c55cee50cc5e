// What the queue has the driver watch beside the display: a new time zone
// is taken while the loop waits, so the next tick shows its hour. (Close
// signals, the other thing it watches, are tested with the clock in
// tests/program/close_signals_test.cpp.)
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "core/local_zone.h"
#include "pm_fixture.h"
#include "zone_file.h"

namespace {

class Queue_watch : public test::Pm_test {
 protected:
  void SetUp() override {
    Pm_test::SetUp();
    const char* tz = std::getenv("TZ");
    had_tz = tz != nullptr;
    if (tz) saved_tz = tz;
    unsetenv("TZ");  // a zone the user set is not followed
  }
  void TearDown() override {
    pm::release_local_zone();
    if (had_tz) setenv("TZ", saved_tz.c_str(), 1);
    tzset();
    Pm_test::TearDown();
  }
  test::Temp_dir dir;
  bool had_tz = false;
  std::string saved_tz;
};

TEST_F(Queue_watch, AChangeOfZoneIsTakenWhileTheLoopWaits) {
  const std::filesystem::path zone = dir.file("localtime");
  test::write_zone(zone, 1);
  // The queue began following the system's zone; this one instead.
  pm::release_local_zone();
  pm::follow_local_zone(zone.c_str());
  ASSERT_GE(pm::local_zone_fd(), 0);
  const time_t epoch = 0;
  ASSERT_EQ(localtime(&epoch)->tm_hour, 1);
  display->schedule(pm::now_ms() + 1000, [&](pm::Input_sink&) { test::replace_zone(zone, 4); });
  run_for(3000);
  EXPECT_EQ(localtime(&epoch)->tm_hour, 4) << "the loop did not take the zone's change";
}

}  // namespace
