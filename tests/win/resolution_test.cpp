// The platform's own controls at the display's resolution: at 96 dpi every
// metric is as drawn, at 192 dpi (a 4K screen with Xft.dpi: 192) the frame's
// border and title row, the menu's items and the text in all of them are
// twice the size, so the controls stay usable.
#include "controls/menu.h"
#include "controls/menu_items.h"
#include "gpi/text.h"
#include "pm_fixture.h"
#include "win/frame.h"
#include "win/ui_scale.h"

namespace test {
namespace {

class Resolution : public Pm_test {
 protected:
  struct Seen {
    int border = 0, title = 0;   // from WinCalcFrameRect on a real frame
    int item_h = 0, menu_w = 0;  // of a menu with a long item
    int text_w = 0, text_h = 0;  // the controls' text
  };

  Seen look_at(int dpi) {
    display->set_dots_per_inch(dpi);
    Seen s;
    ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON;
    HWND client = 0;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, nullptr, "t", 0, 0, 0, &client);
    WinSetWindowPos(frame, 0, 100, 100, 400, 300, SWP_MOVE | SWP_SIZE);
    RECTL r{100, 100, 500, 400};
    WinCalcFrameRect(frame, &r, TRUE);
    s.border = r.xLeft - 100;
    s.title = 400 - r.yTop - s.border;
    WinDestroyWindow(frame);

    const pm::Menu_item_spec items[] = {{"Titlebar", 1, 0}, {"A long item of the menu", 2, 0}};
    HWND menu = pm::create_menu(HWND_DESKTOP, items, 2);
    pm::Rect item;
    EXPECT_TRUE(pm::menu_item_rect(menu, 0, item));
    s.item_h = item.height();
    s.menu_w = item.width();
    WinDestroyWindow(menu);

    s.text_w = pm::text::width("Zifferbl\xc3\xa4tter", pm::ui_text_size());
    s.text_h = pm::text::metrics(pm::ui_text_size()).height();
    return s;
  }
};

TEST_F(Resolution, At96DotsNothingChangesAt192EverythingDoubles) {
  Seen classic = look_at(96);
  // The metrics the frame and the end-to-end tests are drawn for.
  EXPECT_EQ(classic.border, 4);
  EXPECT_EQ(classic.title, 22);
  EXPECT_EQ(pm::ui_text_size(), 13);

  Seen hidpi = look_at(192);
  EXPECT_EQ(hidpi.border, 8);
  EXPECT_EQ(hidpi.title, 44);
  EXPECT_EQ(pm::ui_text_size(), 26);
  // Text and what is laid out around it grow with the font, within the
  // rounding of its glyphs (a few pels, a few hundredths of a long text).
  auto near_double = [](int big, int small) {
    return std::abs(big - 2 * small) <= std::max(3, small / 25);
  };
  EXPECT_PRED2(near_double, hidpi.item_h, classic.item_h);
  EXPECT_PRED2(near_double, hidpi.menu_w, classic.menu_w);
  EXPECT_PRED2(near_double, hidpi.text_w, classic.text_w);
  EXPECT_PRED2(near_double, hidpi.text_h, classic.text_h);
}

// Resolutions in between scale in proportion; absurd ones are held within
// reason rather than making controls of no size or of the whole screen.
TEST_F(Resolution, InBetweenInProportionAbsurdOnesHeld) {
  // clang-format off
  struct {
    int dpi, border, title, text;
  } cases[] = {{120, 5, 28, 16}, {144, 6, 33, 20}, {288, 12, 66, 39},
               {1, 2, 11, 7},    {0, 2, 11, 7},    {100000, 20, 110, 65}};
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dpi);
    display->set_dots_per_inch(c.dpi);
    EXPECT_EQ(pm::frame_metrics().border, c.border);
    EXPECT_EQ(pm::frame_metrics().title_height, c.title);
    EXPECT_EQ(pm::ui_text_size(), c.text);
  }
}

}  // namespace
}  // namespace test
