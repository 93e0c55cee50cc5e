// The icon's PNG files for the desktop's icon theme, 8-bit RGBA, written by
// libpng into memory.
#pragma once

#include <string>

#include "icon_text.h"

namespace rc {

// The icon scaled to size x size with nearest-neighbour sampling (pels stay
// square blocks), transparent where the mask is clear; the PNG file's bytes.
std::string icon_png(const Icon& icon, int size);

}  // namespace rc
