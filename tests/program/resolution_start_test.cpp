// A first start on a screen of high resolution: the dial grows by the
// whole number nearest to the resolution's ratio to 96 dpi, as the frame
// around it grows, and so does its distance from the corner; a dial too
// large for that is fitted to the screen; a stored record is used exactly
// as stored, whatever the resolution.
#include <array>
#include <memory>

#include <gtest/gtest.h>

#include "program_fixture.h"

namespace {

using test::settings_bytes;

class Resolution_start : public test::Program_test {};

// A rectangle's corners, to compare as one.
std::array<LONG, 4> corners(const RECTL& r) { return {r.xLeft, r.yBottom, r.xRight, r.yTop}; }

TEST_F(Resolution_start, TheFirstStartsDialGrowsByTheWholeScale) {
  const struct {
    int dpi;
    LONG scale;
  } cases[] = {{96, 1}, {120, 1}, {144, 1}, {145, 2}, {168, 2}, {192, 2}, {288, 3}, {48, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dpi);
    display->set_dots_per_inch(c.dpi);
    const std::string name = "face" + std::to_string(c.dpi) + ".bmp";
    auto clock = start(make_bmp(name, 120, 90, 0x336699));
    ASSERT_NE(clock->bitmap, 0u);
    const LONG at = 50 * c.scale;
    EXPECT_EQ(corners(client_rect(*clock)),
              (std::array<LONG, 4>{at, at, at + 120 * c.scale, at + 90 * c.scale}));
  }
}

TEST_F(Resolution_start, ADialTooLargeForTheScaleIsFittedToTheScreen) {
  display->set_dots_per_inch(192);
  // 1400 x 1200 at twice its size does not fit 1080 rows: the client takes
  // the rows the frame leaves (1080 less two borders of 8 and a title of
  // 44) and keeps the dial's aspect, larger than the dial's own size.
  auto clock = start(make_bmp("big.bmp", 700, 600, 0x336699));
  const RECTL r = client_rect(*clock);
  EXPECT_EQ(r.yTop - r.yBottom, 1080 - 8 - 8 - 44);
  EXPECT_EQ(r.xRight - r.xLeft, 700 * 1020 / 600);
  EXPECT_EQ(r.xLeft, 100);
}

TEST_F(Resolution_start, AStoredRecordIsUsedAsStored) {
  display->set_dots_per_inch(192);
  store("kept.bmp", settings_bytes(300, 200, 420, 290, 1, 1));
  auto clock = start(make_bmp("kept.bmp", 120, 90, 0x336699));
  EXPECT_EQ(corners(client_rect(*clock)), (std::array<LONG, 4>{300, 200, 420, 290}));
}

}  // namespace
