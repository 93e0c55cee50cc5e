// Native windows: making, ending, placing and showing them, and the
// properties a window manager reads from them. Every native window is a
// child of the root: frames are undecorated (the core draws PM's frame
// controls) and placed exactly, popups bypass the window manager, dialogs
// are transient for their owner.
#include <unistd.h>

#include <algorithm>

#include <X11/Xatom.h>

#include "core/monitor_choice.h"
#include "drivers/x11/x11_driver.h"
#include "drivers/x11/x11_properties.h"
#include "drivers/x11/x11_state.h"

namespace pm {

static void set_atom_property(X11_state& s, ::Window w, Atom property, const Atom* values,
                              int count) {
  XChangeProperty(s.dpy, w, property, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(values), count);
}

static void set_size_hints(X11_state& s, const X11_native& n) {
  XSizeHints hints{};
  // USPosition: the user's own placement, which window managers honour exactly.
  hints.flags = USPosition | PPosition | USSize | PSize;
  hints.x = n.rect.x0;
  hints.y = s.x_y_of_rect(n.rect);
  hints.width = std::max(1, n.rect.width());
  hints.height = std::max(1, n.rect.height());
  if (n.min_width > 0 || n.min_height > 0) {
    hints.flags |= PMinSize;
    hints.min_width = std::max(1, n.min_width);
    hints.min_height = std::max(1, n.min_height);
  }
  // Static: the position is the client's own, so that a manager that adds a
  // title of its own puts it above the window rather than pushing the
  // window down by it.
  hints.flags |= PWinGravity;
  hints.win_gravity = StaticGravity;
  XSetWMNormalHints(s.dpy, n.xid, &hints);
}

// Written whole from what we know (with the icon's pixmaps once they are
// made), so never read back from the server.
static void set_wm_hints(X11_state& s, const X11_native& n) {
  XWMHints wm{};
  wm.flags = InputHint | StateHint;
  wm.input = True;
  wm.initial_state = NormalState;
  if (n.icon_pixmap) {
    wm.flags |= IconPixmapHint | IconMaskHint;
    wm.icon_pixmap = n.icon_pixmap;
    wm.icon_mask = n.icon_mask;
  }
  XSetWMHints(s.dpy, n.xid, &wm);
}

static void set_frame_properties(X11_state& s, X11_native& n, const Native_params& params) {
  // _MOTIF_WM_HINTS: flags (decorations given), functions, decorations = none.
  long motif[5] = {2, 0, 0, 0, 0};
  XChangeProperty(s.dpy, n.xid, s.atoms.motif_wm_hints, s.atoms.motif_wm_hints, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(motif), 5);
  XClassHint cls{const_cast<char*>("vorn"), const_cast<char*>("vorn")};
  XSetClassHint(s.dpy, n.xid, &cls);
  Atom protocols[] = {s.atoms.wm_delete_window, s.atoms.net_wm_ping};
  XSetWMProtocols(s.dpy, n.xid, protocols, 2);
  set_client_machine(s, n.xid);
  long pid = getpid();
  XChangeProperty(s.dpy, n.xid, s.atoms.net_wm_pid, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&pid), 1);
  bool dialog = params.kind == Native_kind::dialog;
  Atom type = dialog ? s.atoms.net_wm_window_type_dialog : s.atoms.net_wm_window_type_normal;
  set_atom_property(s, n.xid, s.atoms.net_wm_window_type, &type, 1);
  if (!params.task_list)
    set_atom_property(s, n.xid, s.atoms.net_wm_state, &s.atoms.net_wm_state_skip_taskbar, 1);
  if (dialog) {
    if (X11_native* owner = s.find(params.transient_for))
      XSetTransientForHint(s.dpy, n.xid, owner->xid);
  }
  set_window_names(s, n.xid, params.title);
  n.icon_to_give = params.icons;
  set_wm_hints(s, n);
  set_user_time(s, n.xid);
  set_size_hints(s, n);
}

// The icon goes to a window after its map has left: managers read it when
// it changes, and making it (its pixmaps bring Xlib's cursor library in
// with them) would otherwise hold the window back from the screen.
static void map_then_give_icon(X11_state& s, X11_native& n) {
  XMapRaised(s.dpy, n.xid);
  if (n.icon_to_give.empty()) return;
  XFlush(s.dpy);
  set_window_icon(s, n, n.icon_to_give);
  set_wm_hints(s, n);
  n.icon_to_give = {};
}

// Maps or unmaps to match what the core wants; a zero-size window waits
// unmapped (X cannot make one) until it is given a size. A frame's map waits
// for the next wait() or sync(): the core often shows a frame and then
// places it again (losing its title bar), and a manager that takes the
// window in while those requests are on the way places it by a mixture of
// both. Menus and message boxes are mapped at once (a menu grabs the
// pointer straight after, which needs it on the screen).
void update_mapping(X11_state& s, X11_native& n) {
  bool want = n.want_visible && !n.rect.empty();
  if (want == n.mapped) return;
  n.mapped = want;
  if (want && n.kind == Native_kind::frame) {
    n.map_pending = true;
  } else if (want) {
    set_size_hints(s, n);
    map_then_give_icon(s, n);
  } else if (n.map_pending) {
    n.map_pending = false;  // never reached the server
  } else {
    XUnmapWindow(s.dpy, n.xid);
    n.viewable = n.exposed = false;
    // A window manager expects a withdrawn window to be announced so.
    if (n.kind != Native_kind::popup) {
      XUnmapEvent ev{};
      ev.type = UnmapNotify;
      ev.event = s.root;
      ev.window = n.xid;
      XSendEvent(s.dpy, s.root, False, SubstructureRedirectMask | SubstructureNotifyMask,
                 reinterpret_cast<XEvent*>(&ev));
    }
  }
}

void map_pending_windows(X11_state& s) {
  for (auto& [id, n] : s.natives) {
    if (!n.map_pending) continue;
    n.map_pending = false;
    set_size_hints(s, n);
    // The map asks for the window's place too: the manager's first
    // configure answers it.
    note_asked(s, n, n.rect, false);
    map_then_give_icon(s, n);
  }
}

void focus_window(X11_state& s, X11_native& n) {
  if (!n.viewable || n.kind == Native_kind::popup) return;
  XSetInputFocus(s.dpy, n.xid, RevertToPointerRoot, CurrentTime);
}

Native X11_driver::create(const Native_params& params) {
  X11_state& s = *s_;
  if (s.lost) return 0;
  Native id = s.next_native++;
  X11_native& n = s.natives[id];
  n.id = id;
  n.kind = params.kind;
  n.rect = x11_placeable(s, params.rect);
  n.parent = s.root;
  XSetWindowAttributes a{};
  a.background_pixmap = None;  // our pels cover it; no flash of a background first
  a.border_pixel = 0;
  a.colormap = s.colormap;
  a.override_redirect = params.kind == Native_kind::popup;
  a.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                 KeyPressMask | KeyReleaseMask | FocusChangeMask | StructureNotifyMask |
                 (params.kind == Native_kind::frame ? PropertyChangeMask : 0);
  unsigned long mask = CWBackPixmap | CWBorderPixel | CWColormap | CWOverrideRedirect | CWEventMask;
  int w = std::max(1, n.rect.width()), h = std::max(1, n.rect.height());
  n.xid = XCreateWindow(s.dpy, s.root, n.rect.x0, s.height - n.rect.y0 - h, w, h, 0, s.depth,
                        InputOutput, s.visual, mask, &a);
  n.x_width = w;
  n.x_height = h;
  s.by_xid[n.xid] = id;
  if (!s.gc) {
    XGCValues v{};
    v.graphics_exposures = False;
    s.gc = XCreateGC(s.dpy, n.xid, GCGraphicsExposures, &v);
  }
  if (params.kind != Native_kind::popup) set_frame_properties(s, n, params);
  if (params.kind == Native_kind::frame) make_drop_target(s, n);
  return id;
}

void X11_driver::destroy(Native native) {
  X11_state& s = *s_;
  X11_native* n = s.find(native);
  if (!n) return;
  // The pels' image is the client's own memory: it goes even when the
  // server is gone (free_pels then makes no request, nor free_shared).
  free_pels(s, *n);
  free_shared(s, *n);
  if (!s.lost) {
    release_grab(s, *n);
    if (n->input_context) XDestroyIC(n->input_context);
    free_window_icon(s, *n);
    if (!n->gone) XDestroyWindow(s.dpy, n->xid);
    XFlush(s.dpy);
  }
  if (s.move.native == native) s.move = {};
  if (s.focused == native) s.focused = 0;
  s.by_xid.erase(n->xid);
  s.natives.erase(native);
}

void X11_driver::place(Native native, const Rect& rect) {
  X11_state& s = *s_;
  X11_native* n = s.find(native);
  if (!n || s.lost) return;
  n->rect = x11_placeable(s, rect);  // the core asks within it; X gets nothing else
  const Rect& r = n->rect;
  // A manager that maximises sizes the window itself; asking as well would
  // only race with it.
  bool manager_sizes =
      n->manager_maximizes && r == pm::work_area(s, monitor_holding(x11_monitors(s), r, r));
  if (!r.empty() && !manager_sizes) {
    note_asked(s, *n, r, true);
    XMoveResizeWindow(s.dpy, n->xid, r.x0, s.x_y_of_rect(r), r.width(), r.height());
    if (n->kind != Native_kind::popup) set_size_hints(s, *n);
  }
  update_mapping(s, *n);
  XFlush(s.dpy);
}

void X11_driver::show(Native native, bool visible) {
  X11_state& s = *s_;
  X11_native* n = s.find(native);
  if (!n || s.lost) return;
  n->want_visible = visible;
  update_mapping(s, *n);
  XFlush(s.dpy);
}

void X11_driver::set_min_size(Native native, int32_t width, int32_t height) {
  X11_state& s = *s_;
  X11_native* n = s.find(native);
  if (!n || s.lost || n->kind == Native_kind::popup) return;
  if (n->min_width == width && n->min_height == height) return;
  n->min_width = width;
  n->min_height = height;
  if (n->mapped) set_size_hints(s, *n);  // else at the map
}

void X11_driver::set_title(Native native, const std::string& title) {
  X11_state& s = *s_;
  X11_native* n = s.find(native);
  if (!n || s.lost || n->kind == Native_kind::popup) return;
  set_window_names(s, n->xid, title);
  XFlush(s.dpy);
}

void X11_driver::raise(Native native) {
  X11_state& s = *s_;
  X11_native* n = s.find(native);
  if (!n || s.lost) return;
  XRaiseWindow(s.dpy, n->xid);
  // The core raises whenever it activates, also when told of our own focus:
  // asking again for what we have would only echo.
  if (s.focused != native) focus_window(s, *n);
  XFlush(s.dpy);
}

}  // namespace pm
