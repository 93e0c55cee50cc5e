// Move and Size from a frame's system menu, done by the platform itself as
// PM does: the arrow keys move the frame (Move) or its edges (Size), the
// pointer moves it too, Return or a click ends the tracking where the frame
// is, Escape puts it back where it was. It runs the same under every window
// manager and without one, for the frame is placed as any other move of
// ours; the keyboard and the pointer are grabbed meanwhile.
//
// Sizing: the first arrow key picks the edge on its side (Left the left
// edge, Up the top edge...), later keys move the picked edges; a key along
// the other axis picks an edge there too, so a corner can be sized.
#include "win/frame_track.h"

#include "win/frame.h"
#include "win/input.h"
#include "win/placement.h"
#include "win/queue.h"
#include "win/top_level.h"
#include "win/window.h"

namespace pm {

namespace {

constexpr int kStep = 8;  // pels per arrow key; with Ctrl, one pel

struct Track {
  HWND frame = 0;
  bool size = false;
  bool done = false;
  Rect start;            // where Escape puts the frame back
  POINTL pointer{0, 0};  // where the pointer was at the start, desktop
  int horizontal = 0;    // sizing: -1 the left edge, 1 the right edge, 0 none yet
  int vertical = 0;      // -1 the bottom edge, 1 the top edge
};

Track* g_track = nullptr;

// The smallest frame that keeps its controls usable: the border, the title
// row, and room for the system-menu button, the min/max buttons and some
// title between.
POINTL smallest_frame() {
  const Frame_metrics& m = frame_metrics();
  return {2 * m.border + 5 * m.title_height, 2 * m.border + 2 * m.title_height};
}

Rect sized(const Rect& r, int dx, int dy, const Track& t) {
  POINTL least = smallest_frame();
  Rect n = r;
  if (t.horizontal < 0) n.x0 = std::min(r.x0 + dx, r.x1 - least.x);
  if (t.horizontal > 0) n.x1 = std::max(r.x1 + dx, r.x0 + least.x);
  if (t.vertical < 0) n.y0 = std::min(r.y0 + dy, r.y1 - least.y);
  if (t.vertical > 0) n.y1 = std::max(r.y1 + dy, r.y0 + least.y);
  return n;
}

void place(Track& t, const Rect& r) {
  if (Window* w = find_window(t.frame)) move_window(*w, r);
}

void arrow(Track& t, USHORT vk, bool fine) {
  Window* w = find_window(t.frame);
  if (!w) return;
  int step = fine ? 1 : kStep;
  int dx = vk == VK_LEFT ? -step : vk == VK_RIGHT ? step : 0;
  int dy = vk == VK_DOWN ? -step : vk == VK_UP ? step : 0;
  if (!t.size) {
    place(t, w->rect.moved(dx, dy));
    return;
  }
  // The first key on an axis only picks the edge it points at.
  if (dx != 0 && t.horizontal == 0) {
    t.horizontal = dx < 0 ? -1 : 1;
    return;
  }
  if (dy != 0 && t.vertical == 0) {
    t.vertical = dy < 0 ? -1 : 1;
    return;
  }
  place(t, sized(w->rect, dx, dy, t));
}

bool tracking_done(void* ctx) {
  auto* t = static_cast<Track*>(ctx);
  return t->done || !find_window(t->frame);
}

}  // namespace

bool frame_tracking(HWND frame) { return g_track && g_track->frame == frame; }

void frame_track_with_keyboard(HWND frame, bool size) {
  Window* w = find_window(frame);
  if (g_track || !w || !is_top_level(*w) || (w->style & WS_MAXIMIZED)) return;
  if (size && !(frame_flags(frame) & FCF_SIZEBORDER)) return;
  Track t;
  t.frame = frame;
  t.size = size;
  t.start = w->rect;
  WinQueryPointerPos(HWND_DESKTOP, &t.pointer);
  HWND focus_before = WinQueryFocus(HWND_DESKTOP);
  g_track = &t;
  WinSetFocus(HWND_DESKTOP, frame);
  WinSetCapture(HWND_DESKTOP, frame);
  top_level_grab(*w, true);
  modal_loop(tracking_done, &t);
  g_track = nullptr;
  if ((w = find_window(frame))) {
    top_level_grab(*w, false);
    WinSetCapture(HWND_DESKTOP, 0);
    WinSetFocus(HWND_DESKTOP, find_window(focus_before) ? focus_before : frame);
  }
}

bool frame_track_input(HWND frame, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (!frame_tracking(frame)) return false;
  Track& t = *g_track;
  switch (msg) {
    case WM_CHAR: {
      USHORT fs = SHORT1FROMMP(mp1);
      if ((fs & KC_KEYUP) || !(fs & KC_VIRTUALKEY)) return true;
      USHORT vk = SHORT2FROMMP(mp2);
      switch (vk) {
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN: arrow(t, vk, (fs & KC_CTRL) != 0); break;
        case VK_NEWLINE:
        case VK_ENTER: t.done = true; break;
        case VK_ESC:
          place(t, t.start);
          t.done = true;
          break;
      }
      return true;
    }
    case WM_MOUSEMOVE: {
      POINTL now;
      WinQueryPointerPos(HWND_DESKTOP, &now);
      int dx = now.x - t.pointer.x, dy = now.y - t.pointer.y;
      Window* w = find_window(frame);
      if (!w || (dx == 0 && dy == 0)) return true;
      t.pointer = now;
      if (!t.size) {
        place(t, w->rect.moved(dx, dy));
        return true;
      }
      if (t.horizontal == 0 && dx != 0) t.horizontal = dx < 0 ? -1 : 1;
      if (t.vertical == 0 && dy != 0) t.vertical = dy < 0 ? -1 : 1;
      place(t, sized(w->rect, dx, dy, t));
      return true;
    }
    case WM_BUTTON1DOWN:
    case WM_BUTTON2DOWN: t.done = true; return true;
  }
  return false;
}

}  // namespace pm
