// PNG snapshots of surfaces (and of rectangles of them), top row first.
#pragma once

#include <string>

#include "core/surface.h"

namespace pm {

// Writes `r` of `s` as 8-bit RGBA, fully opaque. False when the file cannot
// be written, with the reason in `why` when it is given.
bool write_png(const std::string& path, const Surface& s, const Rect& r,
               std::string* why = nullptr);
inline bool write_png(const std::string& path, const Surface& s) {
  return write_png(path, s, s.bounds());
}
// Reads a PNG into a surface (for tests that compare with reference images).
bool read_png(const std::string& path, Surface& out);

}  // namespace pm
