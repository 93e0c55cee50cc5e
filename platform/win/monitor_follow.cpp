// Frames when the monitors change under them (one unplugged, the screen
// made smaller): a shown frame that the monitors no longer show whole is
// brought onto the nearest one, as close to where it was as it fits, as a
// start brings a stored place on. Without a window manager nobody else
// would; where one has moved the frame already, nothing is left to do.
// Maximised and minimised frames, and those the manager holds (full screen,
// a tile), are the manager's and their own affair.
#include "win/monitor_follow.h"

#include <algorithm>
#include <vector>

#include "win/classes.h"
#include "win/frame.h"
#include "win/placement.h"
#include "win/top_level.h"
#include "win/win_state.h"
#include "win/window.h"

namespace pm {

namespace {

bool shown_whole(const Rect& r, const std::vector<Rect>& monitors) {
  Region left(r);
  for (const Rect& m : monitors) left.subtract(m);
  return left.empty();
}

int64_t area(const Rect& r) { return r.empty() ? 0 : int64_t{r.width()} * r.height(); }

// How far apart two rectangles are, across plus up; 0 when they touch.
int64_t gap(const Rect& a, const Rect& m) {
  int64_t dx = std::max<int64_t>({0, int64_t{m.x0} - a.x1, int64_t{a.x0} - m.x1});
  int64_t dy = std::max<int64_t>({0, int64_t{m.y0} - a.y1, int64_t{a.y0} - m.y1});
  return dx + dy;
}

// The monitor holding most of `r`, else the closest (the primary one first
// among equals).
const Rect& nearest(const Rect& r, const std::vector<Rect>& monitors) {
  const Rect* best = &monitors[0];
  int64_t most = area(r.intersect(*best)), least = gap(r, *best);
  for (const Rect& m : monitors) {
    int64_t o = area(r.intersect(m)), g = gap(r, m);
    if (o > most || (o == 0 && most == 0 && g < least)) best = &m, most = o, least = g;
  }
  return *best;
}

// `r` moved as little as it takes to lie on `m`, and cut to its size where
// it is larger; the top, with the title bar, is what stays in reach.
Rect onto(const Rect& r, const Rect& m) {
  const int32_t w = std::min(r.width(), m.width()), h = std::min(r.height(), m.height());
  const int32_t x = std::clamp(r.x0, m.x0, m.x1 - w);
  const int32_t top = std::clamp(r.y1, m.y0 + h, m.y1);
  return {x, top - h, x + w, top};
}

}  // namespace

void bring_frames_onto_monitors() {
  const std::vector<Rect> monitors = driver().monitors();
  if (monitors.empty()) return;
  // Moving one may destroy or reorder others: go by handle.
  const std::vector<HWND> tops(state().desktop_children.begin(), state().desktop_children.end());
  for (HWND h : tops) {
    Window* w = find_window(h);
    if (!w || !is_frame(*w) || !(w->style & WS_VISIBLE) ||
        (w->style & (WS_MAXIMIZED | WS_MINIMIZED)) || frame_held(*w) || w->rect.empty() ||
        shown_whole(w->rect, monitors))
      continue;
    move_window(*w, onto(w->rect, nearest(w->rect, monitors)));
  }
}

}  // namespace pm
