// Where the clock stands under each window manager: a stored place comes
// back exactly, start after start, with the title bar shown and hidden; a
// move by the manager is where the clock stays; a manager that decorates the
// window does not push it about.
#include "e2e_fixture.h"

namespace vorn_e2e {
namespace {

constexpr int kTitle = 22;  // the title bar's height at 96 dpi

class Placement : public E2e_test {
 protected:
  // The frame around `client`: the border, and the title bar when shown.
  static Box frame_around(const Box& client, bool titled) {
    Box b = grown(client, kBorder);
    if (titled) b.y -= kTitle, b.h += kTitle;
    return b;
  }

  // The frame stands exactly around `client`; false with the reason.
  ::testing::AssertionResult frame_on(const Box& client, bool titled) {
    Box want = frame_around(client, titled);
    std::optional<Box> got;
    if (poll_until([&] { return (got = frame_box(dial_path)) == want; }, std::chrono::seconds(5)))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "frame " << (got ? describe(*got) : "not found") << ", want " << describe(want);
  }
};

TEST_P(Placement, SixRestartsComeBackExactlyWithTheTitleBarShownAndHidden) {
  const int x = 300, y = 200;
  Box client = session.pm_box(x, y, dial.width, dial.height);
  std::string shown = record(x, y, x + dial.width, y + dial.height, 1, 1);
  std::string hidden = record(x, y, x + dial.width, y + dial.height, 1, 0);
  ASSERT_TRUE(session.store_record("dial.bmp", shown));
  for (int cycle = 0; cycle < 6; ++cycle) {
    SCOPED_TRACE("start " + std::to_string(cycle + 1));
    bool titled = cycle < 3;
    start_clock(dial_path, client, dial);
    if (HasFatalFailure()) break;
    EXPECT_TRUE(frame_on(client, titled));
    if (cycle == 2) {  // the title bar goes for the last three starts
      ASSERT_TRUE(open_menu(client));
      choose(1);
      EXPECT_TRUE(frame_on(client, false));
      EXPECT_TRUE(wait_for_dial(client, dial)) << "the client moved when the title bar went";
    }
    std::optional<int> status = close_from_menu(client);
    ASSERT_TRUE(status) << "Close did not end the program";
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(session.stored_record("dial.bmp"), cycle < 2 ? shown : hidden)
        << "the place stored at closing";
  }
  if (HasFailure()) keep(session.grab_screen(), "restarts");
}

TEST_P(Placement, AMoveFromOutsideIsWhereTheClockStaysAndIsStored) {
  Box client = session.pm_box(50, 50, dial.width, dial.height);
  start_clock(dial_path, client, dial);
  if (HasFatalFailure()) return;
  // Another client (a pager, a script) moves the clock: the manager carries
  // the request out and the clock keeps to the place.
  unsigned long w = session.window_named(dial_path);
  ASSERT_NE(w, 0u);
  Box moved = client;
  moved.x += 200;
  moved.y -= 150;
  Box frame = frame_around(moved, true);
  ASSERT_EQ(session.xdotool({"windowmove", std::to_string(w), std::to_string(frame.x),
                             std::to_string(frame.y)}),
            0);
  EXPECT_TRUE(wait_for_dial(moved, dial)) << "the client is not where it was moved to";
  EXPECT_TRUE(frame_on(moved, true));
  // A round trip through the program's menu, then the place once more: a
  // clock that answers the manager's moves with its own has walked on.
  ASSERT_TRUE(open_menu(moved));
  choose(2);
  ASSERT_TRUE(open_menu(moved));
  choose(2);
  EXPECT_TRUE(frame_on(moved, true));
  std::optional<int> status = close_from_menu(moved);
  ASSERT_TRUE(status);
  int px = moved.x, py = session.screen_height() - moved.y - moved.h;
  EXPECT_EQ(session.stored_record("dial.bmp"),
            record(px, py, px + dial.width, py + dial.height, 1, 1));
  if (HasFailure()) keep(session.grab_screen(), "moved");
}

INSTANTIATE_TEST_SUITE_P(Wm, Placement, ::testing::ValuesIn(all_managers()), wm_test_name);
INSTANTIATE_TEST_SUITE_P(Lean, Placement, ::testing::ValuesIn(lean_managers()), wm_test_name);

}  // namespace
}  // namespace vorn_e2e
