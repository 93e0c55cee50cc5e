// Palette objects and their selection into presentation spaces. No window
// is needed: a presentation space of no device holds a palette all the same.
#include "gpi/palette.h"

#include <vector>

#include <gtest/gtest.h>

#include "gpi/ps.h"
#include "os2.h"

namespace {

const HPAL kPalError = static_cast<HPAL>(PAL_ERROR);

HPS unassociated() { return GpiCreatePS(0, 0, nullptr, PU_PELS | GPIT_MICRO | GPIA_NOASSOC); }

TEST(Palette, entries_are_kept_exactly_and_copied_by_range) {
  const ULONG table[] = {0x00102030, 0xff405060, 0x12708090};
  HPAL pal = GpiCreatePalette(0, 0, LCOLF_CONSECRGB, 3, table);
  ASSERT_NE(pal, 0u);
  ULONG out[5] = {7, 7, 7, 7, 7};
  EXPECT_EQ(GpiQueryPaletteInfo(pal, 0, 0, 0, 3, out), 3);
  EXPECT_EQ(std::vector<ULONG>(out, out + 4),
            (std::vector<ULONG>{0x00102030, 0xff405060, 0x12708090, 7}));

  // A range that runs past the end copies only what there is.
  ULONG tail[3] = {7, 7, 7};
  EXPECT_EQ(GpiQueryPaletteInfo(pal, 0, 0, 2, 3, tail), 3);
  EXPECT_EQ(std::vector<ULONG>(tail, tail + 3), (std::vector<ULONG>{0x12708090, 7, 7}));
  EXPECT_EQ(GpiQueryPaletteInfo(pal, 0, 0, 9, 3, tail), 3);
  EXPECT_EQ(tail[0], 0x12708090u);

  // Colour resolution sees the RGB part only.
  ULONG rgb = 0;
  EXPECT_TRUE(pm::palette_entry(pal, 1, rgb));
  EXPECT_EQ(rgb, 0x405060u);
  EXPECT_FALSE(pm::palette_entry(pal, 3, rgb));

  EXPECT_TRUE(GpiDeletePalette(pal));
  EXPECT_FALSE(GpiDeletePalette(pal));
  EXPECT_FALSE(pm::palette_entry(pal, 0, rgb));
  EXPECT_EQ(GpiQueryPaletteInfo(pal, 0, 0, 0, 3, out), PAL_ERROR);
}

TEST(Palette, creation_refusals) {
  const ULONG one[] = {0};
  EXPECT_EQ(GpiCreatePalette(0, 0, LCOLF_CONSECRGB, 0, one), 0u);
  EXPECT_EQ(GpiCreatePalette(0, 0, LCOLF_CONSECRGB, 1, nullptr), 0u);
  EXPECT_EQ(GpiCreatePalette(0, 0, LCOLF_INDRGB, 1, one), 0u);
  EXPECT_EQ(GpiCreatePalette(0, 0, LCOLF_CONSECRGB, pm::kMaxPaletteEntries + 1, one), 0u);
}

TEST(Palette, selection_returns_the_previous_one) {
  HPS hps = unassociated();
  const ULONG a[] = {1}, b[] = {2, 3};
  HPAL pa = GpiCreatePalette(0, 0, LCOLF_CONSECRGB, 1, a);
  HPAL pb = GpiCreatePalette(0, 0, LCOLF_CONSECRGB, 2, b);
  EXPECT_EQ(GpiQueryPalette(hps), 0u);
  EXPECT_EQ(GpiSelectPalette(hps, pa), 0u);
  EXPECT_EQ(GpiSelectPalette(hps, pb), pa);
  EXPECT_EQ(GpiQueryPalette(hps), pb);
  // With no palette handle the query asks the presentation space's one.
  ULONG out[2] = {};
  EXPECT_EQ(GpiQueryPaletteInfo(0, hps, 0, 0, 2, out), 2);
  EXPECT_EQ(out[1], 3u);

  EXPECT_EQ(GpiSelectPalette(hps, 999999), kPalError);  // no such palette: selection stays
  EXPECT_EQ(GpiQueryPalette(hps), pb);
  EXPECT_EQ(GpiSelectPalette(hps, 0), pb);  // deselect
  EXPECT_EQ(GpiQueryPalette(hps), 0u);

  EXPECT_EQ(GpiSelectPalette(424242, pa), kPalError);
  EXPECT_EQ(GpiQueryPalette(424242), kPalError);
  EXPECT_EQ(GpiQueryPaletteInfo(0, 424242, 0, 0, 1, out), PAL_ERROR);
  GpiDestroyPS(hps);
  GpiDeletePalette(pa);
  GpiDeletePalette(pb);
}

TEST(Palette, selected_palette_gives_colour_indices) {
  HPS hps = unassociated();
  std::vector<ULONG> t(18, 0);
  t[17] = 0xaa123456;
  GpiSelectPalette(hps, GpiCreatePalette(0, 0, LCOLF_CONSECRGB, 18, t.data()));
  EXPECT_TRUE(GpiSetColor(hps, 17));   // only the palette has index 17
  EXPECT_FALSE(GpiSetColor(hps, 18));  // past its end
  EXPECT_EQ(pm::ps_resolve_color(*pm::ps_from_handle(hps), 17), 0x123456u);
  GpiDestroyPS(hps);
}

}  // namespace
