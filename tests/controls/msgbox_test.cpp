// Message boxes: how they are dismissed and what they answer, that the rest
// of the program keeps running meanwhile, and how they look. A box is modal,
// so what a user does while it is up is scheduled on the virtual clock
// before WinMessageBox is called.
#include <functional>
#include <string>
#include <vector>

#include "msg_log.h"
#include "pm_fixture.h"
#include "win/placement.h"
#include "win/queue.h"
#include "win/window.h"

namespace test {
namespace {

constexpr ULONG kProgramStyle = MB_OK | MB_ERROR | MB_MOVEABLE;  // 0x4040

class Msgbox : public Pm_test {
 protected:
  void SetUp() override {
    Pm_test::SetUp();
    message_log().clear();
    WinRegisterClass(hab, "msgbox-test-window", logging_proc, 0, 0);
    other = WinCreateWindow(HWND_DESKTOP, "msgbox-test-window", "other", WS_VISIBLE, 100, 100, 200,
                            150, 0, HWND_TOP, 1, nullptr, nullptr);
  }

  // Runs `what` once `after_ms` of virtual time have passed.
  void at(int64_t after_ms, std::function<void(pm::Input_sink&)> what) {
    display->schedule(pm::now_ms() + after_ms, std::move(what));
  }

  // The message box that is up: it holds the keyboard.
  static HWND box() {
    HWND h = WinQueryFocus(HWND_DESKTOP);
    pm::Window* w = pm::find_window(h);
    return w && w->cls->name == "#msgbox" ? h : 0;
  }
  static pm::Rect rect_of(HWND h) {
    SWP swp;
    WinQueryWindowPos(h, &swp);
    return {swp.x, swp.y, swp.x + swp.cx, swp.y + swp.cy};
  }

  static void press(pm::Input_sink& s, USHORT vk, ULONG chr = 0) {
    s.key({true, vk, chr, 0});
    s.key({false, vk, chr, 0});
  }
  static void click_button(pm::Input_sink& s, USHORT id) {
    HWND b = WinWindowFromID(box(), id);
    ASSERT_NE(b, 0u) << "no button " << id;
    pm::Rect r = rect_of(b);
    POINTL p{(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
    WinMapWindowPoints(box(), HWND_DESKTOP, &p, 1);
    s.pointer_motion(p.x, p.y);
    s.pointer_button(p.x, p.y, 1, true);
    s.pointer_button(p.x, p.y, 1, false);
  }

  // The size of the box showing `text`, dismissed with Return.
  pm::Rect box_size_for(const std::string& text) {
    pm::Rect seen;
    at(100, [&](pm::Input_sink& s) {
      seen = rect_of(box());
      press(s, VK_NEWLINE, '\r');
    });
    EXPECT_EQ(WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, text.c_str(), "Vorn.exe", 0, kProgramStyle),
              static_cast<ULONG>(MBID_OK));
    return seen;
  }

  HWND other = 0;
};

TEST_F(Msgbox, DismissedByKeysAndButtonsWhileATimerKeepsTicking) {
  WinStartTimer(hab, other, 7, 1000);
  struct Case {
    const char* name;
    ULONG style;
    std::function<void(pm::Input_sink&)> act;
    ULONG result;
  };
  const Case cases[] = {
      {"Return", kProgramStyle, [](pm::Input_sink& s) { press(s, VK_NEWLINE, '\r'); }, MBID_OK},
      {"Enter", kProgramStyle, [](pm::Input_sink& s) { press(s, VK_ENTER); }, MBID_OK},
      {"Space", kProgramStyle, [](pm::Input_sink& s) { press(s, VK_SPACE, ' '); }, MBID_OK},
      {"Escape", kProgramStyle, [](pm::Input_sink& s) { press(s, VK_ESC); }, MBID_OK},
      {"click OK", kProgramStyle, [](pm::Input_sink& s) { click_button(s, MBID_OK); }, MBID_OK},
      {"Escape cancels", MB_OKCANCEL, [](pm::Input_sink& s) { press(s, VK_ESC); }, MBID_CANCEL},
      {"Return is OK", MB_OKCANCEL, [](pm::Input_sink& s) { press(s, VK_NEWLINE, '\r'); }, MBID_OK},
      {"Tab, Return", MB_OKCANCEL,
       [](pm::Input_sink& s) {
         press(s, VK_TAB);
         press(s, VK_NEWLINE, '\r');
       },
       MBID_CANCEL},
      {"Escape, no Cancel", MB_YESNO, [](pm::Input_sink& s) { press(s, VK_ESC); }, MBID_YES},
      {"click No", MB_YESNO, [](pm::Input_sink& s) { click_button(s, MBID_NO); }, MBID_NO},
      {"click Ignore", MB_ABORTRETRYIGNORE, [](pm::Input_sink& s) { click_button(s, MBID_IGNORE); },
       MBID_IGNORE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    message_log().clear();
    at(3500, c.act);
    EXPECT_EQ(
        WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Can't open 'dial.bmp'.", "Vorn.exe", 0, c.style),
        c.result);
    EXPECT_GE(messages_of(other, {WM_TIMER}).size(), 2u);
    EXPECT_EQ(box(), 0u);
  }
}

TEST_F(Msgbox, QuitWhileUpEndsItWithAnErrorAndLeavesTheQuitForTheLoop) {
  at(500, [](pm::Input_sink&) { WinPostMsg(0, WM_QUIT, 0, 0); });
  EXPECT_EQ(WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "text", "caption", 0, kProgramStyle),
            static_cast<ULONG>(MBID_ERROR));
  EXPECT_EQ(box(), 0u);
  QMSG q;
  ASSERT_TRUE(WinPeekMsg(hab, &q, 0, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(q.msg, static_cast<ULONG>(WM_QUIT));
}

TEST_F(Msgbox, LongTextWrapsIntoLinesOfBoundedWidth) {
  pm::Rect one = box_size_for("Can't open 'dial.bmp'.");
  std::string words;
  for (int i = 0; i < 60; ++i) words += "word" + std::to_string(i) + " ";
  pm::Rect many = box_size_for(words);
  EXPECT_GT(many.height(), one.height() + 40);
  EXPECT_LE(many.width(), 480);
  // A single word far wider than a line is broken too.
  pm::Rect word = box_size_for("'/" + std::string(300, 'x') + ".bmp'");
  EXPECT_GT(word.height(), one.height() + 20);
  EXPECT_LE(word.width(), 480);
}

TEST_F(Msgbox, AnyBytesOfAnyLengthStayOnTheDesktop) {
  std::string junk;
  // Every byte value but the terminator, in no particular order.
  for (int i = 0; i < 200000; ++i) junk += static_cast<char>(i * 37 % 255 + 1);
  pm::Rect r = box_size_for(junk);
  EXPECT_GE(r.x0, 0);
  EXPECT_GE(r.y0, 0);
  EXPECT_LE(r.x1, 1920);
  EXPECT_LE(r.y1, 1080);
  // No text, no caption, a stale owner and a choice of buttons that does
  // not exist: a box with OK all the same.
  at(100, [](pm::Input_sink& s) { press(s, VK_ESC); });
  EXPECT_EQ(WinMessageBox(HWND_DESKTOP, 0x5555, nullptr, nullptr, 0, 0x0fff),
            static_cast<ULONG>(MBID_OK));
}

TEST_F(Msgbox, CentredRaisedAndFocusedOverItsOwner) {
  WinSetFocus(HWND_DESKTOP, other);
  struct Seen {
    pm::Rect rect;
    pm::Native_kind kind{};
    bool transient = false;
    bool on_top = false;
  };
  auto look = [this](HWND owner, Seen& seen) {
    at(100, [&seen](pm::Input_sink& s) {
      HWND b = box();
      ASSERT_NE(b, 0u);
      pm::Window* w = pm::find_window(b);
      seen.rect = rect_of(b);
      const auto* n = pm::headless()->native(w->native);
      ASSERT_NE(n, nullptr);
      seen.kind = n->params.kind;
      seen.transient = n->params.transient_for != 0;
      seen.on_top = pm::top_level_at({(seen.rect.x0 + seen.rect.x1) / 2,
                                      (seen.rect.y0 + seen.rect.y1) / 2}) == w;
      press(s, VK_ESC);
    });
    WinMessageBox(HWND_DESKTOP, owner, "text", "caption", 0, kProgramStyle);
  };
  Seen desk, owned;
  look(HWND_DESKTOP, desk);
  EXPECT_NEAR((desk.rect.x0 + desk.rect.x1) / 2, 960, 1);
  EXPECT_NEAR((desk.rect.y0 + desk.rect.y1) / 2, 540, 1);
  EXPECT_EQ(desk.kind, pm::Native_kind::dialog);
  // The box of the desktop still blocks the program's window on the
  // screen, so the desktop keeps it above that window.
  EXPECT_TRUE(desk.transient);
  EXPECT_TRUE(desk.on_top);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), other);  // the keyboard goes back

  WinSetWindowPos(other, 0, 300, 200, 800, 600, SWP_MOVE | SWP_SIZE);
  look(other, owned);
  EXPECT_NEAR((owned.rect.x0 + owned.rect.x1) / 2, 700, 1);
  EXPECT_NEAR((owned.rect.y0 + owned.rect.y1) / 2, 500, 1);
  EXPECT_TRUE(owned.transient);
}

// After a start that failed before the frame was placed, the box is all the
// user has of the program: a frame that never had a size gets no native
// window (the desktop would list a speck), and the box stands alone with
// its own task-bar entry. Once a window of the program is on the screen,
// the box goes with it instead.
TEST_F(Msgbox, AloneItHasATaskBarEntryWithAWindowOnTheScreenItGoesWithIt) {
  ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_TASKLIST;
  HWND client = 0;
  HWND frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "msgbox-test-window",
                                  "never placed", 0, 0, 0, &client);
  ASSERT_NE(frame, 0u);
  WinShowWindow(other, FALSE);
  struct Seen {
    bool transient = false, task_list = false;
  };
  auto look = [this](Seen& seen) {
    at(100, [&seen](pm::Input_sink& s) {
      pm::Window* w = pm::find_window(box());
      ASSERT_NE(w, nullptr);
      const auto* n = pm::headless()->native(w->native);
      ASSERT_NE(n, nullptr);
      seen.transient = n->params.transient_for != 0;
      seen.task_list = n->params.task_list;
      press(s, VK_ESC);
    });
    WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Can't open 'x.bmp'.", "Vorn.exe", 0, kProgramStyle);
  };
  Seen alone, with_frame;
  look(alone);
  EXPECT_EQ(pm::find_window(frame)->native, 0u) << "a native window for a frame of no size";
  EXPECT_FALSE(alone.transient);
  EXPECT_TRUE(alone.task_list);

  WinSetWindowPos(frame, 0, 50, 50, 200, 150, SWP_MOVE | SWP_SIZE);
  pm::Native native = pm::find_window(frame)->native;
  ASSERT_NE(native, 0u) << "no native window once the frame has a size";
  run_pending();  // it is shown with its first picture
  EXPECT_TRUE(pm::headless()->native(native)->visible);
  EXPECT_EQ(pm::headless()->native(native)->rect, pm::Rect(50, 50, 250, 200));
  look(with_frame);
  EXPECT_TRUE(with_frame.transient);
  EXPECT_FALSE(with_frame.task_list);
  WinDestroyWindow(frame);
}

TEST_F(Msgbox, TheTitleRowMovesTheBoxOnlyWhenItIsMovable) {
  for (ULONG style : {kProgramStyle, static_cast<ULONG>(MB_OK | MB_ERROR)}) {
    SCOPED_TRACE(style);
    int before = display->moves_begun;
    at(100, [](pm::Input_sink& s) {
      pm::Rect r = rect_of(box());
      s.pointer_motion(r.x0 + 40, r.y1 - 8);
      s.pointer_button(r.x0 + 40, r.y1 - 8, 1, true);
      s.pointer_button(r.x0 + 40, r.y1 - 8, 1, false);
    });
    at(200, [](pm::Input_sink& s) { press(s, VK_ESC); });
    WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "text", "caption", 0, style);
    EXPECT_EQ(display->moves_begun - before, (style & MB_MOVEABLE) ? 1 : 0);
  }
}

// Pels of the box that are clearly of one hue.
struct Hues {
  int red = 0, yellow = 0, blue = 0;
};
Hues hues_in(const pm::Rect& r) {
  Hues h;
  for (int y = r.y0; y < r.y1; ++y)
    for (int x = r.x0; x < r.x1; ++x) {
      uint32_t p = pm::headless()->desktop_pel(x, y);
      int R = p >> 16 & 0xff, G = p >> 8 & 0xff, B = p & 0xff;
      if (R > 0xb0 && G < 0x60 && B < 0x60) ++h.red;
      if (R > 0xd0 && G > 0xa0 && B < 0x60) ++h.yellow;
      if (B > 0xa0 && R < 0x60 && G < 0x90 && G > 0x40) ++h.blue;
    }
  return h;
}

TEST_F(Msgbox, EachKindHasItsIcon) {
  const struct {
    ULONG style;
    bool red, yellow, blue;
  } cases[] = {{MB_OK, false, false, false},         {MB_ERROR, true, false, false},
               {MB_ICONHAND, true, false, false},    {MB_WARNING, false, true, false},
               {MB_INFORMATION, false, false, true}, {MB_QUERY, false, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    Hues h;
    at(100, [&h](pm::Input_sink& s) {
      pm::Rect r = rect_of(box());
      h = hues_in(r);
      press(s, VK_ESC);
    });
    WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "text", "caption", 0, c.style);
    EXPECT_EQ(h.red > 200, c.red) << h.red;
    EXPECT_EQ(h.yellow > 200, c.yellow) << h.yellow;
    EXPECT_EQ(h.blue > 200, c.blue) << h.blue;
  }
}

}  // namespace
}  // namespace test

namespace test {
namespace {

class Modal_box : public Msgbox {};

TEST_F(Modal_box, OtherWindowsGetNoPointerInputOrDropsWhileItIsUp) {
  // `other` lies at (100, 100) to (300, 250); the box is centred elsewhere.
  uint16_t answer = 0xffff;
  at(100, [&](pm::Input_sink& s) {
    s.pointer_motion(150, 120);
    s.pointer_button(150, 120, 1, true);
    s.pointer_button(150, 120, 1, false);
    answer = s.drag_over(150, 120, {{true, "/tmp/some.bmp"}});
  });
  at(200, [&](pm::Input_sink& s) { press(s, VK_NEWLINE, '\r'); });
  EXPECT_EQ(WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Modal", "Vorn.exe", 0, kProgramStyle),
            static_cast<ULONG>(MBID_OK));
  EXPECT_TRUE(
      messages_of(other, {WM_BUTTON1DOWN, WM_BUTTON1UP, WM_MOUSEMOVE, DM_DRAGOVER}).empty());
  EXPECT_EQ(answer, DOR_NEVERDROP);
  // Once the box is gone the window takes clicks again.
  display->inject_click(150, 120);
  run_for(10);
  EXPECT_EQ(messages_of(other, {WM_BUTTON1DOWN}).size(), 1u);
}

}  // namespace
}  // namespace test
