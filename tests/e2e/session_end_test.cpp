// The clock at the end of a desktop session and started by launchers that
// close its standard streams: SIGTERM (logging out), SIGHUP (the terminal
// closes) and SIGINT (Ctrl+C) each close it as its close button would, so
// its placement is stored and it exits with 0; with standard error (or all
// three streams) closed, the warning about an unusable profile must not
// reach the display connection, and the clock shows and closes as always.
// A start that failed shows only its message box; the signals close that
// too, and the program ends with 0.
#include <signal.h>

#include <chrono>
#include <vector>

#include "e2e_fixture.h"

namespace vorn_e2e {
namespace {

using Session_end = E2e_test;

TEST_P(Session_end, EachSignalStoresThePlacementAndEndsWithZero) {
  if (HasFatalFailure()) return;
  // Logging out sends SIGTERM and SIGHUP together.
  const struct {
    const char* name;
    std::vector<int> numbers;
  } signals[] = {
      {"term", {SIGTERM}}, {"hup", {SIGHUP}}, {"int", {SIGINT}}, {"term_hup", {SIGTERM, SIGHUP}}};
  const Box client = session.pm_box(50, 50, dial.width, dial.height);
  for (const auto& sig : signals) {
    SCOPED_TRACE(sig.name);
    // A dial of its own per signal: no record at the start, so one after
    // the close shows that the close stored it.
    const std::string path = session.folder() + "/" + sig.name + ".bmp";
    ASSERT_TRUE(dial.write(path));
    start_clock(path, client, dial);
    if (HasFatalFailure()) return;
    for (int number : sig.numbers) ASSERT_EQ(kill(session.vorn_pid(), number), 0);
    std::optional<int> status = session.wait_vorn_exit(std::chrono::seconds(15));
    ASSERT_TRUE(status) << "the clock did not end";
    EXPECT_EQ(*status, 0) << session.vorn_stderr();
    EXPECT_EQ(session.stored_record(std::string(sig.name) + ".bmp"),
              record(50, 50, 50 + dial.width, 50 + dial.height, 1, 1));
  }
}

TEST_P(Session_end, EachSignalClosesTheBoxOfAFailedStart) {
  if (HasFatalFailure()) return;
  const struct {
    const char* name;
    int number;
  } signals[] = {{"term", SIGTERM}, {"hup", SIGHUP}, {"int", SIGINT}};
  for (const auto& sig : signals) {
    SCOPED_TRACE(sig.name);
    ASSERT_TRUE(session.start_vorn(session.folder() + "/missing-" + sig.name + ".bmp"));
    ASSERT_TRUE(poll_until([&] { return session.windows_named("Vorn.exe").size() == 1; }))
        << "no message box";
    ASSERT_EQ(kill(session.vorn_pid(), sig.number), 0);
    std::optional<int> status = session.wait_vorn_exit(std::chrono::seconds(15));
    ASSERT_TRUE(status) << "the box stayed up";
    EXPECT_EQ(*status, 0) << session.vorn_stderr();
  }
}

TEST_P(Session_end, ClosedStandardStreamsKeepTheWarningOffTheDisplay) {
  if (HasFatalFailure()) return;
  const Box client = session.pm_box(50, 50, dial.width, dial.height);
  ASSERT_TRUE(write_file(session.profile_path(), "this is no database\n"));
  for (const std::vector<int>& closed : {std::vector<int>{2}, std::vector<int>{0, 1, 2}}) {
    SCOPED_TRACE(closed.size() == 1 ? "stderr closed" : "all three closed");
    ASSERT_TRUE(session.start_vorn(dial_path, closed));
    EXPECT_TRUE(wait_for_dial(client, dial)) << "the clock did not show";
    std::optional<int> status = close_from_menu(client);
    ASSERT_TRUE(status) << "the clock did not end";
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(read_file(session.profile_path()), "this is no database\n");
  }
}

INSTANTIATE_TEST_SUITE_P(Wm, Session_end, ::testing::ValuesIn(all_managers()), wm_test_name);

}  // namespace
}  // namespace vorn_e2e
