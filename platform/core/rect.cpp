#include "rect.h"

#include <algorithm>

namespace pm {

Rect Region::bounds() const {
  Rect b;
  for (const Rect& r : rects_) b = b.unite(r);
  return b;
}

bool Region::contains(int32_t x, int32_t y) const {
  for (const Rect& r : rects_)
    if (r.contains(x, y)) return true;
  return false;
}

// Cuts `r` out of `from`, leaving up to four pieces: below, above, left, right.
static void cut(const Rect& from, const Rect& r, std::vector<Rect>& out) {
  Rect i = from.intersect(r);
  if (i.empty()) {
    out.push_back(from);
    return;
  }
  if (from.y0 < i.y0) out.push_back({from.x0, from.y0, from.x1, i.y0});
  if (i.y1 < from.y1) out.push_back({from.x0, i.y1, from.x1, from.y1});
  if (from.x0 < i.x0) out.push_back({from.x0, i.y0, i.x0, i.y1});
  if (i.x1 < from.x1) out.push_back({i.x1, i.y0, from.x1, i.y1});
}

void Region::subtract(const Rect& r) {
  if (r.empty() || rects_.empty()) return;
  // Most cuts miss (siblings beside a window, not over it): nothing to do.
  if (std::none_of(rects_.begin(), rects_.end(),
                   [&](const Rect& a) { return !a.intersect(r).empty(); }))
    return;
  std::vector<Rect> out;
  out.reserve(rects_.size() + 4);
  for (const Rect& a : rects_) cut(a, r, out);
  rects_.swap(out);
}

void Region::add(const Rect& r) {
  if (r.empty()) return;
  if (rects_.empty()) {
    rects_.push_back(r);
    return;
  }
  // Keep the rectangles disjoint: add only the parts of r not yet covered.
  std::vector<Rect> pieces{r};
  for (const Rect& a : rects_) {
    std::vector<Rect> next;
    for (const Rect& p : pieces) cut(p, a, next);
    pieces.swap(next);
    if (pieces.empty()) return;
  }
  rects_.insert(rects_.end(), pieces.begin(), pieces.end());
}

void Region::intersect(const Rect& r) {
  std::vector<Rect> out;
  for (const Rect& a : rects_) {
    Rect i = a.intersect(r);
    if (!i.empty()) out.push_back(i);
  }
  rects_.swap(out);
}

void Region::intersect(const Region& other) {
  std::vector<Rect> out;
  for (const Rect& a : rects_)
    for (const Rect& b : other.rects_) {
      Rect i = a.intersect(b);
      if (!i.empty()) out.push_back(i);
    }
  rects_.swap(out);
}

void Region::offset(int32_t dx, int32_t dy) {
  for (Rect& r : rects_) r = r.moved(dx, dy);
}

}  // namespace pm
