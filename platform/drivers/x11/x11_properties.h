// The text conversions behind the window names of x11_properties.cpp, free
// of Xlib so that they are tested without a display.
#pragma once

#include <string>

namespace pm {

// Text conversions, without a display: the title as valid UTF-8 (bytes that
// are not UTF-8 taken as Latin-1), and UTF-8 as Latin-1, with '?' for what
// Latin-1 lacks; true when nothing was lacking.
std::string title_as_utf8(const std::string& bytes);
bool latin1_of_utf8(const std::string& utf8, std::string& latin1);

// The Xft.dpi of a resource database's text (the RESOURCE_MANAGER string,
// as xrdb loads it), rounded; 96, the toolkits' default, when it has none
// or an unusable one.
int xft_dpi(const char* resources);

}  // namespace pm
