// The X11 driver's connection, its event switch and the wait loop; its
// native windows and their properties are in x11_window.cpp. Rectangles
// arrive in PM's desktop coordinates and are turned upside down in the
// driver's files only.
#include "drivers/x11/x11_driver.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <X11/Xatom.h>

#include "core/display_give_up.h"
#include "drivers/x11/x11_properties.h"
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

// The connection Xlib found broken inside one of its calls. From then on
// its calls return without doing anything (the exit handler below returns
// instead of ending the process), and the wait loop tells the core, which
// closes the windows as at a close request and ends the program.
Display* failed_display = nullptr;

void say_connection_lost() {
  if (display_given_up())
    std::fprintf(stderr, "vorn: display '%s' stopped answering; closed without it\n",
                 lost_display_name);
  else std::fprintf(stderr, "vorn: lost the connection to display '%s'\n", lost_display_name);
}

int on_io_error(Display* dpy) {
  if (failed_display != dpy) say_connection_lost();
  failed_display = dpy;
  return 0;
}

void on_io_exit(Display*, void*) {}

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
  void save_requested() override { ++handed, inner_.save_requested(); }
  void close_all_requested() override { ++handed, inner_.close_all_requested(); }
  void configured(Native n, const Rect& r) override { ++handed, inner_.configured(n, r); }
  void state_changed(Native n, bool max, bool min, bool held) override {
    ++handed, inner_.state_changed(n, max, min, held);
  }
  void monitors_changed() override { ++handed, inner_.monitors_changed(); }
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
      {&a.net_wm_ping, "_NET_WM_PING"},
      {&a.net_wm_icon, "_NET_WM_ICON"},
      {&a.net_wm_user_time, "_NET_WM_USER_TIME"},
      {&a.net_active_window, "_NET_ACTIVE_WINDOW"},
  };
  constexpr int count = sizeof(names) / sizeof(names[0]);
  char* strings[count];
  Atom atoms[count];
  for (int i = 0; i < count; ++i) strings[i] = const_cast<char*>(names[i].name);
  XInternAtoms(s.dpy, strings, count, False, atoms);  // one round trip for all
  for (int i = 0; i < count; ++i) *names[i].atom = atoms[i];
}

void client_message(X11_state& s, const XClientMessageEvent& ev, Input_sink& sink) {
  if (ev.message_type == s.atoms.wm_protocols &&
      static_cast<Atom>(ev.data.l[0]) == s.atoms.wm_delete_window) {
    if (X11_native* n = s.find_xid(ev.window)) sink.close_request(n->id);
    return;
  }
  if (answer_ping(s, ev)) return;
  xdnd_client_message(s, ev, sink);
}

void map_notify(X11_state& s, const XMapEvent& ev) {
  X11_native* n = s.find_xid(ev.window);
  if (!n) return;
  n->viewable = true;
  // Without a window manager nobody else gives a new window the keyboard;
  // with one, a message box, which answers what the user just did, asks for it.
  if (n->kind != Native_kind::popup && !window_manager_supports(s, None)) focus_window(s, *n);
  else if (n->kind == Native_kind::dialog) ask_for_activation(s, n->xid);
}

// Structure events say what the server did to a window; one that another
// client made up and sent (only a ConfigureNotify has a use, see
// configure_event) is no news of it.
bool made_up(const XEvent& ev) {
  switch (ev.type) {
    case MapNotify:
    case UnmapNotify:
    case ReparentNotify:
    case DestroyNotify: return ev.xany.send_event;
    default: return false;
  }
}

// A window of ours destroyed by another client (or with the frame a
// reparenting manager put it in): nothing is left to show it, so it is
// closed as the desktop would close it.
void destroy_notify(X11_state& s, const XDestroyWindowEvent& ev, Input_sink& sink) {
  X11_native* n = s.find_xid(ev.window);
  if (!n || ev.event != ev.window) return;
  n->gone = true;
  n->viewable = false;
  // A menu has no close of its own to ask for.
  if (n->kind != Native_kind::popup) sink.close_request(n->id);
}

// One event, to the function that deals with its kind.
void dispatch(X11_state& s, XEvent& ev, Input_sink& sink) {
  note_user_time(s, ev);
  if (made_up(ev)) return;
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
    case DestroyNotify: destroy_notify(s, ev.xdestroywindow, sink); break;
    case UnmapNotify:
      if (X11_native* n = s.find_xid(ev.xunmap.window)) n->viewable = n->exposed = false;
      break;
    case Expose:
      if (X11_native* n = s.find_xid(ev.xexpose.window)) {
        n->exposed = true;
        repaint_exposed(s, *n, ev.xexpose.x, ev.xexpose.y, ev.xexpose.width, ev.xexpose.height);
        if (ev.xexpose.count == 0) sink.exposed(n->id);
      }
      break;
    case MappingNotify:
      // Xlib keeps the keyboard map; a new layout must replace it.
      if (ev.xmapping.request != MappingPointer) XRefreshKeyboardMapping(&ev.xmapping);
      break;
    case ClientMessage: client_message(s, ev.xclient, sink); break;
    case PropertyNotify: state_property_event(s, ev.xproperty, sink); break;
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

// A closed connection, found by polling or by Xlib: said once, then the
// core ends the program.
void lose_connection(X11_state& s, Input_sink& sink) {
  if (failed_display != s.dpy) say_connection_lost();
  failed_display = s.dpy;
  s.lost = true;
  sink.display_lost();
}

bool connection_failed(const X11_state& s) { return !s.lost && failed_display == s.dpy; }

}  // namespace

// A connection through a socket of this machine's own (the usual DISPLAY=:0),
// as against one through the network.
bool local_socket(int fd) {
  sockaddr_storage peer{};
  socklen_t len = sizeof peer;
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) != 0) return false;
  return peer.ss_family == AF_UNIX;
}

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
  failed_display = nullptr;  // a new connection, whatever became of an old one
  auto s = std::make_unique<X11_state>();
  s->dpy = dpy;
  s->display_name = name;
  s->screen = DefaultScreen(dpy);
  s->root = RootWindow(dpy, s->screen);
  s->width = DisplayWidth(dpy, s->screen);
  s->height = DisplayHeight(dpy, s->screen);
  if (!choose_visual(*s)) {
    XCloseDisplay(dpy);
    error = std::string("display '") + name + "' has no visual that vorn can draw on";
    return nullptr;
  }
  std::snprintf(lost_display_name, sizeof lost_display_name, "%s", name);
  XSetErrorHandler(on_x_error);
  XSetIOErrorHandler(on_io_error);
  XSetIOErrorExitHandler(dpy, on_io_exit, nullptr);
  // A write to a closed connection must come back as an error, not a signal.
  struct sigaction old {};
  sigaction(SIGPIPE, nullptr, &old);
  if (old.sa_handler == SIG_DFL) signal(SIGPIPE, SIG_IGN);
  intern_atoms(*s);
  s->dpi = xft_dpi(XResourceManagerString(dpy));
  s->copy_forced = std::getenv("VORN_X11_COPY") != nullptr;  // to test the converting path
  s->bytes_dear = !local_socket(ConnectionNumber(dpy)) || std::getenv("VORN_X11_FEWEST_BYTES");
  s->shm_off = std::getenv("VORN_X11_NO_SHM") != nullptr;  // to test the socket's path
  XSelectInput(dpy, s->root, StructureNotifyMask);         // the root's size
  open_session(*s);
  return std::make_unique<X11_driver>(std::move(s));
}

X11_driver::X11_driver(std::unique_ptr<X11_state> state) : s_(std::move(state)) {}

X11_driver::~X11_driver() {
  // After a lost connection every Xlib call would reach the fatal handler,
  // so nothing can be freed; the state stays reachable to the end of the
  // process, which is moments away, rather than being reported as leaked.
  if (s_->lost || failed_display == s_->dpy) {
    [[maybe_unused]] static X11_state* volatile lost_state = nullptr;
    lost_state = s_.release();
    return;
  }
  for (auto& [id, n] : s_->natives) {
    free_pels(*s_, n);
    free_shared(*s_, n);
    if (n.input_context) XDestroyIC(n.input_context);
    XDestroyWindow(s_->dpy, n.xid);
  }
  if (s_->gc) XFreeGC(s_->dpy, s_->gc);
  if (s_->xor_gc) XFreeGC(s_->dpy, s_->xor_gc);
  if (s_->input_method) XCloseIM(s_->input_method);
  free_colours(*s_);
  XCloseDisplay(s_->dpy);
  close_session(*s_);
}

Rect X11_driver::desktop() { return {0, 0, s_->width, s_->height}; }
std::vector<Rect> X11_driver::monitors() { return x11_monitors(*s_); }
Rect X11_driver::placeable(const Rect& r) { return x11_placeable(*s_, r); }

int X11_driver::dots_per_inch() { return s_->dpi; }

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
  if (on) {
    grab_for_menu(s, *n);
    return;
  }
  release_grab(s, *n);
  XFlush(s.dpy);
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

Rect X11_driver::work_area(const Rect& monitor) {
  if (s_->lost) return monitor;
  return pm::work_area(*s_, monitor);
}

void X11_driver::set_maximized(Native native, bool on) {
  X11_state& s = *s_;
  X11_native* n = s.find(native);
  if (!n || s.lost || n->kind != Native_kind::frame) return;
  pm::set_maximized(s, *n, on);
}

int X11_driver::connection_fd() { return ConnectionNumber(s_->dpy); }

void X11_driver::wait(Input_sink& core, int64_t timeout_ms, std::span<Watched> watched) {
  X11_state& s = *s_;
  if (s.lost) return;
  Counting_sink sink(core);
  if (connection_failed(s)) return lose_connection(s, sink);
  map_pending_windows(s);
  const int fd = ConnectionNumber(s.dpy);
  const int64_t deadline = timeout_ms < 0 ? -1 : monotonic_now_ms() + timeout_ms;
  for (;;) {
    drain_queued(s, sink);
    xdnd_check_deadline(s, sink);
    if (sink.handed > 0 || s.lost) return;
    // Waiting with a timeout, the core has drawn and presented all it had.
    int64_t resend = timeout_ms != 0 ? resend_due(s) : -1;
    int64_t regrab = retry_grabs(s);
    // A closed connection shows in the poll below (it returns at once).
    XFlush(s.dpy);
    if (connection_failed(s)) return lose_connection(s, sink);
    // Writing, xcb also reads what the server sent meanwhile, into a queue
    // of its own that poll() cannot see: what already came is handed over
    // now, not at the next tick.
    if (XEventsQueued(s.dpy, QueuedAlready) > 0) continue;
    int64_t now = monotonic_now_ms();
    int64_t until = deadline;
    int64_t dnd = xdnd_deadline(s);
    if (dnd >= 0 && (until < 0 || dnd < until)) until = dnd;
    if (resend >= 0 && (until < 0 || resend < until)) until = resend;
    if (regrab >= 0 && (until < 0 || regrab < until)) until = regrab;
    int wait_ms = until < 0 ? -1 : static_cast<int>(std::max<int64_t>(0, until - now));
    // poll() passes over a negative descriptor: one not being watched.
    std::vector<pollfd>& polled = s.polled;
    polled.assign({{fd, POLLIN, 0}, {session_fd(s), POLLIN, 0}});
    for (const Watched& w : watched) polled.push_back({w.fd, POLLIN, 0});
    int r = poll(polled.data(), polled.size(), wait_ms);
    const pollfd& p = polled[0];
    bool marked = false;
    for (size_t i = 0; r > 0 && i < watched.size(); ++i)
      if (polled[i + 2].revents & (POLLIN | POLLHUP | POLLERR)) watched[i].ready = marked = true;
    // What the window layer watches goes first (a close signal before the
    // input that came with it): the display's input is read now and handed
    // over at the next call, and a closed connection found there.
    if (marked) {
      if (p.revents == POLLIN && !connection_closed(fd)) XEventsQueued(s.dpy, QueuedAfterReading);
      return;
    }
    // The session manager asks the clock to save itself, or to end.
    if (r > 0 && polled[1].revents) {
      session_messages(s, sink);
      if (sink.handed > 0 && !p.revents) return;
    }
    if (r > 0 && p.revents) {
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

void X11_driver::drop_finished(bool taken) { xdnd_finish_drop(*s_, taken); }

int64_t X11_driver::monotonic_ms() { return clock_ms(CLOCK_MONOTONIC); }
int64_t X11_driver::realtime_ms() { return clock_ms(CLOCK_REALTIME); }

unsigned long X11_driver::x_window(Native native) const {
  X11_native* n = s_->find(native);
  return n ? n->xid : 0;
}

unsigned long X11_driver::pixel_of(uint32_t colour) const {
  return s_->native_layout ? colour : s_->format.pixel(colour);
}

uint64_t X11_driver::pels_sent(Native native) const {
  X11_native* n = s_->find(native);
  return n ? n->pels_sent : 0;
}

uint64_t X11_driver::pels_sent_shared(Native native) const {
  X11_native* n = s_->find(native);
  return n ? n->pels_shared : 0;
}

bool X11_driver::lost() const { return s_->lost || failed_display == s_->dpy; }

void X11_driver::sync() {
  if (s_->lost) return;
  map_pending_windows(*s_);
  XSync(s_->dpy, False);
}

std::unique_ptr<Display_driver> make_x11_driver(std::string& error) {
  return X11_driver::open(error);
}

}  // namespace pm
