// The icons of message boxes, drawn with fills and lines: error (a red
// circle with a white cross), warning (a yellow triangle with "!"),
// information (a blue circle with "i") and query (a blue circle with "?").
#pragma once

#include "controls/control_draw.h"

namespace pm {

constexpr Ui_length kMessageIconSize{32};  // at 96 dpi

// Whether the MB_* style asks for an icon.
bool has_message_icon(ULONG style);
// Draws the style's icon with its bottom-left corner at (x, y).
void draw_message_icon(Control_painter& p, int x, int y, ULONG style);

}  // namespace pm
