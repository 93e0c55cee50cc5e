/*
 * Renders black text on white and measures it pel by pel. The ink box of a piece is slid along a
 * rendered line, and the offset with the smallest mean grey difference wins.
 */
#include "text_pels.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "gpi/text.h"

namespace pm::test {

Surface render_text(const std::string& s, bool bold, int px) {
  Surface out;
  out.resize(std::max(16, text::width(s, px, bold) + 16), 3 * px, 0xffffff);
  Draw_target t;
  t.surface = &out;
  t.clip = Region(out.bounds());
  text::draw(t, 8, px, s, px, 0x000000, bold);
  return out;
}

Rect ink(const Surface& s) {
  // The box starts inside out, so a blank surface leaves x0 above x1 and gives the empty Rect. The
  // far edges are exclusive: one pel at (3, 4) gives {3, 4, 4, 5}.
  Rect r{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (int32_t y = 0; y < s.height(); ++y)
    for (int32_t x = 0; x < s.width(); ++x)
      if ((s.pel(x, y) & 0xffffff) != 0xffffff) {
        r.x0 = std::min(r.x0, x);
        r.y0 = std::min(r.y0, y);
        r.x1 = std::max(r.x1, x + 1);
        r.y1 = std::max(r.y1, y + 1);
      }
  return r.x0 > r.x1 ? Rect{} : r;
}

namespace {

int grey(uint32_t p) { return ((p >> 16 & 0xff) + (p >> 8 & 0xff) + (p & 0xff)) / 3; }

}  // namespace

int locate(const Surface& line, const Surface& piece, double* mismatch) {
  const Rect p = ink(piece);
  double best = std::numeric_limits<double>::max();
  int best_x = -1;
  if (p.empty()) {
    if (mismatch) *mismatch = best;
    return best_x;
  }
  // A piece wider than the line never enters the loop, leaving -1 and the largest double.
  for (int32_t x = 0; x + p.width() <= line.width(); ++x) {
    long diff = 0, count = 0;
    for (int32_t y = p.y0; y < p.y1 && y < line.height(); ++y)
      for (int32_t dx = 0; dx < p.width(); ++dx) {
        const int want = grey(piece.pel(p.x0 + dx, y)), have = grey(line.pel(x + dx, y));
        // Pels of the piece's ink count, and line ink where the piece has none.
        if (want < 250 || have < 250) {
          diff += std::abs(want - have);
          ++count;
        }
      }
    // Differences of 100 and 0 over two counted pels give 50. An offset with nothing counted takes
    // the current best and so cannot win; on a tie the leftmost offset stays.
    const double mean = count ? static_cast<double>(diff) / count : best;
    if (mean < best) {
      best = mean;
      best_x = x;
    }
  }
  if (mismatch) *mismatch = best;
  return best_x;
}

bool has_colour(const Surface& s) {
  for (uint32_t p : s.pels()) {
    const int r = p >> 16 & 0xff, g = p >> 8 & 0xff, b = p & 0xff;
    // Only neighbouring channels are compared: (100, 124, 148) passes as grey, while (100, 125,
    // 100) is a colour.
    if (std::abs(r - g) > 24 || std::abs(g - b) > 24) return true;
  }
  return false;
}

}  // namespace pm::test
