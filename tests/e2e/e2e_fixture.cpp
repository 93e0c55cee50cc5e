#include "e2e_fixture.h"

#include <chrono>
#include <thread>

namespace vorn_e2e {

namespace {

// What a manager of the lean table runs of the suites instantiated for it
// with the prefix "Lean": a stored place comes back and closing stores it,
// and a drop.
const char* const kLeanCases[] = {"SixRestartsComeBackExactlyWithTheTitleBarShownAndHidden",
                                  "OneBitmapFileIsTakenAndBecomesTheDial"};

bool left_to_the_full_table() {
  const ::testing::TestInfo* t = ::testing::UnitTest::GetInstance()->current_test_info();
  if (std::string(t->test_suite_name()).rfind("Lean/", 0) != 0) return false;
  for (const char* name : kLeanCases)
    if (std::string(t->name()).rfind(name, 0) == 0) return false;
  return true;
}

}  // namespace

void E2e_test::SetUp() {
  if (left_to_the_full_table()) GTEST_SKIP() << "a case of the full table only";
  std::string missing = Session::missing_tools(GetParam());
  if (!missing.empty()) GTEST_SKIP() << missing;
  std::string why;
  ASSERT_TRUE(session.start(GetParam(), why)) << why;
  dial_path = session.folder() + "/Dial.BMP";
  ASSERT_TRUE(dial.write(dial_path));
}

void E2e_test::TearDown() {
  if (HasFailure()) {
    session.keep_folder();
    std::printf("screenshots and program output kept in %s\n", session.folder().c_str());
  }
}

void E2e_test::start_clock(const std::string& bitmap, const Box& client, const Test_dial& d) {
  ASSERT_TRUE(session.start_vorn(bitmap));
  // The new program's own frame first: a compositing manager (mutter) may
  // still show the last run's pels on the same place for a moment.
  if (!poll_until([&] { return !session.windows_named(bitmap).empty(); })) {
    keep(session.grab_screen(), "no-frame");
    FAIL() << "no window is named " << bitmap << "\nstderr: " << session.vorn_stderr();
  }
  if (!wait_for_dial(client, d)) {
    keep(session.grab_screen(), "no-dial");
    FAIL() << "the dial did not appear on " << describe(client) << ": "
           << read_face(session.grab(client), client, d).first_problem
           << "\nstderr: " << session.vorn_stderr();
  }
}

bool E2e_test::wait_for_dial(const Box& client, const Test_dial& d) {
  return poll_until([&] { return shows_dial(session.grab(client), client, d); });
}

int E2e_test::second_hand(const Box& client, const Test_dial& d) {
  Face_reading r = read_face(session.grab(client), client, d);
  Hand_geometry g(client.w, client.h);
  return hand_position(r.second_hand, g, g.second_length, 1.5);
}

std::pair<Shot, Shot> E2e_test::shots_a_second_apart(const Box& client) {
  std::pair<Shot, Shot> out;
  for (int attempt = 0; attempt < 3; ++attempt) {
    sleep_to_mid_second();
    int minute = hands_now().minute;
    out.first = session.grab(client);
    sleep_to_mid_second();
    out.second = session.grab(client);
    if (hands_now().minute == minute) break;
  }
  return out;
}

std::optional<Box> E2e_test::open_menu(const Box& client) {
  int x = client.x + client.w / 4, y = client.y + client.h / 4;
  session.xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "3"});
  std::optional<Box> menu;
  poll_until([&] {
    auto popups = session.viewable_popups();
    if (popups.size() == 1) menu = popups[0];
    return menu.has_value();
  });
  if (!menu) keep(session.grab_screen(), "no-menu");
  return menu;
}

void E2e_test::choose(int downs) {
  std::vector<std::string> keys{"key", "--delay", "50"};
  for (int i = 0; i < downs; ++i) keys.push_back("Down");
  keys.push_back("Return");
  session.xdotool(keys);
  EXPECT_TRUE(poll_until([&] { return session.viewable_popups().empty(); }))
      << "the menu stays on the screen after a choice";
}

std::optional<int> E2e_test::close_from_menu(const Box& client) {
  if (!open_menu(client)) return std::nullopt;
  choose(3);
  return session.wait_vorn_exit(std::chrono::seconds(10));
}

std::optional<Box> E2e_test::frame_box(const std::string& bitmap) {
  auto found = session.windows_named(bitmap);
  if (found.size() != 1) return std::nullopt;
  return found[0];
}

std::string E2e_test::record(int x0, int y0, int x1, int y1, int seconds, int titlebar) {
  std::string r;
  for (int v : {x0, y0, x1, y1})
    for (int i = 0; i < 4; ++i) r += static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xff);
  r += static_cast<char>(seconds);
  r += static_cast<char>(titlebar);
  return r;
}

void E2e_test::keep(const Shot& s, const std::string& name) {
  std::printf("screenshot %s\n", session.save(s, name).c_str());
}

void sleep_to_mid_second() {
  using namespace std::chrono;
  auto now = system_clock::now();
  auto into = duration_cast<milliseconds>(now.time_since_epoch()) % 1000;
  auto wait = milliseconds(1500) - into;
  if (wait > milliseconds(1000)) wait -= milliseconds(1000);
  std::this_thread::sleep_for(wait);
}

Box grown(const Box& b, int n) { return {b.x - n, b.y - n, b.w + 2 * n, b.h + 2 * n}; }

std::string wm_test_name(const ::testing::TestParamInfo<Wm>& info) { return wm_name(info.param); }

}  // namespace vorn_e2e
