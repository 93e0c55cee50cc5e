// Window states shared with the window manager (EWMH): the work area that
// a maximised window fills, maximising and restoring through
// _NET_WM_STATE, and the states the manager sets by itself (its keys, a
// task bar, wmctrl), read back from the window's properties.
//
// A manager that keeps _NET_WM_STATE is asked, not overruled: it sizes a
// maximised window itself, and only then takes an undecorated window the
// size of the monitor for a maximised one rather than a full-screen one.
#include <X11/Xatom.h>

#include <algorithm>

#include "drivers/x11/x11_state.h"

namespace pm {

namespace {

// _NET_WM_STATE client message actions.
constexpr long kRemove = 0, kAdd = 1;

struct State_atoms {
  Atom workarea, current_desktop, maximized_vert, maximized_horz, hidden;
};

const State_atoms& atoms(X11_state& s) {
  static Display* for_display = nullptr;
  static State_atoms a{};
  if (for_display != s.dpy) {
    char* names[] = {const_cast<char*>("_NET_WORKAREA"), const_cast<char*>("_NET_CURRENT_DESKTOP"),
                     const_cast<char*>("_NET_WM_STATE_MAXIMIZED_VERT"),
                     const_cast<char*>("_NET_WM_STATE_MAXIMIZED_HORZ"),
                     const_cast<char*>("_NET_WM_STATE_HIDDEN")};
    Atom out[5];
    XInternAtoms(s.dpy, names, 5, False, out);
    a = {out[0], out[1], out[2], out[3], out[4]};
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
  std::erase_if(have, [&](unsigned long x) { return x == a.maximized_vert || x == a.maximized_horz; });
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

}  // namespace

Rect work_area(X11_state& s) {
  Rect whole{0, 0, s.width, s.height};
  if (!window_manager_supports(s, None)) return whole;
  const State_atoms& a = atoms(s);
  std::vector<unsigned long> area = read_longs(s, s.root, a.workarea, XA_CARDINAL, 4 * 64);
  std::vector<unsigned long> desk = read_longs(s, s.root, a.current_desktop, XA_CARDINAL, 1);
  size_t d = desk.empty() ? 0 : desk[0];
  if (area.size() < 4 * (d + 1)) d = 0;
  if (area.size() < 4) return whole;
  int x = static_cast<int>(area[4 * d]), y = static_cast<int>(area[4 * d + 1]);
  int w = static_cast<int>(area[4 * d + 2]), h = static_cast<int>(area[4 * d + 3]);
  Rect r = s.rect_from_x(x, y, w, h).intersect(whole);
  return r.empty() ? whole : r;
}

void set_maximized(X11_state& s, X11_native& n, bool on) {
  n.maximized = on;
  n.manager_maximizes = on && manager_keeps_states(s);
  if (!manager_keeps_states(s)) return;
  if (n.viewable)
    send_state_message(s, n, on);
  else
    write_state_property(s, n, on);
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
  std::vector<unsigned long> icccm = read_longs(s, n->xid, s.atoms.wm_state, s.atoms.wm_state, 2);
  bool minimized = has(a.hidden) || (!icccm.empty() && icccm[0] == IconicState);
  if (maximized == n->maximized && minimized == n->minimized) return;
  n->maximized = maximized;
  n->minimized = minimized;
  n->manager_maximizes = maximized;
  sink.state_changed(n->id, maximized, minimized);
}

}  // namespace pm
