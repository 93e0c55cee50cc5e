// A place the user had, whatever the window manager does: the frame held
// at a place of the manager's own (full screen, maximised one way, a tile)
// or kept maximised when the clock asked for its restore is never stored as
// the dial's place, and the frame lays itself out for the size it really has.
#include <functional>

#include <gtest/gtest.h>

#include "program_fixture.h"

namespace {

using pm::Rect;
using test::settings_bytes;

constexpr LONG kSide = 4, kTop = 26;  // border; border and title bar

class Held_place : public test::Program_test {
 protected:
  void SetUp() override {
    Program_test::SetUp();
    display->set_work_area(work);
  }
  // The clock on a 160 x 120 dial whose record puts the client at `normal`.
  std::unique_ptr<Clock_window> start_at_normal(unsigned char titlebar = 1) {
    store("dial.bmp", settings_bytes(normal.x0, normal.y0, normal.x1, normal.y1, 1, titlebar));
    auto c = start(make_bmp("dial.bmp", 160, 120, 0x336699));
    run_for(100);
    native = pm::find_window(c->frame)->native;
    return c;
  }
  void tell(bool maximized, bool held) {
    display->inject(
        [=, this](pm::Input_sink& s) { s.state_changed(native, maximized, false, held); });
  }
  void configure(const Rect& r) {
    display->inject([=, this](pm::Input_sink& s) { s.configured(native, r); });
  }
  std::string normal_record(unsigned char titlebar = 1) {
    return settings_bytes(normal.x0, normal.y0, normal.x1, normal.y1, 1, titlebar);
  }

  const Rect work{0, 26, 1920, 1080};     // a panel along the bottom
  const Rect normal{300, 200, 460, 320};  // the client
  const Rect frame{normal.x0 - kSide, normal.y0 - kSide, normal.x1 + kSide, normal.y1 + kTop};
  pm::Native native = 0;
};

TEST_F(Held_place, ClosingWhileTheManagerHoldsTheFrameStoresTheNormalPlace) {
  const Rect screen{0, 0, 1920, 1080};
  struct Case {
    const char* what;
    std::function<void()> hold;
  } cases[] = {
      // Managers tell the state before their move or after it.
      {"full screen, state first", [&] { tell(false, true), configure(screen); }},
      {"full screen, size first", [&] { configure(screen), tell(false, true); }},
      {"maximised only vertically",
       [&] {
         configure({frame.x0, work.y0, frame.x1, work.y1});
         tell(false, true);
       }},
      {"maximised only horizontally",
       [&] {
         tell(false, true), configure({0, frame.y0, 1920, frame.y1});
       }},
      {"a tile",
       [&] {
         tell(false, true), configure({0, 26, 960, 1080});
       }},
      {"full screen over maximised (awesome)", [&] { tell(true, true), configure(screen); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto clock = start_at_normal();
    c.hold();
    run_for(100);
    RECTL held = client_rect(*clock);
    EXPECT_NE((Rect{held.xLeft, held.yBottom, held.xRight, held.yTop}), normal)
        << "the frame did not take the manager's place";
    close(*clock);
    EXPECT_EQ(record("dial.bmp"), normal_record());
  }
}

TEST_F(Held_place, ARestoreTheManagerIgnoredLeavesTheFrameMaximised) {
  auto clock = start_at_normal();
  WinSendMsg(clock->frame, WM_SYSCOMMAND, MPFROMSHORT(SC_MAXIMIZE), 0);
  run_for(100);
  WinSendMsg(clock->frame, WM_SYSCOMMAND, MPFROMSHORT(SC_RESTORE), 0);
  // The manager keeps it maximised and says so, answering the restore's
  // place with its own.
  tell(true, false);
  configure(work);
  run_for(100);
  EXPECT_TRUE(WinQueryWindowULong(clock->frame, QWL_STYLE) & WS_MAXIMIZED);
  close(*clock);
  EXPECT_EQ(record("dial.bmp"), normal_record());
}

TEST_F(Held_place, InATileTheTitleBarGoesAroundTheSameClientAndTheTileIsLaidOut) {
  const Rect tile{0, 26, 960, 1080};
  auto clock = start_at_normal();
  tell(false, true);
  configure(tile);
  run_for(100);
  // Hidden in the tile: the manager refuses the smaller frame and keeps
  // the tile, which the client then fills inside the border.
  choose_from_menu(*clock, IDM_TITLEBAR);
  configure(tile);
  run_for(100);
  SWP swp;
  WinQueryWindowPos(clock->frame, &swp);
  EXPECT_EQ((Rect{swp.x, swp.y, swp.x + swp.cx, swp.y + swp.cy}), tile);
  RECTL client = client_rect(*clock);
  EXPECT_EQ((Rect{client.xLeft, client.yBottom, client.xRight, client.yTop}),
            (Rect{tile.x0 + kSide, tile.y0 + kSide, tile.x1 - kSide, tile.y1 - kSide}));
  SWP c;
  WinQueryWindowPos(clock->client, &c);
  EXPECT_EQ(c.cx, tile.width() - 2 * kSide) << "the client is laid out for the tile";
  EXPECT_EQ(c.cy, tile.height() - 2 * kSide);
  close(*clock);
  EXPECT_EQ(record("dial.bmp"), normal_record(0)) << "the same client, without its title bar";
}

TEST_F(Held_place, OnceTheManagerLetsGoTheUsersMovesAreStoredAgain) {
  auto clock = start_at_normal();
  tell(false, true);
  configure({0, 26, 960, 1080});
  run_for(100);
  // Floated: the manager gives the frame back its size, then the user
  // moves it.
  configure(frame);
  tell(false, false);
  configure(frame.moved(100, -50));
  run_for(100);
  close(*clock);
  Rect moved = normal.moved(100, -50);
  EXPECT_EQ(record("dial.bmp"), settings_bytes(moved.x0, moved.y0, moved.x1, moved.y1, 1, 1));
}

}  // namespace
