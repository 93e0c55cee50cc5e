// User moves and resizes that start on our own title bar or border. A
// window manager that offers _NET_WM_MOVERESIZE does them best (snapping,
// its own feedback, keyboard moves); without one we grab the pointer and
// follow it until the button comes up, placing the window ourselves.
#include <algorithm>

#include <X11/Xatom.h>

#include "drivers/x11/x11_state.h"

namespace pm {

namespace {

// _NET_WM_MOVERESIZE directions, clockwise from the top-left corner.
long moveresize_direction(Move_edge edge) {
  switch (edge) {
    case Move_edge::top_left: return 0;
    case Move_edge::top: return 1;
    case Move_edge::top_right: return 2;
    case Move_edge::right: return 3;
    case Move_edge::bottom_right: return 4;
    case Move_edge::bottom: return 5;
    case Move_edge::bottom_left: return 6;
    case Move_edge::left: return 7;
    case Move_edge::move: return 8;
  }
  return 8;
}

// The window the running manager names on the root, if it names itself
// there too (a stale property from a manager that died does not).
::Window manager_check_window(X11_state& s) {
  auto read_window = [&](::Window on) -> ::Window {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    ::Window w = 0;
    if (XGetWindowProperty(s.dpy, on, s.atoms.net_supporting_wm_check, 0, 1, False, XA_WINDOW,
                           &type, &format, &count, &after, &data) == Success &&
        type == XA_WINDOW && format == 32 && count == 1)
      w = reinterpret_cast<unsigned long*>(data)[0];
    if (data) XFree(data);
    return w;
  };
  ::Window w = read_window(s.root);
  if (!w) return 0;
  trap_x_errors();
  ::Window self = read_window(w);
  if (untrap_x_errors(s.dpy) != 0) return 0;
  return self == w ? w : 0;
}

// The new rectangle when the pointer has moved (dx, dy) in X's directions.
Rect moved_rect(const X11_move& m, int32_t dx, int32_t dy) {
  Rect r = m.start_rect;
  dy = -dy;  // desktop coordinates grow upwards
  switch (m.edge) {
    case Move_edge::move: return r.moved(dx, dy);
    case Move_edge::left:
    case Move_edge::bottom_left:
    case Move_edge::top_left: r.x0 = std::min(r.x0 + dx, r.x1 - m.min_width); break;
    case Move_edge::right:
    case Move_edge::bottom_right:
    case Move_edge::top_right: r.x1 = std::max(r.x1 + dx, r.x0 + m.min_width); break;
    default: break;
  }
  switch (m.edge) {
    case Move_edge::bottom:
    case Move_edge::bottom_left:
    case Move_edge::bottom_right: r.y0 = std::min(r.y0 + dy, r.y1 - m.min_height); break;
    case Move_edge::top:
    case Move_edge::top_left:
    case Move_edge::top_right: r.y1 = std::max(r.y1 + dy, r.y0 + m.min_height); break;
    default: break;
  }
  return r;
}

void end_move(X11_state& s) {
  s.move = {};
  XUngrabPointer(s.dpy, CurrentTime);
  XFlush(s.dpy);
}

}  // namespace

bool window_manager_supports(X11_state& s, Atom feature) {
  if (!manager_check_window(s)) return false;
  if (feature == None) return true;
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  bool found = false;
  if (XGetWindowProperty(s.dpy, s.root, s.atoms.net_supported, 0, 4096, False, XA_ATOM, &type,
                         &format, &count, &after, &data) == Success &&
      type == XA_ATOM && format == 32) {
    auto* atoms = reinterpret_cast<unsigned long*>(data);
    found = std::find(atoms, atoms + count, feature) != atoms + count;
  }
  if (data) XFree(data);
  return found;
}

void start_move(X11_state& s, X11_native& n, Move_edge edge, int32_t x, int32_t y) {
  n.user_moved = true;
  const int root_y = s.x_y_of_point(y);
  if (window_manager_supports(s, s.atoms.net_wm_moveresize)) {
    // The manager must be able to grab the pointer that our click holds.
    XUngrabPointer(s.dpy, CurrentTime);
    XClientMessageEvent m{};
    m.type = ClientMessage;
    m.window = n.xid;
    m.message_type = s.atoms.net_wm_moveresize;
    m.format = 32;
    m.data.l[0] = x;
    m.data.l[1] = root_y;
    m.data.l[2] = moveresize_direction(edge);
    m.data.l[3] = Button1;
    m.data.l[4] = 1;  // asked for by an ordinary application
    XSendEvent(s.dpy, s.root, False, SubstructureRedirectMask | SubstructureNotifyMask,
               reinterpret_cast<XEvent*>(&m));
    XFlush(s.dpy);
    return;
  }
  // Follow the pointer only while the button that began this is still down:
  // a click already over would leave us holding a grab nobody ends.
  ::Window root_ret, child;
  int rx, ry, wx, wy;
  unsigned mask = 0;
  if (!XQueryPointer(s.dpy, s.root, &root_ret, &child, &rx, &ry, &wx, &wy, &mask) ||
      !(mask & Button1Mask))
    return;
  int r = XGrabPointer(s.dpy, n.xid, False, ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                       GrabModeAsync, None, None, CurrentTime);
  if (r != GrabSuccess) return;
  s.move.active = true;
  s.move.native = n.id;
  s.move.edge = edge;
  s.move.start_x = rx;
  s.move.start_y = ry;
  s.move.start_rect = n.rect;
  // No narrower than the frame's minimum, and never a sliver.
  s.move.min_width = std::max(16, n.min_width);
  s.move.min_height = std::max(16, n.min_height);
}

bool follow_move(X11_state& s, const XEvent& ev, Input_sink& sink) {
  if (!s.move.active) return false;
  if (ev.type != MotionNotify && ev.type != ButtonRelease && ev.type != ButtonPress) return false;
  X11_native* n = s.find(s.move.native);
  if (!n) {
    end_move(s);
    return false;
  }
  int rx = ev.type == MotionNotify ? ev.xmotion.x_root : ev.xbutton.x_root;
  int ry = ev.type == MotionNotify ? ev.xmotion.y_root : ev.xbutton.y_root;
  Rect r = x11_placeable(s, moved_rect(s.move, rx - s.move.start_x, ry - s.move.start_y));
  if (!(r == n->rect)) {
    n->rect = r;
    n->place_serial = NextRequest(s.dpy);
    XMoveResizeWindow(s.dpy, n->xid, r.x0, s.x_y_of_rect(r), r.width(), r.height());
    sink.configured(n->id, r);
  }
  if (ev.type == ButtonRelease && ev.xbutton.button == Button1) end_move(s);
  return true;
}

}  // namespace pm
