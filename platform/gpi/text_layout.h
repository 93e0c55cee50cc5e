// Laying a line of text out: each character given a font (fallback per
// cluster), the line split into runs of one font, script and direction,
// each run shaped by HarfBuzz (Arabic joined, marks placed, Indic
// clusters reordered), and the runs put in visual order by the Unicode
// bidirectional algorithm (FriBidi), the line's direction being that of
// its first strong character, left to right when it has none.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gpi/text_fonts.h"

namespace pm::text {

// A glyph at its place: pels from the left end of the line's baseline, y up.
struct Placed_glyph {
  int face = kNoFace;
  uint32_t glyph = 0;
  int x = 0, y = 0;
};

struct Line_layout {
  std::vector<Placed_glyph> glyphs;  // left to right
  int advance = 0;                   // pels
};

// The layout of UTF-8 text at `px` pels; empty when there is no font. A
// byte that starts no well-formed sequence is laid out as U+FFFD.
Line_layout lay_out_line(Text_fonts& fonts, const std::string& utf8, int px, bool bold);

// Whether the text reads right to left: its first strong character is
// Hebrew, Arabic or of another right-to-left script.
bool reads_right_to_left(const std::string& utf8);

}  // namespace pm::text
