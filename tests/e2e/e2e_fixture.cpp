/*
 * Runs the clock through one test at a time: SetUp skips or starts a session, start_clock launches
 * the program and blocks until its dial is seen, and the menu steps act on it with synthetic mouse
 * and keyboard input. Pictures come from the session, and read_face and shows_dial judge them
 * through screen_colour. start_clock must come before the reading steps on screens whose pixels
 * are not plain colours, since it fills screen_colour. TearDown drops that state and keeps the
 * scratch folder if the test failed.
 */
#include "e2e_fixture.h"

#include <chrono>
#include <cstdlib>
#include <thread>
#include <unordered_map>

namespace vorn_e2e {

namespace {

// What a manager of the lean table runs of the suites instantiated for it
// with the prefix "Lean": a stored place comes back and closing stores it,
// and a drop.
const char* const kLeanCases[] = {"SixRestartsComeBackExactlyWithTheTitleBarShownAndHidden",
                                  "OneBitmapFileIsTakenAndBecomesTheDial"};

// GoogleTest names an instantiated suite "prefix/suite" and a case "case/parameter", so both
// checks compare only the start of the name. Under the prefix Lean, a case not listed in
// kLeanCases gives true; under another prefix the answer is false.
bool left_to_the_full_table() {
  const ::testing::TestInfo* t = ::testing::UnitTest::GetInstance()->current_test_info();
  if (std::string(t->test_suite_name()).rfind("Lean/", 0) != 0) return false;
  for (const char* name : kLeanCases)
    if (std::string(t->name()).rfind(name, 0) == 0) return false;
  return true;
}

}  // namespace

E2e_steps::~E2e_steps() = default;

void E2e_steps::SetUp() {
  if (left_to_the_full_table()) GTEST_SKIP() << "a case of the full table only";
  std::string missing = Session::missing_tools(manager());
  // A missing program skips the test rather than failing it, while a session that will not start
  // is a failure.
  if (!missing.empty()) GTEST_SKIP() << missing;
  std::string why;
  ASSERT_TRUE(session.start(manager(), why, screen())) << why;
  dial_path = session.folder() + "/Dial.BMP";
  ASSERT_TRUE(dial.write(dial_path));
}

void E2e_steps::TearDown() {
  // The stored function calls twin_ and display_, so it goes before them. GoogleTest calls
  // TearDown even after SetUp skipped or failed, hence the check on display_.
  screen_colour = {};
  twin_.reset();
  if (display_) XCloseDisplay(display_);
  display_ = nullptr;
  if (HasFailure()) {
    session.keep_folder();
    std::printf("screenshots and program output kept in %s\n", session.folder().c_str());
  }
}

void E2e_steps::start_clock(const std::string& bitmap, const Box& client, const Test_dial& d) {
  ASSERT_TRUE(session.start_vorn(bitmap));
  // The new program's own frame first: a compositing manager (mutter) may
  // still show the last run's pels on the same place for a moment.
  if (!poll_until([&] { return !session.windows_named(bitmap).empty(); })) {
    keep(session.grab_screen(), "no-frame");
    FAIL() << "no window is named " << bitmap << "\nstderr: " << session.vorn_stderr();
  }
  learn_colours(d);
  // An ASSERT in learn_colours returns from that function only, so its failure has to be looked
  // for here.
  if (HasFatalFailure()) return;
  if (!wait_for_dial(client, d)) {
    keep(session.grab_screen(), "no-dial");
    FAIL() << "the dial did not appear on " << describe(client) << ": "
           << read_face(session.grab(client), client, d, screen_colour).first_problem
           << "\nstderr: " << session.vorn_stderr();
  }
}

// The clock has allocated its colours before its first window is made; a
// driver opened on the same screen now allocates the same shared cells
// and converts colours as the clock does. What the dial's colours (and the
// hands' over them) look like is asked for at once, in one request.
void E2e_steps::learn_colours(const Test_dial& d) {
  // Runs once per test: a second start_clock keeps the first table. Where pixels already are
  // colours, screen_colour stays empty.
  if (screen_colour || session.pixels_are_colours()) return;
  setenv("DISPLAY", session.display().c_str(), 1);
  std::string error;
  twin_ = pm::X11_driver::open(error);
  ASSERT_TRUE(twin_) << error;
  display_ = XOpenDisplay(session.display().c_str());
  ASSERT_NE(display_, nullptr);
  const Colormap map = DefaultColormap(display_, DefaultScreen(display_));
  std::vector<uint32_t> colours = {0x000000, 0xffffff};
  for (int y = 0; y < d.height; ++y)
    for (int x = 0; x < d.width; ++x) {
      colours.push_back(d.colour(x, y));
      // A hand inverts what lies under it: over 0x000060 it shows as 0xffff9f.
      colours.push_back(d.colour(x, y) ^ 0xffffff);
    }
  std::vector<unsigned long> pixels;
  for (uint32_t c : colours) pixels.push_back(twin_->pixel_of(c));
  const std::vector<uint32_t> shown = colours_of_pixels(display_, map, pixels);
  auto known = std::make_shared<std::unordered_map<uint32_t, uint32_t>>();
  // Repeated colours are harmless, as emplace keeps the first entry.
  for (size_t i = 0; i < colours.size(); ++i) known->emplace(colours[i], shown[i]);
  // A colour outside the table is converted on first use and remembered. The map is shared, so
  // copies of this function add to the same one.
  screen_colour = [this, map, known](uint32_t colour) {
    auto it = known->find(colour);
    if (it == known->end())
      it = known->emplace(colour, colours_of_pixels(display_, map, {twin_->pixel_of(colour)})[0])
               .first;
    return it->second;
  };
}

bool E2e_steps::wait_for_dial(const Box& client, const Test_dial& d) {
  return poll_until([&] { return shows_dial(session.grab(client), client, d, screen_colour); });
}

int E2e_steps::second_hand(const Box& client, const Test_dial& d) {
  Face_reading r = read_face(session.grab(client), client, d, screen_colour);
  Hand_geometry g(client.w, client.h);
  return hand_position(r.second_hand, g, g.second_length, 1.5);
}

std::pair<Shot, Shot> E2e_steps::shots_a_second_apart(const Box& client) {
  std::pair<Shot, Shot> out;
  // If the minute turned between the shots, the pair is taken again. After three attempts the last
  // pair is returned as it is.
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

std::optional<Box> E2e_steps::open_menu(const Box& client) {
  int x = client.x + client.w / 4, y = client.y + client.h / 4;
  session.xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "3"});
  std::optional<Box> menu;
  poll_until([&] {
    auto popups = session.viewable_popups();
    // Exactly one popup counts; with none or several the polling goes on.
    if (popups.size() == 1) menu = popups[0];
    return menu.has_value();
  });
  if (!menu) keep(session.grab_screen(), "no-menu");
  return menu;
}

void E2e_steps::choose(int downs) {
  std::vector<std::string> keys{"key", "--delay", "50"};
  for (int i = 0; i < downs; ++i) keys.push_back("Down");
  keys.push_back("Return");
  session.xdotool(keys);
  EXPECT_TRUE(poll_until([&] { return session.viewable_popups().empty(); }))
      << "the menu stays on the screen after a choice";
}

// Three steps down is Close. A menu that stays up is only a non-fatal failure in choose, so the
// exit is still waited for.
std::optional<int> E2e_steps::close_from_menu(const Box& client) {
  if (!open_menu(client)) return std::nullopt;
  choose(3);
  return session.wait_vorn_exit(std::chrono::seconds(10));
}

std::optional<Box> E2e_steps::frame_box(const std::string& bitmap) {
  auto found = session.windows_named(bitmap);
  // Two windows of the same name give nothing, as there is no telling which is meant.
  if (found.size() != 1) return std::nullopt;
  return found[0];
}

std::string E2e_steps::record(int x0, int y0, int x1, int y1, int seconds, int titlebar) {
  std::string r;
  // Each coordinate is four bytes, lowest first: 300 becomes 2c 01 00 00, and -1 becomes ff ff ff
  // ff. With the two toggle bytes the record is 18 bytes long.
  for (int v : {x0, y0, x1, y1})
    for (int i = 0; i < 4; ++i)
      r += static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xff);
  r += static_cast<char>(seconds);
  r += static_cast<char>(titlebar);
  return r;
}

void E2e_steps::keep(const Shot& s, const std::string& name) {
  std::printf("screenshot %s\n", session.save(s, name).c_str());
}

void sleep_to_mid_second() {
  using namespace std::chrono;
  auto now = system_clock::now();
  auto into = duration_cast<milliseconds>(now.time_since_epoch()) % 1000;
  // The wait is between 1 and 1000 ms. At 200 ms into a second it is 1300, cut to 300; at 700 it
  // is 800; at exactly 500 it is a full 1000, so two calls in a row land in different seconds.
  auto wait = milliseconds(1500) - into;
  if (wait > milliseconds(1000)) wait -= milliseconds(1000);
  std::this_thread::sleep_for(wait);
}

Box grown(const Box& b, int n) { return {b.x - n, b.y - n, b.w + 2 * n, b.h + 2 * n}; }

std::string wm_test_name(const ::testing::TestParamInfo<Wm>& info) { return wm_name(info.param); }

}  // namespace vorn_e2e
