// The program's icon as the desktop shows it in task bars and window
// switchers: the module's own icon resource, scaled to the sizes desktops
// ask for.
#pragma once

#include <vector>

#include "drivers/driver.h"

namespace pm {

// The sizes put on a native window, smallest first.
inline constexpr int kProgramIconSizes[] = {16, 32, 48, 64};

// The module's first pointer (icon) resource, at each of kProgramIconSizes;
// empty when the program has none or its data is malformed.
std::vector<Icon_image> program_icon_images();

// One icon resource's pels (the layout in resource.h) at size x size, each
// pel taken from the nearest source pel, so that drawn pels stay crisp
// blocks; false when the data is too short for the size it claims.
bool icon_image_from_resource(const unsigned char* data, size_t size, int32_t side,
                              Icon_image& out);

}  // namespace pm
