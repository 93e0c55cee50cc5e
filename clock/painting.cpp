// Painting the face. A full repaint draws the stretched dial (or white when
// there is none), the hour and minute hands over it and the second hand in
// exclusive-or mix; the per-second update only draws the previous second
// hand again, which erases it exactly, and the new one. The background and
// black hands are redrawn when the minute or the hour changes and after
// every WM_PAINT.
#include "clock/clock_window.h"

time_t (*Clock_window::read_clock)(time_t*) = time;

void Clock_window::paint(int full) {
  time_t now = read_clock(nullptr);
  tm* local = localtime(&now);

  // The hour counts too: a step of the wall clock by whole hours (a time
  // zone change, a clock kept in local time set right) keeps the minute.
  if (!full && (local->tm_min != last_minute || local->tm_hour != last_hour || last_second == -1))
    full = 1;

  if (!full) {
    if (show_seconds) draw_second_hand(last_second);
  } else {
    RECTL rect;
    WinQueryWindowRect(client, &rect);
    if (bitmap) WinDrawBitmap(hps, bitmap, NULL, (PPOINTL)&rect, 0, 0, DBM_STRETCH);
    else WinFillRect(hps, &rect, CLR_WHITE);
  }

  if (center_x) draw_hands(full, local);

  last_second = second_position(*local);
  last_minute = local->tm_min;
  last_hour = local->tm_hour;
}

void Clock_window::draw_hands(int full, tm* local) {
  POINTL centre;
  centre.x = static_cast<LONG>(center_x);
  centre.y = static_cast<LONG>(center_y);

  GpiSetMix(hps, FM_OVERPAINT);
  GpiSetColor(hps, CLR_BLACK);
  GpiSetLineWidth(hps, LINEWIDTH_THICK);

  if (full) {
    POINTL end = hand_end(hour_position(*local), hour_hand_length);
    GpiMove(hps, &centre);
    GpiLine(hps, &end);

    last_minute = local->tm_min;
    end = hand_end(local->tm_min, minute_hand_length);
    GpiMove(hps, &centre);
    GpiLine(hps, &end);
  }

  if (show_seconds) draw_second_hand(second_position(*local));
}

void Clock_window::draw_second_hand(int position) {
  GpiSetMix(hps, FM_XOR);
  GpiSetColor(hps, CLR_WHITE);
  GpiSetLineWidth(hps, LINEWIDTH_NORMAL);

  POINTL centre;
  centre.x = static_cast<LONG>(center_x);
  centre.y = static_cast<LONG>(center_y);
  POINTL end = hand_end(position, second_hand_length);
  GpiMove(hps, &centre);
  GpiLine(hps, &end);
}
