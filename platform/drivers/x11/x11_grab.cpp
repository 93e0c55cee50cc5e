// A menu's grab of the pointer and the keyboard, so that it hears the click
// outside that closes it. A grab fails while another client holds one (a
// window manager finishing a click, a program grabbing for itself): it is
// tried again every 20 ms while the menu is up, without holding up the
// loop, so that the first click after the other grab ends reaches it.
#include "drivers/x11/x11_state.h"

namespace pm {

namespace {

constexpr int64_t kRetryMs = 20;
constexpr unsigned kPointerEvents = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;

// Takes what is not held yet; whether both are held now.
bool take_grabs(X11_state& s, X11_native& n) {
  if (!n.pointer_held)
    n.pointer_held = XGrabPointer(s.dpy, n.xid, False, kPointerEvents, GrabModeAsync, GrabModeAsync,
                                  None, None, CurrentTime) == GrabSuccess;
  if (!n.keyboard_held)
    n.keyboard_held = XGrabKeyboard(s.dpy, n.xid, False, GrabModeAsync, GrabModeAsync,
                                    CurrentTime) == GrabSuccess;
  return n.pointer_held && n.keyboard_held;
}

}  // namespace

void grab_for_menu(X11_state& s, X11_native& n) {
  map_pending_windows(s);  // a grab needs the window on the screen
  n.grab_retry_at = take_grabs(s, n) ? -1 : monotonic_now_ms() + kRetryMs;
}

void release_grab(X11_state& s, X11_native& n) {
  if (n.pointer_held) XUngrabPointer(s.dpy, CurrentTime);
  if (n.keyboard_held) XUngrabKeyboard(s.dpy, CurrentTime);
  n.pointer_held = n.keyboard_held = false;
  n.grab_retry_at = -1;
}

int64_t retry_grabs(X11_state& s) {
  int64_t now = -1;  // read only when a grab waits, not at every tick
  int64_t next = -1;
  for (auto& [id, n] : s.natives) {
    if (n.grab_retry_at < 0) continue;
    if (now < 0) now = monotonic_now_ms();
    if (now >= n.grab_retry_at) n.grab_retry_at = take_grabs(s, n) ? -1 : now + kRetryMs;
    if (n.grab_retry_at >= 0 && (next < 0 || n.grab_retry_at < next)) next = n.grab_retry_at;
  }
  return next;
}

}  // namespace pm
