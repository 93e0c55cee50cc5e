#include "core/fewer_rects.h"

namespace pm {

namespace {

int64_t area(const Rect& r) { return static_cast<int64_t>(r.width()) * r.height(); }

// Boxes still growing: only those that reach the rows being visited, and no
// more of them than this, so that scattered damage stays cheap to regroup.
constexpr size_t kMaxOpen = 16;

}  // namespace

std::vector<Rect> fewer_rects(const std::vector<Rect>& damage, int64_t request_pels) {
  std::vector<Rect> done, open;
  for (const Rect& r : damage) {
    if (r.empty()) continue;
    // Boxes that end below this rectangle's first row can take nothing more.
    for (size_t i = 0; i < open.size();) {
      if (open[i].y1 < r.y0) {
        done.push_back(open[i]);
        open.erase(open.begin() + static_cast<std::ptrdiff_t>(i));
      } else {
        ++i;
      }
    }
    // The box whose growth to take r in adds the fewest pels.
    size_t best = open.size();
    int64_t best_added = 0;
    for (size_t i = 0; i < open.size(); ++i) {
      const int64_t added = area(open[i].unite(r)) - area(open[i]) - area(r);
      if (best == open.size() || added < best_added) {
        best = i;
        best_added = added;
      }
    }
    if (best < open.size() && best_added <= request_pels) {
      open[best] = open[best].unite(r);
      continue;
    }
    if (open.size() == kMaxOpen) {
      done.push_back(open.front());
      open.erase(open.begin());
    }
    open.push_back(r);
  }
  done.insert(done.end(), open.begin(), open.end());
  return done;
}

}  // namespace pm
