// Dropping files on the clock: one bitmap file replaces the dial; two files
// or a file of another kind are refused while they hover and change
// nothing; a bitmap file that cannot be read is reported in a message box
// that Return dismisses (the source has heard of the failure by then), and
// the clock goes on. Dragged by the tests' own
// XDND source and, once, by a real file manager.
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>

#include "e2e_fixture.h"

namespace vorn_e2e {
namespace {

class Drag_and_drop : public E2e_test {
 protected:
  void SetUp() override {
    E2e_test::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    client = session.pm_box(50, 50, dial.width, dial.height);
    start_clock(dial_path, client, dial);
  }

  // Drags the files with the tests' XDND source onto the client; what the
  // source says: "accepted" or "refused".
  std::string drag_on_client(const std::vector<std::string>& files) {
    std::vector<std::string> argv{XDND_SOURCE, std::to_string(client.x + client.w / 3),
                                  std::to_string(client.y + client.h / 3)};
    argv.insert(argv.end(), files.begin(), files.end());
    std::string out;
    session.run(argv, &out);
    return out.substr(0, out.find('\n'));
  }

  std::string file(const std::string& name) { return session.folder() + "/" + name; }

  Box client;
  Test_dial other{160, 120, 0xc0};
};

TEST_P(Drag_and_drop, OneBitmapFileIsTakenAndBecomesTheDial) {
  if (HasFatalFailure()) return;
  ASSERT_TRUE(other.write(file("other.bmp")));
  EXPECT_EQ(drag_on_client({file("other.bmp")}), "accepted");
  EXPECT_TRUE(wait_for_dial(client, other)) << "the dropped dial is not shown on the client";
  EXPECT_TRUE(frame_box(dial_path)) << "the title keeps the command line's file";

  std::optional<int> status = close_from_menu(client);
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, 0);
  EXPECT_EQ(session.stored_record("dial.bmp"),
            record(50, 50, 50 + dial.width, 50 + dial.height, 1, 1));
  EXPECT_FALSE(session.stored_record("other.bmp")) << "the dropped file's own record is not made";
}

TEST_P(Drag_and_drop, TwoFilesOrAnotherKindAreRefusedAndChangeNothing) {
  if (HasFatalFailure()) return;
  ASSERT_TRUE(other.write(file("a.bmp")));
  ASSERT_TRUE(other.write(file("b.bmp")));
  ASSERT_TRUE(write_file(file("notes.txt"), "not a picture\n"));
  const std::vector<std::vector<std::string>> refused = {
      {file("a.bmp"), file("b.bmp")},
      {file("notes.txt")},
      {file("notes.txt"), file("a.bmp")},
  };
  for (const auto& files : refused) {
    SCOPED_TRACE(files[0] + (files.size() > 1 ? " and more" : ""));
    EXPECT_EQ(drag_on_client(files), "refused");
  }
  // Give a wrongly taken drop the time to show before judging the face.
  sleep_to_mid_second();
  sleep_to_mid_second();
  EXPECT_TRUE(shows_dial(session.grab(client), client, dial)) << "the dial changed";
}

TEST_P(Drag_and_drop, AnUnreadableBitmapFileIsReportedAndTheClockGoesOn) {
  if (HasFatalFailure()) return;
  std::string broken = file("broken.bmp");
  ASSERT_TRUE(write_file(broken, "BM this is no bitmap at all"));
  pid_t source = session.start_program(
      {XDND_SOURCE, std::to_string(client.x + client.w / 2), std::to_string(client.y + 10), broken},
      "xdnd_source");
  std::vector<Box> boxes;
  ASSERT_TRUE(poll_until([&] { return (boxes = session.windows_named("Vorn.exe")).size() == 1; }))
      << "no message box captioned Vorn.exe";
  keep(session.grab(boxes[0]), "message-box");
  EXPECT_TRUE(shows_dial(session.grab(client), client, dial)) << "the old dial stays";
  // The source hears that the drop failed while the box is still up.
  std::optional<int> told = session.wait_program(source, std::chrono::seconds(15));
  ASSERT_TRUE(told) << "the drag did not end while the box was up";
  EXPECT_EQ(*told, 1) << "the source was told the drop worked";
  EXPECT_EQ(session.windows_named("Vorn.exe").size(), 1u);

  session.xdotool({"key", "Return"});
  EXPECT_TRUE(poll_until([&] { return session.windows_named("Vorn.exe").empty(); }))
      << "Return did not dismiss the message box";

  // The clock still ticks on its old dial.
  int before = -1;
  ASSERT_TRUE(poll_until([&] { return (before = second_hand(client, dial)) >= 0; }));
  EXPECT_TRUE(poll_until([&] {
    int now = second_hand(client, dial);
    return now >= 0 && now != before;
  })) << "the second hand stopped after the message box";
  EXPECT_TRUE(shows_dial(session.grab(client), client, dial));
}

// The same drop from pcmanfm, the way a user makes it: the files selected in
// its folder view, then dragged over with the button held.
TEST_P(Drag_and_drop, AFileManagersDragIsTakenOrRefusedLikeAnyOther) {
  if (HasFatalFailure()) return;
  std::string pcmanfm = vorn_test::find_program("pcmanfm");
  if (pcmanfm.empty()) GTEST_SKIP() << "pcmanfm is not installed";
  std::string home = file("home");
  std::string one = file("one"), two = file("two");
  for (const std::string& dir : {home, one, two}) ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
  ASSERT_TRUE(other.write(one + "/other.bmp"));
  ASSERT_TRUE(other.write(two + "/a.bmp"));
  ASSERT_TRUE(other.write(two + "/b.bmp"));
  // clang-format off
  const std::vector<std::pair<std::string, std::string>> env = {
      {"HOME", home}, {"XDG_CONFIG_HOME", home + "/.config"},
      {"XDG_CACHE_HOME", home + "/.cache"}, {"XDG_DATA_HOME", home + "/.local/share"}};
  // clang-format on

  // Drags everything in `folder` from its pcmanfm window onto the client;
  // the file manager's process id, or -1 when it showed no icons. It is left
  // running, as the drop's source, until the caller has seen the outcome.
  auto drag_folder = [&](const std::string& folder, const std::string& name) -> pid_t {
    pid_t manager = session.start_program({pcmanfm, folder}, "pcmanfm-" + name, env);
    std::vector<Box> view;
    bool shown = poll_until([&] { return (view = session.windows_named(name)).size() == 1; },
                            std::chrono::seconds(30));
    // The first icon of the folder view, the same place on every start; it
    // is laid out once that part of the view shows more than one colour and
    // stays the same between two looks.
    int x = view.empty() ? 0 : view[0].x + 205, y = view.empty() ? 0 : view[0].y + 96;
    Shot last;
    bool laid_out = shown && poll_until(
                                 [&] {
                                   Shot now = session.grab({x - 16, y - 16, 32, 32});
                                   bool drawn =
                                       std::any_of(now.pels.begin(), now.pels.end(),
                                                   [&](uint32_t p) { return p != now.pels[0]; });
                                   bool steady = drawn && now == last;
                                   last = now;
                                   return steady;
                                 },
                                 std::chrono::seconds(30));
    if (!laid_out) {
      kill(manager, SIGTERM);
      session.wait_program(manager, std::chrono::seconds(5));
      return -1;
    }
    std::string ix = std::to_string(x), iy = std::to_string(y);
    std::string tx = std::to_string(client.x + client.w / 2),
                ty = std::to_string(client.y + client.h / 3);
    session.xdotool({"mousemove", ix, iy, "click", "1", "sleep", "0.2", "key", "ctrl+a"});
    session.xdotool({"mousemove",
                     ix,
                     iy,
                     "mousedown",
                     "1",
                     "sleep",
                     "0.1",
                     "mousemove",
                     std::to_string(x + 10),
                     std::to_string(y + 10),
                     "sleep",
                     "0.1",
                     "mousemove",
                     std::to_string((x + client.x) / 2),
                     std::to_string((y + client.y) / 2),
                     "sleep",
                     "0.2",
                     "mousemove",
                     tx,
                     ty,
                     "sleep",
                     "0.3",
                     "mousemove",
                     std::to_string(client.x + client.w / 2 + 2),
                     ty,
                     "sleep",
                     "0.3",
                     "mouseup",
                     "1"});
    return manager;
  };
  auto end_manager = [&](pid_t manager) {
    kill(manager, SIGTERM);
    session.wait_program(manager, std::chrono::seconds(5));
  };

  pid_t manager = drag_folder(two, "two");
  ASSERT_GT(manager, 0) << "pcmanfm showed no icons";
  sleep_to_mid_second();
  sleep_to_mid_second();
  EXPECT_TRUE(shows_dial(session.grab(client), client, dial)) << "two files were dropped";
  end_manager(manager);

  manager = drag_folder(one, "one");
  ASSERT_GT(manager, 0) << "pcmanfm showed no icons";
  EXPECT_TRUE(wait_for_dial(client, other)) << "pcmanfm's drop of one bitmap was not taken";
  end_manager(manager);
  if (HasFailure()) keep(session.grab_screen(), "pcmanfm");
}

INSTANTIATE_TEST_SUITE_P(Wm, Drag_and_drop, ::testing::ValuesIn(all_managers()), wm_test_name);
INSTANTIATE_TEST_SUITE_P(Lean, Drag_and_drop, ::testing::ValuesIn(lean_managers()), wm_test_name);

}  // namespace
}  // namespace vorn_e2e
