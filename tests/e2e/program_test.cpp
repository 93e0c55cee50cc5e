// The clock as a user meets it: where it first appears, its popup menu and
// what each item does on the screen, and coming back where it was closed.
#include <cstdlib>
#include <set>

#include "e2e_fixture.h"

namespace vorn_e2e {
namespace {

using Clock_program = E2e_test;

// The colour `distance` pels out from the middle of one side of the client.
uint32_t beside(const Shot& s, const Box& c, char side, int distance) {
  switch (side) {
    case 'l': return s.at(c.x - distance, c.y + c.h / 2);
    case 'r': return s.at(c.x + c.w - 1 + distance, c.y + c.h / 2);
    case 'b': return s.at(c.x + c.w / 2, c.y + c.h - 1 + distance);
    default: return s.at(c.x + c.w / 2, c.y - distance);
  }
}

// The frame's face colour shows in the middle of the sizing border on each
// of `sides`, all alike, and nothing of the dial spills past the client.
void expect_frame_around(const Shot& s, const Box& c, const Test_dial& d,
                         const std::string& sides) {
  uint32_t face = beside(s, c, sides[0], 2);
  for (char side : sides) {
    for (int distance : {2, 3})
      EXPECT_EQ(beside(s, c, side, distance), face) << "border " << side << " at " << distance;
  }
  for (char side : std::string("lrbt")) {
    uint32_t next = beside(s, c, side, 1);
    for (int x = 0; x < d.width; ++x)
      for (int y = 0; y < d.height; ++y)
        if (next == d.colour(x, y)) {
          ADD_FAILURE() << "the dial's colour " << std::hex << next << " just outside side "
                        << side;
          return;
        }
  }
}

TEST_P(Clock_program, FirstStartShowsTheDialAtItsOwnSizeAt50_50) {
  Box client = session.pm_box(50, 50, dial.width, dial.height);
  start_clock(dial_path, client, dial);
  if (HasFatalFailure()) return;
  Shot around = session.grab(grown(client, 30));
  expect_frame_around(around, client, dial, "lrb");

  std::optional<Box> frame = frame_box(dial_path);
  ASSERT_TRUE(frame) << "one window titled with the bitmap's name";
  EXPECT_EQ(frame->x, client.x - kBorder);
  EXPECT_EQ(frame->w, client.w + 2 * kBorder);
  EXPECT_EQ(frame->y + frame->h, client.y + client.h + kBorder);
  EXPECT_GT(frame->h, client.h + 2 * kBorder + 10) << "a title bar above the client";
  EXPECT_GE(second_hand(client, dial), 0) << "a second hand";
  if (HasFailure()) keep(around, "first-start");
}

TEST_P(Clock_program, MenuTogglesSecondsAndTitlebarAndClosesAndTheNextStartComesBack) {
  Box client = session.pm_box(50, 50, dial.width, dial.height);
  start_clock(dial_path, client, dial);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(poll_until([&] { return second_hand(client, dial) >= 0; }));

  // The menu opens where the client was clicked.
  std::optional<Box> menu = open_menu(client);
  ASSERT_TRUE(menu) << "no popup menu on the screen after a right click";
  EXPECT_LE(std::abs(menu->x - (client.x + client.w / 4)), 4) << describe(*menu);
  Shot with_menu = session.grab(*menu);
  std::set<uint32_t> colours(with_menu.pels.begin(), with_menu.pels.end());
  EXPECT_GE(colours.size(), 3u) << "the menu shows its items";

  // Seconds off: the face stands still from one second to the next.
  choose(2);
  ASSERT_TRUE(poll_until([&] { return second_hand(client, dial) < 0; }))
      << "the second hand stays after Seconds";
  auto [a, b] = shots_a_second_apart(client);
  EXPECT_TRUE(a == b) << changed_pels(a, b, client).size() << " pels changed without a second hand";
  Face_reading still = read_face(b, client, dial);
  EXPECT_TRUE(still.second_hand.empty());
  EXPECT_FALSE(still.black.empty()) << "the hour and minute hands stay";

  // Seconds on again.
  ASSERT_TRUE(open_menu(client));
  choose(2);
  EXPECT_TRUE(poll_until([&] { return second_hand(client, dial) >= 0; }))
      << "no second hand after Seconds again";

  // Titlebar off: the frame shrinks to the border around the same client pels.
  std::optional<Box> titled = frame_box(dial_path);
  ASSERT_TRUE(titled);
  ASSERT_TRUE(open_menu(client));
  choose(1);
  EXPECT_TRUE(poll_until([&] { return frame_box(dial_path) == grown(client, kBorder); }))
      << "frame " << describe(frame_box(dial_path).value_or(Box{})) << ", was "
      << describe(*titled);
  EXPECT_TRUE(wait_for_dial(client, dial)) << "the client moved when the title bar went";
  Shot untitled = session.grab(grown(client, 30));
  expect_frame_around(untitled, client, dial, "lrbt");

  std::optional<int> status = close_from_menu(client);
  ASSERT_TRUE(status) << "Close did not end the program";
  EXPECT_EQ(*status, 0);
  std::string stored = record(50, 50, 50 + dial.width, 50 + dial.height, 1, 0);
  std::optional<std::string> kept = session.stored_record("dial.bmp");
  ASSERT_TRUE(kept) << "no record under the lower-cased base name";
  EXPECT_EQ(*kept, stored);

  // The next start: the same pels, no title bar, the second hand on.
  start_clock(dial_path, client, dial);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(poll_until([&] { return frame_box(dial_path) == grown(client, kBorder); }))
      << "frame " << describe(frame_box(dial_path).value_or(Box{}));
  EXPECT_TRUE(poll_until([&] { return second_hand(client, dial) >= 0; }));
  status = close_from_menu(client);
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, 0);
  EXPECT_EQ(session.stored_record("dial.bmp"), stored);
  if (HasFailure()) keep(session.grab_screen(), "menu-test-end");
}

TEST_P(Clock_program, AStoredRecordPutsTheClientOnItsPelsWithItsToggles) {
  // Somewhere the first start would never choose, the second hand off.
  std::string stored = record(400, 300, 400 + dial.width, 300 + dial.height, 0, 1);
  ASSERT_TRUE(session.store_record("dial.bmp", stored));
  Box client = session.pm_box(400, 300, dial.width, dial.height);
  start_clock(dial_path, client, dial);
  if (HasFatalFailure()) return;
  std::optional<Box> frame = frame_box(dial_path);
  ASSERT_TRUE(frame);
  EXPECT_GT(frame->h, client.h + 2 * kBorder + 10) << "the title bar is shown";
  auto [a, b] = shots_a_second_apart(client);
  EXPECT_TRUE(a == b) << "the face changed with the second hand off";
  EXPECT_TRUE(read_face(b, client, dial).second_hand.empty());

  std::optional<int> status = close_from_menu(client);
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, 0);
  EXPECT_EQ(session.stored_record("dial.bmp"), stored) << "closing stores the same record";
}

INSTANTIATE_TEST_SUITE_P(Wm, Clock_program, ::testing::ValuesIn(all_managers()), wm_test_name);

}  // namespace
}  // namespace vorn_e2e
