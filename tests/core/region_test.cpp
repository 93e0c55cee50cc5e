// Regions against plain sets of pels: after every operation a region holds
// exactly the pels the set does, as disjoint rectangles with nothing empty,
// and answers contains() and bounds() as the set would.
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/rect.h"

namespace pm {
namespace {

using Pel_set = std::set<std::pair<int32_t, int32_t>>;

// Edges are half-open: {1, 1, 4, 4} gives the nine pels from (1, 1) to (3, 3), and a rectangle
// without width or height gives none.
Pel_set pels_of(const Rect& r) {
  Pel_set out;
  for (int32_t y = r.y0; y < r.y1; ++y)
    for (int32_t x = r.x0; x < r.x1; ++x) out.insert({x, y});
  return out;
}

// What the region holds, and whether its rectangles keep the promise.
::testing::AssertionResult holds(const Region& region, const Pel_set& want) {
  Pel_set got;
  for (const Rect& r : region.rects()) {
    // Checked on its own, because an empty rectangle adds no pels and the set comparison below
    // would not show it.
    if (r.empty()) return ::testing::AssertionFailure() << "an empty rectangle";
    // A pel already in the set means two rectangles overlap, which the comparison of the sets
    // alone would hide.
    for (const auto& p : pels_of(r))
      if (!got.insert(p).second)
        return ::testing::AssertionFailure() << "pel " << p.first << "," << p.second << " twice";
  }
  if (got != want)
    return ::testing::AssertionFailure()
           << got.size() << " pels, not the " << want.size() << " wanted";
  // One-pel rectangles united give the tightest box. With nothing wanted the box stays a default
  // Rect, and an empty region's bounds() must equal that.
  Rect box;
  for (const auto& [x, y] : want) box = box.unite({x, y, x + 1, y + 1});
  if (!(region.bounds() == box)) return ::testing::AssertionFailure() << "bounds";
  if (region.empty() != want.empty()) return ::testing::AssertionFailure() << "empty()";
  // Asks about pels in and out of the region, so a contains() that says yes too often fails as
  // well as one that misses a pel.
  for (int32_t y = -2; y < 20; ++y)
    for (int32_t x = -2; x < 20; ++x)
      if (region.contains(x, y) != (want.count({x, y}) != 0))
        return ::testing::AssertionFailure() << "contains(" << x << ", " << y << ")";
  return ::testing::AssertionSuccess();
}

enum class Op { add, subtract, intersect, intersect_region, offset };

struct Step {
  Op op;
  Rect r;           // the rectangle, or for offset (dx, dy) in x0, y0
  Rect other = {};  // with intersect_region: the other region is r and other
};

// Does the step twice, by the region's own code and pel by pel on the model, so that holds() can
// compare the two afterwards.
void apply(Region& region, Pel_set& model, const Step& s) {
  switch (s.op) {
    case Op::add: {
      region.add(s.r);
      const Pel_set p = pels_of(s.r);
      model.insert(p.begin(), p.end());
      break;
    }
    case Op::subtract:
      region.subtract(s.r);
      // Erasing a pel that is not there does nothing, so a cut may overhang the region or miss it.
      for (const auto& p : pels_of(s.r)) model.erase(p);
      break;
    case Op::intersect: {
      region.intersect(s.r);
      Pel_set kept;
      for (const auto& p : model)
        if (s.r.contains(p.first, p.second)) kept.insert(p);
      model.swap(kept);
      break;
    }
    // The other region is the union of both rectangles, so a pel stays if either has it. In the
    // case below, 100 pels less a hole of 9 leave 91; {1, 1, 4, 9} keeps 21 of them and {5, 0, 12,
    // 4} keeps 19, 40 in all.
    case Op::intersect_region: {
      Region other(s.r);
      other.add(s.other);
      region.intersect(other);
      Pel_set kept;
      for (const auto& p : model)
        if (s.r.contains(p.first, p.second) || s.other.contains(p.first, p.second)) kept.insert(p);
      model.swap(kept);
      break;
    }
    case Op::offset: {
      region.offset(s.r.x0, s.r.y0);
      // A set's elements cannot be changed in place, so the moved pels go into a new one.
      Pel_set moved;
      for (const auto& [x, y] : model) moved.insert({x + s.r.x0, y + s.r.y0});
      model.swap(moved);
      break;
    }
  }
}

TEST(Region, EachOperationMatchesTheSetOfPels) {
  const struct {
    const char* what;
    std::vector<Step> steps;
  } cases[] = {
      {"overlapping adds",
       {{Op::add, {0, 0, 6, 4}}, {Op::add, {3, 2, 9, 8}}, {Op::add, {1, 1, 2, 2}}}},
      {"an add inside what is there", {{Op::add, {0, 0, 10, 10}}, {Op::add, {2, 2, 5, 5}}}},
      {"an add around what is there", {{Op::add, {2, 2, 5, 5}}, {Op::add, {0, 0, 10, 10}}}},
      {"empty rectangles change nothing",
       {{Op::add, {1, 1, 4, 4}}, {Op::add, {5, 5, 5, 9}}, {Op::subtract, {2, 2, 2, 3}}}},
      {"a hole cut out of the middle", {{Op::add, {0, 0, 12, 12}}, {Op::subtract, {4, 4, 8, 8}}}},
      {"cuts across the edges",
       {{Op::add, {0, 0, 12, 6}}, {Op::subtract, {-2, 2, 3, 4}}, {Op::subtract, {10, -1, 14, 20}}}},
      {"everything subtracted", {{Op::add, {0, 0, 4, 4}}, {Op::subtract, {-5, -5, 20, 20}}}},
      {"a subtraction that misses", {{Op::add, {0, 0, 4, 4}}, {Op::subtract, {6, 6, 9, 9}}}},
      {"intersected with a rectangle",
       {{Op::add, {0, 0, 6, 6}}, {Op::add, {8, 0, 12, 3}}, {Op::intersect, {4, 1, 10, 5}}}},
      {"intersected with nothing in common",
       {{Op::add, {0, 0, 3, 3}}, {Op::intersect, {5, 5, 8, 8}}}},
      {"intersected with a region of two rectangles",
       {{Op::add, {0, 0, 10, 10}},
        {Op::subtract, {3, 3, 6, 6}},
        {Op::intersect_region, {1, 1, 4, 9}, {5, 0, 12, 4}}}},
      {"moved", {{Op::add, {0, 0, 3, 2}}, {Op::add, {4, 4, 6, 7}}, {Op::offset, {5, -3, 0, 0}}}},
  };
  for (const auto& c : cases) {
    Region region;
    Pel_set model;
    for (size_t i = 0; i < c.steps.size(); ++i) {
      apply(region, model, c.steps[i]);
      // Compared after each step, not only at the end, so a failure names the first step that went
      // wrong.
      ASSERT_TRUE(holds(region, model)) << c.what << ", step " << i;
    }
  }
}

TEST(Region, RandomSequencesMatchTheSetOfPels) {
  // The fixed seed repeats the same sequences on each run, so a reported sequence and step can be
  // found again.
  std::mt19937 rng(26);
  auto rect = [&] {
    // The cast comes before the subtraction, so 0 becomes -1 and does not wrap round as unsigned.
    // Corners run from -1 to 14 and sides from 0 to 8, which brings in empty rectangles too.
    const auto x0 = static_cast<int32_t>(rng() % 16) - 1, y0 = static_cast<int32_t>(rng() % 16) - 1;
    return Rect{x0, y0, x0 + static_cast<int32_t>(rng() % 9), y0 + static_cast<int32_t>(rng() % 9)};
  };
  for (int iter = 0; iter < 300; ++iter) {
    Region region;
    Pel_set model;
    for (int i = 0; i < 12; ++i) {
      const unsigned pick = rng() % 10;
      // Out of ten picks five add, three subtract and two intersect; an intersection keeps at most
      // what lies in one or two small rectangles, so more of them would leave little to test. The
      // braces evaluate their rect() calls from left to right, which keeps the order of the draws
      // fixed.
      const Step s = pick < 5   ? Step{Op::add, rect()}
                     : pick < 8 ? Step{Op::subtract, rect()}
                     : pick < 9 ? Step{Op::intersect, rect()}
                                : Step{Op::intersect_region, rect(), rect()};
      apply(region, model, s);
      ASSERT_TRUE(holds(region, model)) << "sequence " << iter << ", step " << i;
    }
  }
}

}  // namespace
}  // namespace pm
