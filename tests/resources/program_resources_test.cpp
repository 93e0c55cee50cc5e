// The program's own resource table, as vorn.rc compiles into it: the popup
// menu template and the icon, read the way the platform reads them, and the
// menu as WinLoadMenu builds it from the template.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pm_fixture.h"
#include "resources/vorn_res.h"
#include "win/resource.h"

namespace {

uint16_t u16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t u32(const unsigned char* p) { return u16(p) | static_cast<uint32_t>(u16(p + 2)) << 16; }

struct Item {
  uint16_t style, attribute, id;
  std::string text;
};

// Decodes a menu template, failing the test on any overrun.
std::vector<Item> decode_menu(const Pm_resource& r) {
  std::vector<Item> items;
  EXPECT_GE(r.size, 2u);
  if (r.size < 2) return items;
  size_t at = 2;
  for (uint16_t i = 0, n = u16(r.data); i < n; ++i) {
    EXPECT_LE(at + 8, r.size) << "item " << i;
    if (at + 8 > r.size) return items;
    Item it{u16(r.data + at), u16(r.data + at + 2), u16(r.data + at + 4), {}};
    size_t len = u16(r.data + at + 6);
    at += 8;
    EXPECT_LE(at + len, r.size) << "item " << i;
    if (at + len > r.size) return items;
    it.text.assign(reinterpret_cast<const char*>(r.data + at), len);
    at += len;
    items.push_back(it);
  }
  EXPECT_EQ(at, r.size) << "bytes after the last item";
  return items;
}

const std::set<uint32_t> kVga = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                 0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

TEST(ProgramResources, TableHoldsExactlyTheMenuAndTheIcon) {
  size_t count = 0;
  const Pm_resource* table = pm_module_resources(&count);
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(count, 2u);
  std::set<std::pair<ULONG, ULONG>> seen;
  for (size_t i = 0; i < count; ++i) seen.insert({table[i].type, table[i].id});
  EXPECT_EQ(seen,
            (std::set<std::pair<ULONG, ULONG>>{{RT_MENU, IDM_POPUP}, {RT_POINTER, ID_APP_ICON}}));
  EXPECT_EQ(pm::find_resource(RT_MENU, ID_APP_ICON), nullptr);
  EXPECT_EQ(pm::find_resource(RT_POINTER, IDM_POPUP), nullptr);
}

TEST(ProgramResources, PopupMenuTemplateHasTheFourItemsInOrder) {
  const Pm_resource* r = pm::find_resource(RT_MENU, IDM_POPUP);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(IDM_POPUP, 1000);
  std::vector<Item> items = decode_menu(*r);
  ASSERT_EQ(items.size(), 4u);
  const Item expected[] = {{MIS_TEXT, 0, 1100, "Titlebar"},
                           {MIS_TEXT, 0, 1200, "Seconds"},
                           {MIS_SEPARATOR, MIA_DISABLED, 0xFFFF, ""},
                           {MIS_TEXT, 0, 1300, "Close"}};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE("item " + std::to_string(i + 1));
    EXPECT_EQ(items[i].style, expected[i].style);
    EXPECT_EQ(items[i].attribute, expected[i].attribute);  // none checked
    EXPECT_EQ(items[i].id, expected[i].id);
    EXPECT_EQ(items[i].text, expected[i].text);
  }
}

// The clock window's ids come from the same header as the script's.
TEST(ProgramResources, IdsAreTheClockWindowsIds) {
  EXPECT_EQ(IDM_TITLEBAR, 1100);
  EXPECT_EQ(IDM_SECONDS, 1200);
  EXPECT_EQ(IDM_CLOSE, 1300);
  EXPECT_EQ(ID_APP_ICON, 999);
}

class LoadedMenu : public test::Pm_test {};

TEST_F(LoadedMenu, WinLoadMenuBuildsTheFourItemsFromTheTemplate) {
  HWND menu = WinLoadMenu(HWND_DESKTOP, NULLHANDLE, IDM_POPUP);
  ASSERT_NE(menu, 0u);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu, MM_QUERYITEMCOUNT, 0, 0)), 4);
  const USHORT ids[] = {IDM_TITLEBAR, IDM_SECONDS, 0xFFFF, IDM_CLOSE};
  const char* texts[] = {"Titlebar", "Seconds", "", "Close"};
  for (SHORT pos = 0; pos < 4; ++pos) {
    SCOPED_TRACE("position " + std::to_string(pos));
    USHORT id = SHORT1FROMMR(WinSendMsg(menu, MM_ITEMIDFROMPOSITION, MPFROMSHORT(pos), 0));
    EXPECT_EQ(id, ids[pos]);
    MENUITEM mi{};
    ASSERT_TRUE(LONGFROMMR(WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(id, FALSE), MPFROMP(&mi))));
    EXPECT_EQ(mi.afAttribute & MIA_CHECKED, 0);
    EXPECT_EQ((mi.afAttribute & MIA_DISABLED) != 0, id == 0xFFFF);
    char text[32] = "?";
    WinSendMsg(menu, MM_QUERYITEMTEXT, MPFROM2SHORT(id, sizeof text), MPFROMP(text));
    if (id != 0xFFFF) {
      EXPECT_STREQ(text, texts[pos]);
    }
  }
  WinDestroyWindow(menu);
}

class AppIcon : public ::testing::Test {
 protected:
  void SetUp() override {
    r = pm::find_resource(RT_POINTER, ID_APP_ICON);
    ASSERT_NE(r, nullptr);
    ASSERT_GE(r->size, 4u);
    w = u16(r->data);
    h = u16(r->data + 2);
  }
  // Pel (x, y), y counted from the bottom as PM counts it.
  uint32_t pel(int x, int y) const { return u32(r->data + 4 + 4 * (y * w + x)); }
  uint8_t mask(int x, int y) const { return r->data[4 + 4 * w * h + y * w + x]; }

  const Pm_resource* r = nullptr;
  int w = 0, h = 0;
};

TEST_F(AppIcon, Is32By32InSixteenColoursAndOpaque) {
  ASSERT_EQ(w, 32);
  ASSERT_EQ(h, 32);
  ASSERT_EQ(r->size, 4u + 32 * 32 * 4 + 32 * 32);
  std::set<uint32_t> used;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      EXPECT_TRUE(kVga.count(pel(x, y))) << std::hex << pel(x, y) << " at " << x << "," << y;
      EXPECT_EQ(mask(x, y), 1) << x << "," << y;
      used.insert(pel(x, y));
    }
  for (uint32_t c : {0xFFFF00u, 0x808000u, 0x008080u, 0x000000u})
    EXPECT_TRUE(used.count(c)) << std::hex << c << " missing";
}

TEST_F(AppIcon, ShowsAYellowFaceInAnOliveFrameTheRightWayUp) {
  ASSERT_EQ(w, 32);
  ASSERT_EQ(h, 32);
  // The frame is olive at least two pels deep on every side.
  for (int i = 1; i < 31; ++i)
    for (int d = 1; d <= 2; ++d) {
      EXPECT_EQ(pel(i, d), 0x808000u) << i << "," << d;
      EXPECT_EQ(pel(i, 31 - d), 0x808000u) << i << "," << 31 - d;
      EXPECT_EQ(pel(d, i), 0x808000u) << d << "," << i;
      EXPECT_EQ(pel(31 - d, i), 0x808000u) << 31 - d << "," << i;
    }
  // Ten past ten: both hands point upwards, so the upper half of the face
  // holds more black than the lower half. Stored upside down it would not.
  int upper = 0, lower = 0;
  for (int y = 6; y < 26; ++y)
    for (int x = 6; x < 26; ++x)
      if (pel(x, y) == 0) (y >= 16 ? upper : lower) += 1;
  EXPECT_GT(upper, lower + 10);
  // Teal marks at twelve and six, yellow face between them and the centre.
  EXPECT_EQ(pel(15, 25), 0x008080u);
  EXPECT_EQ(pel(16, 6), 0x008080u);
  EXPECT_EQ(pel(16, 10), 0xFFFF00u);
}

}  // namespace
