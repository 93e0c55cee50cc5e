// A window's device context and presentation spaces (WinOpenWindowDC,
// WinGetPS), made by the drawing layer for a window this layer knows, and
// where the window's drawing lands on its top-level surface.
#include "win/window_ps.h"

#include "gpi/ps.h"
#include "win/window.h"

namespace pm {

bool window_draw_target(HWND hwnd, Draw_target& out) {
  Window* w = find_window(hwnd);
  if (!w || !is_showing(*w)) return false;
  Window* top = top_level_of(w);
  if (!top || !top->surface) return false;
  // Walk up to the top-level window, narrowing to each ancestor's rectangle.
  int32_t ox = 0, oy = 0;
  Rect clip{0, 0, w->rect.width(), w->rect.height()};
  for (Window* c = w; c != top;) {
    clip = clip.moved(c->rect.x0, c->rect.y0);
    ox += c->rect.x0;
    oy += c->rect.y0;
    c = find_window(c->parent);
    if (!c) return false;
    clip = clip.intersect({0, 0, c->rect.width(), c->rect.height()});
  }
  out.surface = top->surface.get();
  out.ox = ox;
  out.oy = oy;
  // Refilled rather than replaced, so that a target drawn through again
  // keeps its memory.
  out.clip.clear();
  out.clip.add(clip.intersect(top->surface->bounds()));
  // Children lie on top of their parent, and later siblings on top of
  // earlier ones: their pels are not ours.
  for (HWND h : w->children) {
    Window* c = find_window(h);
    if (c && (c->style & WS_VISIBLE)) out.clip.subtract(c->rect.moved(ox, oy));
  }
  if (w != top) {
    Window* parent = find_window(w->parent);
    bool above = false;
    for (HWND h : parent->children) {
      if (h == w->hwnd) {
        above = true;
        continue;
      }
      Window* s = find_window(h);
      if (above && s && (s->style & WS_VISIBLE))
        out.clip.subtract(s->rect.moved(ox - w->rect.x0, oy - w->rect.y0));
    }
  }
  return !out.clip.empty();
}

void serve_window_draw_targets() { ps_find_window_targets_with(window_draw_target); }

}  // namespace pm

using namespace pm;

extern "C" {

HDC APIENTRY WinOpenWindowDC(HWND hwnd) {
  if (!WinIsWindow(0, hwnd)) return 0;
  return dc_open_for_window(hwnd);
}

HPS APIENTRY WinGetPS(HWND hwnd) {
  if (!WinIsWindow(0, hwnd)) return 0;
  return ps_create(hwnd, 0, true);
}

}  // extern "C"
