// A PNG encoder small enough to need no library: 8-bit RGBA, and the image
// data kept in stored (uncompressed) deflate blocks, which every PNG reader
// takes. Icons are a few kilobytes either way.
#pragma once

#include <string>

#include "icon_text.h"

namespace rc {

// The icon scaled to size x size with nearest-neighbour sampling (pels stay
// square blocks), transparent where the mask is clear; the PNG file's bytes.
std::string icon_png(const Icon& icon, int size);

}  // namespace rc
