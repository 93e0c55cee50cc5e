// Palettes (GpiCreatePalette and its companions, in palette.cpp): tables of
// colours that a presentation space's colour indices select from once the
// palette is selected into it.
#pragma once

#include "pmtypes.h"

namespace pm {

// Entry `index` of palette `hpal` as 0x00RRGGBB; false for a bad handle or
// an index beyond the palette.
bool palette_entry(HPAL hpal, ULONG index, ULONG& rgb);

// The most entries one palette takes: far more than any index device has,
// and a bound on what a wrong count can make it allocate.
constexpr ULONG kMaxPaletteEntries = 65536;

}  // namespace pm
