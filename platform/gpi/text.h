// Text for the platform's own controls (title bars, menus, message boxes),
// in any script: DejaVu Sans first and fontconfig's fallback fonts for the
// characters it lacks, shaped by HarfBuzz, in visual order (FriBidi),
// anti-aliased and blended over the surface; colour emoji in colour.
//
// Map of the text files of platform/gpi/ (start with this one):
//   text.cpp          this interface: layouts and glyphs cached, blending
//   text_layout.cpp   a line: fonts per cluster, bidirectional runs, shaping
//   text_fonts.cpp    the fonts, found through fontconfig, opened per size
//   text_glyphs.cpp   one glyph's image, grey or colour, scaled when a bitmap
//   graphemes.cpp     where the characters a reader sees begin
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
// coordinates; returns the advance. Right-to-left text runs leftwards from
// its right end, which lies at x plus the advance.
int draw(const Draw_target& t, int32_t x, int32_t y, const std::string& utf8, int px_size,
         uint32_t color, bool bold = false);
// Whether the text reads right to left (its first strong character is of a
// right-to-left script, such as Hebrew or Arabic).
bool right_to_left(const std::string& utf8);

// Lets go of the font faces (and FreeType) until a text not laid out
// before, or a glyph not drawn before, is needed; what was laid out and
// rendered stays. Called whenever the program waits.
void release_faces();

}  // namespace pm::text
