// PNG snapshots: row order, round trips, and reading the kinds of PNG that
// reference images come in.
#include "core/png.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <png.h>

namespace pm {
namespace {

std::string temp_path(const char* name) {
  return std::string(::testing::TempDir()) + "vorn_png_" + std::to_string(getpid()) + "_" + name;
}

Surface corners() {
  Surface s(3, 2);
  s.set_pel(0, 0, 0xff0000);  // bottom left
  s.set_pel(1, 0, 0x00ff00);
  s.set_pel(2, 0, 0x0000ff);  // bottom right
  s.set_pel(0, 1, 0x112233);  // top left
  s.set_pel(1, 1, 0x445566);
  s.set_pel(2, 1, 0xffffff);  // top right
  return s;
}

TEST(Png, TopRowComesFirstInTheFile) {
  std::string path = temp_path("order.png");
  ASSERT_TRUE(write_png(path, corners()));
  // Read independently of read_png, with libpng's own simple interface.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
  image.format = PNG_FORMAT_RGBA;
  ASSERT_EQ(image.width, 3u);
  ASSERT_EQ(image.height, 2u);
  std::vector<png_byte> px(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, px.data(), 0, nullptr));
  // First row of the file: the surface's top row (y = 1).
  EXPECT_EQ(px[0], 0x11);
  EXPECT_EQ(px[1], 0x22);
  EXPECT_EQ(px[2], 0x33);
  EXPECT_EQ(px[3], 0xff);   // opaque
  EXPECT_EQ(px[12], 0xff);  // second row, first pel: red, bottom left
  EXPECT_EQ(px[13], 0x00);
  EXPECT_EQ(px[14], 0x00);
  std::remove(path.c_str());
}

TEST(Png, RoundTrip) {
  std::string path = temp_path("round.png");
  Surface s = corners();
  ASSERT_TRUE(write_png(path, s));
  Surface back;
  ASSERT_TRUE(read_png(path, back));
  ASSERT_EQ(back.width(), 3);
  ASSERT_EQ(back.height(), 2);
  EXPECT_EQ(back.pels(), s.pels());
  EXPECT_EQ(back.pel(0, 0), 0xff0000u);
  EXPECT_EQ(back.pel(2, 1), 0xffffffu);
  std::remove(path.c_str());
}

TEST(Png, PartOfASurface) {
  std::string path = temp_path("part.png");
  Surface s = corners();
  ASSERT_TRUE(write_png(path, s, {1, 0, 3, 1}));
  Surface back;
  ASSERT_TRUE(read_png(path, back));
  ASSERT_EQ(back.width(), 2);
  ASSERT_EQ(back.height(), 1);
  EXPECT_EQ(back.pel(0, 0), 0x00ff00u);
  EXPECT_EQ(back.pel(1, 0), 0x0000ffu);
  EXPECT_FALSE(write_png(path, s, {5, 5, 9, 9}));  // nothing of it on the surface
  std::remove(path.c_str());
}

// Writes a 2 x 2 picture in another format with libpng's simple interface.
bool write_other(const std::string& path, png_uint_32 format, const std::vector<png_byte>& px,
                 const std::vector<png_byte>& colormap = {}) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = 2;
  image.height = 2;
  image.format = format;
  if (!colormap.empty()) image.colormap_entries = static_cast<png_uint_32>(colormap.size() / 3);
  return png_image_write_to_file(&image, path.c_str(), 0, px.data(), 0,
                                 colormap.empty() ? nullptr : colormap.data());
}

TEST(Png, ReadsGreyPaletteAndRgb) {
  std::string path = temp_path("kinds.png");
  Surface s;
  // Grey, top row first in the buffer: 0x10 0x20 / 0x30 0x40.
  ASSERT_TRUE(write_other(path, PNG_FORMAT_GRAY, {0x10, 0x20, 0x30, 0x40}));
  ASSERT_TRUE(read_png(path, s));
  EXPECT_EQ(s.pel(0, 1), 0x101010u);
  EXPECT_EQ(s.pel(1, 0), 0x404040u);
  // A palette of three colours.
  ASSERT_TRUE(write_other(path, PNG_FORMAT_RGB_COLORMAP, {0, 1, 2, 0},
                          {0xff, 0, 0, 0, 0xff, 0, 0, 0, 0xff}));
  ASSERT_TRUE(read_png(path, s));
  EXPECT_EQ(s.pel(0, 1), 0xff0000u);
  EXPECT_EQ(s.pel(1, 1), 0x00ff00u);
  EXPECT_EQ(s.pel(0, 0), 0x0000ffu);
  EXPECT_EQ(s.pel(1, 0), 0xff0000u);
  // Plain RGB.
  ASSERT_TRUE(write_other(path, PNG_FORMAT_RGB, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  ASSERT_TRUE(read_png(path, s));
  EXPECT_EQ(s.pel(0, 1), 0x010203u);
  EXPECT_EQ(s.pel(1, 0), 0x0a0b0cu);
  std::remove(path.c_str());
}

TEST(Png, BadFilesFailCleanly) {
  Surface s;
  EXPECT_FALSE(read_png(temp_path("missing.png"), s));
  std::string path = temp_path("garbage.png");
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(f);
  std::fputs("\x89PNG\r\n\x1a\nnot really a png at all", f);
  std::fclose(f);
  EXPECT_FALSE(read_png(path, s));
  // A real PNG cut short.
  ASSERT_TRUE(write_png(path, corners()));
  ASSERT_EQ(truncate(path.c_str(), 40), 0);
  EXPECT_FALSE(read_png(path, s));
  std::remove(path.c_str());
  EXPECT_FALSE(write_png("/nonexistent-dir/x.png", corners()));
}

}  // namespace
}  // namespace pm
