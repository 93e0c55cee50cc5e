// The X11 driver's connection, its native windows and the wait loop. Every
// native window is a child of the root: frames are undecorated (the core
// draws PM's frame controls) and placed exactly, popups bypass the window
// manager, dialogs are transient for their owner. Rectangles arrive in PM's
// desktop coordinates and are turned upside down here and only here.
#include "drivers/x11/x11_driver.h"

#include <X11/Xatom.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "drivers/x11/x11_state.h"

namespace pm {

namespace {

// Xlib reports errors through process-wide handlers, so their state is too.
int trapped_error = 0;
bool trapping = false;
char lost_display_name[256] = "";

int on_x_error(Display*, XErrorEvent* e) {
  // A window that went away under us (BadWindow) or a refused request is
  // not worth ending the program for; trapped requests look at the code.
  if (trapping && trapped_error == 0) trapped_error = e->error_code;
  return 0;
}

[[noreturn]] int on_io_error(Display*) {
  // Xlib ends the process when this returns, so end it here, saying why;
  // the profile is written only on close, so nothing is left half-written.
  std::fprintf(stderr, "vorn: lost the connection to display '%s'\n", lost_display_name);
  _exit(1);
}

int64_t clock_ms(clockid_t id) {
  timespec ts{};
  clock_gettime(id, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Counts what is handed to the core, so that wait() knows when to return.
class Counting_sink : public Input_sink {
 public:
  explicit Counting_sink(Input_sink& inner) : inner_(inner) {}
  int handed = 0;
  void pointer_motion(int32_t x, int32_t y) override { ++handed, inner_.pointer_motion(x, y); }
  void pointer_button(int32_t x, int32_t y, int b, bool down) override {
    ++handed, inner_.pointer_button(x, y, b, down);
  }
  void key(const Key_event& k) override { ++handed, inner_.key(k); }
  void focus(Native n, bool in) override { ++handed, inner_.focus(n, in); }
  void close_request(Native n) override { ++handed, inner_.close_request(n); }
  void configured(Native n, const Rect& r) override { ++handed, inner_.configured(n, r); }
  void exposed(Native n) override { inner_.exposed(n); }
  uint16_t drag_over(int32_t x, int32_t y, const std::vector<Drag_entry>& e) override {
    ++handed;
    return inner_.drag_over(x, y, e);
  }
  void drag_leave() override { ++handed, inner_.drag_leave(); }
  bool drop(int32_t x, int32_t y, const std::vector<Drag_entry>& e) override {
    ++handed;
    return inner_.drop(x, y, e);
  }
  void display_lost() override { ++handed, inner_.display_lost(); }

 private:
  Input_sink& inner_;
};

// The server closed the connection: poll() says hang-up, or the socket
// reads end-of-file. Found before Xlib reads, so that Xlib's fatal handler
// is not reached and the core can end the program in its own way.
bool connection_closed(int fd) {
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, 0) <= 0) return false;
  if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) return true;
  if (!(p.revents & POLLIN)) return false;
  char c;
  ssize_t n = recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
  return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

bool find_visual(X11_state& s) {
  XVisualInfo want{};
  want.screen = s.screen;
  want.depth = 24;
  want.c_class = TrueColor;
  int count = 0;
  XVisualInfo* found =
      XGetVisualInfo(s.dpy, VisualScreenMask | VisualDepthMask | VisualClassMask, &want, &count);
  if (!found) return false;
  // The default visual when it qualifies: no colormap of our own is needed.
  XVisualInfo* pick = &found[0];
  for (int i = 0; i < count; ++i)
    if (found[i].visual == DefaultVisual(s.dpy, s.screen)) pick = &found[i];
  s.visual = pick->visual;
  s.depth = 24;
  auto shift_of = [](unsigned long mask) {
    int shift = 0;
    while (mask && !(mask & 1)) mask >>= 1, ++shift;
    return shift;
  };
  s.red_shift = shift_of(pick->red_mask);
  s.green_shift = shift_of(pick->green_mask);
  s.blue_shift = shift_of(pick->blue_mask);
  s.native_layout = pick->red_mask == 0xff0000 && pick->green_mask == 0x00ff00 &&
                    pick->blue_mask == 0x0000ff;
  XFree(found);
  if (s.visual == DefaultVisual(s.dpy, s.screen)) {
    s.colormap = DefaultColormap(s.dpy, s.screen);
  } else {
    s.colormap = XCreateColormap(s.dpy, s.root, s.visual, AllocNone);
    s.own_colormap = true;
  }
  return true;
}

void intern_atoms(X11_state& s) {
  struct Name {
    Atom* atom;
    const char* name;
  };
  X11_atoms& a = s.atoms;
  const Name names[] = {
      {&a.wm_protocols, "WM_PROTOCOLS"},
      {&a.wm_delete_window, "WM_DELETE_WINDOW"},
      {&a.wm_state, "WM_STATE"},
      {&a.utf8_string, "UTF8_STRING"},
      {&a.net_wm_name, "_NET_WM_NAME"},
      {&a.net_wm_pid, "_NET_WM_PID"},
      {&a.net_wm_window_type, "_NET_WM_WINDOW_TYPE"},
      {&a.net_wm_window_type_normal, "_NET_WM_WINDOW_TYPE_NORMAL"},
      {&a.net_wm_window_type_dialog, "_NET_WM_WINDOW_TYPE_DIALOG"},
      {&a.net_wm_state, "_NET_WM_STATE"},
      {&a.net_wm_state_skip_taskbar, "_NET_WM_STATE_SKIP_TASKBAR"},
      {&a.net_supported, "_NET_SUPPORTED"},
      {&a.net_supporting_wm_check, "_NET_SUPPORTING_WM_CHECK"},
      {&a.net_wm_moveresize, "_NET_WM_MOVERESIZE"},
      {&a.motif_wm_hints, "_MOTIF_WM_HINTS"},
      {&a.xdnd_aware, "XdndAware"},
      {&a.xdnd_enter, "XdndEnter"},
      {&a.xdnd_position, "XdndPosition"},
      {&a.xdnd_status, "XdndStatus"},
      {&a.xdnd_leave, "XdndLeave"},
      {&a.xdnd_drop, "XdndDrop"},
      {&a.xdnd_finished, "XdndFinished"},
      {&a.xdnd_selection, "XdndSelection"},
      {&a.xdnd_type_list, "XdndTypeList"},
      {&a.xdnd_action_copy, "XdndActionCopy"},
      {&a.text_uri_list, "text/uri-list"},
      {&a.incr, "INCR"},
      {&a.vorn_drop_data, "_VORN_DROP_DATA"},
  };
  constexpr int count = sizeof(names) / sizeof(names[0]);
  char* strings[count];
  Atom atoms[count];
  for (int i = 0; i < count; ++i) strings[i] = const_cast<char*>(names[i].name);
  XInternAtoms(s.dpy, strings, count, False, atoms);  // one round trip for all
  for (int i = 0; i < count; ++i) *names[i].atom = atoms[i];
}

void set_atom_property(X11_state& s, ::Window w, Atom property, const Atom* values, int count) {
  XChangeProperty(s.dpy, w, property, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(values), count);
}

void set_names(X11_state& s, ::Window w, const std::string& title) {
  auto* text = reinterpret_cast<const unsigned char*>(title.c_str());
  XChangeProperty(s.dpy, w, s.atoms.net_wm_name, s.atoms.utf8_string, 8, PropModeReplace, text,
                  static_cast<int>(title.size()));
  // WM_NAME is Latin-1 by the old rules; ASCII titles, the usual case, match.
  XStoreName(s.dpy, w, title.c_str());
}

void set_size_hints(X11_state& s, const X11_native& n) {
  XSizeHints hints{};
  // USPosition: the user's own placement, which window managers honour exactly.
  hints.flags = USPosition | PPosition | USSize | PSize;
  hints.x = n.rect.x0;
  hints.y = s.x_y_of_rect(n.rect);
  hints.width = std::max(1, n.rect.width());
  hints.height = std::max(1, n.rect.height());
  XSetWMNormalHints(s.dpy, n.xid, &hints);
}

void set_frame_properties(X11_state& s, X11_native& n, const Native_params& params) {
  // _MOTIF_WM_HINTS: flags (decorations given), functions, decorations = none.
  long motif[5] = {2, 0, 0, 0, 0};
  XChangeProperty(s.dpy, n.xid, s.atoms.motif_wm_hints, s.atoms.motif_wm_hints, 32,
                  PropModeReplace, reinterpret_cast<unsigned char*>(motif), 5);
  XClassHint cls{const_cast<char*>("vorn"), const_cast<char*>("vorn")};
  XSetClassHint(s.dpy, n.xid, &cls);
  Atom protocols[] = {s.atoms.wm_delete_window};
  XSetWMProtocols(s.dpy, n.xid, protocols, 1);
  long pid = getpid();
  XChangeProperty(s.dpy, n.xid, s.atoms.net_wm_pid, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&pid), 1);
  XWMHints wm{};
  wm.flags = InputHint | StateHint;
  wm.input = True;
  wm.initial_state = NormalState;
  XSetWMHints(s.dpy, n.xid, &wm);
  bool dialog = params.kind == Native_kind::dialog;
  Atom type = dialog ? s.atoms.net_wm_window_type_dialog : s.atoms.net_wm_window_type_normal;
  set_atom_property(s, n.xid, s.atoms.net_wm_window_type, &type, 1);
  if (!params.task_list || dialog)
    set_atom_property(s, n.xid, s.atoms.net_wm_state, &s.atoms.net_wm_state_skip_taskbar, 1);
  if (dialog) {
    if (X11_native* owner = s.find(params.transient_for)) XSetTransientForHint(s.dpy, n.xid, owner->xid);
  }
  set_names(s, n.xid, params.title);
  set_size_hints(s, n);
}

// Maps or unmaps to match what the core wants; a zero-size window waits
// unmapped (X cannot make one) until it is given a size.
void update_mapping(X11_state& s, X11_native& n) {
  bool want = n.want_visible && !n.rect.empty();
  if (want == n.mapped) return;
  n.mapped = want;
  if (want) {
    set_size_hints(s, n);
    XMapRaised(s.dpy, n.xid);
  } else {
    XUnmapWindow(s.dpy, n.xid);
    n.viewable = false;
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

void focus_window(X11_state& s, X11_native& n) {
  if (!n.viewable || n.kind == Native_kind::popup) return;
  XSetInputFocus(s.dpy, n.xid, RevertToPointerRoot, CurrentTime);
}

void client_message(X11_state& s, const XClientMessageEvent& ev, Input_sink& sink) {
  if (ev.message_type == s.atoms.wm_protocols &&
      static_cast<Atom>(ev.data.l[0]) == s.atoms.wm_delete_window) {
    if (X11_native* n = s.find_xid(ev.window)) sink.close_request(n->id);
    return;
  }
  xdnd_client_message(s, ev, sink);
}

void map_notify(X11_state& s, const XMapEvent& ev) {
  X11_native* n = s.find_xid(ev.window);
  if (!n) return;
  n->viewable = true;
  // Without a window manager nobody else gives a new window the keyboard.
  if (n->kind != Native_kind::popup && !window_manager_supports(s, None)) focus_window(s, *n);
}

// One event, to the function that deals with its kind.
void dispatch(X11_state& s, XEvent& ev, Input_sink& sink) {
  if (follow_move(s, ev, sink)) return;
  switch (ev.type) {
    case ButtonPress:
    case ButtonRelease:
    case MotionNotify: pointer_event(s, ev, sink); break;
    case KeyPress:
    case KeyRelease: key_event(s, ev, sink); break;
    case FocusIn:
    case FocusOut: focus_event(s, ev, sink); break;
    case ConfigureNotify: configure_event(s, ev.xconfigure, sink); break;
    case ReparentNotify:
      if (X11_native* n = s.find_xid(ev.xreparent.window)) n->parent = ev.xreparent.parent;
      break;
    case MapNotify: map_notify(s, ev.xmap); break;
    case UnmapNotify:
      if (X11_native* n = s.find_xid(ev.xunmap.window)) n->viewable = false;
      break;
    case Expose:
      if (X11_native* n = s.find_xid(ev.xexpose.window)) {
        repaint_exposed(s, *n, ev.xexpose.x, ev.xexpose.y, ev.xexpose.width, ev.xexpose.height);
        if (ev.xexpose.count == 0) sink.exposed(n->id);
      }
      break;
    case MappingNotify:
      // Xlib keeps the keyboard map; a new layout must replace it.
      if (ev.xmapping.request != MappingPointer) XRefreshKeyboardMapping(&ev.xmapping);
      break;
    case ClientMessage: client_message(s, ev.xclient, sink); break;
    case SelectionNotify: xdnd_selection_notify(s, ev.xselection, sink); break;
    default: break;
  }
}

void drain_queued(X11_state& s, Input_sink& sink) {
  while (!s.lost && XEventsQueued(s.dpy, QueuedAlready) > 0) {
    XEvent ev;
    XNextEvent(s.dpy, &ev);
    if (XFilterEvent(&ev, None)) continue;  // a step of a composed character
    dispatch(s, ev, sink);
  }
}

// A closed connection found by polling, not by Xlib: say so as the fatal
// handler would, then let the core end the program.
void lose_connection(X11_state& s, Input_sink& sink) {
  std::fprintf(stderr, "vorn: lost the connection to display '%s'\n", lost_display_name);
  s.lost = true;
  sink.display_lost();
}

}  // namespace

int64_t monotonic_now_ms() { return clock_ms(CLOCK_MONOTONIC); }

void trap_x_errors() {
  trapping = true;
  trapped_error = 0;
}

int untrap_x_errors(Display* dpy) {
  XSync(dpy, False);
  trapping = false;
  return trapped_error;
}

std::unique_ptr<X11_driver> X11_driver::open(std::string& error) {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) {
    error = "cannot open display (DISPLAY is not set)";
    return nullptr;
  }
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    error = std::string("cannot open display '") + name + "'";
    return nullptr;
  }
  auto s = std::make_unique<X11_state>();
  s->dpy = dpy;
  s->display_name = name;
  s->screen = DefaultScreen(dpy);
  s->root = RootWindow(dpy, s->screen);
  s->width = DisplayWidth(dpy, s->screen);
  s->height = DisplayHeight(dpy, s->screen);
  if (!find_visual(*s)) {
    XCloseDisplay(dpy);
    error = std::string("display '") + name + "' has no 24-bit TrueColor visual";
    return nullptr;
  }
  std::snprintf(lost_display_name, sizeof lost_display_name, "%s", name);
  XSetErrorHandler(on_x_error);
  XSetIOErrorHandler(on_io_error);
  // A write to a closed connection must come back as an error, not a signal.
  struct sigaction old {};
  sigaction(SIGPIPE, nullptr, &old);
  if (old.sa_handler == SIG_DFL) signal(SIGPIPE, SIG_IGN);
  intern_atoms(*s);
  s->copy_forced = std::getenv("VORN_X11_COPY") != nullptr;  // to test the converting path
  XSelectInput(dpy, s->root, StructureNotifyMask);  // the root's size
  return std::make_unique<X11_driver>(std::move(s));
}

X11_driver::X11_driver(std::unique_ptr<X11_state> state) : s_(std::move(state)) {}

X11_driver::~X11_driver() {
  // After a lost connection every Xlib call would reach the fatal handler,
  // so nothing can be freed; the state stays reachable to the end of the
  // process, which is moments away, rather than being reported as leaked.
  if (s_->lost) {
    [[maybe_unused]] static X11_state* volatile lost_state = nullptr;
    lost_state = s_.release();
    return;
  }
  for (auto& [id, n] : s_->natives) {
    free_pels(*s_, n);
    if (n.input_context) XDestroyIC(n.input_context);
    XDestroyWindow(s_->dpy, n.xid);
  }
  if (s_->gc) XFreeGC(s_->dpy, s_->gc);
  if (s_->xor_gc) XFreeGC(s_->dpy, s_->xor_gc);
  if (s_->input_method) XCloseIM(s_->input_method);
  if (s_->own_colormap) XFreeColormap(s_->dpy, s_->colormap);
  XCloseDisplay(s_->dpy);
}

Rect X11_driver::desktop() { return {0, 0, s_->width, s_->height}; }

Native X11_driver::create(const Native_params& params) {
  X11_state& s = *s_;
  if (s.lost) return 0;
  Native id = s.next_native++;
  X11_native& n = s.natives[id];
  n.id = id;
  n.kind = params.kind;
  n.rect = params.rect;
  n.parent = s.root;
  XSetWindowAttributes a{};
  a.background_pixmap = None;  // our pels cover it; no flash of a background first
  a.border_pixel = 0;
  a.colormap = s.colormap;
  a.override_redirect = params.kind == Native_kind::popup;
  a.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                 KeyPressMask | KeyReleaseMask | FocusChangeMask | StructureNotifyMask;
  unsigned long mask = CWBackPixmap | CWBorderPixel | CWColormap | CWOverrideRedirect | CWEventMask;
  int w = std::max(1, params.rect.width()), h = std::max(1, params.rect.height());
  n.xid = XCreateWindow(s.dpy, s.root, params.rect.x0, s.height - params.rect.y0 - h, w, h, 0, s.depth,
                        InputOutput, s.visual, mask, &a);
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
  // server is gone (free_pels then makes no request).
  free_pels(s, *n);
  if (!s.lost) {
    if (n->grabbed) {
      XUngrabPointer(s.dpy, CurrentTime);
      XUngrabKeyboard(s.dpy, CurrentTime);
    }
    if (n->input_context) XDestroyIC(n->input_context);
    XDestroyWindow(s.dpy, n->xid);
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
  n->rect = rect;
  if (!rect.empty()) {
    if (n->placing.size() >= 8) n->placing.erase(n->placing.begin());
    n->placing.push_back(rect);
    n->place_serial = NextRequest(s.dpy);
    XMoveResizeWindow(s.dpy, n->xid, rect.x0, s.x_y_of_rect(rect), rect.width(), rect.height());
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

void X11_driver::set_title(Native native, const std::string& title) {
  X11_state& s = *s_;
  X11_native* n = s.find(native);
  if (!n || s.lost || n->kind == Native_kind::popup) return;
  set_names(s, n->xid, title);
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

void X11_driver::present(Native native, const Surface& surface, const std::vector<Rect>& damage) {
  X11_state& s = *s_;
  X11_native* n = s.find(native);
  if (!n || s.lost) return;
  present_pels(s, *n, surface, damage);
}

void X11_driver::grab(Native native, bool on) {
  X11_state& s = *s_;
  X11_native* n = s.find(native);
  if (!n || s.lost) return;
  if (!on) {
    if (n->grabbed) {
      XUngrabPointer(s.dpy, CurrentTime);
      XUngrabKeyboard(s.dpy, CurrentTime);
    }
    n->grabbed = false;
    XFlush(s.dpy);
    return;
  }
  // A grab fails while another client (a window manager finishing a click)
  // holds one, so try a few times before giving up.
  const unsigned mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
  int pointer = GrabNotViewable, keyboard = GrabNotViewable;
  for (int tries = 0; tries < 20; ++tries) {
    if (pointer != GrabSuccess)
      pointer = XGrabPointer(s.dpy, n->xid, False, mask, GrabModeAsync, GrabModeAsync, None, None,
                             CurrentTime);
    if (keyboard != GrabSuccess)
      keyboard = XGrabKeyboard(s.dpy, n->xid, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    if (pointer == GrabSuccess && keyboard == GrabSuccess) break;
    usleep(10 * 1000);
  }
  n->grabbed = pointer == GrabSuccess || keyboard == GrabSuccess;
}

void X11_driver::begin_move(Native native, Move_edge edge, int32_t x, int32_t y) {
  X11_state& s = *s_;
  X11_native* n = s.find(native);
  if (!n || s.lost || n->kind == Native_kind::popup) return;
  start_move(s, *n, edge, x, y);
}

void X11_driver::minimize(Native native) {
  X11_state& s = *s_;
  X11_native* n = s.find(native);
  if (!n || s.lost || !n->mapped) return;
  XIconifyWindow(s.dpy, n->xid, s.screen);
  XFlush(s.dpy);
}

void X11_driver::wait(Input_sink& core, int64_t timeout_ms) {
  X11_state& s = *s_;
  if (s.lost) return;
  Counting_sink sink(core);
  const int fd = ConnectionNumber(s.dpy);
  const int64_t deadline = timeout_ms < 0 ? -1 : monotonic_now_ms() + timeout_ms;
  for (;;) {
    drain_queued(s, sink);
    xdnd_check_deadline(s, sink);
    if (sink.handed > 0 || s.lost) return;
    // A closed connection shows in the poll below (it returns at once), so
    // an idle tick costs one poll.
    XFlush(s.dpy);
    int64_t now = monotonic_now_ms();
    int64_t until = deadline;
    int64_t dnd = xdnd_deadline(s);
    if (dnd >= 0 && (until < 0 || dnd < until)) until = dnd;
    int wait_ms = until < 0 ? -1 : static_cast<int>(std::max<int64_t>(0, until - now));
    pollfd p{fd, POLLIN, 0};
    int r = poll(&p, 1, wait_ms);
    if (r > 0) {
      if ((p.revents & (POLLHUP | POLLERR | POLLNVAL)) || connection_closed(fd)) {
        lose_connection(s, sink);
        return;
      }
      XEventsQueued(s.dpy, QueuedAfterReading);
    } else if (r < 0 && errno != EINTR) {
      lose_connection(s, sink);
      return;
    }
    if (deadline >= 0 && monotonic_now_ms() >= deadline) {
      drain_queued(s, sink);
      xdnd_check_deadline(s, sink);
      return;
    }
  }
}

int64_t X11_driver::monotonic_ms() { return clock_ms(CLOCK_MONOTONIC); }
int64_t X11_driver::realtime_ms() { return clock_ms(CLOCK_REALTIME); }

unsigned long X11_driver::x_window(Native native) const {
  X11_native* n = s_->find(native);
  return n ? n->xid : 0;
}

bool X11_driver::lost() const { return s_->lost; }

void X11_driver::sync() {
  if (!s_->lost) XSync(s_->dpy, False);
}

std::unique_ptr<Display_driver> make_x11_driver(std::string& error) {
  return X11_driver::open(error);
}

}  // namespace pm
