// The display going away under a running clock (the X server crashing, the
// session ending without a session manager): the program must end by
// itself, say why, and store what the user had, as a close would.
#include <chrono>

#include "e2e_fixture.h"

namespace vorn_e2e {
namespace {

using Display_loss = E2e_test;

TEST_P(Display_loss, TheClockEndsSayingWhyAndStoresWhatTheUserHad) {
  std::string stored = record(300, 200, 300 + dial.width, 200 + dial.height, 1, 1);
  ASSERT_TRUE(session.store_record("dial.bmp", stored));
  ASSERT_TRUE(session.store_record("other.bmp", record(1, 2, 3, 4, 0, 0)));

  Box client = session.pm_box(300, 200, dial.width, dial.height);
  start_clock(dial_path, client, dial);
  if (HasFatalFailure()) return;
  // Leave the window in a state other than the stored one, so that the
  // record written on the way out shows.
  ASSERT_TRUE(open_menu(client));
  choose(2);
  ASSERT_TRUE(poll_until([&] { return second_hand(client, dial) < 0; }));

  session.kill_display();
  std::optional<int> status = session.wait_vorn_exit(std::chrono::seconds(5));
  ASSERT_TRUE(status) << "the clock runs on without its display";
  std::string said = session.vorn_stderr();
  EXPECT_NE(said.find("display"), std::string::npos) << "stderr: " << said;
  EXPECT_EQ(*status, 0);
  EXPECT_EQ(session.stored_record("dial.bmp"),
            record(300, 200, 300 + dial.width, 200 + dial.height, 0, 1));
  EXPECT_EQ(session.stored_record("other.bmp"), record(1, 2, 3, 4, 0, 0));
}

INSTANTIATE_TEST_SUITE_P(Wm, Display_loss, ::testing::Values(Wm::none, Wm::openbox), wm_test_name);

}  // namespace
}  // namespace vorn_e2e
