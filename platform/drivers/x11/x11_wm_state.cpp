// Window states shared with the window manager (EWMH): the work area that
// a maximised window fills, maximising and restoring through
// _NET_WM_STATE, and the states the manager sets by itself (its keys, a
// task bar, wmctrl), read back from the window's properties, among them
// those in which it holds the window at a place of its own (full screen,
// maximised one way, a tile).
//
// A manager that keeps _NET_WM_STATE is asked, not overruled: it sizes a
// maximised window itself, and only then takes an undecorated window the
// size of the monitor for a maximised one rather than a full-screen one.
#include <algorithm>

#include <X11/Xatom.h>

#include "drivers/x11/x11_state.h"

namespace pm {

namespace {

// _NET_WM_STATE client message actions.
constexpr long kRemove = 0, kAdd = 1;

struct State_atoms {
  Atom workarea, current_desktop, maximized_vert, maximized_horz, hidden, fullscreen, strut,
      strut_partial;
};

const State_atoms& atoms(X11_state& s) {
  static Display* for_display = nullptr;
  static State_atoms a{};
  if (for_display != s.dpy) {
    const char* names[] = {"_NET_WORKAREA",
                           "_NET_CURRENT_DESKTOP",
                           "_NET_WM_STATE_MAXIMIZED_VERT",
                           "_NET_WM_STATE_MAXIMIZED_HORZ",
                           "_NET_WM_STATE_HIDDEN",
                           "_NET_WM_STATE_FULLSCREEN",
                           "_NET_WM_STRUT",
                           "_NET_WM_STRUT_PARTIAL"};
    constexpr int count = sizeof(names) / sizeof(names[0]);
    Atom out[count];
    XInternAtoms(s.dpy, const_cast<char**>(names), count, False, out);
    a = {out[0], out[1], out[2], out[3], out[4], out[5], out[6], out[7]};
    for_display = s.dpy;
  }
  return a;
}

// A property of 32-bit items; empty when it is missing or of another type.
std::vector<unsigned long> read_longs(X11_state& s, ::Window w, Atom property, Atom type,
                                      long max_items) {
  std::vector<unsigned long> out;
  Atom actual;
  int format;
  unsigned long count = 0, after;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(s.dpy, w, property, 0, max_items, False, type, &actual, &format, &count,
                         &after, &data) == Success &&
      actual == type && format == 32) {
    auto* v = reinterpret_cast<unsigned long*>(data);
    out.assign(v, v + count);
  }
  if (data) XFree(data);
  return out;
}

bool manager_keeps_states(X11_state& s) {
  return window_manager_supports(s, atoms(s).maximized_vert);
}

// Without a mapped window the manager is not listening for messages about
// it: the state goes into the property it reads when it takes the window in.
void write_state_property(X11_state& s, X11_native& n, bool maximized) {
  const State_atoms& a = atoms(s);
  std::vector<unsigned long> have = read_longs(s, n.xid, s.atoms.net_wm_state, XA_ATOM, 64);
  std::erase_if(have,
                [&](unsigned long x) { return x == a.maximized_vert || x == a.maximized_horz; });
  if (maximized) {
    have.push_back(a.maximized_vert);
    have.push_back(a.maximized_horz);
  }
  std::vector<Atom> list(have.begin(), have.end());
  XChangeProperty(s.dpy, n.xid, s.atoms.net_wm_state, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(list.data()), static_cast<int>(list.size()));
}

void send_state_message(X11_state& s, X11_native& n, bool maximized) {
  XClientMessageEvent m{};
  m.type = ClientMessage;
  m.window = n.xid;
  m.message_type = s.atoms.net_wm_state;
  m.format = 32;
  m.data.l[0] = maximized ? kAdd : kRemove;
  m.data.l[1] = static_cast<long>(atoms(s).maximized_vert);
  m.data.l[2] = static_cast<long>(atoms(s).maximized_horz);
  m.data.l[3] = 1;  // asked for by an ordinary application
  XSendEvent(s.dpy, s.root, False, SubstructureRedirectMask | SubstructureNotifyMask,
             reinterpret_cast<XEvent*>(&m));
}

// The desktop's work area as the manager names it, or empty.
Rect named_work_area(X11_state& s) {
  if (!window_manager_supports(s, None)) return {};
  const State_atoms& a = atoms(s);
  std::vector<unsigned long> area = read_longs(s, s.root, a.workarea, XA_CARDINAL, 4 * 64);
  std::vector<unsigned long> desk = read_longs(s, s.root, a.current_desktop, XA_CARDINAL, 1);
  size_t d = desk.empty() ? 0 : desk[0];
  if (area.size() < 4 * (d + 1)) d = 0;
  if (area.size() < 4) return {};
  int x = static_cast<int>(area[4 * d]), y = static_cast<int>(area[4 * d + 1]);
  int w = static_cast<int>(area[4 * d + 2]), h = static_cast<int>(area[4 * d + 3]);
  return s.rect_from_x(x, y, w, h).intersect({0, 0, s.width, s.height});
}

// The monitor less the edges that docks keep clear (_NET_WM_STRUT_PARTIAL,
// else _NET_WM_STRUT), for a desktop whose manager names no work area. A
// dock is a child of the root, or of a manager's frame there.
Rect less_struts(X11_state& s, const Rect& monitor) {
  const State_atoms& a = atoms(s);
  std::vector<::Window> windows;
  auto children = [&](::Window of, std::vector<::Window>& out) {
    ::Window root, parent, *list = nullptr;
    unsigned count = 0;
    if (XQueryTree(s.dpy, of, &root, &parent, &list, &count) && list)
      out.insert(out.end(), list, list + count);
    if (list) XFree(list);
  };
  trap_x_errors();  // windows may go while we look
  std::vector<::Window> top;
  children(s.root, top);
  for (::Window w : top) {
    XWindowAttributes attr{};
    if (!XGetWindowAttributes(s.dpy, w, &attr) || attr.map_state != IsViewable) continue;
    windows.push_back(w);
    children(w, windows);
  }
  // Edges in X's coordinates (y down), shrunk by each strut that lies on it.
  int left = monitor.x0, right = monitor.x1;
  int top_y = s.x_y_of_rect(monitor), bottom_y = top_y + monitor.height();
  for (::Window w : windows) {
    std::vector<unsigned long> v = read_longs(s, w, a.strut_partial, XA_CARDINAL, 12);
    if (v.size() < 12) {
      v = read_longs(s, w, a.strut, XA_CARDINAL, 4);
      if (v.size() < 4) continue;
      v.resize(12);
      v[4] = v[6] = 0, v[5] = v[7] = static_cast<unsigned long>(s.height);  // left, right: all rows
      v[8] = v[10] = 0,
      v[9] = v[11] = static_cast<unsigned long>(s.width);  // top, bottom: all columns
    }
    auto spans = [](long from, long to, int lo, int hi) { return from < hi && to >= lo; };
    long l = static_cast<long>(v[0]), r = static_cast<long>(v[1]);
    long t = static_cast<long>(v[2]), b = static_cast<long>(v[3]);
    if (l > 0 && l > left && spans(v[4], v[5], top_y, bottom_y)) left = static_cast<int>(l);
    if (r > 0 && s.width - r < right && spans(v[6], v[7], top_y, bottom_y))
      right = static_cast<int>(s.width - r);
    if (t > 0 && t > top_y && spans(v[8], v[9], left, right)) top_y = static_cast<int>(t);
    if (b > 0 && s.height - b < bottom_y && spans(v[10], v[11], left, right))
      bottom_y = static_cast<int>(s.height - b);
  }
  untrap_x_errors(s.dpy);
  if (right <= left || bottom_y <= top_y) return monitor;
  return s.rect_from_x(left, top_y, right - left, bottom_y - top_y);
}

}  // namespace

Rect work_area(X11_state& s, const Rect& monitor) {
  Rect named = named_work_area(s);
  if (!named.empty()) {
    Rect r = named.intersect(monitor);
    return r.empty() ? monitor : r;
  }
  return less_struts(s, monitor);
}

void set_maximized(X11_state& s, X11_native& n, bool on) {
  n.maximized = on;
  n.manager_maximizes = on && manager_keeps_states(s);
  if (!manager_keeps_states(s)) return;
  if (n.viewable) send_state_message(s, n, on);
  else write_state_property(s, n, on);
  XFlush(s.dpy);
}

void state_property_event(X11_state& s, const XPropertyEvent& ev, Input_sink& sink) {
  X11_native* n = s.find_xid(ev.window);
  if (!n || n->kind != Native_kind::frame) return;
  if (ev.atom != s.atoms.net_wm_state && ev.atom != s.atoms.wm_state) return;
  const State_atoms& a = atoms(s);
  std::vector<unsigned long> state = read_longs(s, n->xid, s.atoms.net_wm_state, XA_ATOM, 64);
  auto has = [&](Atom x) { return std::find(state.begin(), state.end(), x) != state.end(); };
  bool maximized = has(a.maximized_vert) && has(a.maximized_horz);
  n->one_way = has(a.maximized_vert) != has(a.maximized_horz);
  n->fullscreen = has(a.fullscreen);
  std::vector<unsigned long> icccm = read_longs(s, n->xid, s.atoms.wm_state, s.atoms.wm_state, 2);
  bool minimized = has(a.hidden) || (!icccm.empty() && icccm[0] == IconicState);
  tell_state(s, *n, sink, maximized, minimized);
}

void manager_holds(X11_state& s, X11_native& n, Input_sink& sink) {
  const State_atoms& a = atoms(s);
  std::vector<unsigned long> state = read_longs(s, n.xid, s.atoms.net_wm_state, XA_ATOM, 64);
  auto has = [&](Atom x) { return std::find(state.begin(), state.end(), x) != state.end(); };
  if (has(a.maximized_vert) && has(a.maximized_horz)) {
    tell_state(s, n, sink, true, n.minimized);
    return;
  }
  n.tiled = !n.fullscreen && !n.one_way;
  tell_state(s, n, sink, n.maximized, n.minimized);
}

void tell_state(X11_state&, X11_native& n, Input_sink& sink, bool maximized, bool minimized) {
  bool held = n.tiled || n.fullscreen || n.one_way;
  if (maximized == n.maximized && minimized == n.minimized && held == n.held) return;
  n.maximized = maximized;
  n.minimized = minimized;
  n.held = held;
  n.manager_maximizes = maximized;
  sink.state_changed(n.id, maximized, minimized, held);
}

}  // namespace pm
