// Where the clock comes up when its stored place cannot be seen, how a dial
// larger than the screen is shown at the first start, and what sizes other
// programs can leave it at: the window is always on a monitor, of a size that
// can be seen and used, and what is stored on close is where it really was;
// and where it goes when the monitors change under it.
#include <climits>
#include <memory>

#include <gtest/gtest.h>

#include "program_fixture.h"

namespace {

using test::settings_bytes;

// The frame reaches 4 pels beyond the client on three sides and 26 at the
// top (border and title bar).
constexpr LONG kSide = 4, kTop = 26;

using On_screen = test::Program_test;

std::string describe(const RECTL& r) {
  std::string text = "(";
  text += std::to_string(r.xLeft) + "," + std::to_string(r.yBottom) + ")-(";
  text += std::to_string(r.xRight) + "," + std::to_string(r.yTop) + ")";
  return text;
}

bool same(const RECTL& a, const RECTL& b) {
  return a.xLeft == b.xLeft && a.yBottom == b.yBottom && a.xRight == b.xRight && a.yTop == b.yTop;
}

struct Stored_case {
  const char* name;
  std::vector<pm::Rect> monitors;  // none: the desktop (1920 x 1080) is one
  RECTL stored;
  unsigned char titlebar;
  RECTL shown;
};

// Two monitors side by side with their tops level, as X lays out a 1024 x 768
// beside a 1920 x 1080 (896 wide here): below the left one lies desktop that
// no monitor shows.
const std::vector<pm::Rect> kTwo = {{0, 312, 1024, 1080}, {1024, 0, 1920, 1080}};
const std::vector<pm::Rect> kLeftOnly = {{0, 312, 1024, 1080}};

const Stored_case kStored[] = {
    {"wholly visible", {}, {100, 100, 260, 220}, 1, {100, 100, 260, 220}},
    {"at the top without title bar", {}, {100, 956, 260, 1076}, 0, {100, 956, 260, 1076}},
    {"at the top with its title bar above the screen",
     {},
     {100, 956, 260, 1076},
     1,
     {100, 1080 - kTop - 120, 260, 1080 - kTop}},
    {"closed on a 3840 x 2160 screen",
     {},
     {3000, 1500, 3160, 1620},
     1,
     {1920 - kSide - 160, 1080 - kTop - 120, 1920 - kSide, 1080 - kTop}},
    {"partly off the left edge", {}, {-100, 200, 60, 320}, 1, {kSide, 200, kSide + 160, 320}},
    {"of zero size", {}, {500, 500, 500, 500}, 1, {500, 500, 660, 620}},
    {"of negative size", {}, {700, 600, 600, 500}, 1, {700, 600, 860, 720}},
    {"of absurd numbers",
     {},
     {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
     1,
     {kSide, kSide, kSide + 160, kSide + 120}},
    {"larger than any screen", {}, {10, 10, 100010, 100010}, 1, {10, 10, 170, 130}},
    {"on the second monitor", kTwo, {1200, 100, 1360, 220}, 1, {1200, 100, 1360, 220}},
    {"across both monitors, shown whole", kTwo, {950, 500, 1110, 620}, 1, {950, 500, 1110, 620}},
    {"across both monitors, its left foot where none shows",
     kTwo,
     {950, 250, 1110, 370},
     1,
     {1024 + kSide, 250, 1024 + kSide + 160, 370}},
    {"below the first monitor, where none shows",
     kTwo,
     {100, 50, 260, 170},
     1,
     {100, 312 + kSide, 260, 312 + kSide + 120}},
    {"on a monitor since unplugged",
     kLeftOnly,
     {1200, 100, 1360, 220},
     1,
     {1024 - kSide - 160, 312 + kSide, 1024 - kSide, 312 + kSide + 120}},
};

TEST_F(On_screen, StoredPlacesAreUsedWhenSeenAndBroughtOntoTheNearestMonitorWhenNot) {
  for (const Stored_case& c : kStored) {
    SCOPED_TRACE(c.name);
    display->set_monitors(c.monitors);
    const RECTL& s = c.stored;
    store("dial.bmp", settings_bytes(s.xLeft, s.yBottom, s.xRight, s.yTop, 1, c.titlebar));
    auto clock = start(make_bmp("dial.bmp", 160, 120, 0x336699));
    RECTL shown = client_rect(*clock);
    EXPECT_TRUE(same(shown, c.shown)) << describe(shown) << ", not " << describe(c.shown);
    EXPECT_EQ(clock->show_titlebar, c.titlebar);
    close(*clock);
    // What is stored is where it really was.
    EXPECT_EQ(record("dial.bmp"),
              settings_bytes(shown.xLeft, shown.yBottom, shown.xRight, shown.yTop, 1, c.titlebar));
  }
}

// The monitors changing under a running clock (one unplugged, the screen
// made smaller), told by the display: a clock that they no longer show
// whole comes onto the nearest one, moved no further than it must be.
struct Change_case {
  const char* name;
  std::vector<pm::Rect> before, after;
  RECTL stored, shown;
};

const Change_case kChanges[] = {
    {"its monitor unplugged", kTwo, kLeftOnly, {1200, 500, 1400, 650}, {820, 500, 1020, 650}},
    {"another monitor unplugged", kTwo, kLeftOnly, {300, 500, 500, 650}, {300, 500, 500, 650}},
    {"across both, one unplugged", kTwo, kLeftOnly, {900, 500, 1100, 650}, {820, 500, 1020, 650}},
    {"the screen made smaller",
     {},
     {{0, 0, 1280, 800}},
     {1500, 900, 1700, 1050},
     {1076, 624, 1276, 774}},
    {"a monitor smaller than the clock",
     {},
     {{0, 0, 640, 480}},
     {100, 100, 1100, 800},
     {kSide, kSide, 640 - kSide, 480 - kTop}},
};

TEST_F(On_screen, MonitorsChangingUnderTheClockBringItOntoTheNearestOne) {
  for (const Change_case& c : kChanges) {
    SCOPED_TRACE(c.name);
    display->set_monitors(c.before);
    const RECTL& s = c.stored;
    store("dial.bmp", settings_bytes(s.xLeft, s.yBottom, s.xRight, s.yTop, 1, 1));
    auto clock = start(make_bmp("dial.bmp", 160, 120, 0x336699));
    ASSERT_TRUE(same(client_rect(*clock), c.stored)) << describe(client_rect(*clock));
    display->set_monitors(c.after);
    display->inject([](pm::Input_sink& sink) { sink.monitors_changed(); });
    run_pending();
    RECTL shown = client_rect(*clock);
    EXPECT_TRUE(same(shown, c.shown)) << describe(shown) << ", not " << describe(c.shown);
    close(*clock);
    EXPECT_EQ(record("dial.bmp"),
              settings_bytes(shown.xLeft, shown.yBottom, shown.xRight, shown.yTop, 1, 1));
  }
}

struct First_case {
  const char* name;
  int width, height;
  RECTL shown;
};

// The desktop leaves 1912 x 1050 pels for a client.
const First_case kFirst[] = {
    {"fits at 50, 50", 300, 200, {50, 50, 350, 250}},
    {"fits the screen, not at 50, 50", 1900, 300, {1920 - kSide - 1900, 50, 1920 - kSide, 350}},
    {"wider than the screen", 3000, 1000, {kSide, 50, kSide + 1912, 50 + 637}},
    {"taller than the screen", 800, 2100, {50, kSide, 50 + 400, kSide + 1050}},
    {"one pel wide and 100000 tall", 1, 100000, {50, kSide, 51, kSide + 1050}},
    {"100000 wide and one pel tall", 100000, 1, {kSide, 50, kSide + 1912, 51}},
};

TEST_F(On_screen, FirstStartScalesADialLargerThanTheScreenDownToFitKeepingItsAspect) {
  int n = 0;
  for (const First_case& c : kFirst) {
    SCOPED_TRACE(c.name);
    // A name of its own each time: no record is stored for it yet.
    auto clock = start(make_bmp("big" + std::to_string(n++) + ".bmp", c.width, c.height, 0x203040));
    ASSERT_NE(clock->bitmap, 0u);
    RECTL shown = client_rect(*clock);
    EXPECT_TRUE(same(shown, c.shown)) << describe(shown) << ", not " << describe(c.shown);
    SWP frame;
    WinQueryWindowPos(clock->frame, &frame);
    EXPECT_GE(frame.x, 0);
    EXPECT_GE(frame.y, 0);
    EXPECT_LE(frame.x + frame.cx, 1920) << "the whole frame, title bar and all, is on the screen";
    EXPECT_LE(frame.y + frame.cy, 1080);
    close(*clock);
  }
}

struct Resize_case {
  const char* name;
  pm::Rect asked;  // where another program puts the frame
  int32_t min_w, min_h, max_w, max_h;
};

TEST_F(On_screen, FramesResizedByOthersStayUsableAndBounded) {
  // A frame with all its controls keeps room for the three buttons and a
  // title to drag it by: 118 x 52 pels. No side is longer than the desktop's
  // or 4096 pels, whichever is more.
  const Resize_case cases[] = {
      {"one pel", {300, 300, 301, 301}, 118, 52, 118, 52},
      {"nothing", {300, 300, 300, 300}, 118, 52, 118, 52},
      {"inside out", {300, 300, 200, 250}, 118, 52, 118, 52},
      {"narrow and tall", {300, 300, 305, 900}, 118, 600, 118, 600},
      {"huge", {0, 0, 100000, 100000}, 4096, 4096, 4096, 4096},
      {"wide as X can be", {0, 0, 32767, 10}, 4096, 52, 4096, 52},
  };
  for (const Resize_case& c : cases) {
    SCOPED_TRACE(c.name);
    auto clock = start(make_bmp("dial.bmp", 160, 120, 0x336699));
    run_for(100);
    pm::Window* w = pm::find_window(clock->frame);
    ASSERT_TRUE(w && w->native);
    pm::Native native = w->native;
    display->inject([&](pm::Input_sink& s) { s.configured(native, c.asked); });
    run_for(100);
    SWP frame;
    WinQueryWindowPos(clock->frame, &frame);
    EXPECT_GE(frame.cx, c.min_w);
    EXPECT_GE(frame.cy, c.min_h);
    EXPECT_LE(frame.cx, c.max_w);
    EXPECT_LE(frame.cy, c.max_h);
    EXPECT_EQ(frame.x, c.asked.x0);
    EXPECT_EQ(frame.y + frame.cy, c.asked.y1) << "the top-left corner stays, as X keeps it";
    // The display shows what PM holds.
    const pm::Headless_driver::Native_window* n = display->native(native);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->rect, (pm::Rect{frame.x, frame.y, frame.x + frame.cx, frame.y + frame.cy}));
    RECTL client = client_rect(*clock);
    close(*clock);
    EXPECT_GT(client.xRight - client.xLeft, 0);
    EXPECT_GT(client.yTop - client.yBottom, 0);
    EXPECT_EQ(record("dial.bmp"),
              settings_bytes(client.xLeft, client.yBottom, client.xRight, client.yTop, 1, 1));
  }
}

TEST_F(On_screen, ASmallDialKeepsItsOwnSizeAndOthersCannotShrinkItFurther) {
  auto clock = start(make_bmp("tiny.bmp", 20, 20, 0x336699));
  run_for(100);
  RECTL client = client_rect(*clock);
  EXPECT_TRUE(same(client, RECTL{50, 50, 70, 70})) << describe(client);
  pm::Native native = pm::find_window(clock->frame)->native;
  display->inject([&](pm::Input_sink& s) { s.configured(native, {46, 46, 47, 47}); });
  run_for(100);
  SWP frame;
  WinQueryWindowPos(clock->frame, &frame);
  EXPECT_EQ(frame.cx, 28);
  EXPECT_EQ(frame.cy, 50);
}

}  // namespace
