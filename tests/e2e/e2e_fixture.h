// The fixture of the end-to-end tests: a session (its own display, with or
// without openbox), a test dial written into the session's folder, and the
// steps a user takes with the clock, each waiting (boundedly) for the screen
// to show that it happened.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "drivers/x11/x11_driver.h"
#include "e2e_session.h"
#include "face_reading.h"
#include "test_dial.h"

namespace vorn_e2e {

// The frame around the client: the sizing border on every side and the
// title bar above, in pels, as the platform draws them.
constexpr int kBorder = 4;

// The steps, over whichever table a test runs: a manager's, or a visual's.
class E2e_steps : public ::testing::Test {
 protected:
  ~E2e_steps() override;
  virtual Wm manager() const = 0;
  virtual vorn_test::Screen_visual screen() const { return {}; }
  void SetUp() override;
  void TearDown() override;

  // Starts the clock on `bitmap` and waits until `client` shows `dial`.
  void start_clock(const std::string& bitmap, const Box& client, const Test_dial& dial);
  // Waits until the client shows the dial as it is (apart from the hands).
  bool wait_for_dial(const Box& client, const Test_dial& dial);
  // The position of the one second hand on the client, or -1 for none.
  int second_hand(const Box& client, const Test_dial& dial);

  // Right-clicks the client and waits for the popup menu to be on the
  // screen; its box, or nothing.
  std::optional<Box> open_menu(const Box& client);
  // Two shots of the client in the middles of two consecutive seconds of
  // the same minute (a change of minute redraws the face by rights).
  std::pair<Shot, Shot> shots_a_second_apart(const Box& client);

  // Picks the menu item `downs` steps down with the keyboard and waits for
  // the menu to go: 1 Titlebar, 2 Seconds, 3 Close.
  void choose(int downs);
  // Closes the clock from its menu; the exit status, or nothing when it
  // does not end.
  std::optional<int> close_from_menu(const Box& client);

  // The frame window's box (the window named after the bitmap).
  std::optional<Box> frame_box(const std::string& bitmap);
  // A record as the clock stores it: the client rectangle and the toggles.
  static std::string record(int x0, int y0, int x1, int y1, int seconds, int titlebar);

  // Writes a shot into the folder, to look at when the test fails.
  void keep(const Shot& s, const std::string& name);

  Session session;
  Test_dial dial;  // 160 x 120, blue 0x60
  std::string dial_path;
  // How the screen shows the clock's colours, once the clock has started:
  // on other screens than 24-bit TrueColor, as a driver of the test's own
  // converts them, which shares the colours the clock allocated.
  Shown_colour screen_colour;

 private:
  void learn_colours(const Test_dial& d);
  std::unique_ptr<pm::X11_driver> twin_;
  Display* display_ = nullptr;  // reads the colours of the twin's pixels
};

// The steps under each window manager of a table.
class E2e_test : public E2e_steps, public ::testing::WithParamInterface<Wm> {
 protected:
  Wm manager() const override { return GetParam(); }
};

// Sleeps to the middle of the next wall-clock second, well clear of the
// tick that comes just after each second begins.
void sleep_to_mid_second();

// The box grown by `n` pels on every side.
Box grown(const Box& b, int n);

std::string wm_test_name(const ::testing::TestParamInfo<Wm>& info);

}  // namespace vorn_e2e
