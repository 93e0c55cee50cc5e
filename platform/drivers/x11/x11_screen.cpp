// The screen under the X11 driver: the root window's size, which XRandR may
// change while we run, the monitors on it, and the numbers X can carry.
//
// PM measures from the bottom of the desktop and X from the top, so when
// the root grows or shrinks, every window stays where X has it and moves in
// PM's numbers by the change in height; the core is told of each.
#include <algorithm>

#include "drivers/x11/x11_state.h"

namespace pm {

namespace {

int64_t clamp64(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// A window's position travels in 16 signed bits and its size in 16 unsigned
// ones; sizes are kept to 32767 so that its far edge is a position too.
constexpr int64_t kPosMin = -32768, kPosMax = 32767, kSizeMax = 32767;

}  // namespace

Rect x11_placeable(const X11_state& s, const Rect& r) {
  int64_t w = clamp64(int64_t{r.x1} - r.x0, 0, kSizeMax);
  int64_t h = clamp64(int64_t{r.y1} - r.y0, 0, kSizeMax);
  int64_t x = clamp64(r.x0, kPosMin, kPosMax);
  int64_t top = clamp64(int64_t{s.height} - r.y1, kPosMin, kPosMax);  // X's y
  int64_t y1 = s.height - top;
  return {static_cast<int32_t>(x), static_cast<int32_t>(y1 - h), static_cast<int32_t>(x + w),
          static_cast<int32_t>(y1)};
}

std::vector<Rect> x11_monitors(X11_state& s) {
  std::vector<Rect> out;
  const Rect desktop{0, 0, s.width, s.height};
  // An older server, or none, is one monitor.
  std::vector<X11_monitor> monitors;
  if (!s.lost && x11_randr_monitors(s, monitors))
    for (const X11_monitor& m : monitors) {
      Rect r = s.rect_from_x(m.x, m.y, m.width, m.height).intersect(desktop);
      if (r.empty()) continue;
      if (m.primary) out.insert(out.begin(), r);
      else out.push_back(r);
    }
  if (out.empty()) out.push_back(desktop);
  return out;
}

void follow_root_size(X11_state& s, int width, int height, Input_sink& sink) {
  const int32_t dy = height - s.height;
  s.width = width;
  s.height = height;
  if (dy == 0) return;
  if (s.move.active) s.move.start_rect = s.move.start_rect.moved(0, dy);
  // The core may destroy windows while it hears of one: go by id.
  std::vector<Native> ids;
  for (auto& [id, n] : s.natives) ids.push_back(id);
  for (Native id : ids) {
    X11_native* n = s.find(id);
    if (!n) continue;
    n->rect = n->rect.moved(0, dy);
    for (Rect& asked : n->placing) asked = asked.moved(0, dy);
    n->asked = n->asked.moved(0, dy);
    sink.configured(id, n->rect);
  }
}

}  // namespace pm
