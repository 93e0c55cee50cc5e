// String handles inside the drag layer: the table behind DrgAddStrHandle,
// for the parts of the layer that read names without copying them out.
#pragma once

#include <cstddef>
#include <string>

#include "pmtypes.h"

namespace pm {

// The string a live handle stands for, or nullptr for 0, a deleted or a
// never-issued handle. Valid until the handle is deleted.
const std::string* find_string_handle(HSTR hstr);

// How many handles are live: lets tests see that a freed drag released its
// names.
size_t live_string_handle_count();

}  // namespace pm
