// The plan for a tick's exclusive-or runs, without a server: every pel ends
// up drawn as often (modulo two) as the runs cover it, where each request's
// pels are found here by the core protocol's own rules (a point is its pel,
// a rectangle its pels, a polygon the pels whose centres, at integer
// coordinates, are inside it under the even-odd rule, a centre on an edge
// inside when the inside is just to its right, on a horizontal edge when it
// is just below), and a hand goes as a polygon, not pel by pel.
#include "drivers/x11/x11_xor_runs.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/draw_target.h"
#include "gpi/raster.h"
#include "pmgpi.h"

namespace pm {
namespace {

using Parity = std::map<std::pair<int32_t, int32_t>, int>;

void flip(Parity& p, int32_t x, int32_t y) {
  if (++p[{x, y}] % 2 == 0) p.erase({x, y});
}

Parity of_runs(const std::vector<Rect>& runs) {
  Parity p;
  for (const Rect& r : runs)
    for (int32_t y = r.y0; y < r.y1; ++y)
      for (int32_t x = r.x0; x < r.x1; ++x) flip(p, x, y);
  return p;
}

// Whether centre (x, y) is inside: the edges that a ray from it to the left
// crosses (an edge holding its upper end, not its lower one, so that rows
// through a corner count it once, and horizontal edges never), an odd number
// of them. A centre on a left edge is crossed at itself and inside; one on a
// right edge is crossed by it and by the left one, and outside.
bool inside(const Wire_point* c, size_t count, int32_t x, int32_t y) {
  bool in = false;
  for (size_t i = 0; i < count; ++i) {
    Wire_point a = c[i], b = c[(i + 1) % count];
    if (a.y == b.y) continue;
    if (a.y > b.y) std::swap(a, b);
    if (y < a.y || y >= b.y) continue;
    // The edge's x at row y is at or left of x.
    if (int64_t{a.x - x} * (b.y - a.y) + int64_t{y - a.y} * (b.x - a.x) <= 0) in = !in;
  }
  return in;
}

Parity of_wire(const Xor_wire& w) {
  Parity p;
  for (const Wire_point& pt : w.points) flip(p, pt.x, pt.y);
  for (const Wire_rect& r : w.rects)
    for (int32_t y = r.y; y < r.y + r.height; ++y)
      for (int32_t x = r.x; x < r.x + r.width; ++x) flip(p, x, y);
  for (const Xor_wire::Polygon& poly : w.polygons) {
    const Wire_point* c = w.corners.data() + poly.first;
    int32_t x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (size_t i = 0; i < poly.count; ++i) {
      x0 = std::min<int32_t>(x0, c[i].x), x1 = std::max<int32_t>(x1, c[i].x);
      y0 = std::min<int32_t>(y0, c[i].y), y1 = std::max<int32_t>(y1, c[i].y);
    }
    for (int32_t y = y0; y <= y1; ++y)
      for (int32_t x = x0; x <= x1; ++x)
        if (inside(c, poly.count, x, y)) flip(p, x, y);
  }
  return p;
}

// A convex polygon turns one way at every corner.
bool turns_one_way(const Wire_point* c, size_t count) {
  int sign = 0;
  for (size_t i = 0; i < count; ++i) {
    const Wire_point &o = c[i], &a = c[(i + 1) % count], &b = c[(i + 2) % count];
    const int64_t t = int64_t{a.x - o.x} * (b.y - o.y) - int64_t{a.y - o.y} * (b.x - o.x);
    const int s = t > 0 ? 1 : t < 0 ? -1 : 0;
    if (s != 0 && sign != 0 && s != sign) return false;
    if (s != 0) sign = s;
  }
  return true;
}

// The runs the raster hands a surface for exclusive-or lines, in X's rows.
struct Drawn {
  Surface surface;
  Draw_target target;
  explicit Drawn(int32_t size) : surface(size, size) {
    target.surface = &surface;
    target.clip = Region(surface.bounds());
  }
  void line(POINTL a, POINTL b, int width = 1) {
    raster::line(target, a, b, width, 0xffffff, FM_XOR);
  }
  std::vector<Rect> runs() const {
    std::vector<Rect> out;
    const int32_t h = surface.height();
    for (const Rect& r : surface.xor_damage()) out.push_back({r.x0, h - r.y1, r.x1, h - r.y0});
    return out;
  }
};

POINTL hand_end(int32_t size, double degrees, double length) {
  const double c = size / 2.0, a = degrees * M_PI / 180;
  return {static_cast<LONG>(std::lround(c + length * std::sin(a))),
          static_cast<LONG>(std::lround(c + length * std::cos(a)))};
}

// Angles from twelve o'clock: every second's, and some just off the axes
// and the diagonals.
std::vector<double> angles() {
  std::vector<double> a;
  for (int s = 0; s < 60; ++s) a.push_back(s * 6.0);
  for (double d : {0.05, 0.4, 44.6, 44.95, 45.05, 89.6, 89.95, 90.05, 134.9, 180.3, 224.95, 269.7,
                   315.02, 359.9})
    a.push_back(d);
  return a;
}

struct Clock_size {
  int32_t size;
  size_t max_corners;  // a polygon for a hand of any angle has at most these
};

void PrintTo(const Clock_size& c, std::ostream* os) { *os << c.size; }

class Xor_wire_hand_test : public testing::TestWithParam<Clock_size> {};

// A tick as the clock draws it: the last second's hand erased, the next
// drawn, both from the centre; then the same with the next tick's.
TEST_P(Xor_wire_hand_test, EveryAngleIsExactAndGoesAsPolygons) {
  const int32_t size = GetParam().size;
  const LONG c = size / 2;
  const double length = 0.75 * c;
  const std::vector<double> a = angles();
  Xor_wire wire;
  for (size_t i = 0; i < a.size(); ++i) {
    const double before = i == 0 ? a.back() : a[i - 1];
    Drawn d(size);
    d.line({c, c}, hand_end(size, before, length));
    d.line({c, c}, hand_end(size, a[i], length));
    const std::vector<Rect> runs = d.runs();
    const std::string what = "at " + std::to_string(size) + ", " + std::to_string(before) + " to " +
                             std::to_string(a[i]) + " degrees";
    // For a local server: the runs as points and rectangles, no polygon.
    plan_xor_wire(runs, wire, Wire_goal::server_work);
    EXPECT_EQ(of_wire(wire), of_runs(runs)) << what;
    EXPECT_TRUE(wire.polygons.empty()) << what;
    plan_xor_wire(runs, wire, Wire_goal::bytes);
    EXPECT_EQ(of_wire(wire), of_runs(runs)) << what;
    // Each hand as one request of a few corners, or a rectangle.
    EXPECT_LE(wire.bytes(), 2 * (16 + 4 * GetParam().max_corners)) << what;
    for (const Xor_wire::Polygon& p : wire.polygons) {
      EXPECT_LE(p.count, GetParam().max_corners) << what;
      if (p.convex) {
        EXPECT_TRUE(turns_one_way(wire.corners.data() + p.first, p.count)) << what;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, Xor_wire_hand_test,
                         testing::Values(Clock_size{200, 16}, Clock_size{800, 16},
                                         Clock_size{3000, 20}),
                         [](const auto& p) { return std::to_string(p.param.size); });

// Shapes other than a clean hand: whatever the runs, the pels come out as
// they were drawn.
struct Odd_case {
  const char* name;
  void (*draw)(Drawn&);
};

const Odd_case odd_cases[] = {
    {"one_pel",
     [](Drawn& d) {
       d.line({40, 40}, {41, 40});
     }},
    {"short_hand",
     [](Drawn& d) {
       d.line({40, 40}, {44, 42});
     }},
    {"horizontal",
     [](Drawn& d) {
       d.line({3, 50}, {190, 50});
     }},
    {"vertical",
     [](Drawn& d) {
       d.line({60, 2}, {60, 190});
     }},
    {"wide",
     [](Drawn& d) {
       d.line({20, 30}, {170, 90}, 3);
     }},
    {"wide_steep",
     [](Drawn& d) {
       d.line({20, 30}, {60, 180}, 2);
     }},
    {"same_line_twice",
     [](Drawn& d) {
       d.line({100, 100}, {10, 170});
       d.line({100, 100}, {10, 170});
       d.line({100, 100}, {12, 170});
     }},
    {"crossing_hands",
     [](Drawn& d) {
       d.line({10, 10}, {190, 180});
       d.line({10, 180}, {190, 12});
       d.line({100, 5}, {101, 195});
     }},
    {"clipped_with_holes",
     [](Drawn& d) {
       d.target.clip = Region(d.surface.bounds());
       d.target.clip.subtract({50, 0, 60, 200});
       d.target.clip.subtract({0, 80, 200, 84});
       d.target.clip.subtract({120, 120, 122, 122});
       d.line({100, 100}, {5, 150});
       d.line({100, 100}, {190, 30});
       d.line({100, 100}, {130, 190});
       d.line({100, 100}, {40, 5});
     }},
    {"runs_out_of_order",
     [](Drawn& d) {
       d.line({100, 100}, {180, 120});
       d.line({20, 60}, {100, 100});
       d.line({150, 10}, {100, 100});
     }},
};

void PrintTo(const Odd_case& c, std::ostream* os) { *os << c.name; }

class Xor_wire_shape_test : public testing::TestWithParam<Odd_case> {};

TEST_P(Xor_wire_shape_test, PelsAreTheRunsOwn) {
  Drawn d(200);
  GetParam().draw(d);
  const std::vector<Rect> runs = d.runs();
  ASSERT_FALSE(runs.empty());
  Xor_wire wire;
  plan_xor_wire(runs, wire, Wire_goal::server_work);
  EXPECT_EQ(of_wire(wire), of_runs(runs));
  plan_xor_wire(runs, wire, Wire_goal::bytes);
  EXPECT_EQ(of_wire(wire), of_runs(runs));
  // Never longer than the runs sent one by one.
  size_t as_runs = 0;
  for (const Rect& r : runs) as_runs += std::min<size_t>(4 * r.width() * r.height(), 8);
  EXPECT_LE(wire.bytes(), as_runs + 24);
}

INSTANTIATE_TEST_SUITE_P(Shapes, Xor_wire_shape_test, testing::ValuesIn(odd_cases),
                         [](const auto& p) { return std::string(p.param.name); });

// Runs handed in any order or overlapping (not as the raster makes them):
// still exact, if not as short.
TEST(Xor_wire, RunsOfNoLineAreExact) {
  const std::vector<std::vector<Rect>> cases = {
      {{5, 5, 9, 6}, {5, 5, 9, 6}},                            // one run twice
      {{5, 5, 9, 6}, {6, 5, 12, 6}},                           // overlapping in a row
      {{0, 0, 1, 1}, {30, 30, 31, 31}, {0, 0, 1, 1}},          // far apart
      {{10, 10, 40, 11}, {10, 11, 40, 12}, {10, 12, 40, 13}},  // a block
      {{10, 10, 12, 11}, {30, 11, 33, 12}, {2, 12, 5, 13}, {50, 13, 51, 14}},  // scattered rows
      {{10, 10, 20, 14}, {15, 14, 16, 30}, {0, 30, 40, 31}},                   // rectangles
  };
  Xor_wire wire;
  for (size_t i = 0; i < cases.size(); ++i) {
    for (Wire_goal goal : {Wire_goal::server_work, Wire_goal::bytes}) {
      plan_xor_wire(cases[i], wire, goal);
      EXPECT_EQ(of_wire(wire), of_runs(cases[i])) << "case " << i;
    }
  }
}

}  // namespace
}  // namespace pm
