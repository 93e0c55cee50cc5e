// The raster on hand-built draw targets: mixes, fills, line shapes, clipping,
// damage, and the rule that makes XOR reversible (each pel at most once).
#include "gpi/raster.h"

#include <chrono>
#include <cstdlib>
#include <random>
#include <set>
#include <utility>

#include <gtest/gtest.h>

namespace pm {
namespace {

using Pel = std::pair<int32_t, int32_t>;

Surface black(int32_t w, int32_t h) {
  Surface s;
  s.resize(w, h, 0);
  return s;
}

// The target only points to the surface, which must outlive it. The origin is added to the
// coordinates drawn, while the clip is in surface coordinates and starts as the whole surface.
Draw_target target_on(Surface& s, int32_t ox = 0, int32_t oy = 0) {
  Draw_target t;
  t.surface = &s;
  t.ox = ox;
  t.oy = oy;
  t.clip = Region(s.bounds());
  return t;
}

// The mask keeps the unused top byte of each pel zero.
void fill_noise(Surface& s, std::mt19937& rng) {
  for (int32_t y = 0; y < s.height(); ++y)
    for (int32_t x = 0; x < s.width(); ++x) s.set_pel(x, y, rng() & 0xffffff);
}

// The bounds come from the second surface, so both must have the same size.
std::set<Pel> changed(const Surface& before, const Surface& after) {
  std::set<Pel> out;
  for (int32_t y = 0; y < after.height(); ++y)
    for (int32_t x = 0; x < after.width(); ++x)
      if (before.pel(x, y) != after.pel(x, y)) out.insert({x, y});
  return out;
}

std::set<Pel> nonzero(const Surface& s) {
  std::set<Pel> out;
  for (int32_t y = 0; y < s.height(); ++y)
    for (int32_t x = 0; x < s.width(); ++x)
      if (s.pel(x, y)) out.insert({x, y});
  return out;
}

bool covered(const std::vector<Rect>& rects, int32_t x, int32_t y) {
  for (const Rect& r : rects)
    if (r.contains(x, y)) return true;
  return false;
}

// The pels of a line drawn once in XOR with white on a black surface.
std::set<Pel> line_pels(int32_t w, int32_t h, POINTL a, POINTL b, int width) {
  Surface s = black(w, h);
  // A pel visited once becomes 0xffffff; one visited twice is 0 again and drops out of the set. A
  // count that is too small therefore reveals double visits.
  raster::line(target_on(s), a, b, width, 0xffffff, FM_XOR);
  return nonzero(s);
}

TEST(Mix, TableOfResults) {
  struct Case {
    uint32_t dst, src;
    LONG mix;
    uint32_t want;
  };
  // In each colour byte these two values bring together all four pairs of destination and source
  // bits. For 0xf0 and 0xaa the high half gives 1 with 1 and 1 with 0, the low half 0 with 1 and 0
  // with 0. Two mixes with different rules thus cannot give the same result.
  const uint32_t d = 0x00f0cc55, s = 0x00aa0ff0;
  const Case cases[] = {
      {d, s, FM_OVERPAINT, s},
      {d, s, FM_DEFAULT, s},
      {d, s, FM_OR, d | s},
      {d, s, FM_XOR, d ^ s},
      {d, s, FM_AND, d & s},
      {d, s, FM_LEAVEALONE, d},
      {d, s, FM_SUBTRACT, d & ~s & 0xffffff},
      {d, s, FM_MASKSRCNOT, s & ~d & 0xffffff},
      {d, s, FM_ZERO, 0},
      {d, s, FM_ONE, 0xffffff},
      {d, s, FM_INVERT, ~d & 0xffffff},
      {d, s, FM_NOTCOPYSRC, ~s & 0xffffff},
      {d, s, FM_NOTMERGESRC, ~(d | s) & 0xffffff},
      {d, s, FM_NOTXORSRC, ~(d ^ s) & 0xffffff},
      {d, s, FM_MERGESRCNOT, (s | ~d) & 0xffffff},
      {d, s, FM_MERGENOTSRC, (~s | d) & 0xffffff},
      {d, s, FM_NOTMASKSRC, ~(s & d) & 0xffffff},
      {0x000000, 0xffffff, FM_XOR, 0xffffff},
      {0xffffff, 0xffffff, FM_XOR, 0x000000},
      {0x123456, 0xffffff, FM_XOR, 0xedcba9},
      {0x000000, 0x000000, FM_INVERT, 0xffffff},
  };
  for (const Case& c : cases)
    EXPECT_EQ(raster::apply_mix(c.dst, c.src, c.mix), c.want)
        << "mix " << c.mix << " dst " << std::hex << c.dst << " src " << c.src;
}

TEST(Mix, TopByteStaysZero) {
  // The loop goes by number, so it also passes the value between FM_OVERPAINT and FM_XOR that
  // names no mix.
  for (LONG mix = FM_DEFAULT; mix <= FM_ONE; ++mix)
    EXPECT_EQ(raster::apply_mix(0x00123456, 0x00abcdef, mix) & 0xff000000u, 0u) << mix;
}

TEST(Line, HorizontalIncludesBothEnds) {
  // Both ends belong to the line, so x = 2 to 9 makes 8 pels, whichever end it is drawn from.
  std::set<Pel> want;
  for (int x = 2; x <= 9; ++x) want.insert({x, 4});
  EXPECT_EQ(line_pels(16, 8, {2, 4}, {9, 4}, 1), want);
  EXPECT_EQ(line_pels(16, 8, {9, 4}, {2, 4}, 1), want);
}

TEST(Line, VerticalIncludesBothEnds) {
  std::set<Pel> want;
  for (int y = 1; y <= 6; ++y) want.insert({3, y});
  EXPECT_EQ(line_pels(8, 8, {3, 1}, {3, 6}, 1), want);
  EXPECT_EQ(line_pels(8, 8, {3, 6}, {3, 1}, 1), want);
}

TEST(Line, Diagonal) {
  std::set<Pel> up, down;
  for (int i = 0; i <= 5; ++i) {
    up.insert({1 + i, 1 + i});
    down.insert({1 + i, 6 - i});
  }
  EXPECT_EQ(line_pels(8, 8, {1, 1}, {6, 6}, 1), up);
  EXPECT_EQ(line_pels(8, 8, {6, 6}, {1, 1}, 1), up);
  EXPECT_EQ(line_pels(8, 8, {1, 6}, {6, 1}, 1), down);
}

TEST(Line, ThinLinesHaveOnePelPerStepAndAreConnected) {
  // The fixed seed makes a failure repeatable.
  std::mt19937 rng(7);
  for (int i = 0; i < 300; ++i) {
    // All end points lie inside the 40 by 30 surface, so clipping cannot lower the count.
    POINTL a{static_cast<LONG>(rng() % 40), static_cast<LONG>(rng() % 30)};
    POINTL b{static_cast<LONG>(rng() % 40), static_cast<LONG>(rng() % 30)};
    std::set<Pel> p = line_pels(40, 30, a, b, 1);
    // A thin line takes one pel for each step along its longer axis, both ends included: from 2,3
    // to 10,6 that is max(8, 3) + 1 = 9.
    size_t steps = std::max(std::abs(a.x - b.x), std::abs(a.y - b.y)) + 1;
    ASSERT_EQ(p.size(), steps) << a.x << "," << a.y << " " << b.x << "," << b.y;
    EXPECT_TRUE(p.count({a.x, a.y}));
    EXPECT_TRUE(p.count({b.x, b.y}));
    for (const Pel& q : p) {  // 8-connected: every pel but an end has a neighbour
      bool next = false;
      for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
          if ((dx || dy) && p.count({q.first + dx, q.second + dy})) next = true;
      // A line of a single pel is the one case with no neighbour to find.
      EXPECT_TRUE(next || steps == 1);
    }
    // The same pels either way round.
    EXPECT_EQ(p, line_pels(40, 30, b, a, 1));
  }
}

TEST(Line, ThickVerticalCoversTwoColumns) {
  std::set<Pel> p = line_pels(10, 10, {4, 2}, {4, 7}, 2);
  std::set<int32_t> columns;
  for (const Pel& q : p) columns.insert(q.first);
  EXPECT_EQ(columns.size(), 2u);
  EXPECT_TRUE(columns.count(4));
  // Rows 2 to 7 are 6 rows of 2 pels each; the ends are not extended by the width.
  EXPECT_EQ(p.size(), 12u);
}

TEST(Line, ThickLinesTouchEachPelOnce) {
  std::mt19937 rng(11);
  for (int i = 0; i < 300; ++i) {
    // The ends keep at least 10 pels from every edge of the 60 by 50 surface, so a line up to 5
    // wide is never cut and its full count can be expected.
    POINTL a{static_cast<LONG>(10 + rng() % 40), static_cast<LONG>(10 + rng() % 30)};
    POINTL b{static_cast<LONG>(10 + rng() % 40), static_cast<LONG>(10 + rng() % 30)};
    // A point is left out because it becomes a square: at width 3 it has 9 pels, where steps * w
    // would give 3.
    if (a.x == b.x && a.y == b.y) continue;
    int w = 1 + static_cast<int>(rng() % 5);
    size_t steps = std::max(std::abs(a.x - b.x), std::abs(a.y - b.y)) + 1;
    // XOR on black: a pel visited twice would be black again, so fewer.
    EXPECT_EQ(line_pels(60, 50, a, b, w).size(), steps * w);
  }
}

TEST(Line, DegeneratePoint) {
  EXPECT_EQ(line_pels(8, 8, {3, 3}, {3, 3}, 1), (std::set<Pel>{{3, 3}}));
  // A point of width w is a block of w by w pels, so 4 here and 9 for the width of 3 below.
  std::set<Pel> block = line_pels(8, 8, {3, 3}, {3, 3}, 2);
  EXPECT_EQ(block.size(), 4u);
  EXPECT_TRUE(block.count({3, 3}));
  EXPECT_EQ(line_pels(9, 9, {4, 4}, {4, 4}, 3).size(), 9u);
}

TEST(Line, WindowOriginMovesTheLine) {
  Surface s = black(16, 16);
  // The origin 5,3 is added to both ends, which moves 0,0 to 2,0 onto 5,3 to 7,3.
  raster::line(target_on(s, 5, 3), {0, 0}, {2, 0}, 1, 0xffffff, FM_OVERPAINT);
  EXPECT_EQ(nonzero(s), (std::set<Pel>{{5, 3}, {6, 3}, {7, 3}}));
}

TEST(Line, FarAwayEndPointsAreClippedQuickly) {
  Surface s(64, 48);
  std::mt19937 rng(3);
  fill_noise(s, rng);
  Surface before = s;
  auto start = std::chrono::steady_clock::now();
  Draw_target t = target_on(s, 1000000, -1000000);
  // The longest of these lines has about four thousand million steps. Walking them one by one
  // would break the time limit below, so the part outside the clip has to be skipped by
  // arithmetic.
  const POINTL ends[][2] = {
      {{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}},
      {{INT32_MIN, 5}, {INT32_MAX, 7}},
      {{-65535, -65535}, {65535, 65535}},
      {{3, INT32_MIN}, {5, INT32_MAX}},
  };
  for (int w = 1; w <= 4; ++w)
    for (const auto& e : ends) {
      // An extreme origin added to an extreme end point does not fit in 32 bits: INT32_MAX +
      // INT32_MAX is about twice the range. The sums need a wider type.
      for (auto [ox, oy] : {std::pair{0, 0},
                            {1000000, -1000000},
                            {-1000000, 20},
                            {INT32_MAX, INT32_MIN},
                            {INT32_MIN, INT32_MAX}}) {
        t.ox = ox;
        t.oy = oy;
        raster::line(t, e[0], e[1], w, 0xffffff, FM_XOR);
        // The second XOR undoes the first, so after all the pairs the noise must be back
        // unchanged.
        raster::line(t, e[0], e[1], w, 0xffffff, FM_XOR);
      }
    }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(s.pels(), before.pels());
}

// The property the clock's second hand relies on.
TEST(Line, XorTwiceRestoresAndStaysInClip) {
  std::mt19937 rng(20240607);
  // Six draws in eight land within 20 pels of the surface, -20 to 67 for a size of 48, so that
  // many lines really cross it; the other two test distant ends.
  auto coord = [&](int32_t size) -> LONG {
    switch (rng() % 8) {
      case 0: return static_cast<LONG>(rng() % 200000) - 100000;  // far outside
      case 1: return static_cast<LONG>(rng());                    // anywhere at all
      default: return static_cast<LONG>(rng() % (size + 40)) - 20;
    }
  };
  int drawn = 0;
  for (int iter = 0; iter < 2000; ++iter) {
    Surface s(48 + rng() % 20, 32 + rng() % 20);
    fill_noise(s, rng);
    Draw_target t =
        target_on(s, static_cast<int32_t>(rng() % 21) - 10, static_cast<int32_t>(rng() % 21) - 10);
    // The clip becomes one to four random rectangles, which may overlap and may reach past the
    // surface.
    t.clip.clear();
    int nrects = 1 + rng() % 4;
    for (int k = 0; k < nrects; ++k) {
      int32_t x0 = static_cast<int32_t>(rng() % (s.width() + 10)) - 5;
      int32_t y0 = static_cast<int32_t>(rng() % (s.height() + 10)) - 5;
      t.clip.add({x0, y0, x0 + 1 + static_cast<int32_t>(rng() % 60),
                  y0 + 1 + static_cast<int32_t>(rng() % 60)});
    }
    POINTL a{coord(s.width()), coord(s.height())};
    // About one line in eight is a single point, a shape that random ends would hardly ever give.
    POINTL b = rng() % 8 == 0 ? a : POINTL{coord(s.width()), coord(s.height())};
    int w = 1 + static_cast<int>(rng() % 5);
    // Setting the lowest bit keeps the colour from being 0. XOR with 0 changes nothing, and the
    // checks on the changed pels would have nothing to look at.
    uint32_t color = (rng() & 0xffffff) | 1;

    Surface before = s;
    // take_damage hands over the damage so far and clears it. Discarding what the noise left means
    // that the call after the line returns the line's damage alone.
    s.take_damage();
    raster::line(t, a, b, w, color, FM_XOR);
    std::vector<Rect> damage = s.take_damage();
    std::set<Pel> c = changed(before, s);
    drawn += !c.empty();
    for (const Pel& p : c) {
      ASSERT_TRUE(t.clip.contains(p.first, p.second))
          << "iter " << iter << " pel " << p.first << "," << p.second;
      // Each changed pel must lie in a damage rectangle, or the change could be missed when the
      // surface is shown.
      ASSERT_TRUE(covered(damage, p.first, p.second)) << "iter " << iter;
    }
    raster::line(t, a, b, w, color, FM_XOR);
    ASSERT_EQ(s.pels(), before.pels()) << "iter " << iter << " (" << a.x << "," << a.y << ")-("
                                       << b.x << "," << b.y << ") w " << w;
  }
  EXPECT_GT(drawn, 300) << drawn;  // enough of the lines cross their clip to mean something
}

// A clipped line is exactly the unclipped line's pels inside the clip, so a
// hand drawn under one clip and erased under another leaves no trace.
TEST(Line, ClippedLineIsPartOfTheWholeLine) {
  std::mt19937 rng(99);
  for (int iter = 0; iter < 500; ++iter) {
    Surface whole = black(50, 40), part = black(50, 40);
    // The first end is often far off the surface, so the clipped line must keep the steps of the
    // whole one. Starting a new slope at the clip's edge would round differently and shift some
    // pels.
    POINTL a{static_cast<LONG>(rng() % 400) - 200, static_cast<LONG>(rng() % 400) - 200};
    POINTL b{static_cast<LONG>(rng() % 70) - 10, static_cast<LONG>(rng() % 60) - 10};
    int w = 1 + static_cast<int>(rng() % 4);
    raster::line(target_on(whole), a, b, w, 0xffffff, FM_XOR);
    Draw_target t = target_on(part);
    t.clip.clear();
    for (int k = 0; k < 3; ++k) {
      int32_t x0 = static_cast<int32_t>(rng() % 50), y0 = static_cast<int32_t>(rng() % 40);
      t.clip.add({x0, y0, x0 + 1 + static_cast<int32_t>(rng() % 25),
                  y0 + 1 + static_cast<int32_t>(rng() % 25)});
    }
    raster::line(t, a, b, w, 0xffffff, FM_XOR);
    std::set<Pel> want;
    // The expected set is made by filtering the unclipped result, so it does not depend on how
    // line clips.
    for (const Pel& p : nonzero(whole))
      if (t.clip.contains(p.first, p.second)) want.insert(p);
    ASSERT_EQ(nonzero(part), want) << iter;
  }
}

// A line drawn again with the same end points reuses the runs of the one
// before only when nothing else that makes them has changed: a second hand
// erased under another clip, at another origin or with another width must
// still be exactly that line.
TEST(Line, ALineDrawnAgainIsWalkedAnewWhenItsClipOriginOrWidthChanged) {
  const POINTL a{5, 7}, b{44, 29};
  struct Variant {
    const char* what;
    int32_t ox, oy;
    Rect clip;
    int width;
  };
  // Every variant but "same" differs from this one in a single respect: clip, origin or width. A
  // memo that failed to compare that one would replay the wrong pels.
  const Variant first{"first", 0, 0, {0, 0, 50, 40}, 1};
  const Variant variants[] = {{"same", 0, 0, {0, 0, 50, 40}, 1},
                              {"other clip", 0, 0, {10, 0, 30, 40}, 1},
                              {"other origin", 3, -2, {0, 0, 50, 40}, 1},
                              {"other width", 0, 0, {0, 0, 50, 40}, 3}};
  // With a null memo the line is worked out from scratch, which gives the result to compare with.
  auto draw = [&](Surface& on, const Variant& v, raster::Xor_line_memo* memo) {
    Draw_target t = target_on(on, v.ox, v.oy);
    t.clip = Region(v.clip);
    raster::line(t, a, b, v.width, 0xffffff, FM_XOR, memo);
  };
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.what);
    // What the variant draws on its own, and what it draws right after the
    // first line, through the memo the first one left.
    Surface alone = black(50, 40);
    draw(alone, v, nullptr);
    raster::Xor_line_memo memo;
    // The two draws go to separate surfaces, so the second shows the variant's pels without those
    // of the first line.
    Surface before = black(50, 40), after = black(50, 40);
    draw(before, first, &memo);
    draw(after, v, &memo);
    // Two empty pictures would compare equal and prove nothing, so the variant has to draw
    // something.
    ASSERT_FALSE(nonzero(alone).empty());
    EXPECT_EQ(nonzero(after), nonzero(alone));
    // Drawn twice through the memo on one surface, it leaves nothing.
    draw(after, v, &memo);
    EXPECT_TRUE(nonzero(after).empty());
  }
}

TEST(Fill, TouchesOnlyTheClipAndMarksDamage) {
  Surface s(40, 30);
  std::mt19937 rng(5);
  fill_noise(s, rng);
  Surface before = s;
  // The damage from the noise is dropped, leaving only the fill's for the check below.
  s.take_damage();
  Draw_target t = target_on(s, 3, 2);
  t.clip = Region(Rect{5, 5, 15, 12});
  // This rectangle runs to x = 45 on a surface 40 wide, so the fill must also stop at the
  // surface's edge.
  t.clip.add({20, 0, 45, 8});
  // The origin 3,2 moves the right edge from 30 to 33 and the bottom from 20 to 22, and both are
  // exclusive. The clip is not moved with it.
  raster::fill_rect(t, {-100, -100, 30, 20}, 0x00ff00, FM_OVERPAINT);
  std::vector<Rect> damage = s.take_damage();
  std::set<Pel> c = changed(before, s);
  EXPECT_FALSE(c.empty());
  for (const Pel& p : c) {
    EXPECT_TRUE(t.clip.contains(p.first, p.second));
    EXPECT_TRUE(covered(damage, p.first, p.second));
  }
  // Inside the clip and the moved rectangle (x < 33, y < 22): all green.
  for (int32_t y = 0; y < s.height(); ++y)
    for (int32_t x = 0; x < s.width(); ++x)
      if (t.clip.contains(x, y) && x < 33 && y < 22) {
        EXPECT_EQ(s.pel(x, y), 0x00ff00u);
      }
}

TEST(Fill, HugeRectanglesDoNotOverflow) {
  Surface s = black(8, 8);
  Draw_target t = target_on(s, INT32_MAX, INT32_MIN);
  // Vertically the rectangle runs from 0 + INT32_MIN to INT32_MAX + INT32_MIN = -1. If the sums
  // wrapped round, it could land on the surface.
  raster::fill_rect(t, {INT32_MIN, 0, INT32_MAX, INT32_MAX}, 0xffffff, FM_XOR);
  EXPECT_TRUE(nonzero(s).empty());  // moved to y < -1
  t.oy = -10;
  raster::fill_rect(t, {INT32_MIN, 5, INT32_MAX, INT32_MAX}, 0xffffff, FM_XOR);
  // Moved by (INT32_MAX, -10) it covers x >= -1, y >= -5: all of the surface.
  EXPECT_EQ(nonzero(s).size(), 64u);
  t.ox = 0;
  t.oy = 0;
  // All 64 pels are white from the fill before, so one XOR that covers the whole surface turns
  // each back to 0.
  raster::fill_rect(t, {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, 0xffffff, FM_XOR);
  EXPECT_TRUE(nonzero(s).empty());
}

TEST(Fill, XorTwiceRestores) {
  Surface s(30, 30);
  std::mt19937 rng(8);
  fill_noise(s, rng);
  Surface before = s;
  Draw_target t = target_on(s);
  t.clip = Region(Rect{0, 0, 10, 30});
  t.clip.add({5, 5, 25, 25});  // overlaps the first: the region keeps them disjoint
  raster::fill_rect(t, {2, 2, 28, 28}, 0x123456, FM_XOR);
  raster::fill_rect(t, {2, 2, 28, 28}, 0x123456, FM_XOR);
  EXPECT_EQ(s.pels(), before.pels());
}

TEST(Fill, NoSurfaceNoCrash) {
  // A default target has no surface, and both calls must return without touching one. There is
  // nothing to compare: reaching the end is the check.
  Draw_target t;
  raster::fill_rect(t, {0, 0, 10, 10}, 0, FM_OVERPAINT);
  raster::line(t, {0, 0}, {10, 10}, 3, 0, FM_XOR);
}

}  // namespace
}  // namespace pm
