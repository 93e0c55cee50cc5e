// Push buttons and static text. A push button looks pressed while button 1
// is held over it and, released over it, posts WM_COMMAND to its owner;
// static text draws its window text, line by line from the top.
#include "controls/button.h"

#include <map>

#include "controls/control_draw.h"
#include "gpi/text.h"
#include "win/window.h"

namespace pm {

namespace {

// The two flags part when the pointer is dragged off a held button: tracking stays true until
// button 1 comes up, while pressed goes false and turns true again if the pointer returns.
struct Button_state {
  bool tracking = false;  // button 1 went down on us
  bool pressed = false;   // ... and the pointer is over us now
};

// Keyed by window handle, because one procedure serves every push button. WM_CREATE adds the entry
// and WM_DESTROY removes it; indexing a handle with no entry makes one with both flags false.
std::map<HWND, Button_state>& buttons() {
  static std::map<HWND, Button_state> b;
  return b;
}

bool over(HWND hwnd, MPARAM mp1) {
  POINTL pt = point_from_mp(mp1);
  return window_rect(hwnd).contains(pt.x, pt.y);
}

std::string text_of(HWND hwnd) {
  Window* w = find_window(hwnd);
  return w ? w->text : std::string();
}

void paint_button(HWND hwnd, const Button_state& s) {
  HPS hps = WinBeginPaint(hwnd, 0, nullptr);
  Control_painter p(hps, ui_text_size());
  Rect r = window_rect(hwnd);
  ULONG style = WinQueryWindowULong(hwnd, QWL_STYLE);
  bool enabled = !(style & WS_DISABLED);
  p.fill(r, kFace);
  Rect face = r;
  if (style & kButtonDefault) {
    p.frame_rect(r, kDark);
    // The face gives up one pel on each side so that the bevel does not cover the dark frame of a
    // default button.
    face = {r.x0 + 1, r.y0 + 1, r.x1 - 1, r.y1 - 1};
  }
  p.bevel(face, !s.pressed);
  // y grows upwards, so (1, -1) shifts the label one pel right and down, along with the pressed
  // look.
  Rect label = s.pressed ? face.moved(1, -1) : face;
  // Drawn before the shadow-coloured label, so that only its offset edge shows and the text looks
  // engraved.
  if (!enabled) p.text_in(label.moved(1, -1), text_of(hwnd), kLight, true);
  p.text_in(label, text_of(hwnd), enabled ? kDark : kShadow, true);
  WinEndPaint(hps);
}

void set_pressed(HWND hwnd, Button_state& s, bool pressed) {
  // Mouse moves arrive in a stream while the button is held; only a real change costs a repaint.
  if (s.pressed == pressed) return;
  s.pressed = pressed;
  WinInvalidateRect(hwnd, nullptr, FALSE);
}

}  // namespace

int static_line_height() { return text::metrics(ui_text_size()).height() + 3; }

MRESULT EXPENTRY button_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CREATE: buttons()[hwnd]; return MRVOID;
    case WM_DESTROY: buttons().erase(hwnd); return MRVOID;
    case WM_PAINT: paint_button(hwnd, buttons()[hwnd]); return MRVOID;
    case WM_ENABLE: WinInvalidateRect(hwnd, nullptr, FALSE); return MRVOID;
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK: {
      if (WinQueryWindowULong(hwnd, QWL_STYLE) & WS_DISABLED) return MRFROMLONG(TRUE);
      Button_state& s = buttons()[hwnd];
      s.tracking = true;
      // With the capture, moves and the release arrive here even when the pointer is outside the
      // button.
      WinSetCapture(HWND_DESKTOP, hwnd);
      set_pressed(hwnd, s, true);
      return MRFROMLONG(TRUE);
    }
    case WM_MOUSEMOVE: {
      Button_state& s = buttons()[hwnd];
      if (s.tracking) set_pressed(hwnd, s, over(hwnd, mp1));
      return MRFROMLONG(TRUE);
    }
    case WM_BUTTON1UP: {
      Button_state& s = buttons()[hwnd];
      // A release whose press began elsewhere must not count as a click.
      if (!s.tracking) return MRFROMLONG(TRUE);
      s.tracking = false;
      set_pressed(hwnd, s, false);
      if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, 0);
      // The release point decides, not the pressed flag, which was cleared above. The command is
      // posted, so the owner handles it after this procedure has returned.
      if (over(hwnd, mp1))
        if (Window* w = find_window(hwnd); w && find_window(w->owner))
          WinPostMsg(w->owner, WM_COMMAND, MPFROMSHORT(w->id),
                     MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE));
      return MRFROMLONG(TRUE);
    }
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY static_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg != WM_PAINT) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  HPS hps = WinBeginPaint(hwnd, 0, nullptr);
  Control_painter p(hps, ui_text_size());
  Rect r = window_rect(hwnd);
  p.fill(r, kFace);
  std::string text = text_of(hwnd);
  int lh = static_line_height();
  int top = r.y1;
  // "a\n\nb" takes three line heights, the middle one blank. Lines that would start at or below
  // the bottom edge are skipped.
  for (size_t at = 0; at <= text.size() && top > r.y0;) {
    size_t nl = text.find('\n', at);
    std::string line = text.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
    p.text_in({r.x0, top - lh, r.x1, top}, line, kDark, false);
    top -= lh;
    if (nl == std::string::npos) break;
    at = nl + 1;
  }
  WinEndPaint(hps);
  return MRVOID;
}

}  // namespace pm
