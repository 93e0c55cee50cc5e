// Filtered resizing of device pels (pixman), for stretched bitmap draws.
#pragma once

#include <cstddef>
#include <vector>

#include "core/rect.h"
#include "gpi/dib_decode.h"

namespace pm {

// Scales the part `src` of `img` (inside it, not empty) to dst_w x dst_h
// pels, independently in each direction, and returns the pels of `part`
// (a rectangle inside 0, 0, dst_w, dst_h) of that result, rows bottom first.
// Enlarging interpolates between pels; shrinking averages the pels each
// target pel covers, so a small dial stays smooth.
std::vector<uint32_t> scale_image(const Image& img, const Rect& src, int32_t dst_w, int32_t dst_h,
                                  const Rect& part);
// The same pels written in place: row r of `part` (bottom first) at
// first_row + r * stride, where the stride may be negative (a surface keeps
// its rows top down). Every pel of the part is written.
void scale_into(const Image& img, const Rect& src, int32_t dst_w, int32_t dst_h, const Rect& part,
                uint32_t* first_row, ptrdiff_t stride);
// Who works out the filter's sums: here, four channels at a time where the
// processor can (the default) or one at a time, or pixman's compositor; all
// give the same pels, for the tests that compare them. Returns the one before.
enum class Scaler { vector, plain, pixman };
Scaler set_scaler(Scaler s);

}  // namespace pm
