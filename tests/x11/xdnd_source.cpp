// A small XDND drag source for tests: drags files to a point of the screen
// the way a file manager does, and says whether the target took them.
//
//   xdnd_source [--type-list] [--huge] [--no-data] X Y FILE...
//
// X and Y are root coordinates (top-left origin). The files are offered as
// text/uri-list and text/plain. --type-list announces the types through
// XdndTypeList instead of the XdndEnter message, --huge hands over 2 MiB of
// uri-list, --no-data never answers the request for the data. Prints
// "accepted" and exits 0 when the drop was taken, prints "refused" and
// exits 1 when it was not, and exits 2 on a usage or protocol failure.
#include <poll.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

struct Options {
  bool type_list = false, huge = false, no_data = false;
  int x = 0, y = 0;
  std::vector<std::string> files;
};

struct Source {
  Display* dpy = nullptr;
  Window self = 0, target = 0;
  Time time = CurrentTime;
  Atom aware, enter, position, status, leave, drop, finished, selection, type_list, copy, uri_list,
      text_plain, targets;
  std::string uri_data, text_data;
  bool no_data = false;
};

int64_t now_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

std::string file_uri(const std::string& path) {
  static const char* hex = "0123456789ABCDEF";
  std::string out = "file://";
  for (unsigned char c : path) {
    if (std::isalnum(c) || std::strchr("/-._~", c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// A server timestamp, so that the selection and the positions agree in time.
Time server_time(Display* dpy, Window w) {
  XSelectInput(dpy, w, PropertyChangeMask);
  Atom a = XInternAtom(dpy, "_XDND_SOURCE_TIME", False);
  XChangeProperty(dpy, w, a, XA_STRING, 8, PropModeAppend, nullptr, 0);
  XEvent ev;
  XWindowEvent(dpy, w, PropertyChangeMask, &ev);
  return ev.xproperty.time;
}

bool xdnd_aware(Display* dpy, Atom aware, Window w) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  bool yes = XGetWindowProperty(dpy, w, aware, 0, 1, False, XA_ATOM, &type, &format, &count, &after,
                                &data) == Success &&
             type == XA_ATOM && count == 1;
  if (data) XFree(data);
  return yes;
}

// The XDND-aware window at (x, y): down the window tree along the point.
Window find_target(Source& s, int x, int y) {
  Window root = DefaultRootWindow(s.dpy), w = root;
  for (int depth = 0; depth < 16; ++depth) {
    int cx, cy;
    Window child = 0;
    if (!XTranslateCoordinates(s.dpy, root, w, x, y, &cx, &cy, &child) || child == None) break;
    w = child;
    if (xdnd_aware(s.dpy, s.aware, w)) return w;
  }
  return 0;
}

void send(Source& s, Atom type, long l1, long l2, long l3, long l4) {
  XClientMessageEvent m{};
  m.type = ClientMessage;
  m.window = s.target;
  m.message_type = type;
  m.format = 32;
  m.data.l[0] = static_cast<long>(s.self);
  m.data.l[1] = l1;
  m.data.l[2] = l2;
  m.data.l[3] = l3;
  m.data.l[4] = l4;
  XSendEvent(s.dpy, s.target, False, NoEventMask, reinterpret_cast<XEvent*>(&m));
  XFlush(s.dpy);
}

void answer_request(Source& s, const XSelectionRequestEvent& r) {
  XSelectionEvent n{};
  n.type = SelectionNotify;
  n.requestor = r.requestor;
  n.selection = r.selection;
  n.target = r.target;
  n.time = r.time;
  n.property = r.property ? r.property : r.target;
  if (r.target == s.uri_list || r.target == s.text_plain) {
    const std::string& d = r.target == s.uri_list ? s.uri_data : s.text_data;
    XChangeProperty(s.dpy, r.requestor, n.property, r.target, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(d.data()), static_cast<int>(d.size()));
  } else if (r.target == s.targets) {
    Atom offered[] = {s.targets, s.uri_list, s.text_plain};
    XChangeProperty(s.dpy, r.requestor, n.property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(offered), 3);
  } else {
    n.property = None;
  }
  XSendEvent(s.dpy, r.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&n));
  XFlush(s.dpy);
}

// Serves the data while waiting for a client message of `type`; false when
// none comes within the time.
bool wait_for(Source& s, Atom type, XClientMessageEvent& out, int64_t limit_ms = 8000) {
  int64_t end = now_ms() + limit_ms;
  for (;;) {
    while (XPending(s.dpy)) {
      XEvent ev;
      XNextEvent(s.dpy, &ev);
      if (ev.type == SelectionRequest) {
        if (!s.no_data) answer_request(s, ev.xselectionrequest);
      } else if (ev.type == ClientMessage && ev.xclient.message_type == type) {
        out = ev.xclient;
        return true;
      }
    }
    int64_t left = end - now_ms();
    if (left <= 0) return false;
    pollfd p{ConnectionNumber(s.dpy), POLLIN, 0};
    poll(&p, 1, static_cast<int>(left));
  }
}

bool parse(int argc, char** argv, Options& o) {
  int i = 1;
  for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i) {
    if (!std::strcmp(argv[i], "--type-list")) o.type_list = true;
    else if (!std::strcmp(argv[i], "--huge")) o.huge = true;
    else if (!std::strcmp(argv[i], "--no-data")) o.no_data = true;
    else return false;
  }
  if (argc - i < 3) return false;
  char* end;
  o.x = static_cast<int>(std::strtol(argv[i], &end, 10));
  if (*end) return false;
  o.y = static_cast<int>(std::strtol(argv[i + 1], &end, 10));
  if (*end) return false;
  for (i += 2; i < argc; ++i) o.files.push_back(argv[i]);
  return true;
}

int finish(Source& s, int status) {
  XSync(s.dpy, False);  // or the last message may never leave
  XCloseDisplay(s.dpy);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parse(argc, argv, o)) {
    std::fprintf(stderr, "usage: xdnd_source [--type-list] [--huge] [--no-data] X Y FILE...\n");
    return 2;
  }
  Source s;
  s.dpy = XOpenDisplay(nullptr);
  if (!s.dpy) {
    std::fprintf(stderr, "xdnd_source: cannot open display\n");
    return 2;
  }
  const char* names[] = {"XdndAware",    "XdndEnter",      "XdndPosition",  "XdndStatus",
                         "XdndLeave",    "XdndDrop",       "XdndFinished",  "XdndSelection",
                         "XdndTypeList", "XdndActionCopy", "text/uri-list", "text/plain",
                         "TARGETS"};
  Atom* slots[] = {&s.aware,    &s.enter,      &s.position,  &s.status,    &s.leave,
                   &s.drop,     &s.finished,   &s.selection, &s.type_list, &s.copy,
                   &s.uri_list, &s.text_plain, &s.targets};
  for (size_t i = 0; i < sizeof names / sizeof names[0]; ++i)
    *slots[i] = XInternAtom(s.dpy, names[i], False);
  s.no_data = o.no_data;
  for (const std::string& f : o.files) {
    s.uri_data += file_uri(f) + "\r\n";
    s.text_data += f + "\n";
  }
  if (o.huge)
    while (s.uri_data.size() < (size_t{2} << 20)) s.uri_data += "file:///tmp/padding-entry\r\n";

  s.self = XCreateSimpleWindow(s.dpy, DefaultRootWindow(s.dpy), 0, 0, 1, 1, 0, 0, 0);
  s.time = server_time(s.dpy, s.self);
  XSetSelectionOwner(s.dpy, s.selection, s.self, s.time);
  s.target = find_target(s, o.x, o.y);
  if (!s.target) {
    std::fprintf(stderr, "xdnd_source: no XDND target at %d,%d\n", o.x, o.y);
    return finish(s, 2);
  }

  Atom types[] = {s.uri_list, s.text_plain};
  if (o.type_list) {
    XChangeProperty(s.dpy, s.self, s.type_list, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(types), 2);
    send(s, s.enter, 5L << 24 | 1, 0, 0, 0);
  } else {
    send(s, s.enter, 5L << 24, static_cast<long>(types[0]), static_cast<long>(types[1]), 0);
  }
  send(s, s.position, 0, static_cast<long>(o.x) << 16 | o.y, static_cast<long>(s.time),
       static_cast<long>(s.copy));
  XClientMessageEvent status{};
  if (!wait_for(s, s.status, status)) {
    std::fprintf(stderr, "xdnd_source: no XdndStatus\n");
    return finish(s, 2);
  }
  if (!(status.data.l[1] & 1)) {
    send(s, s.leave, 0, 0, 0, 0);
    std::puts("refused");
    return finish(s, 1);
  }
  send(s, s.drop, 0, static_cast<long>(s.time), 0, 0);
  XClientMessageEvent done{};
  if (!wait_for(s, s.finished, done)) {
    std::fprintf(stderr, "xdnd_source: no XdndFinished\n");
    return finish(s, 2);
  }
  bool taken = done.data.l[1] & 1;
  std::puts(taken ? "accepted" : "refused");
  return finish(s, taken ? 0 : 1);
}
