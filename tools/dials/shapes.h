// Anti-aliased shapes for drawing dials: each pel takes the shape's colour
// in proportion to how much of it the shape covers, found by sampling the
// pel on an 8 x 8 grid. Coordinates are the surface's (y up); angles are
// clock angles in degrees, 0 at twelve and growing clockwise.
// Header-only, for the developer tools.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/surface.h"

namespace dials {

constexpr int kSamples = 8;

inline uint32_t blend(uint32_t dst, uint32_t src, double alpha) {
  auto ch = [&](int shift) {
    double d = (dst >> shift) & 0xFF, s = (src >> shift) & 0xFF;
    return static_cast<uint32_t>(std::lround(d + (s - d) * alpha)) << shift;
  };
  return ch(16) | ch(8) | ch(0);
}

inline uint32_t rgb(double r, double g, double b) {
  auto c = [](double v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 255.0))); };
  return c(r) << 16 | c(g) << 8 | c(b);
}

// Paints the shape `inside(x, y)` within the box [x0, x1) x [y0, y1); the
// colour may vary with the place: colour(x, y) at the pel's centre.
template <class Inside, class Colour>
void paint(pm::Surface& s, double x0, double y0, double x1, double y1, Inside inside,
           Colour colour) {
  int ix0 = std::max(0, static_cast<int>(std::floor(x0)));
  int iy0 = std::max(0, static_cast<int>(std::floor(y0)));
  int ix1 = std::min(s.width(), static_cast<int>(std::ceil(x1)));
  int iy1 = std::min(s.height(), static_cast<int>(std::ceil(y1)));
  for (int y = iy0; y < iy1; ++y)
    for (int x = ix0; x < ix1; ++x) {
      int hits = 0;
      for (int j = 0; j < kSamples; ++j)
        for (int i = 0; i < kSamples; ++i)
          hits += inside(x + (i + 0.5) / kSamples, y + (j + 0.5) / kSamples);
      if (hits)
        s.set_pel(x, y,
                  blend(s.pel(x, y), colour(x + 0.5, y + 0.5),
                        static_cast<double>(hits) / (kSamples * kSamples)));
    }
}

// A ring between radii r0 and r1 (r0 = 0: a disc), in one colour or shaded.
template <class Colour>
void shaded_ring(pm::Surface& s, double cx, double cy, double r0, double r1, Colour colour) {
  paint(
      s, cx - r1, cy - r1, cx + r1, cy + r1,
      [=](double x, double y) {
        double d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        return d2 >= r0 * r0 && d2 < r1 * r1;
      },
      colour);
}

inline void ring(pm::Surface& s, double cx, double cy, double r0, double r1, uint32_t c) {
  shaded_ring(s, cx, cy, r0, r1, [c](double, double) { return c; });
}

inline void disc(pm::Surface& s, double cx, double cy, double r, uint32_t c) {
  ring(s, cx, cy, 0, r, c);
}

// A radial bar from radius r0 to r1 at clock angle `deg`, `width` pels
// across: the ticks and batons of a dial.
inline void radial_bar(pm::Surface& s, double cx, double cy, double deg, double r0, double r1,
                       double width, uint32_t c) {
  const double a = deg * M_PI / 180.0;
  const double ux = std::sin(a), uy = std::cos(a);  // outwards
  const double half = width / 2;
  // The box around the bar's four corners.
  double xs[4], ys[4];
  for (int k = 0; k < 4; ++k) {
    double along = k < 2 ? r0 : r1, across = k % 2 ? half : -half;
    xs[k] = cx + along * ux + across * uy;
    ys[k] = cy + along * uy - across * ux;
  }
  paint(
      s, *std::min_element(xs, xs + 4), *std::min_element(ys, ys + 4),
      *std::max_element(xs, xs + 4) + 1, *std::max_element(ys, ys + 4) + 1,
      [=](double x, double y) {
        double dx = x - cx, dy = y - cy;
        double along = dx * ux + dy * uy, across = dx * uy - dy * ux;
        return along >= r0 && along <= r1 && std::fabs(across) <= half;
      },
      [c](double, double) { return c; });
}

}  // namespace dials
