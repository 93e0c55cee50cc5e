// Drag information for what a display's drag source offers: the window layer
// turns the entries a driver hands it into a DRAGINFO with this before
// sending DM_DRAGOVER and DM_DROP.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/drag_entry.h"
#include "pmdrg.h"

namespace pm {

// The longest text a non-file item carries as its source name.
constexpr size_t max_item_text = CCHMAXPATH - 1;

// One DRAGITEM per entry, with hwndSource = `source` and the drop point
// (x, y) clamped to 16 bits. A file item has its directory with a trailing
// '/' as container name, its file name as source and target name, rendering
// "<DRM_OS2FILE,DRF_UNKNOWN>" and type "Bitmap" when the name ends in .bmp
// or the file starts with "BM", else "Unknown". Anything else, and a file
// path that holds a NUL byte, is an "Unknown" item whose source name is the
// text cut to max_item_text bytes.
//
// Returns NULL for an empty list (or more than 65535 entries), so a driver
// refuses such a drag before any window sees it. Free with DrgFreeDraginfo,
// which also deletes the item names.
PDRAGINFO make_draginfo(const std::vector<Drag_entry>& entries, HWND source, int32_t x, int32_t y);

// Whether a file begins with "BM"; reads at most two bytes of a regular file,
// and anything that cannot be opened or read is not one.
bool starts_with_bm(const std::string& path);

}  // namespace pm
