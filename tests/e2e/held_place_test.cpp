// A place the user had, whatever the manager does with the clock: tiling
// managers keep it in a tile, others make it full screen or maximise it one
// way, awesome ignores a restore; closing stores the place the user had,
// never the manager's, and the frame lays itself out for the size it has.
// The clock's own maximise, where the manager does not maximise, leaves the
// bar that a dock keeps clear.
#include <algorithm>
#include <thread>

#include "e2e_fixture.h"

namespace vorn_e2e {
namespace {

constexpr int kTitle = 22;  // the title bar's height at 96 dpi

class Held_place : public E2e_test {
 protected:
  static constexpr int x = 300, y = 200;

  // The clock started on a stored record with its client at (x, y).
  void start_at_normal() {
    normal_client = session.pm_box(x, y, dial.width, dial.height);
    normal_frame = grown(normal_client, kBorder);
    normal_frame.y -= kTitle, normal_frame.h += kTitle;
    ASSERT_TRUE(session.store_record("dial.bmp", normal_record(1)));
    ASSERT_TRUE(session.start_vorn(dial_path));
    ASSERT_TRUE(poll_until([&] { return (window = session.window_named(dial_path)) != 0; }));
  }
  std::string normal_record(int titlebar) {
    return record(x, y, x + dial.width, y + dial.height, 1, titlebar);
  }
  // Waits until the frame stands elsewhere than its normal place, and
  // stays (a tiling manager may lay its tiles out more than once); where.
  std::optional<Box> frame_away() {
    std::optional<Box> got, before;
    poll_until([&] {
      before = got;
      got = frame_box(dial_path);
      if (got && before == got && !(*got == normal_frame)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      return false;
    });
    if (!got || *got == normal_frame || before != got) return std::nullopt;
    return got;
  }
  // Whether a dial whose every pel has blue `blue` fills `client` to its
  // corners, and the frame's border, not the dial, lies just outside it.
  // (A stretched dial's pels are blends, but all keep the dial's blue.)
  bool dial_fills(const Box& c, uint32_t blue) {
    Shot s = session.grab(grown(c, 2));
    auto b = [&](int px, int py) { return s.at(px, py) & 0xff; };
    const int left = c.x + 1, right = c.x + c.w - 2, top = c.y + 1, bottom = c.y + c.h - 2;
    for (int px : {left, right})
      for (int py : {top, bottom})
        if (b(px, py) != blue) return false;
    return b(left, c.y + c.h + 1) != blue && b(left, c.y - 2) != blue;
  }
  bool dial_comes_to_fill(const Box& c, uint32_t blue) {
    return poll_until([&] { return dial_fills(c, blue); });
  }
  std::string drag_on(const Box& c, const std::string& file) {
    std::string out;
    session.run({XDND_SOURCE, std::to_string(c.x + c.w / 3), std::to_string(c.y + c.h / 3), file},
                &out);
    return out.substr(0, out.find('\n'));
  }
  // Closes as the desktop's close button does (WM_DELETE_WINDOW).
  std::optional<int> close_by_manager() {
    session.run({vorn_test::find_program("wmctrl"), "-i", "-c", std::to_string(window)});
    return session.wait_vorn_exit(std::chrono::seconds(10));
  }
  static Box max_button(const Box& frame) {
    return {frame.x + frame.w - kBorder - kTitle, frame.y + kBorder, kTitle, kTitle};
  }
  void click(const Box& b) {
    session.xdotool(
        {"mousemove", std::to_string(b.x + b.w / 2), std::to_string(b.y + b.h / 2), "click", "1"});
  }

  Box normal_client, normal_frame;
  unsigned long window = 0;
};

using Tiled = Held_place;

TEST_P(Tiled, TheTileIsNoPlaceOfTheUsersAndTheDialFillsIt) {
  start_at_normal();
  if (HasFatalFailure()) return;
  std::optional<Box> tile = frame_away();
  ASSERT_TRUE(tile) << "the manager did not tile the clock";
  Box client{tile->x + kBorder, tile->y + kBorder + kTitle, tile->w - 2 * kBorder,
             tile->h - 2 * kBorder - kTitle};
  EXPECT_TRUE(dial_comes_to_fill(client, dial.blue)) << "the dial does not fill the tile";
  // Without the title bar the manager keeps the tile: the dial takes the
  // room the title bar had, down to the bottom border.
  // (A manager still reading its settings may lay the tiles out anew.)
  ASSERT_TRUE(open_menu(client));
  choose(1);
  tile = frame_away();
  ASSERT_TRUE(tile) << "the manager let the frame go";
  Box bare = grown(*tile, -kBorder);
  EXPECT_TRUE(dial_comes_to_fill(bare, dial.blue)) << "laid out for a size it does not have";
  Test_dial other{160, 120, 0xc0};
  ASSERT_TRUE(other.write(session.folder() + "/other.bmp"));
  EXPECT_EQ(drag_on(bare, session.folder() + "/other.bmp"), "accepted");
  EXPECT_TRUE(dial_comes_to_fill(bare, other.blue)) << "the drop did not change the dial";
  session.save(session.grab_screen(), "tiled");  // to look at by hand
  std::optional<int> status = close_from_menu(bare);
  ASSERT_TRUE(status);
  EXPECT_EQ(session.stored_record("dial.bmp"), normal_record(0));
  if (HasFailure()) keep(session.grab_screen(), "tiled");
}

INSTANTIATE_TEST_SUITE_P(Wm, Tiled, ::testing::ValuesIn(tiling_managers()), wm_test_name);

using Held_states = Held_place;

TEST_P(Held_states, ClosingFullScreenOrMaximisedOneWayStoresTheNormalPlace) {
  if (vorn_test::find_program("wmctrl").empty()) GTEST_SKIP() << "wmctrl is not installed";
  for (const char* state : {"fullscreen", "maximized_vert", "maximized_horz"}) {
    SCOPED_TRACE(state);
    start_at_normal();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(wait_for_dial(normal_client, dial));
    ASSERT_EQ(session.run({vorn_test::find_program("wmctrl"), "-i", "-r", std::to_string(window),
                           "-b", std::string("add,") + state}),
              0);
    std::optional<Box> held = frame_away();
    ASSERT_TRUE(held) << "the manager left the clock as it was";
    std::optional<int> status = close_by_manager();
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(session.stored_record("dial.bmp"), normal_record(1))
        << "closed at " << describe(*held);
  }
}

INSTANTIATE_TEST_SUITE_P(Wm, Held_states, ::testing::Values(Wm::openbox, Wm::jwm), wm_test_name);

using Ignored_restore = Held_place;

TEST_P(Ignored_restore, TheFrameStaysMaximisedAsTheManagerSays) {
  start_at_normal();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(wait_for_dial(normal_client, dial));
  std::vector<uint32_t> max_glyph = session.grab(max_button(normal_frame)).pels;
  click(max_button(normal_frame));
  std::optional<Box> full = frame_away();
  ASSERT_TRUE(full) << "not maximised";
  click(max_button(*full));
  // The manager keeps it maximised: so does the frame, restore button and all.
  EXPECT_FALSE(poll_until([&] { return frame_box(dial_path) != full; }, std::chrono::seconds(2)));
  EXPECT_NE(session.grab(max_button(*full)).pels, max_glyph)
      << "the frame takes itself for restored";
  std::optional<int> status = close_by_manager();
  ASSERT_TRUE(status);
  EXPECT_EQ(session.stored_record("dial.bmp"), normal_record(1));
  if (HasFailure()) keep(session.grab_screen(), "ignored-restore");
}

INSTANTIATE_TEST_SUITE_P(Wm, Ignored_restore, ::testing::Values(Wm::awesome), wm_test_name);

using Own_maximise = Held_place;

TEST_P(Own_maximise, FillsTheMonitorAndLeavesTheDocksBar) {
  std::string i3_msg = vorn_test::find_program("i3-msg");
  if (i3_msg.empty()) GTEST_SKIP() << "i3-msg is not installed";
  start_at_normal();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(frame_away());
  // The user floats the clock: i3 gives it back its own place.
  ASSERT_EQ(session.run({i3_msg, "[id=" + std::to_string(window) + "]", "floating", "enable"}), 0);
  ASSERT_TRUE(poll_until([&] { return frame_box(dial_path) == normal_frame; }))
      << "floated at " << describe(frame_box(dial_path).value_or(Box{}));
  click(max_button(normal_frame));
  std::optional<Box> full = frame_away();
  ASSERT_TRUE(full);
  // i3bar, a dock along the bottom, keeps its rows clear
  // (_NET_WM_STRUT_PARTIAL); i3 names no work area.
  std::vector<Box> bar = session.windows_named("i3bar for output screen");
  ASSERT_EQ(bar.size(), 1u) << "no bar";
  const int bar_top = bar[0].y;
  EXPECT_TRUE(poll_until([&] {
    full = frame_box(dial_path);
    return full && full->w == session.screen_width() && full->y + full->h <= bar_top &&
           full->h >= bar_top - 40;
  })) << describe(full.value_or(Box{}));
  std::optional<int> status = close_by_manager();
  ASSERT_TRUE(status);
  EXPECT_EQ(session.stored_record("dial.bmp"), normal_record(1));
  if (HasFailure()) keep(session.grab_screen(), "own-maximise");
}

INSTANTIATE_TEST_SUITE_P(Wm, Own_maximise, ::testing::Values(Wm::i3), wm_test_name);

}  // namespace
}  // namespace vorn_e2e
