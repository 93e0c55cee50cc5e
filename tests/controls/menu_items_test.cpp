// Menus as lists of items: loading a template, the MM_* messages that read
// and change items, and refusals of bad input.
#include <cstring>
#include <functional>
#include <string>

#include "menu_fixture.h"
#include "win/resource.h"
#include "win/window.h"

namespace test {
namespace {

using Items = Menu_test;

// Reads an item's text and checks that the returned length matches what landed in the buffer. The
// buffer starts as "untouched", so a refusal that returns 0 without writing fails the check, 0
// against 9. `room` may be at most 64, the size of the buffer.
std::string item_text(HWND menu, USHORT id, USHORT room = 64) {
  char buf[64] = "untouched";
  LONG n = LONGFROMMR(WinSendMsg(menu, MM_QUERYITEMTEXT, MPFROM2SHORT(id, room), MPFROMP(buf)));
  EXPECT_EQ(n, static_cast<LONG>(std::strlen(buf)));
  return buf;
}

// Returns the attribute bits of one item that `mask` lets through, all sixteen by default. An id
// that is not in the menu also gives 0, so 0 alone does not prove that the item exists.
USHORT attr(HWND menu, USHORT id, USHORT mask = 0xffff) {
  return SHORT1FROMMR(
      WinSendMsg(menu, MM_QUERYITEMATTR, MPFROM2SHORT(id, TRUE), MPFROMSHORT(mask)));
}

TEST_F(Items, TemplateBecomesAHiddenMenuOwnedByTheGivenWindow) {
  HWND menu = load_popup();
  ASSERT_NE(menu, 0u);
  // Until it is popped up the menu hangs under HWND_OBJECT, which keeps it off the desktop; the
  // owner is separate and is the window that will get its commands.
  EXPECT_EQ(WinQueryWindow(menu, QW_PARENT), HWND_OBJECT);
  EXPECT_EQ(WinQueryWindow(menu, QW_OWNER), client);
  EXPECT_FALSE(WinIsWindowVisible(menu));
  EXPECT_FALSE(pm::menu_is_up());

  ASSERT_EQ(SHORT1FROMMR(WinSendMsg(menu, MM_QUERYITEMCOUNT, 0, 0)), 4);
  const struct {
    USHORT id, style, attribute;
    const char* text;
  } expected[] = {{kTitlebar, MIS_TEXT, 0, "Titlebar"},
                  {kSeconds, MIS_TEXT, 0, "Seconds"},
                  {0xffff, MIS_SEPARATOR, MIA_DISABLED, ""},
                  {kClose, MIS_TEXT, 0, "Close"}};
  // Goes round from position to id, from id to item and back to the position. Looking up the
  // separator by 0xffff works because the template has just one item with that id.
  for (SHORT pos = 0; pos < 4; ++pos) {
    SCOPED_TRACE(pos);
    const auto& e = expected[pos];
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu, MM_ITEMIDFROMPOSITION, MPFROMSHORT(pos), 0)), e.id);
    MENUITEM mi{};
    ASSERT_TRUE(WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(e.id, FALSE), MPFROMP(&mi)));
    EXPECT_EQ(mi.iPosition, pos);
    EXPECT_EQ(mi.afStyle, e.style);
    EXPECT_EQ(mi.afAttribute, e.attribute);
    // For the separator this expects an empty string: the reply must still write a terminator, or
    // the buffer would keep its nine letters.
    EXPECT_EQ(item_text(menu, e.id), e.text);
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu, MM_ITEMPOSITIONFROMID, MPFROM2SHORT(e.id, TRUE), 0)),
              static_cast<USHORT>(pos));
  }
  // Only text items that are enabled can be chosen.
  EXPECT_TRUE(WinSendMsg(menu, MM_ISITEMVALID, MPFROM2SHORT(kSeconds, TRUE), 0));
  EXPECT_FALSE(WinSendMsg(menu, MM_ISITEMVALID, MPFROM2SHORT(0xffff, TRUE), 0));
}

TEST_F(Items, MissingOrBrokenTemplatesLoadNothing) {
  // 2007 exists in the resources, but as a pointer, as the end of this test shows, so a template
  // has to be found by type and id together.
  const ULONG bad[] = {4242, 2001, 2002, 2003, 2004, 2005, 2007};
  for (ULONG id : bad) {
    SCOPED_TRACE(id);
    EXPECT_EQ(WinLoadMenu(client, NULLHANDLE, id), 0u);
  }
  // Another module than the program's own has no resources here.
  EXPECT_EQ(WinLoadMenu(client, 1, kPopupMenu), 0u);
  // The template is a good one here; the owner handle alone is made up, and that is enough to load
  // nothing.
  EXPECT_EQ(WinLoadMenu(0x7777, NULLHANDLE, kPopupMenu), 0u);

  HWND empty = WinLoadMenu(client, NULLHANDLE, 2006);
  ASSERT_NE(empty, 0u);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(empty, MM_QUERYITEMCOUNT, 0, 0)), 0);
  EXPECT_EQ(pm::find_resource(RT_MENU, 2007), nullptr);
  EXPECT_NE(pm::find_resource(RT_POINTER, 2007), nullptr);
}

// The program checks and unchecks with mp1 = id | 0x10000 and
// mp2 = 0x20002000 or 0x00002000; other attributes must survive.
TEST_F(Items, CheckMarksSetAndClearedAsTheProgramAsks) {
  HWND menu = load_popup();
  ASSERT_NE(menu, 0u);
  // Sends the two longs unsplit. In mp2 the low half is the mask and the high half the new values,
  // so 0x20002000 sets MIA_CHECKED and 0x00002000 clears it; in mp1 the 0x10000 is the flag that
  // `attr` passes as TRUE.
  auto set = [&](ULONG mp1, ULONG mp2) {
    return LONGFROMMR(WinSendMsg(menu, MM_SETITEMATTR, MPFROMLONG(mp1), MPFROMLONG(mp2)));
  };
  // Gives Seconds another attribute first; without one the test could not tell a masked change
  // from one that overwrites all the bits.
  ASSERT_TRUE(WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(kSeconds, TRUE),
                         MPFROM2SHORT(MIA_DISABLED, MIA_DISABLED)));

  EXPECT_EQ(set(kSeconds | 0x10000, 0x20002000), TRUE);
  EXPECT_EQ(attr(menu, kSeconds, MIA_CHECKED), MIA_CHECKED);
  EXPECT_EQ(attr(menu, kSeconds), MIA_CHECKED | MIA_DISABLED);
  EXPECT_EQ(attr(menu, kTitlebar, MIA_CHECKED), 0);

  EXPECT_EQ(set(kSeconds | 0x10000, 0x20002000), TRUE);  // twice is still checked
  EXPECT_EQ(attr(menu, kSeconds, MIA_CHECKED), MIA_CHECKED);

  EXPECT_EQ(set(kSeconds | 0x10000, 0x00002000), TRUE);
  EXPECT_EQ(attr(menu, kSeconds, MIA_CHECKED), 0);
  EXPECT_EQ(attr(menu, kSeconds), MIA_DISABLED);

  // The mask limits what changes: values outside it are ignored.
  EXPECT_EQ(set(kTitlebar | 0x10000, 0xffff2000), TRUE);
  EXPECT_EQ(attr(menu, kTitlebar), MIA_CHECKED);

  EXPECT_EQ(set(4321 | 0x10000, 0x20002000), FALSE);
  EXPECT_EQ(attr(menu, 4321), 0);
}

TEST_F(Items, InsertDeleteAndRenameKeepPositionsInOrder) {
  // Ids 1 and 3 leave room for 2 at position 1, which pushes Three to position 2; MIT_END then
  // adds 4 at position 3, so that each id sits at position id - 1.
  pm::Menu_item_spec specs[] = {{"One", 1, 0}, {"Three", 3, 0}};
  HWND menu = pm::create_menu(client, specs, 2);
  ASSERT_NE(menu, 0u);
  MENUITEM mi{};
  mi.iPosition = 1;
  mi.afStyle = MIS_TEXT;
  mi.id = 2;
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu, MM_INSERTITEM, MPFROMP(&mi), MPFROMP("Two"))), 1);
  mi.iPosition = MIT_END;
  mi.id = 4;
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu, MM_INSERTITEM, MPFROMP(&mi), MPFROMP("Four"))), 3);
  for (USHORT id = 1; id <= 4; ++id)
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu, MM_ITEMIDFROMPOSITION, MPFROMSHORT(id - 1), 0)), id);

  EXPECT_TRUE(WinSendMsg(menu, MM_SETITEMTEXT, MPFROMSHORT(3), MPFROMP("Drei")));
  EXPECT_EQ(item_text(menu, 3), "Drei");
  EXPECT_EQ(item_text(menu, 3, 3), "Dr");  // the room includes the terminator
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu, MM_QUERYITEMTEXTLENGTH, MPFROMSHORT(3), 0)), 4);

  // Both messages answer with the number of items left, 3 and then 2, and the items behind close
  // up: Three moves from position 2 to 1 and then to 0.
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu, MM_DELETEITEM, MPFROM2SHORT(2, TRUE), 0)), 3);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu, MM_REMOVEITEM, MPFROM2SHORT(1, TRUE), 0)), 2);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu, MM_ITEMIDFROMPOSITION, MPFROMSHORT(0), 0)), 3);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu, MM_ITEMPOSITIONFROMID, MPFROM2SHORT(1, TRUE), 0)),
            static_cast<USHORT>(MIT_NONE));
}

// Measuring a menu's items needs the fonts, so a hidden menu is sized only
// when someone shows it, moves it or asks about it, and each of those sees
// the size its items call for, with its top-left corner kept.
TEST_F(Items, AHiddenMenuIsSizedWhenAskedAboutNotWhenLoaded) {
  const struct {
    const char* way;
    std::function<void(HWND)> ask;
  } ways[] = {
      {"WinQueryWindowPos",
       [](HWND m) {
         SWP swp;
         WinQueryWindowPos(m, &swp);
       }},
      {"WinQueryWindowRect",
       [](HWND m) {
         RECTL r;
         WinQueryWindowRect(m, &r);
       }},
      {"WinMapWindowPoints",
       [](HWND m) {
         POINTL p{0, 0};
         WinMapWindowPoints(m, HWND_DESKTOP, &p, 1);
       }},
      {"WinShowWindow", [](HWND m) { WinShowWindow(m, TRUE); }},
      {"WinSetWindowPos", [](HWND m) { WinSetWindowPos(m, 0, 0, 0, 0, 0, SWP_ZORDER); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.way);
    HWND menu = load_popup();
    ASSERT_NE(menu, 0u);
    pm::Menu_data* m = pm::menu_data(menu);
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(m->layout_valid);  // nothing measured yet
    // Read straight from the window record: WinQueryWindowPos or WinQueryWindowRect would size the
    // menu and spoil the starting value.
    const pm::Rect before = pm::find_window(menu)->rect;
    way.ask(menu);
    const pm::Menu_layout& l = pm::menu_layout(*m);
    ASSERT_GT(l.height, 0);
    const pm::Rect now = pm::find_window(menu)->rect;
    EXPECT_EQ(now.width(), l.width);
    EXPECT_EQ(now.height(), l.height);
    EXPECT_EQ(now.x0, before.x0);
    // y grows upward, so y1 is the top edge, and a taller menu has to grow by moving y0 down.
    EXPECT_EQ(now.y1, before.y1);
    WinDestroyWindow(menu);
  }

  // An item added to a hidden menu that was sized before: the next question
  // sees it, and the top edge stays.
  HWND menu = load_popup();
  SWP first;
  // This first question sizes the menu, so the insertion below must make a layout that was already
  // valid count as stale.
  ASSERT_TRUE(WinQueryWindowPos(menu, &first));
  MENUITEM mi{};
  mi.iPosition = MIT_END;
  mi.afStyle = MIS_TEXT;
  mi.id = 77;
  WinSendMsg(menu, MM_INSERTITEM, MPFROMP(&mi), MPFROMP("A much longer item than the others"));
  SWP second;
  ASSERT_TRUE(WinQueryWindowPos(menu, &second));
  EXPECT_GT(second.cy, first.cy);
  EXPECT_GT(second.cx, first.cx);
  // y is the bottom edge: when the height grows, y must drop by the same amount for the sum to
  // stay.
  EXPECT_EQ(second.y + second.cy, first.y + first.cy);
  EXPECT_EQ(second.x, first.x);
}

TEST_F(Items, BadRequestsAreRefused) {
  HWND menu = load_popup();
  ASSERT_NE(menu, 0u);
  char buf[8] = "x";
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu, MM_INSERTITEM, 0, MPFROMP("No item"))),
            static_cast<USHORT>(MIT_ERROR));
  EXPECT_FALSE(WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(kSeconds, TRUE), 0));
  MENUITEM mi{};
  EXPECT_FALSE(WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(999, TRUE), MPFROMP(&mi)));
  EXPECT_EQ(
      SHORT1FROMMR(WinSendMsg(menu, MM_QUERYITEMTEXT, MPFROM2SHORT(kSeconds, 0), MPFROMP(buf))), 0);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu, MM_QUERYITEMTEXT, MPFROM2SHORT(kSeconds, 8), 0)), 0);
  EXPECT_FALSE(WinSendMsg(menu, MM_SETITEMTEXT, MPFROMSHORT(999), MPFROMP("x")));
  // The menu has positions 0 to 3, so 4 is the first one past the end.
  for (SHORT pos : {SHORT(-5), SHORT(4), SHORT(1000)})
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu, MM_ITEMIDFROMPOSITION, MPFROMSHORT(pos), 0)),
              static_cast<USHORT>(MIT_ERROR));
  // Deleting an unknown id answers with the unchanged count and not with an error, so a caller
  // must compare counts to learn whether anything went.
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu, MM_DELETEITEM, MPFROM2SHORT(999, TRUE), 0)), 4);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu, MM_QUERYITEMCOUNT, 0, 0)), 4);
  // A window that is not a menu cannot pop up, nor can a stale handle.
  EXPECT_FALSE(WinPopupMenu(HWND_DESKTOP, client, client, 10, 10, 0, 0x2C6));
  EXPECT_FALSE(WinPopupMenu(HWND_DESKTOP, client, 0x1234, 10, 10, 0, 0x2C6));
  EXPECT_FALSE(WinPopupMenu(0x4321, client, menu, 10, 10, 0, 0x2C6));
  EXPECT_FALSE(pm::menu_is_up());
  EXPECT_EQ(pm::create_menu(client, nullptr, 3), 0u);
}

}  // namespace
}  // namespace test
