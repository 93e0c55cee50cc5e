// The clock and the screen it is on: a stored place that the screen no longer
// shows, the screen shrinking under the running clock, another program
// resizing its frame to nothing or to something huge, and a dial far larger
// than the screen. Each time the clock stays where it can be seen and used,
// and what it stores is where it really was.
#include <string>

#include "e2e_fixture.h"

namespace vorn_e2e {
namespace {

class Screen : public E2e_test {
 protected:
  // Starts the clock from a record with its client at (x, y) on the
  // 1280 x 800 screen, then makes the screen 1024 x 600 under it.
  void start_then_shrink(int x, int y) {
    const std::string stored = record(x, y, x + dial.width, y + dial.height, 1, 1);
    ASSERT_TRUE(session.store_record("dial.bmp", stored));
    start_clock(dial_path, session.pm_box(x, y, dial.width, dial.height), dial);
    if (HasFatalFailure()) return;
    std::string why;
    ASSERT_TRUE(session.resize_screen(1024, 600, why)) << why;
  }
};

// The frame reaches 26 pels above the client (border and title bar).
constexpr int kTop = 26;

TEST_P(Screen, APlaceStoredOnALargerScreenComesBackOnThisOne) {
  // Closed near the bottom-right of a 3840 x 2160 screen; this one is
  // 1280 x 800: the frame comes into its top-right corner, size kept.
  ASSERT_TRUE(session.store_record("dial.bmp", record(3000, 1500, 3160, 1620, 1, 1)));
  const int x = session.screen_width() - kBorder - dial.width;
  const int y = session.screen_height() - kTop - dial.height;
  Box client = session.pm_box(x, y, dial.width, dial.height);
  start_clock(dial_path, client, dial);
  if (HasFatalFailure()) return;
  std::optional<int> status = close_from_menu(client);
  ASSERT_TRUE(status) << "the menu's Close did not end the clock";
  EXPECT_EQ(session.stored_record("dial.bmp"), record(x, y, x + dial.width, y + dial.height, 1, 1));
}

TEST_P(Screen, TheScreenShrinkingUnderTheClockKeepsClicksAndTheRecordTrue) {
  // 180 pels from the top of the 800-pel screen.
  start_then_shrink(200, 500);
  if (HasFatalFailure()) return;
  // The window stays where X has it, 180 pels from the top; measured from
  // the new bottom it is 200 pels lower.
  Box client = session.pm_box(200, 300, dial.width, dial.height);
  ASSERT_TRUE(wait_for_dial(client, dial)) << "the dial moved on the screen";
  // The menu opens at a right click on the client, only if the clock knows
  // where its window is now.
  std::optional<int> status = close_from_menu(client);
  ASSERT_TRUE(status) << "no menu where the client is, or its Close did nothing";
  EXPECT_EQ(session.stored_record("dial.bmp"), record(200, 300, 360, 420, 1, 1));
}

TEST_P(Screen, TheScreenShrinkingFromUnderTheClockBringsItBack) {
  // Near the bottom-right of the 1280 x 800 screen: a 1024 x 600 one no
  // longer shows it, where X keeps its top-left corner.
  start_then_shrink(1000, 100);
  if (HasFatalFailure()) return;
  const Box screen{0, 0, 1024, 600};
  std::optional<Box> frame;
  EXPECT_TRUE(poll_until([&] {
    frame = frame_box(dial_path);
    return frame && frame->x >= 0 && frame->y >= 0 && frame->x + frame->w <= screen.w &&
           frame->y + frame->h <= screen.h;
  })) << "frame "
      << describe(frame.value_or(Box{}));
  ASSERT_TRUE(frame);
  // With nobody else to move it, the clock moves just far enough: into the
  // bottom-right corner.
  if (GetParam() == Wm::none) {
    EXPECT_EQ(*frame, (Box{1024 - dial.width - 2 * kBorder, 600 - dial.height - kTop - kBorder,
                           dial.width + 2 * kBorder, dial.height + kTop + kBorder}));
  }
  const Box client{frame->x + kBorder, frame->y + kTop, dial.width, dial.height};
  ASSERT_TRUE(wait_for_dial(client, dial));
  std::optional<int> status = close_from_menu(client);
  ASSERT_TRUE(status) << "no menu where the client is, or its Close did nothing";
  const int x = client.x, y = 600 - client.y - dial.height;
  EXPECT_EQ(session.stored_record("dial.bmp"), record(x, y, x + dial.width, y + dial.height, 1, 1));
}

TEST_P(Screen, FramesResizedByAnotherProgramStayUsableAndTheRecordIsNeverEmpty) {
  Box client = session.pm_box(50, 50, dial.width, dial.height);
  start_clock(dial_path, client, dial);
  if (HasFatalFailure()) return;
  std::optional<Box> before = frame_box(dial_path);
  ASSERT_TRUE(before);
  auto resize = [&](int w, int h) {
    return session.xdotool({"search", "--name", "Dial\\.BMP$", "windowsize", "%@",
                            std::to_string(w), std::to_string(h)});
  };

  // To something huge: the clock bounds its window and goes on.
  ASSERT_EQ(resize(30000, 30000), 0);
  EXPECT_TRUE(poll_until([&] {
    std::optional<Box> f = frame_box(dial_path);
    return f && f->w > before->w && f->w <= 4096 && f->h <= 4096;
  })) << "frame "
      << describe(frame_box(dial_path).value_or(Box{}));
  EXPECT_TRUE(session.vorn_running());

  // To one pel: the frame keeps room for its buttons and a title to drag.
  ASSERT_EQ(resize(1, 1), 0);
  std::optional<Box> small;
  EXPECT_TRUE(poll_until([&] {
    small = frame_box(dial_path);
    return small && small->w == 118 && small->h == 52;
  })) << "frame "
      << describe(small.value_or(Box{}));
  ASSERT_TRUE(small);
  Box shrunk{small->x + kBorder, small->y + kTop, small->w - 2 * kBorder,
             small->h - kTop - kBorder};
  std::optional<int> status = close_from_menu(shrunk);
  ASSERT_TRUE(status) << "the small clock's menu did not close it";
  const int x0 = shrunk.x, y0 = session.screen_height() - shrunk.y - shrunk.h;
  EXPECT_EQ(session.stored_record("dial.bmp"), record(x0, y0, x0 + shrunk.w, y0 + shrunk.h, 1, 1));
}

TEST_P(Screen, ADialFarTallerThanTheScreenFitsOnIt) {
  // 1 x 100000 pels: the client is the screen's height and one pel wide.
  Test_dial tall;
  tall.width = 1;
  tall.height = 100000;
  std::string path = session.folder() + "/tall.bmp";
  ASSERT_TRUE(tall.write(path));
  ASSERT_TRUE(session.start_vorn(path));
  std::optional<Box> frame;
  EXPECT_TRUE(poll_until([&] { return (frame = frame_box(path)).has_value(); }));
  ASSERT_TRUE(frame) << session.vorn_stderr();
  EXPECT_GE(frame->x, 0);
  EXPECT_GE(frame->y, 0);
  EXPECT_LE(frame->x + frame->w, session.screen_width());
  EXPECT_EQ(frame->y + frame->h, session.screen_height()) << describe(*frame);
  EXPECT_EQ(frame->h, session.screen_height());
  EXPECT_EQ(frame->w, 1 + 2 * kBorder);
  EXPECT_TRUE(session.vorn_running());
}

INSTANTIATE_TEST_SUITE_P(Wm, Screen, ::testing::Values(Wm::none, Wm::openbox), wm_test_name);

}  // namespace
}  // namespace vorn_e2e
