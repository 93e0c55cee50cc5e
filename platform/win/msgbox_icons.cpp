/*
 * Draws the message-box icons from filled rows and thick lines instead of bitmaps. The style's
 * icon bits choose a background shape, painted dark and then again slightly smaller in colour so
 * that a dark rim remains, and a light or dark sign goes on top. Coordinates grow upwards, and
 * has_message_icon must accept the same styles that draw_message_icon has cases for.
 */
#include "win/msgbox_icons.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace pm {

namespace {

constexpr ULONG kIconBits = 0x00f0;
constexpr uint32_t kRed = 0xd02020, kYellow = 0xf0c020, kBlue = 0x2060c0;

// A disc of radius r (pels) centred between pels, filled row by row.
void disc(Control_painter& p, int cx, int cy, int r, uint32_t color) {
  // Each row is measured at its middle, which makes the halves mirror each other. With r = 4, row
  // -4 has dy = -3.5 and half = 2, so 4 pels; row 0 has half = 4, so 8 pels.
  for (int row = -r; row < r; ++row) {
    double dy = row + 0.5;
    int half = static_cast<int>(std::lround(std::sqrt(std::max(0.0, r * r - dy * dy))));
    p.fill({cx - half, cy + row, cx + half, cy + row + 1}, color);
  }
}

// A triangle standing on its base, apex at the top; `inset` pels smaller
// on every side than the full one.
void triangle(Control_painter& p, int x, int y, int size, int inset, uint32_t color) {
  int base = y + inset, top = y + size - 2 * inset;
  for (int row = base; row < top; ++row) {
    int half = (size / 2 - inset) * (top - row) / std::max(1, top - base);
    int cx = x + size / 2;
    // Near the apex `half` rounds down to 0; the extra pel keeps the tip from vanishing.
    p.fill({cx - half, row, cx + half + (half > 0 ? 0 : 1), row + 1}, color);
  }
}

// The 14 pels from cx - 7 to cx + 6 lie evenly about a centre between pels, hence the uneven
// offsets.
void cross(Control_painter& p, int cx, int cy) {
  p.line({cx - 7, cy - 7}, {cx + 6, cy + 6}, kLight, 3);
  p.line({cx - 7, cy + 6}, {cx + 6, cy - 7}, kLight, 3);
}

// Measured from the icon's bottom edge, not its centre. In a 32-pel triangle inset by 2, the bar's
// top row y + 22 has half = 3, just wider than the bar's 2.
void exclamation(Control_painter& p, int cx, int y) {
  p.fill({cx - 2, y + 11, cx + 2, y + 23}, kDark);
  p.fill({cx - 2, y + 4, cx + 2, y + 8}, kDark);
}

void letter_i(Control_painter& p, int cx, int cy) {
  p.fill({cx - 2, cy + 6, cx + 2, cy + 10}, kLight);
  p.fill({cx - 2, cy - 9, cx + 2, cy + 4}, kLight);
  p.fill({cx - 4, cy - 9, cx + 4, cy - 7}, kLight);
}

void question(Control_painter& p, int cx, int cy) {
  const POINTL hook[] = {{cx - 6, cy + 5}, {cx - 4, cy + 9}, {cx, cy + 10}, {cx + 4, cy + 9},
                         {cx + 6, cy + 5}, {cx + 4, cy + 2}, {cx, cy},      {cx, cy - 3}};
  // Eight points make seven joined strokes, from the hook's left end over the top and down to the
  // stem.
  for (size_t i = 0; i + 1 < std::size(hook); ++i) p.line(hook[i], hook[i + 1], kLight, 3);
  p.fill({cx - 2, cy - 10, cx + 2, cy - 6}, kLight);
}

}  // namespace

bool has_message_icon(ULONG style) {
  ULONG icon = style & kIconBits;
  return icon == MB_ICONHAND || icon == MB_ICONEXCLAMATION || icon == MB_ICONASTERISK ||
         icon == MB_ICONQUESTION;
}

// (x, y) is the lower left corner. A style without a known icon draws nothing.
void draw_message_icon(Control_painter& p, int x, int y, ULONG style) {
  const int s = kMessageIconSize, cx = x + s / 2, cy = y + s / 2;
  switch (style & kIconBits) {
    case MB_ICONHAND:
      disc(p, cx, cy, s / 2, kDark);
      disc(p, cx, cy, s / 2 - 1, kRed);
      cross(p, cx, cy);
      break;
    case MB_ICONEXCLAMATION:
      triangle(p, x, y, s, 0, kDark);
      triangle(p, x, y, s, 2, kYellow);
      exclamation(p, cx, y);
      break;
    case MB_ICONASTERISK:
      disc(p, cx, cy, s / 2, kDark);
      disc(p, cx, cy, s / 2 - 1, kBlue);
      letter_i(p, cx, cy);
      break;
    case MB_ICONQUESTION:
      disc(p, cx, cy, s / 2, kDark);
      disc(p, cx, cy, s / 2 - 1, kBlue);
      question(p, cx, cy);
      break;
  }
}

}  // namespace pm
