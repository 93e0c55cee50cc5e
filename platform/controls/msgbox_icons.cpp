/*
 * Turns the icon bits of a message box style into a picture made of row fills and thick lines. The
 * box asks has_message_icon at layout, to reserve the space, and again at painting, before it
 * calls draw_message_icon. Each picture is painted back to front: a dark shape, a smaller coloured
 * one that leaves a dark rim, then the mark. Nothing is kept between calls, and y grows upwards.
 */
#include "controls/msgbox_icons.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace pm {

namespace {

constexpr ULONG kIconBits = 0x00f0;
constexpr uint32_t kRed = 0xd02020, kYellow = 0xf0c020, kBlue = 0x2060c0;

// A disc of radius r (pels) centred between pels, filled row by row.
void disc(Control_painter& p, int cx, int cy, int r, uint32_t color) {
  for (int row = -r; row < r; ++row) {
    // Measured at the middle of the row, so the two halves match: with r = 16 the lowest and
    // highest rows both get half = 4, the middle ones 16.
    double dy = row + 0.5;
    int half = static_cast<int>(std::lround(std::sqrt(std::max(0.0, r * r - dy * dy))));
    p.fill({cx - half, cy + row, cx + half, cy + row + 1}, color);
  }
}

// A triangle standing on its base, apex at the top; `inset` pels smaller
// on every side than the full one.
void triangle(Control_painter& p, int x, int y, int size, int inset, uint32_t color) {
  // The top drops by twice the inset, so that a rim also shows along the slopes: size 32 and inset
  // 2 give rows y + 2 to y + 27.
  int base = y + inset, top = y + size - 2 * inset;
  for (int row = base; row < top; ++row) {
    int half = (size / 2 - inset) * (top - row) / std::max(1, top - base);
    int cx = x + size / 2;
    // Near the apex half rounds down to 0; the extra pel keeps that row from being empty.
    p.fill({cx - half, row, cx + half + (half > 0 ? 0 : 1), row + 1}, color);
  }
}

// The marks are drawn for 96 dpi; u() scales a length to the resolution.
int u(int pels) { return ui_px(pels); }

void cross(Control_painter& p, int cx, int cy) {
  // The centre lies between pels, so at 96 dpi cx - 7 to cx + 6 puts 7 pels on either side.
  p.line({cx - u(7), cy - u(7)}, {cx + u(6), cy + u(6)}, kLight, u(3));
  p.line({cx - u(7), cy + u(6)}, {cx + u(6), cy - u(7)}, kLight, u(3));
}

void exclamation(Control_painter& p, int cx, int y) {
  // Measured up from the icon's bottom edge, unlike the other marks, which are placed from its
  // centre.
  p.fill({cx - u(2), y + u(11), cx + u(2), y + u(23)}, kDark);
  p.fill({cx - u(2), y + u(4), cx + u(2), y + u(8)}, kDark);
}

void letter_i(Control_painter& p, int cx, int cy) {
  p.fill({cx - u(2), cy + u(6), cx + u(2), cy + u(10)}, kLight);
  p.fill({cx - u(2), cy - u(9), cx + u(2), cy + u(4)}, kLight);
  p.fill({cx - u(4), cy - u(9), cx + u(4), cy - u(7)}, kLight);
}

void question(Control_painter& p, int cx, int cy) {
  // clang-format off
  const POINTL hook[] = {{cx - u(6), cy + u(5)}, {cx - u(4), cy + u(9)}, {cx, cy + u(10)},
                         {cx + u(4), cy + u(9)}, {cx + u(6), cy + u(5)}, {cx + u(4), cy + u(2)},
                         {cx, cy},               {cx, cy - u(3)}};
  // clang-format on
  for (size_t i = 0; i + 1 < std::size(hook); ++i) p.line(hook[i], hook[i + 1], kLight, u(3));
  p.fill({cx - u(2), cy - u(10), cx + u(2), cy - u(6)}, kLight);
}

}  // namespace

// Must accept the same styles as the switch in draw_message_icon, or space is reserved for an icon
// that is not drawn.
bool has_message_icon(ULONG style) {
  ULONG icon = style & kIconBits;
  return icon == MB_ICONHAND || icon == MB_ICONEXCLAMATION || icon == MB_ICONASTERISK ||
         icon == MB_ICONQUESTION;
}

void draw_message_icon(Control_painter& p, int x, int y, ULONG style) {
  const int s = kMessageIconSize, cx = x + s / 2, cy = y + s / 2;
  switch (style & kIconBits) {
    case MB_ICONHAND:
      disc(p, cx, cy, s / 2, kDark);
      // One scaled pel less in radius leaves the dark disc showing as an outline.
      disc(p, cx, cy, s / 2 - u(1), kRed);
      cross(p, cx, cy);
      break;
    case MB_ICONEXCLAMATION:
      triangle(p, x, y, s, 0, kDark);
      triangle(p, x, y, s, u(2), kYellow);
      exclamation(p, cx, y);
      break;
    case MB_ICONASTERISK:
      disc(p, cx, cy, s / 2, kDark);
      disc(p, cx, cy, s / 2 - u(1), kBlue);
      letter_i(p, cx, cy);
      break;
    case MB_ICONQUESTION:
      disc(p, cx, cy, s / 2, kDark);
      disc(p, cx, cy, s / 2 - u(1), kBlue);
      question(p, cx, cy);
      break;
  }
}

}  // namespace pm
