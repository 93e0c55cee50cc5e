// The compiled script as a C++ source: the byte arrays of the resources and
// the module's table, handed to the platform by pm_module_resources.
#pragma once

#include <string>
#include <vector>

#include "icon_text.h"
#include "script.h"

namespace rc {

// `icons` holds the icon of each of script.pointers, in the same order;
// `source_name` is only named in the heading comment.
std::string emit_cpp(const Script& script, const std::vector<Icon>& icons,
                     const std::string& source_name);

}  // namespace rc
