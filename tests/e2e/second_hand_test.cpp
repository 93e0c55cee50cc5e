// A minute of the clock, watched a screenshot a second: one second hand,
// always where the wall clock says, leaving no trail; the rest of the face
// unchanged between seconds; and the whole face drawn again, minute hand
// moved, when the minute changes.

#include "e2e_fixture.h"

namespace vorn_e2e {
namespace {

// The watch, over a table of window managers or of visuals.
template <typename Param>
class Minute_watch : public E2e_steps, public ::testing::WithParamInterface<Param> {
 protected:
  void watch();
};

class Second_hand : public Minute_watch<Wm> {
 protected:
  Wm manager() const override { return GetParam(); }
};

// On each visual an X server may offer, the screen shows exactly the
// clock's pels as the visual shows their colours: the test's own driver on
// the same screen says what that is for each colour.
class Second_hand_on : public Minute_watch<vorn_test::Screen_visual> {
 protected:
  Wm manager() const override { return Wm::none; }
  vorn_test::Screen_visual screen() const override { return GetParam(); }
};

struct Frame {
  Shot shot;
  Hand_positions before, after;  // the wall clock around the screenshot
  Face_reading face;
  int second = -1, minute = -1;  // as read off the face
  std::vector<Pel> minute_tip;   // black pels only the minute hand reaches
};

bool one_of(int seen, std::initializer_list<int> allowed) {
  for (int a : allowed)
    if (seen == (a + 60) % 60) return true;
  return false;
}

template <typename Param>
void Minute_watch<Param>::watch() {
  // Large enough that the window holds the dial's pels in the bitmap's
  // stead, so that the minute's repaint brings it back from there.
  dial.width = 320;
  dial.height = 240;
  ASSERT_TRUE(dial.write(dial_path));
  Box client = session.pm_box(50, 50, dial.width, dial.height);
  start_clock(dial_path, client, dial);
  if (HasFatalFailure()) return;
  Hand_geometry g(client.w, client.h);

  // Shots in the middle of each second, clear of the tick at its start;
  // 61 of them always take in one change of the minute.
  std::vector<Frame> frames(61);
  for (Frame& f : frames) {
    sleep_to_mid_second();
    f.before = hands_now();
    f.shot = session.grab(client);
    f.after = hands_now();
  }

  for (size_t i = 0; i < frames.size(); ++i) {
    Frame& f = frames[i];
    SCOPED_TRACE("shot " + std::to_string(i) + " at second " + std::to_string(f.before.second));
    f.face = read_face(f.shot, client, dial, screen_colour);
    EXPECT_TRUE(f.face.off_dial_outside_hands.empty()) << f.face.first_problem;
    EXPECT_TRUE(f.face.other.empty()) << f.face.other.size() << " pels of no known colour";
    f.second = hand_position(f.face.second_hand, g, g.second_length, 1.5);
    EXPECT_GE(f.second, 0) << "not one second hand but " << f.face.second_hand.size()
                           << " pels that no single hand explains (a trail?)";
    EXPECT_TRUE(one_of(f.second, {f.before.second, f.after.second}))
        << "the hand shows " << f.second;
    for (const Pel& p : f.face.black) {
      double dx = p.x - g.center_x, dy = p.y - g.center_y;
      if (dx * dx + dy * dy > (g.hour_length + 3.0) * (g.hour_length + 3.0))
        f.minute_tip.push_back(p);
    }
    f.minute = hand_position(f.minute_tip, g, g.minute_length, 2.5);
    EXPECT_TRUE(one_of(f.minute, {f.before.minute, f.after.minute})) << "minute hand " << f.minute;
    if (HasFailure()) {
      keep(f.shot, "shot-" + std::to_string(i));
      return;
    }
  }

  const uint32_t black = screen_colour ? screen_colour(0) : 0;
  int minute_changes = 0;
  for (size_t i = 1; i < frames.size(); ++i) {
    const Frame& was = frames[i - 1];
    const Frame& now = frames[i];
    SCOPED_TRACE("shots " + std::to_string(i - 1) + " and " + std::to_string(i));
    if (now.minute == was.minute) {
      // Within a minute only the two second-hand positions change.
      for (const Pel& p : changed_pels(was.shot, now.shot, client)) {
        if (g.distance(p.x, p.y, was.second, g.second_length) <= 1.5 ||
            g.distance(p.x, p.y, now.second, g.second_length) <= 1.5)
          continue;
        ADD_FAILURE() << "pel (" << p.x << ", " << p.y << ") changed off the second hands "
                      << was.second << " and " << now.second;
        keep(was.shot, "before");
        keep(now.shot, "after");
        return;
      }
      continue;
    }
    // The minute changed: the face was drawn again with the minute hand one
    // step on, and the old hand is gone from its pels.
    ++minute_changes;
    EXPECT_EQ(now.minute, (was.minute + 1) % 60);
    int still_black = 0;
    for (const Pel& p : was.minute_tip) {
      int x = client.x + p.x, y = client.y + client.h - 1 - p.y;
      if (now.shot.at(x, y) == black && g.distance(p.x, p.y, now.minute, g.minute_length) > 2.5)
        ++still_black;
    }
    EXPECT_EQ(still_black, 0) << "the old minute hand stays on the face";
    EXPECT_FALSE(now.minute_tip.empty());
  }
  EXPECT_EQ(minute_changes, 1);
}

TEST_P(Second_hand, MovesOnceASecondWithoutTrailsAndTheFaceIsRedrawnEachMinute) { watch(); }
TEST_P(Second_hand_on, TheScreenShowsTheClocksPelsForAMinuteAndItsChange) { watch(); }

INSTANTIATE_TEST_SUITE_P(Minute, Second_hand, ::testing::Values(Wm::none), wm_test_name);
// The default 24-bit screen is the row above.
INSTANTIATE_TEST_SUITE_P(Visual, Second_hand_on,
                         ::testing::ValuesIn(vorn_test::every_visual().begin() + 1,
                                             vorn_test::every_visual().end()),
                         [](const auto& tried) { return std::string(tried.param.name); });

}  // namespace
}  // namespace vorn_e2e
