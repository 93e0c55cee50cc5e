// Damage regrouped for sending to a display. Each rectangle sent is a
// request, and a request costs the display about as much as some number of
// pels of data; neighbouring rectangles go as one (their bounding box) when
// the unchanged pels that adds cost less than the request it saves. A hand
// across many tile rows then goes as a few boxes along it, not as one small
// rectangle per tile row, nor as its whole bounding box.
#pragma once

#include <cstdint>
#include <vector>

#include "rect.h"

namespace pm {

// What one request costs an X server in pels: measured on Xvfb, a PutImage
// request costs about as much server time as 1 KiB of pels (about 1 us
// each).
constexpr int64_t kRequestPels = 256;

// `damage` as Surface::take_damage gives it (by rising rows); the result
// covers every pel of it, each rectangle inside the bounding box of the
// damage.
std::vector<Rect> fewer_rects(const std::vector<Rect>& damage, int64_t request_pels);

}  // namespace pm
