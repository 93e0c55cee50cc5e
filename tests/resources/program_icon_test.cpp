// The program's icon as the desktop gets it: icon resource 999 at each
// size a task bar draws, pel for pel from the resource (each source pel a
// block, transparent where the mask is clear), and malformed data refused.
#include "win/program_icon.h"

#include <gtest/gtest.h>

#include "resources/vorn_res.h"
#include "win/resource.h"

namespace {

uint32_t u32(const unsigned char* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

TEST(Program_icon, ResourceAtEachSizeAsBlocksOfItsPels) {
  const Pm_resource* res = pm::find_resource(RT_POINTER, ID_APP_ICON);
  ASSERT_NE(res, nullptr);
  EXPECT_EQ(pm::find_first_resource(RT_POINTER), res) << "999 is the program's icon";
  std::vector<pm::Icon_image> icons = pm::program_icon_images();
  ASSERT_EQ(icons.size(), std::size(pm::kProgramIconSizes));
  const int w = res->data[0] | res->data[1] << 8, h = res->data[2] | res->data[3] << 8;
  ASSERT_EQ(w, 32);
  ASSERT_EQ(h, 32);
  // The resource's pel (x, y), counted from the top, as 0xAARRGGBB.
  auto source = [&](int x, int y) {
    size_t i = static_cast<size_t>(h - 1 - y) * w + x;
    uint32_t rgb = u32(res->data + 4 + 4 * i) & 0xFFFFFF;
    return res->data[4 + 4 * w * h + i] ? 0xFF000000u | rgb : 0u;
  };
  for (size_t k = 0; k < icons.size(); ++k) {
    const pm::Icon_image& icon = icons[k];
    const int side = pm::kProgramIconSizes[k];
    SCOPED_TRACE(side);
    ASSERT_EQ(icon.width, side);
    ASSERT_EQ(icon.height, side);
    ASSERT_EQ(icon.argb.size(), static_cast<size_t>(side) * side);
    int wrong = 0;
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x)
        if (icon.argb[static_cast<size_t>(y) * side + x] != source(x * w / side, y * h / side))
          ++wrong;
    EXPECT_EQ(wrong, 0);
  }
  // The drawing itself, read the right way up: a black outline, olive
  // frame, yellow face.
  const pm::Icon_image& at32 = icons[1];
  EXPECT_EQ(at32.argb[0], 0xFF000000u);
  EXPECT_EQ(at32.argb[1 * 32 + 1], 0xFF808000u);
  EXPECT_EQ(at32.argb[5 * 32 + 5], 0xFFFFFF00u);
}

TEST(Program_icon, MalformedDataIsRefused) {
  // 2 x 2 pels: 4 colours and 4 mask bytes after the 4-byte size.
  const std::vector<unsigned char> good = {
      2,    0,    2,    0,                                          // size
      0x11, 0x22, 0x33, 0x00, 0x11, 0x22, 0x33, 0x00,               // colours
      0x11, 0x22, 0x33, 0x00, 0x11, 0x22, 0x33, 0x00, 1, 0, 1, 1};  // mask
  pm::Icon_image out;
  ASSERT_TRUE(pm::icon_image_from_resource(good.data(), good.size(), 4, out));
  EXPECT_EQ(out.argb[0], 0xFF332211u);
  EXPECT_EQ(out.argb[3 * 4 + 2], 0u) << "the bottom row's second pel is transparent";

  struct {
    const char* what;
    size_t size;
    int side;
  } cases[] = {{"no size", 3, 16}, {"no mask", good.size() - 1, 16}, {"no side", good.size(), 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(pm::icon_image_from_resource(good.data(), c.size, c.side, out));
  }
  const unsigned char empty[] = {0, 0, 2, 0};
  EXPECT_FALSE(pm::icon_image_from_resource(empty, sizeof empty, 16, out));
  EXPECT_FALSE(pm::icon_image_from_resource(nullptr, 100, 16, out));
}

}  // namespace
