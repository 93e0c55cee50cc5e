// How large a top-level window may be and where: never smaller than its
// frame's minimum, never so large that its surface would eat the machine's
// memory, and always where the display can really hold it, so that PM's
// numbers are what is on the screen. Also the monitors of the desktop, for a
// program that wants its window on one.
#include "win/screen_bounds.h"

#include "core/monitor_choice.h"
#include "win/classes.h"
#include "win/frame.h"
#include "win/placement.h"
#include "win/top_level.h"
#include "win/window.h"

namespace pm {

namespace {

// Far beyond any display, and small enough that a position plus a size
// never leaves 32 bits.
constexpr int64_t kFar = int64_t{1} << 29;

int64_t clamp64(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// A window larger than its desktop helps nobody, but desktops change under a
// running program (a monitor added, a record from a larger screen): a side
// may be as long as the desktop's or 4096 pels, whichever is more, which
// keeps a surface within tens of megabytes on ordinary screens. What the
// display itself can hold (X's 16-bit sizes) is the driver's to say, in
// placeable(); an off-screen desktop of a tool may be longer.
int32_t max_side(int32_t desktop_side) {
  return static_cast<int32_t>(clamp64(std::max<int32_t>(desktop_side, 4096), 1, kFar));
}

}  // namespace

Rect saturated_rect(int64_t x, int64_t y, int64_t cx, int64_t cy) {
  x = clamp64(x, -kFar, kFar);
  y = clamp64(y, -kFar, kFar);
  cx = clamp64(cx, 0, kFar);
  cy = clamp64(cy, 0, kFar);
  return {static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(x + cx),
          static_cast<int32_t>(y + cy)};
}

// The program may size its own frame below the minimum, as PM lets it (a
// dial of 20 pels); others may then not make it smaller still.
static void outside_min(const Window& w, int32_t& cx, int32_t& cy) {
  cx = cy = 0;
  if (!is_frame(w) || !frame_min_size(w.hwnd, cx, cy)) return;
  cx = std::min(cx, w.rect.width());
  cy = std::min(cy, w.rect.height());
}

Rect bound_top_level(const Window& w, const Rect& r, bool from_outside) {
  Rect d = have_driver() ? desktop_rect() : Rect{};
  int64_t cx = clamp64(int64_t{r.x1} - r.x0, 0, max_side(d.width()));
  int64_t cy = clamp64(int64_t{r.y1} - r.y0, 0, max_side(d.height()));
  if (from_outside) {
    int32_t min_cx, min_cy;
    outside_min(w, min_cx, min_cy);
    cx = std::max<int64_t>(cx, min_cx);
    cy = std::max<int64_t>(cy, min_cy);
  }
  // The program's own sizes grow and shrink from the bottom-left corner, as
  // PM's do; a size from outside is X's, which keeps the top-left corner.
  int64_t y0 = from_outside ? int64_t{r.y1} - cy : r.y0;
  Rect out = saturated_rect(r.x0, y0, cx, cy);
  return have_driver() ? driver().placeable(out) : out;
}

Rect monitor_of(const Rect& r) { return monitor_holding(driver().monitors(), r, desktop_rect()); }

void tell_min_size(Window& w) {
  if (!w.native || !is_frame(w)) return;
  int32_t cx, cy;
  outside_min(w, cx, cy);
  driver().set_min_size(w.native, cx, cy);
}

}  // namespace pm

using namespace pm;

extern "C" {

BOOL APIENTRY WinQueryMonitorRect(HWND desktop, ULONG index, PRECTL rect) {
  if (desktop != HWND_DESKTOP || !rect) return FALSE;
  std::vector<Rect> list = driver().monitors();
  if (list.empty() && index == 0) list.push_back(desktop_rect());
  if (index >= list.size()) return FALSE;
  const Rect& m = list[index];
  *rect = {m.x0, m.y0, m.x1, m.y1};
  return TRUE;
}

}  // extern "C"
