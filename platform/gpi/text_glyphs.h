// Glyph images: one glyph of an open face rendered by FreeType as an
// anti-aliased coverage mask, or, from a colour font, as premultiplied
// colour pels; a font made of bitmaps at a few sizes (colour emoji) has its
// nearest image scaled to the size asked for.
#pragma once

#include <cstdint>
#include <vector>

#include "gpi/text_fonts.h"

namespace pm::text {

struct Glyph_image {
  int width = 0, rows = 0;  // of the image
  int left = 0, top = 0;    // image's top-left from the pen on the baseline, y up
  bool color = false;
  std::vector<uint8_t> coverage;  // rows top first, 0..255 (not colour)
  std::vector<uint32_t> argb;     // rows top first, premultiplied alpha (colour)
};

// The image of glyph `glyph`; empty (no pels) when the face has no image
// for it, as for a space.
Glyph_image render_glyph(const Sized_face& face, uint32_t glyph, bool color_font);

}  // namespace pm::text
