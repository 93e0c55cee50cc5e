// The binary forms of resources, as the platform's resource loader reads
// them (little-endian; see platform/win/resource.h): menu templates and
// pointer data with rows from the bottom up.
#pragma once

#include <cstdint>
#include <vector>

#include "icon_text.h"
#include "script.h"

namespace rc {

std::vector<uint8_t> menu_template(const Menu& menu);
std::vector<uint8_t> pointer_data(const Icon& icon);

}  // namespace rc
