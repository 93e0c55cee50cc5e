// Dial geometry, in integers only: the centre and hand lengths from the
// client size, hand directions from a table of sines, and the placement of
// the frame around a client rectangle on the desktop.
//
// Directions: a dial position p (0 to 59) points 6p degrees clockwise from
// 12 o'clock, so its direction is (sin 6p, cos 6p). The table holds
// sin(6k) for k = 0..15, a quarter turn; the other quadrants follow by
// symmetry, with cos(6k) = sin(90 - 6k) = tick_cos[15 - k]. Values are in
// units of 1/10000, so an end point is centre + direction * length / 10000,
// which stays within 32 bits for any client size a WM_SIZE can carry.
#include "clock/clock_window.h"

const LONG Clock_window::tick_cos[16] = {0,    1045, 2079, 3090, 4067, 5000, 5878, 6691,
                                         7431, 8090, 8660, 9135, 9511, 9781, 9945, 10000};

void Clock_window::resized(unsigned long cx, unsigned long cy) {
  center_x = cx / 2;
  center_y = cy / 2;
  LONG r = static_cast<LONG>(center_x < center_y ? center_x : center_y);
  second_hand_length = (3 * r) / 4;
  minute_hand_length = (3 * r) / 4;
  hour_hand_length = (3 * r) / 5;
}

void Clock_window::time_coords(int position, long& x, long& y) {
  int q = position / 15;
  int m = position % 15;
  const LONG* t = tick_cos;
  switch (q) {
    case 0:
      x = t[m];
      y = t[15 - m];
      break;
    case 1:
      x = t[15 - m];
      y = -t[m];
      break;
    case 2:
      x = -t[m];
      y = -t[15 - m];
      break;
    default:
      x = -t[15 - m];
      y = t[m];
      break;
  }
}

POINTL Clock_window::hand_end(int position, LONG length) const {
  long x, y;
  time_coords(position, x, y);
  POINTL end;
  end.x = static_cast<LONG>(center_x) + static_cast<LONG>(x) * length / 10000;
  end.y = static_cast<LONG>(center_y) + static_cast<LONG>(y) * length / 10000;
  return end;
}

int Clock_window::hour_position(const tm& local) {
  return 5 * (local.tm_hour % 12) + local.tm_min / 12;
}

// A leap second (23:59:60 under a zone that counts them, such as the
// "right/" ones) has no place of its own on the dial. It stays on :59 for
// one second more, beside the minute hand that still shows :59; :00 would
// show the next minute's second under the old minute and hour.
int Clock_window::second_position(const tm& local) { return local.tm_sec < 60 ? local.tm_sec : 59; }

void Clock_window::get_client_rect(RECTL& rect) {
  SWP swp;
  WinQueryWindowPos(frame, &swp);
  rect.xLeft = swp.x;
  rect.yBottom = swp.y;
  rect.xRight = swp.x + swp.cx;
  rect.yTop = swp.y + swp.cy;
  WinCalcFrameRect(frame, &rect, TRUE);
}

void Clock_window::fit_frame_to_client(RECTL& rect) {
  WinCalcFrameRect(frame, &rect, FALSE);
  WinSetWindowPos(frame, NULLHANDLE, rect.xLeft, rect.yBottom, rect.xRight - rect.xLeft,
                  rect.yTop - rect.yBottom, SWP_SIZE | SWP_MOVE | SWP_SHOW);
}

// The client at (50, 50) at the bitmap's size; when that does not fit on the
// screen, the bitmap scaled down to fit, as any placement that would leave
// the frame out of sight (on_screen.cpp).
//
// On a screen of high resolution (the frame, its text and the menus grown
// with it) the dial grows too, by the whole number nearest to the
// resolution's ratio to 96 dpi (halves down), so that it looks as it does
// on a classic screen, at a whole multiple of the size it was drawn for:
// twice its size, 100 pels from the corner, at 192 dpi. A stored record is
// used as it was stored.
void Clock_window::resize_to_bitmap() {
  if (!bitmap) return;
  LONG dpi = 96;
  DevQueryCaps(hdc, CAPS_HORIZONTAL_FONT_RES, 1, &dpi);
  const long long scale = dpi > 96 ? (dpi + 47) / 96 : 1;
  const long long at = 50 * scale;
  place_on_screen({at, at, at + scale * bitmap_width, at + scale * bitmap_height}, 1, scale);
}
