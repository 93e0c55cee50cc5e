// Changing the size of a test server's screen under a running client, as
// `xrandr --output ... --mode` does: a mode of the new size on the server's
// one output, then the screen. Xvfb keeps the change while the connection
// that made it stays open (it drops a mode whose maker has gone), and can
// only shrink below the size it was started with.
#pragma once

#include <string>

#include <X11/Xlib.h>

namespace vorn_test {

// False, with the reason, when the server refuses.
bool set_screen_size(Display* dpy, int width, int height, std::string& why);

}  // namespace vorn_test
