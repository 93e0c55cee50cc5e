// Device bitmaps (GpiCreateBitmap, WinDrawBitmap; in bitmap.cpp): decoded
// once into device pels and kept under a handle. The inner calls here serve
// tools and tests that need the pels themselves.
#pragma once

#include <cstdint>

#include "gpi/dib_decode.h"
#include "pmtypes.h"

namespace pm {

// The pels of bitmap `hbm`; null for a bad handle. Valid until it is deleted
// or drawn again (a large one drawn whole lets the window hold its pels).
const Image* bitmap_pixels(HBITMAP hbm);
// Whether a window's surface holds the pels of bitmap `hbm` in its stead.
bool bitmap_held_by_surface(HBITMAP hbm);

// How many times a stretched draw has filtered a bitmap to a new size since
// the program started: a repaint at an unchanged size reuses the last one.
uint64_t bitmap_scale_count();

}  // namespace pm
