// Which monitor a window belongs to, for the window layer (maximising) and
// the drivers (knowing a maximised place again): the one that shows most
// of it, else the one nearest to it.
#pragma once

#include <vector>

#include "core/rect.h"

namespace pm {

// `fallback` when there are no monitors.
Rect monitor_holding(const std::vector<Rect>& monitors, const Rect& r, const Rect& fallback);

}  // namespace pm
