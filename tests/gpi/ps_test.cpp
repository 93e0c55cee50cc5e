// Presentation spaces without windows: handles, attributes and colours. The
// window layer's tests cover drawing through a window's presentation space.
#include "gpi/ps.h"

#include <gtest/gtest.h>

namespace pm {
namespace {

// A presentation space that is not associated with a device context: all
// its attributes work, and it draws nowhere.
HPS unassociated() { return GpiCreatePS(0, 0, nullptr, PU_PELS | GPIT_MICRO | GPIA_NOASSOC); }

TEST(Ps, CreateAndDestroy) {
  HPS hps = unassociated();
  ASSERT_NE(hps, 0u);
  ASSERT_NE(ps_from_handle(hps), nullptr);
  // A space made by GpiCreatePS is not a cached one, and that flag decides whether GpiDestroyPS or
  // WinReleasePS may end it.
  EXPECT_FALSE(ps_from_handle(hps)->cached);
  // A second space made while the first still exists must get another handle.
  EXPECT_NE(unassociated(), hps);
  EXPECT_TRUE(GpiDestroyPS(hps));
  EXPECT_FALSE(GpiDestroyPS(hps));  // stale
  EXPECT_EQ(ps_from_handle(hps), nullptr);
  EXPECT_FALSE(GpiDestroyPS(0));
}

TEST(Ps, AssociationNeedsADeviceContext) {
  SIZEL page{0, 0};
  EXPECT_EQ(GpiCreatePS(0, 0, &page, 0x5008), 0u);      // GPIA_ASSOC without a DC
  EXPECT_EQ(GpiCreatePS(0, 12345, &page, 0x5008), 0u);  // no such DC
  HPS other = unassociated();
  // A valid handle of the wrong kind is refused just like a number that was never given out.
  EXPECT_EQ(GpiCreatePS(0, other, &page, 0x5008), 0u);  // a PS is not a DC
  GpiDestroyPS(other);
  // dc_window answers 0 both for the null handle and for an unknown one.
  EXPECT_EQ(dc_window(0), 0u);
  EXPECT_EQ(dc_window(987654), 0u);
}

TEST(Ps, CachedOnesAreReleasedNotDestroyed) {
  // The last argument makes the space a cached one. The refused destroy must leave it alive, or
  // the release after it would fail; a second release then finds nothing.
  HPS cached = ps_create(0, 0, true);
  EXPECT_FALSE(GpiDestroyPS(cached));
  EXPECT_TRUE(WinReleasePS(cached));
  EXPECT_FALSE(WinReleasePS(cached));
  HPS own = unassociated();
  EXPECT_FALSE(WinReleasePS(own));
  EXPECT_TRUE(GpiDestroyPS(own));
}

TEST(Ps, DefaultsAndMix) {
  HPS hps = unassociated();
  EXPECT_EQ(GpiQueryMix(hps), FM_OVERPAINT);
  EXPECT_EQ(GpiQueryColor(hps), CLR_BLACK);
  EXPECT_EQ(GpiQueryLineWidth(hps), LINEWIDTH_NORMAL);
  EXPECT_TRUE(GpiSetMix(hps, FM_XOR));
  EXPECT_EQ(GpiQueryMix(hps), FM_XOR);
  // 3 is a gap in the mix numbers and 18 is one past FM_ONE. A refused value must leave the mix as
  // it was, which the query after these three calls checks.
  EXPECT_FALSE(GpiSetMix(hps, 3));
  EXPECT_FALSE(GpiSetMix(hps, 18));
  EXPECT_FALSE(GpiSetMix(hps, -1));
  EXPECT_EQ(GpiQueryMix(hps), FM_XOR);
  for (LONG mix : {FM_OR, FM_OVERPAINT, FM_LEAVEALONE, FM_AND, FM_SUBTRACT, FM_MASKSRCNOT, FM_ZERO,
                   FM_NOTMERGESRC, FM_NOTXORSRC, FM_INVERT, FM_MERGESRCNOT, FM_NOTCOPYSRC,
                   FM_MERGENOTSRC, FM_NOTMASKSRC, FM_ONE}) {
    EXPECT_TRUE(GpiSetMix(hps, mix));
    EXPECT_EQ(GpiQueryMix(hps), mix);
  }
  // FM_DEFAULT is not stored as such: it reads back as FM_OVERPAINT. The loop left FM_ONE set, so
  // the query shows that the value really changed.
  EXPECT_TRUE(GpiSetMix(hps, FM_DEFAULT));
  EXPECT_EQ(GpiQueryMix(hps), FM_OVERPAINT);
  GpiDestroyPS(hps);
}

TEST(Ps, ColourAndLineWidth) {
  HPS hps = unassociated();
  EXPECT_TRUE(GpiSetColor(hps, CLR_WHITE));
  EXPECT_EQ(GpiQueryColor(hps), CLR_WHITE);
  EXPECT_TRUE(GpiSetColor(hps, CLR_PALEGRAY));
  // CLR_PALEGRAY is 15, the last index of the default table, so 16 needs a selected palette. Both
  // refused calls leave the colour at CLR_PALEGRAY.
  EXPECT_FALSE(GpiSetColor(hps, 16));  // no palette selected
  EXPECT_FALSE(GpiSetColor(hps, CLR_ERROR));
  EXPECT_EQ(GpiQueryColor(hps), CLR_PALEGRAY);
  EXPECT_TRUE(GpiSetLineWidth(hps, LINEWIDTH_THICK));
  EXPECT_EQ(GpiQueryLineWidth(hps), LINEWIDTH_THICK);
  EXPECT_FALSE(GpiSetLineWidth(hps, -1));
  EXPECT_EQ(GpiQueryLineWidth(hps), LINEWIDTH_THICK);
  GpiDestroyPS(hps);
}

TEST(Ps, CurrentPositionAndDrawingNowhere) {
  HPS hps = unassociated();
  // It starts at -1, -1 so that the zeros expected below can only come from the query.
  POINTL p{-1, -1};
  EXPECT_TRUE(GpiQueryCurrentPosition(hps, &p));
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 0);
  POINTL a{10, 20}, b{30, -40};
  EXPECT_TRUE(GpiMove(hps, &a));
  EXPECT_TRUE(GpiQueryCurrentPosition(hps, &p));
  EXPECT_EQ(p.x, 10);
  EXPECT_EQ(p.y, 20);
  // With no device the line draws nothing, yet it succeeds and moves the current position to its
  // end point.
  EXPECT_EQ(GpiLine(hps, &b), GPI_OK);
  EXPECT_TRUE(GpiQueryCurrentPosition(hps, &p));
  EXPECT_EQ(p.x, 30);
  EXPECT_EQ(p.y, -40);
  // Back at 10, 20, a box that wrongly moved the position to its corner would show as x = 30.
  EXPECT_TRUE(GpiSetCurrentPosition(hps, &a));
  EXPECT_EQ(GpiBox(hps, DRO_OUTLINE, &b, 0, 0), GPI_OK);
  // 99 is not a valid drawing control, so the call fails where the same box as an outline
  // succeeded.
  EXPECT_EQ(GpiBox(hps, 99, &b, 0, 0), GPI_ERROR);
  EXPECT_TRUE(GpiQueryCurrentPosition(hps, &p));
  EXPECT_EQ(p.x, 10);  // a box leaves the current position
  RECTL r{0, 0, 10, 10};
  EXPECT_TRUE(WinFillRect(hps, &r, CLR_WHITE));
  EXPECT_FALSE(WinFillRect(hps, nullptr, CLR_WHITE));
  EXPECT_EQ(GpiCharStringAt(hps, &a, 4, "Vorn"), GPI_OK);
  EXPECT_EQ(GpiCharStringAt(hps, &a, -1, "Vorn"), GPI_ERROR);
  EXPECT_EQ(GpiLine(hps, nullptr), GPI_ERROR);
  EXPECT_FALSE(GpiMove(hps, nullptr));
  GpiDestroyPS(hps);
}

// Apart from the handle the arguments are valid, so only the handle can cause the refusal. Each
// function has its own failure value: FALSE, FM_ERROR, CLR_ERROR, GPI_ERROR, or 0 for the line
// width.
TEST(Ps, BadHandlesAreRefused) {
  const HPS bad = 0xdead;
  POINTL p{1, 2};
  RECTL r{0, 0, 1, 1};
  EXPECT_FALSE(GpiSetMix(bad, FM_XOR));
  EXPECT_EQ(GpiQueryMix(bad), FM_ERROR);
  EXPECT_FALSE(GpiSetColor(bad, CLR_WHITE));
  EXPECT_EQ(GpiQueryColor(bad), CLR_ERROR);
  EXPECT_FALSE(GpiSetLineWidth(bad, LINEWIDTH_THICK));
  EXPECT_EQ(GpiQueryLineWidth(bad), 0);
  EXPECT_FALSE(GpiMove(bad, &p));
  EXPECT_FALSE(GpiSetCurrentPosition(bad, &p));
  EXPECT_FALSE(GpiQueryCurrentPosition(bad, &p));
  EXPECT_EQ(GpiLine(bad, &p), GPI_ERROR);
  EXPECT_EQ(GpiBox(bad, DRO_FILL, &p, 0, 0), GPI_ERROR);
  EXPECT_EQ(GpiCharStringAt(bad, &p, 1, "x"), GPI_ERROR);
  EXPECT_FALSE(WinFillRect(bad, &r, CLR_WHITE));
  EXPECT_FALSE(WinReleasePS(bad));
  EXPECT_FALSE(GpiDestroyPS(bad));
  EXPECT_EQ(ps_from_handle(bad), nullptr);
}

TEST(Ps, ResolvesTheDefaultColourTable) {
  // A default-constructed space is enough here: resolving a colour takes the object, not a handle,
  // and with no palette selected it uses the default table.
  Presentation_space ps;
  // clang-format off
  struct Case {
    LONG index;
    uint32_t rgb;
  } cases[] = {
      {CLR_BLACK, 0x000000},     {CLR_WHITE, 0xffffff},     {CLR_DEFAULT, 0x000000},
      {CLR_BACKGROUND, 0xffffff}, {CLR_BLUE, 0x0000ff},     {CLR_RED, 0xff0000},
      {CLR_PINK, 0xff00ff},      {CLR_GREEN, 0x00ff00},     {CLR_CYAN, 0x00ffff},
      {CLR_YELLOW, 0xffff00},    {CLR_NEUTRAL, 0x000000},   {CLR_DARKGRAY, 0x808080},
      {CLR_DARKBLUE, 0x000080},  {CLR_DARKRED, 0x800000},   {CLR_DARKPINK, 0x800080},
      {CLR_DARKGREEN, 0x008000}, {CLR_DARKCYAN, 0x008080},  {CLR_BROWN, 0x808000},
      {CLR_PALEGRAY, 0xcccccc},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(ps_resolve_color(ps, c.index), c.rgb) << c.index;
}

TEST(Ps, SelectedPaletteIndexesColours) {
  HPS hps = unassociated();
  const ULONG table[20] = {0x010203, 0x040506, 0, 0, 0, 0, 0, 0, 0, 0,
                           0,        0,        0, 0, 0, 0, 0, 0, 0, 0x7f7f7f};
  HPAL pal = GpiCreatePalette(0, 0, LCOLF_CONSECRGB, 20, table);
  ASSERT_NE(pal, 0u);
  // The palette has 20 entries, so 19 is its last index; creating the palette alone does not make
  // the index valid.
  EXPECT_FALSE(GpiSetColor(hps, 19));  // not before the palette is selected
  GpiSelectPalette(hps, pal);
  EXPECT_TRUE(GpiSetColor(hps, 19));
  EXPECT_FALSE(GpiSetColor(hps, 20));  // beyond the palette
  EXPECT_EQ(GpiQueryColor(hps), 19);
  // The reference stays in use across the change of palette below, so it must refer to the live
  // space; it ends with GpiDestroyPS.
  const Presentation_space& ps = *ps_from_handle(hps);
  EXPECT_EQ(ps_resolve_color(ps, 19), 0x7f7f7fu);
  EXPECT_EQ(ps_resolve_color(ps, 0), 0x010203u);
  EXPECT_EQ(ps_resolve_color(ps, 1), 0x040506u);
  EXPECT_EQ(ps_resolve_color(ps, CLR_WHITE), 0xffffffu);  // the special values stay
  EXPECT_EQ(ps_resolve_color(ps, CLR_BLACK), 0x000000u);
  // Resolution follows the current selection: index 1 gave the palette's 0x040506 above and gives
  // the table's blue after this call.
  GpiSelectPalette(hps, 0);
  EXPECT_EQ(ps_resolve_color(ps, 1), 0x0000ffu);  // the default table again
  GpiDeletePalette(pal);
  GpiDestroyPS(hps);
}

TEST(Ps, ForgettingAWindowDropsItsSpaces) {
  // Window handles here are only numbers: nothing asks the window layer.
  const HWND w = 0x7777;
  HDC hdc = dc_open_for_window(w);
  ASSERT_NE(hdc, 0u);
  // A window has one device context, so opening it again returns the same handle.
  EXPECT_EQ(dc_open_for_window(w), hdc);
  EXPECT_EQ(dc_window(hdc), w);
  HPS hps = GpiCreatePS(0, hdc, nullptr, 0x5008);
  ASSERT_NE(hps, 0u);
  EXPECT_EQ(ps_from_handle(hps)->window, w);
  EXPECT_EQ(ps_from_handle(hps)->hdc, hdc);
  // This space knows its window but has no device context, so forgetting must go by the window as
  // well.
  HPS cached = ps_create(w, 0, true);
  // A space of the neighbouring number must survive, which shows that only the named window's
  // spaces go.
  HPS elsewhere = ps_create(w + 1, 0, true);
  ps_forget_window(w);
  EXPECT_EQ(ps_from_handle(hps), nullptr);
  EXPECT_EQ(ps_from_handle(cached), nullptr);
  EXPECT_NE(ps_from_handle(elsewhere), nullptr);
  EXPECT_EQ(dc_window(hdc), 0u);
  EXPECT_FALSE(GpiDestroyPS(hps));
  EXPECT_NE(dc_open_for_window(w), hdc);  // a new window with a reused number gets a new DC
  // This drops the device context that the line above has just opened.
  ps_forget_window(w);
  WinReleasePS(elsewhere);
}

}  // namespace
}  // namespace pm
