// What a desktop reads off a client's window besides its pels, and what it
// asks of it: the names in the encodings old and new tools expect, the
// machine it runs on, the answer to the window manager's "are you alive"
// ping, and the time of the user's last action, by which a manager that
// guards the keyboard lets a message box have it.
//
// The resolution for text and controls is the Xft.dpi resource that the
// toolkits follow (xrdb sets it for a HiDPI screen), read through Xlib's
// resource manager as Xft reads it.
//
// Titles reach us as bytes, usually UTF-8 (a file name). _NET_WM_NAME takes
// UTF-8 as is; WM_NAME is by the old rules a Latin-1 STRING, so a title that
// fits Latin-1 goes there converted, and one that does not goes as
// COMPOUND_TEXT, which every Xlib reader turns back into text. Bytes that are
// no UTF-8 at all are taken as Latin-1, as a file name from an old system
// would be meant.
#include "drivers/x11/x11_properties.h"

#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <X11/Xatom.h>
#include <X11/Xresource.h>

#include "core/utf8.h"
#include "drivers/x11/x11_state.h"

namespace pm {

namespace {

void set_text_property(X11_state& s, ::Window w, Atom property, Atom type,
                       const std::string& bytes) {
  XChangeProperty(s.dpy, w, property, type, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(bytes.data()),
                  static_cast<int>(bytes.size()));
}

}  // namespace

std::string title_as_utf8(const std::string& bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size();) {
    size_t at = i;
    const int32_t cp = utf8::next(bytes, i);
    utf8::append(out, cp != utf8::kInvalid ? static_cast<uint32_t>(cp)
                                           : static_cast<unsigned char>(bytes[at]));
  }
  return out;
}

bool latin1_of_utf8(const std::string& text, std::string& latin1) {
  latin1.clear();
  bool exact = true;
  for (size_t i = 0; i < text.size();) {
    const int32_t cp = utf8::next(text, i);
    if (cp < 0 || cp > 0xFF) {
      latin1 += '?';
      exact = false;
    } else {
      latin1 += static_cast<char>(cp);
    }
  }
  return exact;
}

int xft_dpi(const char* resources) {
  if (!resources) return 96;
  // The resource manager reads the database as Xft does: comments,
  // continued lines and loose bindings ("*dpi") included.
  XrmInitialize();
  XrmDatabase db = XrmGetStringDatabase(resources);
  if (!db) return 96;
  int dpi = 96;
  char* type = nullptr;
  XrmValue value{};
  if (XrmGetResource(db, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr) {
    const char* text = value.addr;
    char* rest = nullptr;
    const double d = std::strtod(text, &rest);
    while (rest && (*rest == ' ' || *rest == '\t' || *rest == '\r')) ++rest;
    if (rest && rest != text && *rest == '\0' && std::isfinite(d) && d >= 24 && d <= 960)
      dpi = static_cast<int>(std::lround(d));
  }
  XrmDestroyDatabase(db);
  return dpi;
}

void set_window_names(X11_state& s, ::Window w, const std::string& title) {
  const std::string utf8 = title_as_utf8(title);
  set_text_property(s, w, s.atoms.net_wm_name, s.atoms.utf8_string, utf8);
  std::string latin1;
  if (!latin1_of_utf8(utf8, latin1)) {
    // Outside Latin-1: Xlib makes COMPOUND_TEXT of it, where it can.
    char* list[] = {const_cast<char*>(utf8.c_str())};
    XTextProperty text{};
    if (Xutf8TextListToTextProperty(s.dpy, list, 1, XCompoundTextStyle, &text) == Success) {
      XSetWMName(s.dpy, w, &text);
      XFree(text.value);
      return;
    }
  }
  set_text_property(s, w, XA_WM_NAME, XA_STRING, latin1);
}

void set_client_machine(X11_state& s, ::Window w) {
  // EWMH: _NET_WM_PID means something only together with the machine.
  char host[HOST_NAME_MAX + 1] = "";
  if (gethostname(host, sizeof host) != 0 || !*host) return;
  host[HOST_NAME_MAX] = '\0';
  std::string latin1;
  latin1_of_utf8(host, latin1);
  set_text_property(s, w, XA_WM_CLIENT_MACHINE, XA_STRING, latin1);
}

void note_user_time(X11_state& s, const XEvent& ev) {
  switch (ev.type) {
    case ButtonPress: s.user_time = ev.xbutton.time; break;
    case KeyPress: s.user_time = ev.xkey.time; break;
    case ClientMessage:
      if (ev.xclient.message_type == s.atoms.xdnd_drop)
        s.user_time = static_cast<Time>(ev.xclient.data.l[2]);
      break;
  }
}

void set_user_time(X11_state& s, ::Window w) {
  if (s.user_time == 0) return;  // nothing done yet: the manager's own rule holds
  long t = static_cast<long>(s.user_time);
  XChangeProperty(s.dpy, w, s.atoms.net_wm_user_time, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&t), 1);
}

void ask_for_activation(X11_state& s, ::Window w) {
  XClientMessageEvent ev{};
  ev.type = ClientMessage;
  ev.window = w;
  ev.message_type = s.atoms.net_active_window;
  ev.format = 32;
  ev.data.l[0] = 1;  // from an application
  ev.data.l[1] = static_cast<long>(s.user_time);
  XSendEvent(s.dpy, s.root, False, SubstructureNotifyMask | SubstructureRedirectMask,
             reinterpret_cast<XEvent*>(&ev));
  // Some managers leave the keyboard with no client at all after the window
  // that had it went away, and then give it to no new one either; taking it
  // then takes it from nobody.
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool nobody = XGetWindowProperty(s.dpy, s.root, s.atoms.net_active_window, 0, 1, False, XA_WINDOW,
                                   &type, &format, &count, &after, &data) == Success &&
                type == XA_WINDOW && count == 1 && data &&
                *reinterpret_cast<unsigned long*>(data) == 0;
  if (data) XFree(data);
  if (nobody) XSetInputFocus(s.dpy, w, RevertToPointerRoot, CurrentTime);
}

bool answer_ping(X11_state& s, const XClientMessageEvent& ev) {
  if (ev.message_type != s.atoms.wm_protocols ||
      static_cast<Atom>(ev.data.l[0]) != s.atoms.net_wm_ping)
    return false;
  // The answer is the same message, sent back to the root window.
  XClientMessageEvent reply = ev;
  reply.window = s.root;
  XSendEvent(s.dpy, s.root, False, SubstructureNotifyMask | SubstructureRedirectMask,
             reinterpret_cast<XEvent*>(&reply));
  XFlush(s.dpy);
  return true;
}

}  // namespace pm
