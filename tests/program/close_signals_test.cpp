// Logging out, a closing terminal and Ctrl+C reach the clock as signals;
// each becomes a close request to its frame, so the clock stores where it
// stood and its loop ends, also while a message box is up, and signals that
// come together close it once.
#include <signal.h>

#include <memory>

#include <gtest/gtest.h>

#include "program_fixture.h"

namespace {

using test::settings_bytes;

struct Signal_case {
  const char* name;
  int number;
};

class Signalled_clock : public test::Program_test {
 protected:
  // Runs the loop as the program does until WM_QUIT; false when that took
  // longer than a virtual minute (the signal was not taken).
  bool loop_ends() {
    bool gave_up = false;
    display->schedule(pm::now_ms() + 60000, [&](pm::Input_sink&) {
      gave_up = true;
      WinPostMsg(0, WM_QUIT, 0, 0);
    });
    QMSG q;
    while (WinGetMsg(hab, &q, 0, 0, 0)) WinDispatchMsg(hab, &q);
    return !gave_up;
  }
};

using Close_signals = Signalled_clock;

class Close_signal : public Signalled_clock, public ::testing::WithParamInterface<Signal_case> {};

TEST_P(Close_signal, StoresThePlacementAndEndsTheLoop) {
  store("face.bmp", settings_bytes(10, 10, 50, 50, 1, 1));
  auto c = start(make_bmp("face.bmp", 40, 40, 0x336699));
  RECTL moved{300, 200, 340, 240};
  c->fit_frame_to_client(moved);
  c->show_seconds = 0;
  display->schedule(pm::now_ms() + 2500, [](pm::Input_sink&) { raise(GetParam().number); });
  EXPECT_TRUE(loop_ends()) << "the signal did not close the clock";
  EXPECT_EQ(record("face.bmp"), settings_bytes(300, 200, 340, 240, 0, 1));
}

TEST_P(Close_signal, ClosesAlsoWhileAMessageBoxIsUp) {
  auto c = start(make_bmp("face.bmp", 40, 40, 0x336699));
  std::string broken = dir.file("broken.bmp");
  test::write_file(broken, "BM but nothing more");
  display->inject_drag_and_drop(70, 70, {{true, broken}});
  bool box_was_up = false;
  display->schedule(pm::now_ms() + 1500, [&](pm::Input_sink&) {
    box_was_up = message_box_texts().size() == 1;
    raise(GetParam().number);
  });
  EXPECT_TRUE(loop_ends()) << "the signal did not close the clock";
  EXPECT_TRUE(box_was_up);
  EXPECT_EQ(record("face.bmp"), settings_bytes(50, 50, 90, 90, 1, 1));
}

// A start whose bitmap cannot be read shows only its box: the frame was
// never placed, so the box is what the signal must close. The start then
// ends as when the user dismisses the box, storing nothing.
TEST_P(Close_signal, ClosesTheBoxOfAFailedStart) {
  bool box_was_up = false;
  display->schedule(pm::now_ms() + 1500, [&](pm::Input_sink&) {
    box_was_up = message_box_texts().size() == 1;
    raise(GetParam().number);
  });
  auto c = start(dir.file("missing.bmp"));
  EXPECT_TRUE(box_was_up);
  EXPECT_TRUE(message_box_texts().empty()) << "the box is still up";
  EXPECT_TRUE(loop_ends()) << "the start did not end";
  EXPECT_EQ(record("missing.bmp"), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, Close_signal,
                         ::testing::Values(Signal_case{"SIGTERM", SIGTERM},
                                           Signal_case{"SIGHUP", SIGHUP},
                                           Signal_case{"SIGINT", SIGINT}),
                         [](const auto& tried) { return std::string(tried.param.name); });

// Logging out sends SIGTERM and SIGHUP together, and a closing terminal may
// send SIGHUP twice: the close they ask for is made once, the record stored,
// and nothing cuts it short.
TEST_F(Close_signals, SignalsBackToBackCloseOnce) {
  store("face.bmp", settings_bytes(10, 10, 50, 50, 1, 1));
  auto c = start(make_bmp("face.bmp", 40, 40, 0x336699));
  RECTL moved{300, 200, 340, 240};
  c->fit_frame_to_client(moved);
  display->schedule(pm::now_ms() + 1500, [](pm::Input_sink&) {
    raise(SIGTERM);
    raise(SIGHUP);
    raise(SIGHUP);
  });
  EXPECT_TRUE(loop_ends()) << "the signals did not close the clock";
  EXPECT_EQ(record("face.bmp"), settings_bytes(300, 200, 340, 240, 1, 1));
  // The queue holds no second close behind the first.
  QMSG q;
  EXPECT_FALSE(WinPeekMsg(hab, &q, 0, WM_CLOSE, WM_CLOSE, PM_NOREMOVE));
}

}  // namespace
