// Text rendered on white for pel-level checks of shaping and order: the
// rendering of a whole line, its ink, and where a piece rendered on its own
// (a reference) shows up in it.
#pragma once

#include <cstdint>
#include <string>

#include "core/surface.h"

namespace pm::test {

constexpr int kTextPx = 20;  // large enough that glyph forms differ by many pels

// `s` drawn in black at kTextPx on a white surface wide enough for it, the
// baseline at y = kTextPx / 2 from the bottom and the pen starting at 8.
Surface render_text(const std::string& s, bool bold = false, int px = kTextPx);

// The smallest rectangle holding every pel that is not white; empty when
// nothing was drawn.
Rect ink(const Surface& s);

// Where the ink of `piece` (a rendering of its own, made the same way)
// fits best into `line` at the same baseline: the x offset of the piece's
// ink in `line`, and in `mismatch` the mean difference per ink pel of the
// best fit (0 for an exact copy, about 100 for unrelated shapes).
int locate(const Surface& line, const Surface& piece, double* mismatch = nullptr);

// Whether any pel is coloured (its red, green and blue differ).
bool has_colour(const Surface& s);

}  // namespace pm::test
