// Character properties of Unicode's data that the text code needs and the
// shaping libraries do not answer: which characters are never drawn, which
// are emoji by default, which are pictographs (for grapheme clusters).
#pragma once

#include <cstdint>
#include <initializer_list>

namespace pm::text {

struct Code_range {
  uint32_t lo, hi;  // inclusive
};

bool in_ranges(uint32_t cp, std::initializer_list<Code_range> ranges);

// Default_Ignorable_Code_Point: joiners, direction marks, variation
// selectors, tags; they need no font, and HarfBuzz hides them.
bool default_ignorable(uint32_t cp);
// Emoji_Presentation: shown as emoji unless a text variation selector follows.
bool emoji_presentation(uint32_t cp);
// Extended_Pictographic, a little wider than the exact list.
bool extended_pictographic(uint32_t cp);

}  // namespace pm::text
