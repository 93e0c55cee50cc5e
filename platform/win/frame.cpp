// The frame window: creation with its controls, layout, frame geometry, the
// border it paints, and what it does for the system commands.
//
// Geometry: the sizing border is `border` pels on every side. The controls
// that are attached to the frame at the moment (a control detached with
// WinSetParent to HWND_OBJECT no longer counts) share one row of
// `title_height` pels along the top of the inner rectangle: the system-menu
// button at the left, the min/max buttons at the right, the title bar between.
// The client takes the rest. WinCalcFrameRect applies the same rule both
// ways, so converting a rectangle and back gives it unchanged.
#include "win/frame.h"

#include <algorithm>
#include <map>
#include <vector>

#include "gpi/control_painter.h"
#include "win/classes.h"
#include "win/frame_track.h"
#include "win/placement.h"
#include "win/screen_bounds.h"
#include "win/top_level.h"
#include "win/ui_scale.h"

namespace pm {

namespace {

struct Frame_data {
  ULONG flags = 0;
  Rect restore;  // where a maximised or held frame goes back to
  // The window manager holds the frame at a place of its own (full screen,
  // maximised one way, a tile): no place of the user's.
  bool held = false;
  // Where it stood before the manager's latest moves, newest last: a
  // manager may maximise in steps (across, then down) before it says so.
  std::vector<Rect> before_follow;
};

std::map<HWND, Frame_data>& frames() {
  static std::map<HWND, Frame_data> f;
  return f;
}

int border_of(const Window& frame) {
  ULONG fl = frame_flags(frame.hwnd);
  if (fl & FCF_SIZEBORDER) return frame_metrics().border;
  if (fl & FCF_DLGBORDER) return 3;
  if (fl & FCF_BORDER) return 1;
  return 0;
}

bool attached(HWND frame, ULONG id) {
  HWND h = WinWindowFromID(frame, id);
  return h != 0;
}

bool has_title_row(HWND frame) {
  return attached(frame, FID_TITLEBAR) || attached(frame, FID_SYSMENU) ||
         attached(frame, FID_MINMAX);
}

void place_control(HWND frame, ULONG id, const Rect& r) {
  if (HWND h = WinWindowFromID(frame, id))
    WinSetWindowPos(h, 0, r.x0, r.y0, std::max(0, r.width()), std::max(0, r.height()),
                    SWP_MOVE | SWP_SIZE | SWP_SHOW);
}

int minmax_width(HWND frame) {
  ULONG fl = frame_flags(frame);
  int n = ((fl & FCF_MINBUTTON) ? 1 : 0) + ((fl & FCF_MAXBUTTON) ? 1 : 0);
  return n * frame_metrics().title_height;
}

// The system menu is the controls'; the frame's class carries the call.
void show_system_menu(HWND frame) {
  if (Window* w = find_window(frame); w && w->cls->popup_system_menu)
    w->cls->popup_system_menu(frame);
}

void paint_frame(HWND hwnd) {
  Window* w = find_window(hwnd);
  HPS hps = WinBeginPaint(hwnd, 0, nullptr);
  Control_painter p(hps, ui_text_size());
  Rect all{0, 0, w->rect.width(), w->rect.height()};
  p.fill(all, kFace);
  int b = border_of(*w);
  if (b > 0) {
    p.bevel(all, true);
    if (b > 2) p.bevel({b - 1, b - 1, all.x1 - b + 1, all.y1 - b + 1}, false);
  }
  WinEndPaint(hps);
}

}  // namespace

const Frame_metrics& frame_metrics() {
  static Frame_metrics m;
  m = Frame_metrics{};  // the 96-dpi metrics, then at the resolution in use
  m.border = ui_px(m.border);
  m.title_height = ui_px(m.title_height);
  return m;
}

ULONG frame_flags(HWND frame) {
  auto it = frames().find(frame);
  return it == frames().end() ? 0 : it->second.flags;
}

void format_frame(HWND frame) {
  Window* w = find_window(frame);
  if (!w) return;
  int b = border_of(*w);
  int th = frame_metrics().title_height;
  Rect inner{b, b, w->rect.width() - b, w->rect.height() - b};
  Rect client = inner;
  if (has_title_row(frame)) {
    Rect row{inner.x0, inner.y1 - th, inner.x1, inner.y1};
    client.y1 = row.y0;
    int left = attached(frame, FID_SYSMENU) ? th : 0;
    int right = attached(frame, FID_MINMAX) ? minmax_width(frame) : 0;
    place_control(frame, FID_SYSMENU, {row.x0, row.y0, row.x0 + left, row.y1});
    place_control(frame, FID_MINMAX, {row.x1 - right, row.y0, row.x1, row.y1});
    place_control(frame, FID_TITLEBAR, {row.x0 + left, row.y0, row.x1 - right, row.y1});
  }
  place_control(frame, FID_CLIENT, client);
}

// A frame with controls or a sizing border keeps a client of at least a
// title-bar height, wide enough for the system-menu and min/max buttons and
// two title-bar heights of title to drag it by, whether or not the controls
// are attached at the moment; around that client, the frame as it is now.
bool frame_min_size(HWND frame, int32_t& cx, int32_t& cy) {
  ULONG fl = frame_flags(frame);
  if (!(fl & (FCF_SIZEBORDER | FCF_TITLEBAR | FCF_SYSMENU | FCF_MINBUTTON | FCF_MAXBUTTON)))
    return false;
  Window* w = find_window(frame);
  if (!w) return false;
  int th = frame_metrics().title_height;
  int b = border_of(*w);
  cx = ((fl & FCF_SYSMENU) ? th : 0) + minmax_width(frame) + 2 * th + 2 * b;
  cy = th + 2 * b + (has_title_row(frame) ? th : 0);
  return true;
}

bool frame_border_edge(Window& frame, POINTL pt, Move_edge& edge) {
  int b = border_of(frame);
  if (!(frame_flags(frame.hwnd) & FCF_SIZEBORDER) || b == 0) return false;
  int cx = frame.rect.width(), cy = frame.rect.height();
  // Corners reach a title-bar height along each side, as a user expects.
  int corner = frame_metrics().title_height;
  bool left = pt.x < b, right = pt.x >= cx - b, bottom = pt.y < b, top = pt.y >= cy - b;
  if (!(left || right || bottom || top)) return false;
  bool near_left = pt.x < corner, near_right = pt.x >= cx - corner;
  bool near_bottom = pt.y < corner, near_top = pt.y >= cy - corner;
  if ((left || bottom) && near_left && near_bottom) edge = Move_edge::bottom_left;
  else if ((right || bottom) && near_right && near_bottom) edge = Move_edge::bottom_right;
  else if ((left || top) && near_left && near_top) edge = Move_edge::top_left;
  else if ((right || top) && near_right && near_top) edge = Move_edge::top_right;
  else if (left) edge = Move_edge::left;
  else if (right) edge = Move_edge::right;
  else if (bottom) edge = Move_edge::bottom;
  else edge = Move_edge::top;
  return true;
}

void frame_begin_track(HWND frame, Move_edge edge, POINTL pt) {
  Window* w = find_window(frame);
  if (!w || !is_top_level(*w) || !w->native) return;
  if (w->style & WS_MAXIMIZED) return;
  top_level_begin_move(*w, edge, pt);
}

// A maximised frame fills the work area, which leaves the desktop's panels
// clear; the manager is told first, so that it takes the frame for a
// maximised window (not a full-screen one) and brings it back on restore.
bool frame_change_state(Window& w, ULONG fl) {
  Frame_data& fd = frames()[w.hwnd];
  HWND h = w.hwnd;
  if (fl & SWP_MINIMIZE) {
    w.style |= WS_MINIMIZED;
    top_level_minimize(w);
  } else if (fl & SWP_MAXIMIZE) {
    if (!(w.style & WS_MAXIMIZED) && !fd.held) fd.restore = w.rect;
    w.style = (w.style | WS_MAXIMIZED) & ~WS_MINIMIZED;
    Rect area = driver().work_area(monitor_of(w.rect));
    top_level_set_maximized(w, true);
    move_window(w, area);
  } else if (fl & SWP_RESTORE) {
    bool was_max = (w.style & WS_MAXIMIZED) != 0;
    w.style &= ~(WS_MINIMIZED | WS_MAXIMIZED);
    if (was_max) top_level_set_maximized(w, false);
    if (was_max) move_window(w, fd.restore);
  }
  if (Window* again = find_window(h)) {
    if (HWND mm = WinWindowFromID(h, FID_MINMAX)) WinInvalidateRect(mm, nullptr, FALSE);
    if (!(again->style & WS_VISIBLE)) WinShowWindow(h, TRUE);
  }
  return true;
}

void frame_followed_native(Window& w, const Rect& old) {
  if (!is_frame(w) || (w.style & WS_MAXIMIZED) || frames()[w.hwnd].held) return;
  std::vector<Rect>& list = frames()[w.hwnd].before_follow;
  if (list.size() >= 4) list.erase(list.begin());
  list.push_back(old);
}

// The manager changed the state itself: the frame takes it on, and its
// maximise button turns into the restore button or back. The manager's
// move to the new place comes as a configure of its own, before or after
// this; when it came first, the place to go back to is the latest one that
// fills neither the work area nor the monitor in either direction.
void frame_native_state(Window& w, bool maximized, bool minimized, bool held) {
  if (!is_frame(w)) return;
  Frame_data& fd = frames()[w.hwnd];
  ULONG old = w.style;
  if ((maximized || held) && !(old & WS_MAXIMIZED) && !fd.held) {
    Rect monitor = monitor_of(w.rect);
    Rect area = driver().work_area(monitor);
    auto normal = [&](const Rect& r) {
      for (const Rect& a : {area, monitor})
        if (r.width() == a.width() || r.height() == a.height()) return false;
      return true;
    };
    fd.restore = w.rect;
    if (!normal(w.rect)) {
      auto it = std::find_if(fd.before_follow.rbegin(), fd.before_follow.rend(), normal);
      if (it != fd.before_follow.rend()) fd.restore = *it;
    }
  }
  fd.held = held;
  w.style = (old & ~(WS_MAXIMIZED | WS_MINIMIZED)) | (maximized ? WS_MAXIMIZED : 0) |
            (minimized ? WS_MINIMIZED : 0);
  if (w.style != old)
    if (HWND mm = WinWindowFromID(w.hwnd, FID_MINMAX)) WinInvalidateRect(mm, nullptr, FALSE);
}

// The program moves or sizes a frame that stands elsewhere than its normal
// place: the normal place moves its edges by as much, so that a client kept
// where it is (the title bar hidden or shown) is kept there in both.
void frame_asked(Window& w, const Rect& next) {
  if (!is_frame(w)) return;
  Frame_data& fd = frames()[w.hwnd];
  if (!(w.style & WS_MAXIMIZED) && !fd.held) return;
  const Rect& now = w.rect;
  fd.restore = {fd.restore.x0 + (next.x0 - now.x0), fd.restore.y0 + (next.y0 - now.y0),
                fd.restore.x1 + (next.x1 - now.x1), fd.restore.y1 + (next.y1 - now.y1)};
}

bool frame_held(const Window& w) {
  auto it = frames().find(w.hwnd);
  return it != frames().end() && it->second.held;
}

USHORT frame_restore_word(const Window& w, LONG index) {
  Rect r = w.rect;
  auto it = frames().find(w.hwnd);
  if (it != frames().end() && ((w.style & WS_MAXIMIZED) || it->second.held)) r = it->second.restore;
  switch (index) {
    case QWS_XRESTORE: return static_cast<USHORT>(r.x0);
    case QWS_YRESTORE: return static_cast<USHORT>(r.y0);
    case QWS_CXRESTORE: return static_cast<USHORT>(r.width());
    default: return static_cast<USHORT>(r.height());
  }
}

MRESULT EXPENTRY frame_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (frame_track_input(hwnd, msg, mp1, mp2)) return MRFROMLONG(TRUE);
  switch (msg) {
    case WM_CREATE: {
      auto* fcd = static_cast<FRAMECDATA*>(PVOIDFROMMP(mp1));
      Frame_data& fd = frames()[hwnd];
      fd.flags = fcd ? fcd->flCreateFlags : 0;
      Window* w = find_window(hwnd);
      w->task_list = (fd.flags & FCF_TASKLIST) != 0;
      if (fd.flags & FCF_SIZEBORDER) w->style |= FS_SIZEBORDER;
      if (fd.flags & FCF_SYSMENU)
        WinCreateWindow(hwnd, "#sysmenu", "", WS_VISIBLE, 0, 0, 0, 0, hwnd, HWND_TOP, FID_SYSMENU,
                        nullptr, nullptr);
      if (fd.flags & FCF_TITLEBAR)
        WinCreateWindow(hwnd, WC_TITLEBAR, w->text.c_str(), WS_VISIBLE, 0, 0, 0, 0, hwnd, HWND_TOP,
                        FID_TITLEBAR, nullptr, nullptr);
      if (fd.flags & (FCF_MINBUTTON | FCF_MAXBUTTON))
        WinCreateWindow(hwnd, "#minmax", "", WS_VISIBLE, 0, 0, 0, 0, hwnd, HWND_TOP, FID_MINMAX,
                        nullptr, nullptr);
      return MRVOID;
    }
    case WM_SIZE: format_frame(hwnd); return MRVOID;
    case WM_UPDATEFRAME:
      format_frame(hwnd);
      WinInvalidateRect(hwnd, nullptr, TRUE);
      return MRFROMLONG(TRUE);
    case WM_QUERYFRAMECTLCOUNT: {
      int n = 0;
      for (ULONG id : {FID_TITLEBAR, FID_SYSMENU, FID_MINMAX, FID_CLIENT})
        if (attached(hwnd, id)) ++n;
      return MRFROMSHORT(n);
    }
    case WM_PAINT: paint_frame(hwnd); return MRVOID;
    case WM_CLOSE:
      // A frame asked to close passes the request to its client.
      if (HWND client = WinWindowFromID(hwnd, FID_CLIENT)) {
        WinPostMsg(client, WM_CLOSE, 0, 0);
        return MRVOID;
      }
      WinPostMsg(0, WM_QUIT, 0, 0);
      return MRVOID;
    case WM_SYSCOMMAND:
      switch (SHORT1FROMMP(mp1)) {
        case SC_CLOSE: WinPostMsg(hwnd, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: WinSetWindowPos(hwnd, 0, 0, 0, 0, 0, SWP_MINIMIZE); break;
        case SC_MAXIMIZE: WinSetWindowPos(hwnd, 0, 0, 0, 0, 0, SWP_MAXIMIZE); break;
        case SC_RESTORE: WinSetWindowPos(hwnd, 0, 0, 0, 0, 0, SWP_RESTORE); break;
        case SC_MOVE:
        case SC_SIZE: frame_track_with_keyboard(hwnd, SHORT1FROMMP(mp1) == SC_SIZE); break;
        case SC_SYSMENU: show_system_menu(hwnd); break;
        case SC_APPMENU:
          // F10 goes to the action bar; a frame without one (no menu bar
          // is drawn here) offers its system menu instead.
          if (!WinWindowFromID(hwnd, FID_MENU)) show_system_menu(hwnd);
          break;
      }
      return MRVOID;
    case WM_BUTTON1DOWN: {
      Window* w = find_window(hwnd);
      POINTL pt = point_from_mp(mp1);
      Move_edge edge;
      if (w && frame_border_edge(*w, pt, edge)) {
        POINTL d = pt;
        WinMapWindowPoints(hwnd, HWND_DESKTOP, &d, 1);
        frame_begin_track(hwnd, edge, d);
      }
      return MRFROMLONG(TRUE);
    }
    case WM_DESTROY: frames().erase(hwnd); return MRVOID;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace pm

using namespace pm;

extern "C" {

HWND APIENTRY WinCreateStdWindow(HWND parent, ULONG style, PULONG pflags, PCSZ client_class,
                                 PCSZ title, ULONG client_style, HMODULE hmod, ULONG id,
                                 PHWND phwnd_client) {
  ULONG flags = pflags ? *pflags : 0;
  if (phwnd_client) *phwnd_client = 0;
  FRAMECDATA fcd{sizeof(FRAMECDATA), flags, static_cast<USHORT>(hmod), static_cast<USHORT>(id)};
  Rect r;
  if (flags & FCF_SHELLPOSITION) {
    // The shell cascades new frames from the top-left of the desktop.
    static int cascade = 0;
    Rect d = desktop_rect();
    int cx = d.width() / 2, cy = d.height() / 2;
    int step = 32 * (cascade++ % 8);
    r = {d.x0 + 32 + step, d.y1 - 32 - step - cy, d.x0 + 32 + step + cx, d.y1 - 32 - step};
  }
  HWND frame = WinCreateWindow(parent, WC_FRAME, title, style & ~WS_VISIBLE, r.x0, r.y0, r.width(),
                               r.height(), 0, HWND_TOP, id, &fcd, nullptr);
  if (!frame) return 0;
  if (client_class) {
    HWND client = WinCreateWindow(frame, client_class, nullptr, client_style | WS_VISIBLE, 0, 0, 0,
                                  0, frame, HWND_BOTTOM, FID_CLIENT, nullptr, nullptr);
    if (!client) {
      WinDestroyWindow(frame);
      return 0;
    }
    if (phwnd_client) *phwnd_client = client;
  }
  format_frame(frame);
  if (style & WS_VISIBLE) WinShowWindow(frame, TRUE);
  return frame;
}

BOOL APIENTRY WinCalcFrameRect(HWND frame, PRECTL r, BOOL client) {
  Window* w = find_window(frame);
  if (!w || !r) return FALSE;
  int b = border_of(*w);
  int top = b + (has_title_row(frame) ? frame_metrics().title_height : 0);
  int s = client ? 1 : -1;  // shrink to the client, or grow to the frame
  r->xLeft += s * b;
  r->yBottom += s * b;
  r->xRight -= s * b;
  r->yTop -= s * top;
  return TRUE;
}

}  // extern "C"
