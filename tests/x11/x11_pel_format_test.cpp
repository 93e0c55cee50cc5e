// The conversion of pels to a visual's pixels, without a server: when the
// server may apply an exclusive-or of pixels itself, judged against the
// surface's exclusive-or of colours over many colours.
#include "drivers/x11/x11_pel_format.h"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

namespace pm {
namespace {

Pel_format true_colour(unsigned long r, unsigned long g, unsigned long b) {
  return Pel_format::channels(Pel_format::true_channel(r), Pel_format::true_channel(g),
                              Pel_format::true_channel(b));
}

TEST(Pel_format, TheServersExclusiveOrIsTakenExactlyWhereItGivesTheSurfacesColours) {
  const Pel_format rgb24 = true_colour(0xff0000, 0xff00, 0xff);
  const Pel_format bgr24 = true_colour(0xff, 0xff00, 0xff0000);
  const Pel_format rgb565 = true_colour(0xf800, 0x7e0, 0x1f);
  const Pel_format rgb30 = true_colour(0x3ff00000, 0xffc00, 0x3ff);
  const Pel_format cube = Pel_format::cube(2, {5, 1, 7, 0, 2, 6, 3, 4});
  // A DirectColor ramp of cells that are not the levels themselves.
  Pel_format::Channel shuffled{0, {3, 0, 2, 1}};
  const Pel_format direct = Pel_format::channels(shuffled, shuffled, shuffled);
  struct Case {
    const char* what;
    const Pel_format& format;
    uint32_t value;
    bool server;
  } cases[] = {
      {"24 bits, white", rgb24, 0xffffff, true},
      {"24 bits, any value", rgb24, 0x5a3c81, true},
      {"24 bits the other way round", bgr24, 0x808080, true},
      // The nearest of fewer levels turns white's complement into the
      // levels' own, but not a value in between.
      {"16 bits, white", rgb565, 0xffffff, true},
      {"16 bits, grey", rgb565, 0x808080, false},
      {"30 bits, white", rgb30, 0xffffff, true},
      {"a cube", cube, 0xffffff, false},
      {"DirectColor cells out of order", direct, 0xffffff, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.format.keeps_exclusive_or(c.value), c.server);
    int differing = 0;
    uint32_t a = 1;
    for (int i = 0; i < 1 << 16; ++i) {
      a = (a * 1103515245 + 12345) & 0xffffff;
      if (c.format.pixel(a ^ c.value) != (c.format.pixel(a) ^ c.format.pixel(c.value))) ++differing;
    }
    EXPECT_EQ(differing == 0, c.server) << differing << " colours differ";
  }
}

}  // namespace
}  // namespace pm
