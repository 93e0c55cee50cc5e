// The frame's states under each window manager: maximise fills the work
// area and restores exactly, the manager's own maximise shows in the
// frame's button, closing while maximised stores the normal place, the
// title bar follows the real focus, and the system menu's Move and Size
// work from the keyboard.
#include <algorithm>

#include "e2e_fixture.h"

namespace vorn_e2e {
namespace {

constexpr int kTitle = 22;  // title bar and button size at 96 dpi
constexpr int kStep = 8;    // pels per arrow key in Move and Size

class Frame_states : public E2e_test {
 protected:
  static constexpr int x = 300, y = 200;

  void SetUp() override {
    E2e_test::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    client = session.pm_box(x, y, dial.width, dial.height);
    ASSERT_TRUE(session.store_record("dial.bmp", normal_record()));
    start_clock(dial_path, client, dial);
    if (HasFatalFailure()) return;
    normal = frame_around(client);
    ASSERT_TRUE(frame_is(normal));
    window = session.window_named(dial_path);
    ASSERT_NE(window, 0u);
  }

  static Box frame_around(const Box& c) {
    Box b = grown(c, kBorder);
    b.y -= kTitle;
    b.h += kTitle;
    return b;
  }

  ::testing::AssertionResult frame_is(const Box& want) {
    std::optional<Box> got;
    if (poll_until([&] { return (got = frame_box(dial_path)) == want; }, std::chrono::seconds(5)))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "frame " << (got ? describe(*got) : "not found") << ", want " << describe(want);
  }

  // The maximise (or restore) button: the right-most square of the title row.
  static Box max_button(const Box& frame) {
    return {frame.x + frame.w - kBorder - kTitle, frame.y + kBorder, kTitle, kTitle};
  }
  static Box sysmenu_button(const Box& frame) {
    return {frame.x + kBorder, frame.y + kBorder, kTitle, kTitle};
  }
  void click(const Box& b) {
    session.xdotool(
        {"mousemove", std::to_string(b.x + b.w / 2), std::to_string(b.y + b.h / 2), "click", "1"});
  }
  std::vector<uint32_t> pels_of(const Box& b) { return session.grab(b).pels; }

  // Where a maximised frame goes: the work area, or the screen without a
  // manager that names one.
  Box maximised() { return session.work_area(); }

  bool has_state(const std::string& atom) {
    auto s = session.net_wm_state(window);
    return std::find(s.begin(), s.end(), atom) != s.end();
  }
  ::testing::AssertionResult manager_knows_maximised(bool want) {
    if (!wm_traits(GetParam()).ewmh) return ::testing::AssertionSuccess();
    if (!poll_until([&] {
          return has_state("_NET_WM_STATE_MAXIMIZED_VERT") == want &&
                 has_state("_NET_WM_STATE_MAXIMIZED_HORZ") == want;
        }))
      return ::testing::AssertionFailure() << "_NET_WM_STATE does not say maximised " << want;
    if (has_state("_NET_WM_STATE_FULLSCREEN"))
      return ::testing::AssertionFailure() << "the manager took the clock for full-screen";
    return ::testing::AssertionSuccess();
  }

  // The record for the normal place, as closing stores it.
  std::string normal_record() { return record(x, y, x + dial.width, y + dial.height, 1, 1); }

  Box client, normal;
  unsigned long window = 0;
};

TEST_P(Frame_states, MaximiseFillsTheWorkAreaAndRestoreComesBackExactly) {
  std::vector<uint32_t> max_glyph_before = pels_of(max_button(normal));
  click(max_button(normal));
  Box full = maximised();
  ASSERT_TRUE(frame_is(full));
  EXPECT_TRUE(manager_knows_maximised(true));
  EXPECT_NE(pels_of(max_button(full)), max_glyph_before) << "no restore button when maximised";
  if (HasFailure()) keep(session.grab_screen(), "maximised");

  click(max_button(full));
  EXPECT_TRUE(frame_is(normal)) << "restore";
  EXPECT_TRUE(manager_knows_maximised(false));
  EXPECT_TRUE(wait_for_dial(client, dial)) << "the dial is not back on its pels";
  EXPECT_EQ(pels_of(max_button(normal)), max_glyph_before) << "the maximise button is back";

  // Closed while maximised, the clock keeps its normal place for next time.
  click(max_button(normal));
  ASSERT_TRUE(frame_is(full));
  Box inside{full.x + 40, full.y + 60, 200, 200};
  std::optional<int> status = close_from_menu(inside);
  ASSERT_TRUE(status);
  EXPECT_EQ(session.stored_record("dial.bmp"), normal_record());
  if (HasFailure()) keep(session.grab_screen(), "restored");
}

TEST_P(Frame_states, TheManagersOwnMaximiseShowsInTheFrame) {
  if (!wm_traits(GetParam()).ewmh) GTEST_SKIP() << "this manager keeps no states";
  if (vorn_test::find_program("wmctrl").empty()) GTEST_SKIP() << "wmctrl is not installed";
  std::vector<uint32_t> max_glyph = pels_of(max_button(normal));
  std::string id = std::to_string(window);
  ASSERT_EQ(session.run({vorn_test::find_program("wmctrl"), "-i", "-r", id, "-b",
                         "add,maximized_vert,maximized_horz"}),
            0);
  Box full = maximised();
  ASSERT_TRUE(frame_is(full));
  EXPECT_TRUE(poll_until([&] { return pels_of(max_button(full)) != max_glyph; }))
      << "the frame still shows the maximise button";
  ASSERT_EQ(session.run({vorn_test::find_program("wmctrl"), "-i", "-r", id, "-b",
                         "remove,maximized_vert,maximized_horz"}),
            0);
  EXPECT_TRUE(frame_is(normal));
  EXPECT_TRUE(poll_until([&] { return pels_of(max_button(normal)) == max_glyph; }))
      << "the frame still shows the restore button";

  // Maximised by the manager, restored by the frame's own button.
  ASSERT_EQ(session.run({vorn_test::find_program("wmctrl"), "-i", "-r", id, "-b",
                         "add,maximized_vert,maximized_horz"}),
            0);
  ASSERT_TRUE(frame_is(full));
  ASSERT_TRUE(poll_until([&] { return pels_of(max_button(full)) != max_glyph; }));
  click(max_button(full));
  EXPECT_TRUE(frame_is(normal));
  EXPECT_TRUE(manager_knows_maximised(false));

  // Closed while the manager has it maximised: the normal place is stored.
  ASSERT_EQ(session.run({vorn_test::find_program("wmctrl"), "-i", "-r", id, "-b",
                         "add,maximized_vert,maximized_horz"}),
            0);
  ASSERT_TRUE(frame_is(full));
  ASSERT_TRUE(poll_until([&] { return pels_of(max_button(full)) != max_glyph; }));
  std::optional<int> status = close_from_menu({full.x + 40, full.y + 60, 200, 200});
  ASSERT_TRUE(status);
  EXPECT_EQ(session.stored_record("dial.bmp"), normal_record());
  if (HasFailure()) keep(session.grab_screen(), "manager-maximise");
}

TEST_P(Frame_states, TheTitleBarFollowsTheRealFocus) {
  // The title bar's colour just inside its left end, clear of the text.
  Box spot{normal.x + kBorder + kTitle + 2, normal.y + kBorder + kTitle / 2, 1, 1};
  std::vector<uint32_t> active = pels_of(spot);
  pid_t other = session.start_program(
      {vorn_test::find_program("xmessage"), "-geometry", "+700+100", "another program"},
      "xmessage");
  ASSERT_GT(other, 0);
  unsigned long w = 0;
  ASSERT_TRUE(poll_until([&] { return (w = session.window_named("xmessage")) != 0; }));
  // Give the other program the keyboard, as a click on it would.
  EXPECT_TRUE(poll_until([&] {
    session.xdotool({"windowfocus", std::to_string(w)});
    return pels_of(spot) != active;
  })) << "the title bar stays active while another program has the focus";
  // A click on the clock's title bar makes it the active window again.
  click({normal.x + normal.w / 2, normal.y + kBorder, 1, kTitle});
  EXPECT_TRUE(poll_until([&] { return pels_of(spot) == active; }))
      << "the title bar is not active again after a click";
  if (HasFailure()) keep(session.grab_screen(), "focus");
}

TEST_P(Frame_states, SystemMenuMoveAndSizeFollowTheKeyboard) {
  struct Case {
    const char* what;
    int downs;  // Move, Size
    std::vector<std::string> keys;
    Box expected;  // from the frame's normal box
  };
  const Box n = normal;
  const Case cases[] = {
      {"Move right and up",
       1,
       {"Right", "Right", "Right", "Up", "Return"},
       {n.x + 3 * kStep, n.y - kStep, n.w, n.h}},
      {"Move, Escape", 1, {"Left", "Left", "Down", "Escape"}, n},
      // Right picks the right edge, Down the bottom edge; then each grows.
      {"Size the bottom-right corner",
       2,
       {"Right", "Right", "Right", "Down", "Down", "Return"},
       {n.x, n.y, n.w + 2 * kStep, n.h + kStep}},
      {"Size, Escape", 2, {"Left", "Left", "Left", "Escape"}, n},
  };
  int turn = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(frame_is(n));
    // Clicks on alternate sides of the button: two on the same spot soon
    // after each other are a double click, which closes the frame.
    Box button = sysmenu_button(n);
    button.x += (turn++ % 2) ? 6 : -6;
    click(button);
    ASSERT_TRUE(poll_until([&] { return session.viewable_popups().size() == 1; }))
        << "no system menu";
    std::vector<std::string> pick{"key", "--delay", "50"};
    for (int i = 0; i < c.downs; ++i) pick.push_back("Down");
    pick.push_back("Return");
    session.xdotool(pick);
    ASSERT_TRUE(poll_until([&] { return session.viewable_popups().empty(); }));
    // The frame takes the keyboard when the tracking begins.
    ASSERT_TRUE(poll_until([&] { return session.keyboard_grabbed(); })) << "no tracking";
    std::vector<std::string> keys{"key", "--delay", "60"};
    keys.insert(keys.end(), c.keys.begin(), c.keys.end());
    session.xdotool(keys);
    EXPECT_TRUE(frame_is(c.expected));
    // Back to the normal place for the next case.
    if (!(c.expected == n)) {
      session.xdotool(
          {"windowmove", std::to_string(window), std::to_string(n.x), std::to_string(n.y)});
      session.xdotool(
          {"windowsize", std::to_string(window), std::to_string(n.w), std::to_string(n.h)});
      ASSERT_TRUE(frame_is(n));
    }
  }
  if (HasFailure()) keep(session.grab_screen(), "move-size");
}

// No mouse is needed for Move: Alt+Space opens the clock's system menu, and
// so does F10 (the frame has no action bar). A manager that takes Alt+Space
// for a window menu of its own leaves F10 to the clock.
TEST_P(Frame_states, TheKeysOpenTheSystemMenuForAMoveWithoutTheMouse) {
  // The clock has the keyboard, as after a click on its dial (one on the
  // title bar would start a move); the pointer stays there, which a manager
  // whose focus follows the pointer needs.
  click(client);
  const Box button = sysmenu_button(normal);
  auto system_menu_up = [&] {
    std::vector<Box> popups = session.viewable_popups();
    return popups.size() == 1 && popups[0].x == button.x && popups[0].y == button.y + button.h;
  };
  std::vector<std::string> opened;
  for (const char* key : {"alt+space", "F10"}) {
    SCOPED_TRACE(key);
    sleep_to_mid_second();
    session.xdotool({"key", key});
    if (!poll_until(system_menu_up, std::chrono::seconds(2))) {
      // The manager's own menu, if it showed one, goes before the next key.
      session.xdotool({"key", "Escape"});
      EXPECT_TRUE(poll_until([&] { return session.viewable_popups().empty(); }));
      continue;
    }
    opened.push_back(key);
    session.xdotool({"key", "--delay", "50", "Down", "Return"});
    ASSERT_TRUE(poll_until([&] { return session.viewable_popups().empty(); }));
    ASSERT_TRUE(poll_until([&] { return session.keyboard_grabbed(); })) << "no tracking";
    session.xdotool({"key", "--delay", "60", "Right", "Right", "Up", "Return"});
    EXPECT_TRUE(frame_is({normal.x + 2 * kStep, normal.y - kStep, normal.w, normal.h}));
    session.xdotool(
        {"windowmove", std::to_string(window), std::to_string(normal.x), std::to_string(normal.y)});
    ASSERT_TRUE(frame_is(normal));
  }
  // Every manager tried here but twm binds Alt+Space to its window menu
  // (mutter only once it has set up its keys), so only there must it
  // reach the clock; F10 must everywhere.
  const bool manager_may_take_alt_space = GetParam() != Wm::none && GetParam() != Wm::twm;
  const auto by = [&](const char* key) {
    return std::find(opened.begin(), opened.end(), key) != opened.end();
  };
  EXPECT_TRUE(by("F10")) << "F10 did not open it";
  if (!manager_may_take_alt_space) {
    EXPECT_TRUE(by("alt+space")) << "Alt+Space did not open it";
  }
  if (HasFailure()) keep(session.grab_screen(), "system-menu-keys");
}

INSTANTIATE_TEST_SUITE_P(Wm, Frame_states, ::testing::ValuesIn(all_managers()), wm_test_name);

}  // namespace
}  // namespace vorn_e2e
