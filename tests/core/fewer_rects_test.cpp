// Regrouping damage for sending: every damaged pel stays covered, nothing
// outside the damage's bounding box is sent, and each rectangle saved costs
// at most the pels of one request.
#include "core/fewer_rects.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <random>

#include <gtest/gtest.h>

#include "core/surface.h"

namespace {

using pm::Rect;

int64_t area(const Rect& r) { return static_cast<int64_t>(r.width()) * r.height(); }

int64_t total(const std::vector<Rect>& rs) {
  int64_t a = 0;
  for (const Rect& r : rs) a += area(r);
  return a;
}

bool covered(const std::vector<Rect>& rs, int32_t x, int32_t y) {
  for (const Rect& r : rs)
    if (r.contains(x, y)) return true;
  return false;
}

// The checks that hold for any input: coverage, bounds, and the price of
// each merge.
void expect_sound(const std::vector<Rect>& damage, const std::vector<Rect>& out, int64_t per) {
  Rect box;
  for (const Rect& d : damage) box = box.unite(d);
  for (const Rect& d : damage)
    for (int32_t y = d.y0; y < d.y1; ++y)
      for (int32_t x = d.x0; x < d.x1; ++x) ASSERT_TRUE(covered(out, x, y)) << x << "," << y;
  for (const Rect& r : out) {
    EXPECT_FALSE(r.empty());
    EXPECT_EQ(r.intersect(box), r);
  }
  EXPECT_LE(out.size(), damage.size());
  EXPECT_LE(total(out), total(damage) + static_cast<int64_t>(damage.size() - out.size()) * per);
}

// The damage of a surface after drawing the given one-pel lines, in the
// order take_damage gives it.
std::vector<Rect> line_damage(int32_t size, const std::vector<std::array<int32_t, 4>>& lines) {
  pm::Surface s(size, size);
  s.take_damage();
  for (const auto& l : lines) {
    const int32_t steps = std::max(std::abs(l[2] - l[0]), std::abs(l[3] - l[1]));
    for (int32_t i = 0; i <= steps; ++i) {
      const int32_t x = l[0] + (steps ? (l[2] - l[0]) * i / steps : 0);
      const int32_t y = l[1] + (steps ? (l[3] - l[1]) * i / steps : 0);
      s.damage({x, y, x + 1, y + 1});
    }
  }
  return s.take_damage();
}

TEST(Fewer_rects, CasesKeepEveryPelAndPayAtMostARequestPerMerge) {
  struct Case {
    const char* name;
    std::vector<Rect> damage;
    size_t most;  // at most this many rectangles come out
  };
  const std::vector<Case> cases = {
      {"nothing", {}, 0},
      {"one", {{8, 8, 16, 16}}, 1},
      {"a column of tiles goes as one", {{8, 0, 16, 8}, {8, 8, 16, 16}, {8, 16, 16, 24}}, 1},
      {"neighbours in a row go as one", {{0, 0, 8, 8}, {16, 0, 24, 8}}, 1},
      {"far apart in a row stay apart", {{0, 0, 8, 8}, {400, 0, 408, 8}}, 2},
      {"far apart in rows stay apart", {{0, 0, 8, 8}, {0, 400, 8, 408}}, 2},
      {"a second hand at 800", line_damage(800, {{400, 400, 700, 560}, {400, 400, 690, 590}}), 16},
      {"a vertical hand at 800", line_damage(800, {{400, 400, 401, 760}}), 1},
      {"a diagonal at 2000", line_damage(2000, {{1000, 1000, 1800, 1800}}), 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Rect> out = pm::fewer_rects(c.damage, pm::kRequestPels);
    expect_sound(c.damage, out, pm::kRequestPels);
    EXPECT_LE(out.size(), c.most);
  }
}

TEST(Fewer_rects, ScatteredDamageStaysCoveredAndBounded) {
  std::mt19937 rng(7);
  for (int iter = 0; iter < 50; ++iter) {
    pm::Surface s(300, 200);
    s.take_damage();
    const int n = 1 + static_cast<int>(rng() % 200);
    for (int i = 0; i < n; ++i) {
      const auto x = static_cast<int32_t>(rng() % 300), y = static_cast<int32_t>(rng() % 200);
      s.damage({x, y, x + 1 + static_cast<int32_t>(rng() % 20),
                y + 1 + static_cast<int32_t>(rng() % 20)});
    }
    const std::vector<Rect> damage = s.take_damage();
    SCOPED_TRACE(iter);
    expect_sound(damage, pm::fewer_rects(damage, pm::kRequestPels), pm::kRequestPels);
  }
}

}  // namespace
