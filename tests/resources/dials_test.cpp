// The bundled dials: each one reads as the clock reads its bitmap, at its
// size, and leaves the area where the hands turn plain enough for them.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "bitmap/readbm.h"
#include "gpi/dib_decode.h"
#include "pm_fixture.h"

namespace {

std::string dial(const char* name) {
  return std::string(VORN_SOURCE_DIR "/resources/dials/") + name;
}

class Dials : public test::Pm_test {
 protected:
  void SetUp() override {
    Pm_test::SetUp();
    SIZEL page{0, 0};
    hps = GpiCreatePS(hab, 0, &page, PU_PELS | GPIT_MICRO | GPIA_NOASSOC);
    ASSERT_NE(hps, 0u);
  }
  void TearDown() override {
    GpiDestroyPS(hps);
    Pm_test::TearDown();
  }
  HPS hps = 0;
};

TEST_F(Dials, EachReadsBackAtItsSize) {
  struct {
    const char* file;
    ULONG size;
    bool palette;
  } cases[] = {{"classic.bmp", 256, false}, {"dark.bmp", 256, false}, {"small16.bmp", 96, true}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.file);
    std::string path = dial(c.file);
    ULONG w = 0, h = 0;
    HBITMAP bm = Read_bitmap(hab, hps, path.data(), w, h);
    ASSERT_NE(bm, 0u);
    EXPECT_EQ(w, c.size);
    EXPECT_EQ(h, c.size);
    EXPECT_EQ(GpiQueryPalette(hps) != 0, c.palette);
    GpiDeleteBitmap(bm);
  }
}

// The pels of a dial file, decoded without the window system.
pm::Image decode(const char* name) {
  std::string bytes = test::read_file(dial(name));
  pm::Image img;
  EXPECT_GT(bytes.size(), 54u);
  if (bytes.size() <= 54) return img;
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  uint32_t offset = p[10] | p[11] << 8 | p[12] << 16 | static_cast<uint32_t>(p[13]) << 24;
  EXPECT_TRUE(pm::decode_dib(p + 14, bytes.size() - 14, p + offset, bytes.size() - offset, img));
  return img;
}

template <class Check>
void for_pels_within(const pm::Image& img, double radius, Check check) {
  const double c = img.width / 2.0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x)
      if (std::hypot(x + 0.5 - c, y + 0.5 - c) < radius) check(x, y, img.pel(x, y));
}

double luminance(uint32_t p) {
  return 0.2126 * (p >> 16 & 0xFF) + 0.7152 * (p >> 8 & 0xFF) + 0.0722 * (p & 0xFF);
}

// Relative luminance as the contrast of text is judged: sRGB made linear.
double relative_luminance(uint32_t p) {
  auto linear = [](uint32_t v) {
    double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(p >> 16 & 0xFF) + 0.7152 * linear(p >> 8 & 0xFF) +
         0.0722 * linear(p & 0xFF);
}
double contrast(uint32_t a, uint32_t b) {
  double la = relative_luminance(a), lb = relative_luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(DialFaces, ClassicCentreIsPlainWhite) {
  pm::Image img = decode("classic.bmp");
  ASSERT_EQ(img.width, 256);
  int checked = 0;
  for_pels_within(img, 66, [&](int x, int y, uint32_t p) {
    ++checked;
    if (p != 0xFFFFFF) ADD_FAILURE() << std::hex << p << " at " << std::dec << x << "," << y;
  });
  EXPECT_GT(checked, 13000);
}

// Where the hands turn (out to three quarters of the way to the rim), the
// face must show black hands and the second hand, which is drawn in
// exclusive-or mix and so shows as the face's inverse: nearly all of it
// must stand well apart from black (7:1, the contrast asked of small text)
// and from its own inverse (3:1), on every bundled dial. Marks and
// numerals the hands pass over may be dark; they are a small part.
TEST(DialFaces, EveryDialShowsBlackAndInvertedHandsClearly) {
  for (const char* name : {"classic.bmp", "dark.bmp", "small16.bmp"}) {
    SCOPED_TRACE(name);
    pm::Image img = decode(name);
    ASSERT_GT(img.width, 0);
    int all = 0, dim = 0, inverse_alike = 0;
    for_pels_within(img, img.width / 2.0 * 3 / 4, [&](int, int, uint32_t p) {
      ++all;
      if (contrast(p, 0x000000) < 7) ++dim;
      if (contrast(p, ~p & 0xFFFFFF) < 3) ++inverse_alike;
    });
    EXPECT_LT(dim, all / 10) << "black hands vanish on " << dim << " of " << all << " pels";
    EXPECT_LT(inverse_alike, all / 10)
        << "the second hand vanishes on " << inverse_alike << " of " << all << " pels";
  }
}

TEST(DialFaces, TheDarkDialIsDarkAroundItsFace) {
  pm::Image img = decode("dark.bmp");
  ASSERT_EQ(img.width, 256);
  // Its bezel, from the face's gilt ring out, is nearly black but for the
  // numerals on it.
  int bezel = 0, black = 0;
  for_pels_within(img, 124, [&](int x, int y, uint32_t p) {
    if (std::hypot(x + 0.5 - 128, y + 0.5 - 128) < 102) return;
    ++bezel;
    if (luminance(p) < 40) ++black;
  });
  EXPECT_GT(black, bezel * 8 / 10) << black << " of " << bezel;
}

TEST(DialFaces, SmallDialIsSixteenColoursWithAPlainCentre) {
  std::string bytes = test::read_file(dial("small16.bmp"));
  ASSERT_GT(bytes.size(), 54u);
  EXPECT_EQ(bytes[28], 4);  // bits per pel
  pm::Image img = decode("small16.bmp");
  ASSERT_EQ(img.width, 96);
  for_pels_within(img, 26,
                  [&](int x, int y, uint32_t p) { EXPECT_EQ(p, 0xFFFFFFu) << x << "," << y; });
}

}  // namespace
