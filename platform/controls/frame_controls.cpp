// The frame's controls: title bar, system-menu button and min/max buttons.
// Each paints itself and turns clicks into the frame's system commands; a
// press on the title bar starts a move.
#include "controls/frame_controls.h"

#include "controls/control_draw.h"
#include "win/frame.h"

namespace pm {

namespace {

HWND frame_of(HWND control) { return WinQueryWindow(control, QW_PARENT); }

// The command is posted, not sent, so the control's own procedure returns before the frame acts on
// it. With SC_CLOSE that matters, since the frame may take this control down with it.
void sys_command(HWND control, USHORT cmd) {
  WinPostMsg(frame_of(control), WM_SYSCOMMAND, MPFROMSHORT(cmd), MPFROM2SHORT(CMDSRC_OTHER, TRUE));
}

// The style bit is read from the frame at each call, so glyph and click follow the frame's present
// state and no copy has to be kept in step.
bool frame_maximized(HWND control) {
  return (WinQueryWindowULong(frame_of(control), QWL_STYLE) & WS_MAXIMIZED) != 0;
}

// A raised button face with a glyph drawn by `glyph` inside `r`.
template <typename Glyph>
void paint_button(Control_painter& p, const Rect& r, Glyph glyph) {
  // Order matters: the face covers what was there, the bevel goes on top of it, and the glyph
  // comes last, one pel in from each edge so that it stays off the bevel.
  p.fill(r, kFace);
  p.bevel(r, true);
  glyph(Rect{r.x0 + 1, r.y0 + 1, r.x1 - 1, r.y1 - 1});
}

// `dx` and `dy` shift the square from the centre. Window coordinates grow upwards, so a negative
// `dy` lowers it. A size of 4 in a width of 18 leaves (18 - 4) / 2 = 7 pels at the left.
void centred_square(Control_painter& p, const Rect& r, int size, bool filled, int dx = 0,
                    int dy = 0) {
  int x = r.x0 + (r.width() - size) / 2 + dx, y = r.y0 + (r.height() - size) / 2 + dy;
  Rect s{x, y, x + size, y + size};
  if (filled) p.fill(s, kDark);
  else {
    p.frame_rect(s, kDark);
    // y1 is the top edge here, so the band lies along the top of the square.
    p.fill({s.x0, s.y1 - 2, s.x1, s.y1}, kDark);  // a window's title band
  }
}

}  // namespace

MRESULT EXPENTRY titlebar_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_PAINT: {
      HPS hps = WinBeginPaint(hwnd, 0, nullptr);
      Control_painter p(hps, ui_text_size());
      Rect r = window_rect(hwnd);
      bool active = WinQueryActiveWindow(HWND_DESKTOP) == frame_of(hwnd);
      p.fill(r, active ? kTitleActive : kTitleInactive);
      p.bevel(r, true);
      char text[512];
      WinQueryWindowText(hwnd, sizeof text, text);
      // The same width, less 4 pels at each end, both limits the cut and bounds the drawing.
      Rect room{r.x0 + 4, r.y0, r.x1 - 4, r.y1};
      p.text_in(room, cut_front_to_fit(text, room.width(), true), active ? 0xffffff : 0x303030,
                true, true);
      WinEndPaint(hps);
      return MRVOID;
    }
    case WM_BUTTON1DOWN: {
      POINTL pt = point_from_mp(mp1);
      // Desktop coordinates are taken because the frame moves during tracking, and a point
      // relative to the title bar would move along with it.
      WinMapWindowPoints(hwnd, HWND_DESKTOP, &pt, 1);
      WinSetActiveWindow(HWND_DESKTOP, frame_of(hwnd));
      frame_begin_track(frame_of(hwnd), Move_edge::move, pt);
      return MRFROMLONG(TRUE);
    }
    case WM_BUTTON1DBLCLK:
      // The first press of the double click has already come through WM_BUTTON1DOWN and begun a
      // move.
      sys_command(hwnd, frame_maximized(hwnd) ? SC_RESTORE : SC_MAXIMIZE);
      return MRFROMLONG(TRUE);
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY sysmenu_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_PAINT: {
      HPS hps = WinBeginPaint(hwnd, 0, nullptr);
      Control_painter p(hps, ui_text_size());
      paint_button(p, window_rect(hwnd), [&](const Rect& r) {
        // A short horizontal bar: the classic look of the system-menu button.
        int w = std::max(4, r.width() / 2), x = r.x0 + (r.width() - w) / 2;
        // The bar is 3 pels high, with a one-pel shadow below it and shifted one to the right. In
        // a width of 18, w is 9 and the bar starts 4 pels in.
        int y = r.y0 + r.height() / 2 - 1;
        p.fill({x, y, x + w, y + 3}, kDark);
        p.fill({x + 1, y - 1, x + w + 1, y}, kShadow);
      });
      WinEndPaint(hps);
      return MRVOID;
    }
    case WM_BUTTON1DOWN: sys_command(hwnd, SC_SYSMENU); return MRFROMLONG(TRUE);
    // The first press has already posted SC_SYSMENU, so the frame gets that command ahead of
    // SC_CLOSE.
    case WM_BUTTON1DBLCLK: sys_command(hwnd, SC_CLOSE); return MRFROMLONG(TRUE);
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// One window holds both buttons, each as wide as the title bar is high. Painting and hit testing
// both work from `th` and the frame's flags, so a change to the arrangement has to be made in
// both.
MRESULT EXPENTRY minmax_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  ULONG fl = frame_flags(frame_of(hwnd));
  int th = frame_metrics().title_height;
  bool has_min = (fl & FCF_MINBUTTON) != 0, has_max = (fl & FCF_MAXBUTTON) != 0;
  switch (msg) {
    case WM_PAINT: {
      HPS hps = WinBeginPaint(hwnd, 0, nullptr);
      Control_painter p(hps, ui_text_size());
      Rect r = window_rect(hwnd);
      int x = r.x0;
      if (has_min) {
        paint_button(p, {x, r.y0, x + th, r.y1},
                     [&](const Rect& g) { centred_square(p, g, 4, true, 0, -3); });
        // x advances only past a minimise button that exists, so a lone maximise button starts at
        // the left edge.
        x += th;
      }
      if (has_max) {
        bool maxed = frame_maximized(hwnd);
        paint_button(p, {x, r.y0, x + th, r.y1}, [&](const Rect& g) {
          if (maxed) {
            // The restore glyph is two overlapping outlines: the upper right one first, then the
            // lower left one over it.
            centred_square(p, g, 8, false, 2, 2);
            centred_square(p, g, 8, false, -2, -2);
          } else {
            centred_square(p, g, 11, false);
          }
        });
      }
      WinEndPaint(hps);
      return MRVOID;
    }
    case WM_BUTTON1DOWN: {
      POINTL pt = point_from_mp(mp1);
      // With `th` at 20 and both buttons present, x = 19 minimises and x = 20 maximises or
      // restores. Without a minimise button the whole window belongs to the other one.
      bool on_min = has_min && pt.x < th;
      if (on_min) sys_command(hwnd, SC_MINIMIZE);
      else if (has_max) sys_command(hwnd, frame_maximized(hwnd) ? SC_RESTORE : SC_MAXIMIZE);
      return MRFROMLONG(TRUE);
    }
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace pm
