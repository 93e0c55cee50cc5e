// A window reaches the display only with its first complete picture: a
// frame, a frame shown again after it was hidden and repainted, a message
// box and a popup menu are each shown after their paints are done and
// presented, never before, and a menu's grab follows its showing.
#include <memory>
#include <string>
#include <vector>

#include "controls/menu.h"
#include "menu_fixture.h"

namespace test {
namespace {

// What the window layer asked of the display, in order.
struct Call {
  enum Kind { present, show, hide, grab } kind;
  pm::Native native;
  uint32_t centre;  // a present's pel at the middle of the surface
};

class Recording_display : public pm::Headless_driver {
 public:
  Recording_display() : Headless_driver(1920, 1080, kEpochMs) {}
  std::vector<Call> calls;

  void show(pm::Native n, bool visible) override {
    calls.push_back({visible ? Call::show : Call::hide, n, 0});
    Headless_driver::show(n, visible);
  }
  void present(pm::Native n, const pm::Surface& s, const std::vector<pm::Rect>& damage) override {
    calls.push_back({Call::present, n, s.pel(s.width() / 2, s.height() / 2)});
    Headless_driver::present(n, s, damage);
  }
  void grab(pm::Native n, bool on) override {
    if (on) calls.push_back({Call::grab, n, 0});
  }
};

// The client fills itself with the colour it is told.
LONG client_colour = CLR_RED;

MRESULT EXPENTRY filling_proc(HWND h, ULONG m, MPARAM a, MPARAM b) {
  if (m == WM_PAINT) {
    RECTL r;
    HPS ps = WinBeginPaint(h, NULLHANDLE, &r);
    WinQueryWindowRect(h, &r);
    WinFillRect(ps, &r, client_colour);
    WinEndPaint(ps);
    return 0;
  }
  return WinDefWindowProc(h, m, a, b);
}

class First_picture : public ::testing::Test {
 protected:
  void SetUp() override {
    auto d = std::make_unique<Recording_display>();
    display = d.get();
    pm::set_driver(std::move(d));
    hab = WinInitialize(0);
    hmq = WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, "filling", filling_proc, CS_SIZEREDRAW, 0);
    client_colour = CLR_RED;
  }
  void TearDown() override {
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
  }
  void run_pending() { pm::pump_until(pm::now_ms()); }

  // A frame with only a border around the filling client, so that the
  // middle of its surface is the client's.
  HWND make_frame(ULONG style, HWND* client) {
    ULONG flags = FCF_SIZEBORDER;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, style, &flags, "filling", "", 0, 0, 0, client);
    WinSetWindowPos(frame, 0, 100, 100, 300, 200, SWP_MOVE | SWP_SIZE);
    return frame;
  }
  static pm::Native native_of(HWND hwnd) {
    pm::Window* w = pm::find_window(hwnd);
    return w ? w->native : 0;
  }
  // The calls for `n` from the `from`th on.
  std::vector<Call> calls_of(pm::Native n, size_t from = 0) const {
    std::vector<Call> out;
    for (size_t i = from; i < display->calls.size(); ++i)
      if (display->calls[i].native == n) out.push_back(display->calls[i]);
    return out;
  }
  // Shown once, after at least one present, every present before it
  // carrying `painted` at the middle when that is given.
  static void expect_shown_with_picture(const std::vector<Call>& calls, const uint32_t* painted) {
    size_t shows = 0, presents_before = 0;
    for (const Call& c : calls) {
      if (c.kind == Call::show) ++shows;
      if (c.kind != Call::present || shows > 0) continue;
      ++presents_before;
      if (painted) {
        EXPECT_EQ(c.centre, *painted) << "a present before the paint was done";
      }
    }
    EXPECT_EQ(shows, 1u);
    EXPECT_GT(presents_before, 0u) << "shown without its pels";
  }

  Recording_display* display = nullptr;
  HAB hab = 0;
  HMQ hmq = 0;
};

const uint32_t red = 0xff0000, blue = 0x0000ff;

TEST_F(First_picture, AFrameIsShownWithItsPaintedPicture) {
  struct Case {
    const char* name;
    ULONG style;  // WS_VISIBLE at the creation, or shown afterwards
  };
  const Case cases[] = {{"created visible", WS_VISIBLE}, {"shown later", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    display->calls.clear();
    HWND client = 0;
    HWND frame = make_frame(c.style, &client);
    if (!c.style) WinShowWindow(frame, TRUE);
    const pm::Native n = native_of(frame);
    ASSERT_NE(n, 0u);
    EXPECT_TRUE(calls_of(n).empty()) << "the display was called before the paint";
    EXPECT_FALSE(display->native(n)->visible);
    run_pending();
    expect_shown_with_picture(calls_of(n), &red);
    EXPECT_TRUE(display->native(n)->visible);
    EXPECT_EQ(display->native(n)->pels.pel(150, 100), red);
    WinDestroyWindow(frame);
  }
}

TEST_F(First_picture, AFrameShownAgainComesWithItsNewPicture) {
  HWND client = 0;
  HWND frame = make_frame(WS_VISIBLE, &client);
  run_pending();
  const pm::Native n = native_of(frame);
  WinShowWindow(frame, FALSE);
  run_pending();
  EXPECT_FALSE(display->native(n)->visible);
  // Repainted in another colour on its way back to the screen.
  client_colour = CLR_BLUE;
  WinInvalidateRect(client, nullptr, FALSE);
  const size_t from = display->calls.size();
  WinShowWindow(frame, TRUE);
  run_pending();
  expect_shown_with_picture(calls_of(n, from), &blue);
  EXPECT_EQ(display->native(n)->pels.pel(150, 100), blue);
  // Hidden before the loop ran: the display never showed it.
  const size_t again = display->calls.size();
  WinShowWindow(frame, FALSE);
  WinShowWindow(frame, TRUE);
  WinShowWindow(frame, FALSE);
  run_pending();
  for (const Call& c : calls_of(n, again)) EXPECT_NE(c.kind, Call::show);
  EXPECT_FALSE(display->native(n)->visible);
  WinDestroyWindow(frame);
}

TEST_F(First_picture, AMessageBoxIsShownWithItsPaintedPicture) {
  HWND client = 0;
  HWND frame = make_frame(WS_VISIBLE, &client);
  run_pending();
  const size_t from = display->calls.size();
  pm::Native box = 0;
  pm::Surface painted;
  display->schedule(pm::now_ms() + 100, [&](pm::Input_sink& s) {
    HWND h = WinQueryFocus(HWND_DESKTOP);
    box = native_of(h);
    // What the box shows is what painting all of it again gives.
    painted = *pm::find_window(h)->surface;
    s.key({true, VK_ESC, 0, 0});
    s.key({false, VK_ESC, 0, 0});
  });
  WinMessageBox(HWND_DESKTOP, client, "Can't open 'x.bmp'.", "Vorn.exe", 0, MB_OK | MB_ERROR);
  ASSERT_NE(box, 0u);
  ASSERT_NE(box, native_of(frame));
  const std::vector<Call> calls = calls_of(box, from);
  expect_shown_with_picture(calls, nullptr);
  ASSERT_FALSE(calls.empty());
  const uint32_t centre = painted.pel(painted.width() / 2, painted.height() / 2);
  for (const Call& c : calls)
    if (c.kind == Call::present) {
      EXPECT_EQ(c.centre, centre);
    }
  WinDestroyWindow(frame);
}

// A menu's grab needs it on the display: asked for before the menu was
// shown there, it is taken right after the showing.
TEST_F(First_picture, AMenuIsShownPaintedThenGrabs) {
  HWND client = 0;
  HWND frame = make_frame(WS_VISIBLE, &client);
  run_pending();
  HWND menu = WinLoadMenu(client, NULLHANDLE, kPopupMenu);
  ASSERT_NE(menu, 0u);
  const size_t from = display->calls.size();
  ASSERT_TRUE(WinPopupMenu(HWND_DESKTOP, client, menu, 150, 150, 0, 0x2C6));
  const pm::Native n = native_of(menu);
  ASSERT_NE(n, 0u);
  EXPECT_TRUE(calls_of(n, from).empty()) << "the display was called before the paint";
  run_pending();
  const std::vector<Call> calls = calls_of(n, from);
  expect_shown_with_picture(calls, nullptr);
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back().kind, Call::grab);
  // The menu's pels as painted: the same as a repaint of all of it gives.
  const pm::Surface shown = display->native(n)->pels;
  WinInvalidateRect(menu, nullptr, TRUE);
  run_pending();
  EXPECT_EQ(shown.pels(), display->native(n)->pels.pels());
  WinSendMsg(menu, WM_CHAR, MPFROMSH2CH(KC_VIRTUALKEY, 1, 0), MPFROM2SHORT(0, VK_ESC));
  run_pending();
  WinDestroyWindow(frame);
}

}  // namespace
}  // namespace test
