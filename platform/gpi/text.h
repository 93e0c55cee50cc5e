// Text for the platform's own controls (title bars, menus, message boxes):
// DejaVu Sans found through fontconfig, rendered with FreeType, anti-aliased
// and blended over the surface. Fonts are loaded at first use.
#pragma once

#include <string>

#include "core/draw_target.h"

namespace pm::text {

struct Metrics {
  int ascent = 0;   // pels above the baseline
  int descent = 0;  // pels below it
  int height() const { return ascent + descent; }
};

Metrics metrics(int px_size, bool bold = false);
// Width in pels of UTF-8 text.
int width(const std::string& utf8, int px_size, bool bold = false);
// Draws UTF-8 text with the left end of its baseline at (x, y), window
// coordinates; returns the advance.
int draw(const Draw_target& t, int32_t x, int32_t y, const std::string& utf8, int px_size,
         uint32_t color, bool bold = false);

// Lets go of the font faces (and FreeType) until a glyph not drawn before
// is needed; what was rendered stays. Called whenever the program waits.
void release_faces();

}  // namespace pm::text
