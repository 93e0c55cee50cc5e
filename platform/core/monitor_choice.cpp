/*
 * Picks the monitor sharing the most pels with a rectangle, or the nearest when none shares any;
 * on a tie the earlier one stays.
 */
#include "core/monitor_choice.h"

#include <cstdint>

namespace pm {

Rect monitor_holding(const std::vector<Rect>& monitors, const Rect& r, const Rect& fallback) {
  if (monitors.empty()) return fallback;
  auto shown = [&](const Rect& m) {
    Rect i = m.intersect(r);
    return int64_t{i.width()} * i.height();
  };
  // With r 30 pels right of m and 40 above, 900 + 1600 = 2500; an axis where they overlap adds 0.
  auto gap = [&](const Rect& m) {  // how far r lies outside m, squared
    int64_t dx = std::max<int64_t>({0, int64_t{m.x0} - r.x1, int64_t{r.x0} - m.x1});
    int64_t dy = std::max<int64_t>({0, int64_t{m.y0} - r.y1, int64_t{r.y0} - m.y1});
    return dx * dx + dy * dy;
  };
  const Rect* best = &monitors[0];
  for (const Rect& m : monitors) {
    int64_t have = shown(m), best_have = shown(*best);
    if (have > best_have || (have == 0 && best_have == 0 && gap(m) < gap(*best))) best = &m;
  }
  return *best;
}

}  // namespace pm
