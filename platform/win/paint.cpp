// Update regions and paint processing. A window's update region grows by
// invalidation and empties when paint processing begins; while it is not
// empty, and the queue holds nothing else, the loop makes WM_PAINT for it.
#include "win/paint.h"

#include "gpi/ps.h"
#include "win/placement.h"
#include "win/win_state.h"
#include "win/window.h"

namespace pm {

// Collects what needs redrawing for each window, in that window's own coordinates, and hands it to
// drawing as a clip. invalidate cuts a region to the window and passes each visible child its
// share, and next_window_to_paint looks for a showing window that has some. WinBeginPaint moves
// that window's region into the presentation space's paint_clip, which holds until WinEndPaint
// clears it. A window whose WM_PAINT neither begins painting nor validates keeps its region, so it
// can be picked again.
void invalidate(Window& w, const Region& r0, bool children) {
  Rect bounds{0, 0, w.rect.width(), w.rect.height()};
  Region r = r0;
  r.intersect(bounds);
  if (r.empty()) return;
  for (const Rect& piece : r.rects()) w.update.add(piece);
  if (!children) return;
  for (HWND h : w.children) {
    Window* c = find_window(h);
    if (!c || !(c->style & WS_VISIBLE)) continue;
    Region part = r;
    part.intersect(c->rect);
    if (part.empty()) continue;
    // From the parent's coordinates into the child's: x 30 in the parent is x 20 in a child whose
    // x0 is 10.
    part.offset(-c->rect.x0, -c->rect.y0);
    invalidate(*c, part, true);
  }
}

// Depth first, a parent before its children. A hidden window ends the search of its whole branch,
// even if something below it has an update region.
static Window* first_to_paint(Window* w) {
  if (!w || !(w->style & WS_VISIBLE)) return nullptr;
  if (!w->update.empty()) return w;
  for (HWND h : w->children)
    if (Window* c = first_to_paint(find_window(h))) return c;
  return nullptr;
}

Window* next_window_to_paint(HWND filter) {
  if (filter) {
    Window* w = find_window(filter);
    return w && is_showing(*w) && !w->update.empty() ? w : nullptr;
  }
  for (HWND h : state().desktop_children)
    if (Window* w = first_to_paint(find_window(h))) return w;
  return nullptr;
}

}  // namespace pm

using namespace pm;

extern "C" {

BOOL APIENTRY WinInvalidateRect(HWND hwnd, const RECTL* prcl, BOOL include_children) {
  if (hwnd == HWND_DESKTOP || hwnd == 0) {
    for (HWND h : state().desktop_children)
      if (Window* w = find_window(h))
        invalidate(*w, Region(Rect{0, 0, w->rect.width(), w->rect.height()}), true);
    return TRUE;
  }
  Window* w = find_window(hwnd);
  if (!w) return FALSE;
  Rect r = prcl ? Rect{prcl->xLeft, prcl->yBottom, prcl->xRight, prcl->yTop}
                : Rect{0, 0, w->rect.width(), w->rect.height()};
  invalidate(*w, Region(r), include_children != FALSE);
  return TRUE;
}

BOOL APIENTRY WinValidateRect(HWND hwnd, const RECTL* prcl, BOOL include_children) {
  Window* w = find_window(hwnd);
  if (!w) return FALSE;
  if (!prcl) {
    w->update.clear();
  } else {
    // Unlike invalidate, this needs no cut to the window: subtracting what lies outside changes
    // nothing.
    w->update.subtract({prcl->xLeft, prcl->yBottom, prcl->xRight, prcl->yTop});
  }
  if (include_children)
    for (HWND h : w->children) {
      Window* c = find_window(h);
      if (!c) continue;
      if (!prcl) {
        WinValidateRect(h, nullptr, TRUE);
      } else {
        RECTL r{prcl->xLeft - c->rect.x0, prcl->yBottom - c->rect.y0, prcl->xRight - c->rect.x0,
                prcl->yTop - c->rect.y0};
        WinValidateRect(h, &r, TRUE);
      }
    }
  return TRUE;
}

BOOL APIENTRY WinQueryUpdateRect(HWND hwnd, PRECTL prcl) {
  Window* w = find_window(hwnd);
  if (!w) return FALSE;
  Rect b = w->update.bounds();
  if (prcl) *prcl = {b.x0, b.y0, b.x1, b.y1};
  // The bounds are written even when the region is empty; only the return value tells that there
  // is nothing to paint.
  return w->update.empty() ? FALSE : TRUE;
}

HPS APIENTRY WinBeginPaint(HWND hwnd, HPS hps, PRECTL prcl) {
  Window* w = find_window(hwnd);
  if (!w) return 0;
  if (hps == 0) hps = ps_create(hwnd, 0, true);
  Presentation_space* ps = ps_from_handle(hps);
  if (!ps) return 0;
  ps->painting = true;
  ps->paint_clip = w->update;
  if (ps->window != hwnd) {
    // A presentation space of another window paints there: translate.
    Window* other = find_window(ps->window);
    if (other) {
      POINTL a = window_origin_on_desktop(*w), b = window_origin_on_desktop(*other);
      // With this window at x 100 on the desktop and the other at 40, the clip moves right by 60.
      ps->paint_clip.offset(a.x - b.x, a.y - b.y);
    }
  }
  if (prcl) {
    Rect b = w->update.bounds();
    *prcl = {b.x0, b.y0, b.x1, b.y1};
  }
  // Emptied only after the clip and the bounds are taken. What is invalidated during painting then
  // gathers for the next WM_PAINT.
  w->update.clear();
  return hps;
}

BOOL APIENTRY WinEndPaint(HPS hps) {
  Presentation_space* ps = ps_from_handle(hps);
  if (!ps || !ps->painting) return FALSE;
  ps->painting = false;
  ps->paint_clip.clear();
  // Last, as `ps` must not be touched after this. A space that is not cached stays for its owner.
  if (ps->cached) ps_destroy(hps);
  return TRUE;
}

}  // extern "C"
