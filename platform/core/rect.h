// Rectangles and regions in pels, PM's way round: (x0, y0) is the bottom-left
// corner inside the rectangle, (x1, y1) the top-right corner outside it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace pm {

struct Rect {
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;

  bool empty() const { return x1 <= x0 || y1 <= y0; }
  int32_t width() const { return x1 - x0; }
  int32_t height() const { return y1 - y0; }
  bool contains(int32_t x, int32_t y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
  Rect moved(int32_t dx, int32_t dy) const { return {x0 + dx, y0 + dy, x1 + dx, y1 + dy}; }
  Rect intersect(const Rect& o) const {
    Rect r{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    return r.empty() ? Rect{} : r;
  }
  Rect unite(const Rect& o) const {
    if (empty()) return o;
    if (o.empty()) return *this;
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
  }
  bool operator==(const Rect& o) const {
    return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1;
  }
};

// A set of pels kept as disjoint rectangles. Update regions and clip regions
// of a window hold a handful of rectangles, so plain lists serve.
class Region {
 public:
  Region() = default;
  explicit Region(const Rect& r) { add(r); }

  bool empty() const { return rects_.empty(); }
  const std::vector<Rect>& rects() const { return rects_; }
  Rect bounds() const;
  bool contains(int32_t x, int32_t y) const;

  void clear() { rects_.clear(); }
  void add(const Rect& r);        // union
  void subtract(const Rect& r);   // difference
  void intersect(const Rect& r);  // keep only what lies in r
  void intersect(const Region& other);
  void offset(int32_t dx, int32_t dy);

 private:
  std::vector<Rect> rects_;
};

}  // namespace pm
