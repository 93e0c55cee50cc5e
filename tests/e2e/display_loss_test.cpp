// The display going away under a running clock (the X server crashing, the
// session ending): the program must end by itself, say why, and leave the
// profile exactly as it was, since only a close writes it.
#include <chrono>

#include "e2e_fixture.h"

namespace vorn_e2e {
namespace {

using Display_loss = E2e_test;

TEST_P(Display_loss, TheClockEndsSayingWhyAndTheProfileStaysAsItWas) {
  std::string stored = record(300, 200, 300 + dial.width, 200 + dial.height, 1, 1);
  ASSERT_TRUE(session.store_record("dial.bmp", stored));
  ASSERT_TRUE(session.store_record("other.bmp", record(1, 2, 3, 4, 0, 0)));
  std::string before = read_file(session.profile_path());
  ASSERT_FALSE(before.empty());

  Box client = session.pm_box(300, 200, dial.width, dial.height);
  start_clock(dial_path, client, dial);
  if (HasFatalFailure()) return;
  // Leave the window in a state other than the stored one, so that a record
  // written on the way out would show.
  ASSERT_TRUE(open_menu(client));
  choose(2);
  ASSERT_TRUE(poll_until([&] { return second_hand(client, dial) < 0; }));

  session.kill_display();
  std::optional<int> status = session.wait_vorn_exit(std::chrono::seconds(5));
  ASSERT_TRUE(status) << "the clock runs on without its display";
  std::string said = session.vorn_stderr();
  EXPECT_NE(said.find("display"), std::string::npos) << "stderr: " << said;
  EXPECT_TRUE(read_file(session.profile_path()) == before) << "the profile changed";
  EXPECT_EQ(session.stored_record("dial.bmp"), stored);
}

INSTANTIATE_TEST_SUITE_P(Wm, Display_loss, ::testing::Values(Wm::none, Wm::openbox),
                         wm_test_name);

}  // namespace
}  // namespace vorn_e2e
