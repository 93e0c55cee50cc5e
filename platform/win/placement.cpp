// Positions, sizes and visibility of windows; mapping between coordinate
// systems.
#include "win/placement.h"

#include "win/classes.h"
#include "win/frame.h"
#include "win/paint.h"
#include "win/queue.h"
#include "win/screen_bounds.h"
#include "win/top_level.h"
#include "win/win_state.h"
#include "win/window.h"

namespace pm {

// Keeps each window's rectangle in its parent's coordinates and changes place, order and
// visibility together with the painting and messages that follow. Sibling lists run from bottom to
// top, so hit tests walk them backwards. WinSetWindowPos drives the changes in a fixed order:
// reorder, move_window, set_visible, then activation. Window procedures run inside these steps and
// may destroy windows, so code that goes on afterwards looks the window up again by its handle.
Rect desktop_rect() { return driver().desktop(); }

// Adds up the origins on the way to the top-level window: a child at (5, 5) in a window at (10,
// 20) in a top-level one at (100, 200) gives (115, 225).
POINTL window_origin_on_desktop(const Window& w) {
  POINTL p{w.rect.x0, w.rect.y0};
  const Window* c = &w;
  while (!is_top_level(*c)) {
    c = find_window(c->parent);
    if (!c) break;  // below HWND_OBJECT: coordinates start at its origin
    p.x += c->rect.x0;
    p.y += c->rect.y0;
  }
  return p;
}

// A window whose size waits for its contents gets it before anyone sees it.
// Taking it sends the window its own messages, so the window is looked up
// again then: what comes back is it, or nullptr when it has gone.
static Window* with_pending_size(Window* w) {
  if (!w || !w->size_pending) return w;
  // Kept beforehand, as `w` may no longer be valid once the call returns.
  const HWND h = w->hwnd;
  if (w->cls->take_pending_size) w->cls->take_pending_size(h);
  return find_window(h);
}

static POINTL origin_of(HWND hwnd) {
  if (is_pseudo(hwnd)) return {0, 0};
  Window* w = with_pending_size(find_window(hwnd));
  return w ? window_origin_on_desktop(*w) : POINTL{0, 0};
}

// The first visible child hit from the top is final: siblings below it are not tried, even if
// nothing deeper is hit. The point is not tested against `w` itself, so callers do that first.
Window* window_at(Window* w, POINTL pt) {
  for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
    Window* c = find_window(*it);
    if (!c || !(c->style & WS_VISIBLE) || !c->rect.contains(pt.x, pt.y)) continue;
    return window_at(c, {pt.x - c->rect.x0, pt.y - c->rect.y0});
  }
  return w;
}

Window* top_level_at(POINTL pt) {
  auto& list = state().desktop_children;
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    Window* w = find_window(*it);
    if (w && (w->style & WS_VISIBLE) && w->rect.contains(pt.x, pt.y)) return w;
  }
  return nullptr;
}

// Marks what a child covered in its parent as needing paint.
static void expose_in_parent(Window& w, const Rect& r) {
  // `r` is in the parent's coordinates, as a child's `rect` is. Siblings that lie in it are
  // invalidated too.
  if (Window* p = find_window(w.parent)) invalidate(*p, Region(r), true);
}

static void set_visible(Window& w, bool show) {
  bool was = (w.style & WS_VISIBLE) != 0;
  if (was == show) return;
  if (show) {
    with_pending_size(&w);
    w.style |= WS_VISIBLE;
  } else {
    w.style &= ~WS_VISIBLE;
  }
  HWND h = w.hwnd;
  send_message(h, WM_SHOW, MPFROMSHORT(show ? TRUE : FALSE), 0);
  // The WM_SHOW handler may have destroyed the window.
  Window* again = find_window(h);
  if (!again) return;
  if (is_top_level(*again)) {
    top_level_shown(*again, show);
    // A frame that appears while no other is active becomes the active one,
    // as a newly started program's window does on a desktop.
    if (show && is_frame(*again) && !find_window(WinQueryActiveWindow(HWND_DESKTOP)))
      WinSetActiveWindow(HWND_DESKTOP, h);
    // Activation can run window procedures as well, so the pointer is fetched anew.
    again = find_window(h);
    if (!again) return;
  }
  if (show) invalidate(*again, Region(Rect{0, 0, again->rect.width(), again->rect.height()}), true);
  else expose_in_parent(*again, again->rect);
}

static void reorder(Window& w, HWND behind) {
  std::vector<HWND>* list = nullptr;
  if (w.parent == HWND_DESKTOP) list = &state().desktop_children;
  else if (w.parent == HWND_OBJECT) list = &state().object_children;
  else if (Window* p = find_window(w.parent)) list = &p->children;
  if (!list) return;
  // Taken out first, so that the handle is in the list just once after any of the inserts.
  std::erase(*list, w.hwnd);
  if (behind == HWND_BOTTOM) {
    list->insert(list->begin(), w.hwnd);
  } else if (behind == HWND_TOP || behind == 0) {
    list->push_back(w.hwnd);
  } else {
    auto it = std::find(list->begin(), list->end(), behind);
    // In a list A, B, C, putting C behind B gives A, C, B. When `behind` is not a sibling, find
    // returns the end and the window goes on top.
    list->insert(it, w.hwnd);  // just below `behind`
  }
  if (is_top_level(w)) raise_top_level(w);
  invalidate(w, Region(Rect{0, 0, w.rect.width(), w.rect.height()}), true);
}

// Moves and sizes a window, with the paint and the WM_SIZE that follow.
void move_window(Window& w, const Rect& wanted) {
  Rect old = w.rect;
  const Rect next = is_top_level(w) ? bound_top_level(w, wanted) : wanted;
  // Compared after bounding, so a request that ends up at the present place sends and paints
  // nothing.
  if (next == old) return;
  HWND h = w.hwnd;
  bool resized = next.width() != old.width() || next.height() != old.height();
  bool moved = next.x0 != old.x0 || next.y0 != old.y0;
  // Set before any message goes out, so that handlers asking for the position get the new one.
  w.rect = next;
  // What was waiting to be painted beyond a shrunken window is gone with it.
  if (resized) w.update.intersect(Rect{0, 0, next.width(), next.height()});
  if (is_top_level(w)) {
    if (resized && w.surface) w.surface->resize(next.width(), next.height());
    top_level_placed(w);
  } else if (w.style & WS_VISIBLE) {
    // The parent repaints the old place; the new one is covered by invalidating the window itself
    // below.
    expose_in_parent(w, old);
  }
  if (resized || (moved && !is_top_level(w))) {
    // A window that moved on its surface must be drawn again where it is now.
    Region all(Rect{0, 0, next.width(), next.height()});
    if ((w.cls->style & CS_SIZEREDRAW) || (moved && !is_top_level(w))) {
      invalidate(w, all, true);
    } else {
      // Only the newly gained part is left: growing from 100 x 50 to 120 x 40 leaves the strip
      // from x 100 to 120, 40 high. Shrinking both ways leaves nothing.
      all.subtract(
          {0, 0, std::min(old.width(), next.width()), std::min(old.height(), next.height())});
      invalidate(w, all, false);
    }
  }
  // The class is read before the send. After it only the handle and local values are used, so a
  // WM_MOVE handler may destroy the window, and WM_SIZE then goes nowhere.
  if (moved && (w.cls->style & CS_MOVENOTIFY)) send_message(h, WM_MOVE, 0, 0);
  if (resized)
    send_message(h, WM_SIZE, MPFROM2SHORT(old.width(), old.height()),
                 MPFROM2SHORT(next.width(), next.height()));
}

}  // namespace pm

using namespace pm;

extern "C" {

BOOL APIENTRY WinShowWindow(HWND hwnd, BOOL show) {
  Window* w = find_window(hwnd);
  if (!w) return FALSE;
  set_visible(*w, show != FALSE);
  return TRUE;
}

BOOL APIENTRY WinSetWindowPos(HWND hwnd, HWND behind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl) {
  Window* w = find_window(hwnd);
  if (!w || w->destroying) return FALSE;
  if (!(w = with_pending_size(w))) return FALSE;
  // A change of state takes over the whole call: x, y, cx, cy and `behind` are not used.
  if (is_frame(*w) && (fl & (SWP_MINIMIZE | SWP_MAXIMIZE | SWP_RESTORE)))
    return frame_change_state(*w, fl) ? TRUE : FALSE;
  // Worked out in 64 bits, since a far position plus a size can exceed 32 bits. Without SWP_MOVE
  // or SWP_SIZE the present place or size stands.
  int64_t nx = w->rect.x0, ny = w->rect.y0;
  int64_t ncx = int64_t{w->rect.x1} - nx, ncy = int64_t{w->rect.y1} - ny;
  if (fl & SWP_MOVE) nx = x, ny = y;
  if (fl & SWP_SIZE) ncx = cx, ncy = cy;
  Rect next = saturated_rect(nx, ny, ncx, ncy);
  // From here on each step finds the window again, and the remaining ones are skipped once it is
  // gone.
  if ((fl & SWP_ZORDER) && (w = find_window(hwnd))) reorder(*w, behind);
  if ((w = find_window(hwnd)) && (fl & (SWP_MOVE | SWP_SIZE))) {
    frame_asked(*w, next);
    move_window(*w, next);
  }
  // Comes after the move, so the window first appears at its new place. With both SWP_SHOW and
  // SWP_HIDE given, it ends hidden.
  if ((w = find_window(hwnd)) && (fl & SWP_SHOW)) set_visible(*w, true);
  if ((w = find_window(hwnd)) && (fl & SWP_HIDE)) set_visible(*w, false);
  if ((w = find_window(hwnd)) && (fl & SWP_ACTIVATE)) WinSetActiveWindow(HWND_DESKTOP, hwnd);
  return TRUE;
}

BOOL APIENTRY WinQueryWindowPos(HWND hwnd, PSWP swp) {
  Window* w = find_window(hwnd);
  if (!w || !swp) return FALSE;
  // Settled first, so that the caller does not read a size that is still to change.
  if (!(w = with_pending_size(w))) return FALSE;
  *swp = SWP{};
  swp->x = w->rect.x0;
  swp->y = w->rect.y0;
  swp->cx = w->rect.width();
  swp->cy = w->rect.height();
  swp->hwnd = hwnd;
  if (w->style & WS_MINIMIZED) swp->fl |= SWP_MINIMIZE;
  if (w->style & WS_MAXIMIZED) swp->fl |= SWP_MAXIMIZE;
  swp->fl |= (w->style & WS_VISIBLE) ? SWP_SHOW : SWP_HIDE;
  return TRUE;
}

BOOL APIENTRY WinQueryWindowRect(HWND hwnd, PRECTL r) {
  if (!r) return FALSE;
  if (hwnd == HWND_DESKTOP) {
    Rect d = desktop_rect();
    *r = {0, 0, d.width(), d.height()};
    return TRUE;
  }
  Window* w = with_pending_size(find_window(hwnd));
  if (!w) return FALSE;
  *r = {0, 0, w->rect.width(), w->rect.height()};
  return TRUE;
}

BOOL APIENTRY WinMapWindowPoints(HWND from, HWND to, PPOINTL pts, LONG n) {
  if (!pts || n < 0) return FALSE;
  // Both handles are checked because origin_of gives (0, 0) for an unknown window, which would
  // pass for the desktop.
  if ((!is_pseudo(from) && !find_window(from)) || (!is_pseudo(to) && !find_window(to)))
    return FALSE;
  POINTL a = origin_of(from), b = origin_of(to);
  for (LONG i = 0; i < n; ++i) {
    // Through the desktop: with origins at x 115 and 100, x 5 in `from` becomes 20 in `to`.
    pts[i].x += a.x - b.x;
    pts[i].y += a.y - b.y;
  }
  return TRUE;
}

// The point is in the coordinates of `parent`. Over the desktop a miss gives HWND_DESKTOP; outside
// any other parent it gives 0, and inside one but on no child, the parent itself.
HWND APIENTRY WinWindowFromPoint(HWND parent, PPOINTL pt, BOOL children) {
  if (!pt) return 0;
  if (parent == HWND_DESKTOP) {
    Window* top = top_level_at(*pt);
    if (!top) return HWND_DESKTOP;
    if (!children) return top->hwnd;
    return window_at(top, {pt->x - top->rect.x0, pt->y - top->rect.y0})->hwnd;
  }
  Window* w = find_window(parent);
  if (!w) return 0;
  // Needed because window_at would return `w` for a point outside it.
  if (!Rect{0, 0, w->rect.width(), w->rect.height()}.contains(pt->x, pt->y)) return 0;
  if (!children) {
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
      Window* c = find_window(*it);
      if (c && (c->style & WS_VISIBLE) && c->rect.contains(pt->x, pt->y)) return c->hwnd;
    }
    return parent;
  }
  return window_at(w, *pt)->hwnd;
}

LONG APIENTRY WinQuerySysValue(HWND, LONG which) {
  switch (which) {
    case SV_CXSCREEN: return desktop_rect().width();
    case SV_CYSCREEN: return desktop_rect().height();
    case SV_CXSIZEBORDER:
    case SV_CYSIZEBORDER: return frame_metrics().border;
    case SV_CYTITLEBAR: return frame_metrics().title_height;
    case SV_CXMINMAXBUTTON:
    // The same value for width and height, so the buttons are square and as high as the title bar.
    case SV_CYMINMAXBUTTON: return frame_metrics().title_height;
    case SV_DBLCLKTIME: return 500;
    case SV_CXDBLCLK:
    case SV_CYDBLCLK: return 4;
    default: return 0;
  }
}

}  // extern "C"
