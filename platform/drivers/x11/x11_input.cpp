// Input events of the X server in the core's terms: pointer positions in
// desktop coordinates (the pel row counted from the bottom), PM's button
// numbers, keys through x11_keys, focus changes, and moves and resizes made
// by the window manager or another client.
#include <algorithm>

#include <X11/Xutil.h>

#include "core/utf8.h"
#include "drivers/x11/x11_keys.h"
#include "drivers/x11/x11_state.h"
#include "pmwin.h"

namespace pm {

namespace {

// PM numbers the buttons left, right, middle; X left, middle, right. The
// wheel (4 to 7) and extra buttons have no PM meaning here.
int pm_button(unsigned x_button) {
  switch (x_button) {
    case Button1: return 1;
    case Button2: return 3;
    case Button3: return 2;
    default: return 0;
  }
}

// The first character of UTF-8 text, or 0 when it is not well formed.
uint32_t first_utf8_character(const char* text, int length) {
  size_t at = 0;
  const int32_t cp = utf8::next(std::string_view(text, static_cast<size_t>(length)), at);
  return cp == utf8::kInvalid ? 0 : static_cast<uint32_t>(cp);
}

// A motion followed by another in the queue is only a step on the way.
bool superseded_motion(Display* dpy) {
  if (XEventsQueued(dpy, QueuedAlready) == 0) return false;
  XEvent next;
  XPeekEvent(dpy, &next);
  return next.type == MotionNotify;
}

// The input method and a window's context in it are opened at the window's
// first key press, not at start: a clock may never get one, and the method's
// locale tables would stay resident all the same.
void open_input_context(X11_state& s, X11_native& n) {
  if (n.input_context) return;
  if (!s.input_method_tried) {
    s.input_method_tried = true;
    if (XSupportsLocale() && XSetLocaleModifiers(""))
      s.input_method = XOpenIM(s.dpy, nullptr, nullptr, nullptr);
  }
  if (!s.input_method) return;
  n.input_context = XCreateIC(s.input_method, XNInputStyle, XIMPreeditNothing | XIMStatusNothing,
                              XNClientWindow, n.xid, XNFocusWindow, n.xid, nullptr);
  // Keys come only to a window with the focus.
  if (n.input_context) XSetICFocus(n.input_context);
}

}  // namespace

void pointer_event(X11_state& s, const XEvent& ev, Input_sink& sink) {
  if (ev.type == MotionNotify) {
    if (superseded_motion(s.dpy)) return;
    sink.pointer_motion(ev.xmotion.x_root, s.pm_y_of_point(ev.xmotion.y_root));
    return;
  }
  const XButtonEvent& b = ev.xbutton;
  int button = pm_button(b.button);
  if (button == 0) return;
  sink.pointer_button(b.x_root, s.pm_y_of_point(b.y_root), button, ev.type == ButtonPress);
}

void key_event(X11_state& s, XEvent& ev, Input_sink& sink) {
  // The keysym comes with Shift and Caps Lock applied; the character is
  // taken from it, so that Ctrl+A still reports 'a' as PM does. The input
  // method knows the characters of every keysym and of composed keys, so
  // it has the last word on what a press types.
  KeySym keysym = NoSymbol;
  char text[64];
  int length = 0;
  X11_native* n = s.find_xid(ev.xkey.window);
  Status status = XLookupNone;
  if (ev.type == KeyPress && n) open_input_context(s, *n);
  if (ev.type == KeyPress && n && n->input_context) {
    length = Xutf8LookupString(n->input_context, &ev.xkey, text, sizeof text - 1, &keysym, &status);
    if (status != XLookupChars && status != XLookupBoth) length = 0;
    if (status == XLookupChars) keysym = XLookupKeysym(&ev.xkey, ev.xkey.state & ShiftMask ? 1 : 0);
  } else {
    XLookupString(&ev.xkey, text, sizeof text, &keysym, nullptr);
  }
  if (keysym == NoSymbol && length == 0) return;
  Key_event k = translate_key(keysym, ev.xkey.state, ev.type == KeyPress);
  uint32_t typed = length > 0 ? first_utf8_character(text, length) : 0;
  if (typed >= 0x20 && typed != 0x7f && !(k.modifiers & KC_CTRL)) k.chr = typed;
  sink.key(k);
}

void focus_event(X11_state& s, const XEvent& ev, Input_sink& sink) {
  const XFocusChangeEvent& f = ev.xfocus;
  // Grabs (our menus, a window manager's move) move the keyboard only for
  // a while; focus moving within the window or to the pointer is no change.
  if (f.mode == NotifyGrab || f.mode == NotifyUngrab) return;
  if (f.detail == NotifyPointer || f.detail == NotifyPointerRoot || f.detail == NotifyDetailNone)
    return;
  X11_native* n = s.find_xid(f.window);
  if (!n) return;
  bool in = ev.type == FocusIn;
  if (n->input_context) in ? XSetICFocus(n->input_context) : XUnsetICFocus(n->input_context);
  if (in) s.focused = n->id;
  else if (s.focused == n->id) s.focused = 0;
  sink.focus(n->id, in);
}

// The server's word on where a window is: its root position now.
static bool server_position(X11_state& s, const X11_native& n, int& x, int& y) {
  ::Window child;
  return XTranslateCoordinates(s.dpy, n.xid, s.root, 0, 0, &x, &y, &child);
}

void configure_event(X11_state& s, const XConfigureEvent& ev, Input_sink& sink) {
  // Any client may send a ConfigureNotify of its own making (send_event):
  // sizes come only from the server's.
  if (ev.window == s.root) {
    if (ev.send_event) return;
    follow_root_size(s, ev.width, ev.height, sink);
    // RandR tells of every change of the screen's monitors with one of
    // these, also when the size stays.
    sink.monitors_changed();
    return;
  }
  X11_native* n = s.find_xid(ev.window);
  if (!n || ev.event != ev.window) return;
  if (!ev.send_event) note_x_size(*n, ev.width, ev.height);
  // The server numbers every event with the last request of ours it had
  // done: one older than our latest move reports a place already left.
  if (static_cast<long>(ev.serial - n->place_serial) < 0) return;
  int x = ev.x, y = ev.y;
  if (ev.send_event) {
    // A window manager tells a reparented window its root position so
    // (ICCCM 4.1.5); that is all such an event may say, and a new one is
    // taken from the server, since anyone can send it.
    Rect told = s.rect_from_x(x, y, n->x_width, n->x_height);
    if (told == n->rect) {  // where the core has it: an answer, nothing to follow
      take_answer(s, *n, told, sink);
      return;
    }
    if (!server_position(s, *n, x, y)) return;
  } else if (n->parent != s.root) {
    // A real event's position is relative to the parent, which under a
    // reparenting window manager is its frame.
    if (!server_position(s, *n, x, y)) return;
  }
  Rect r = s.rect_from_x(x, y, n->x_width, n->x_height);
  if (!take_answer(s, *n, r, sink)) return;
  n = s.find_xid(ev.window);  // the core may have ended it on hearing of a state
  if (!n || r == n->rect) return;
  n->rect = r;
  sink.configured(n->id, r);
}

}  // namespace pm
