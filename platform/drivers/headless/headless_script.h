// A headless driver that plays a script of user actions, for running the
// whole program without a screen (end-to-end tests, screenshots).
//
// VORN_HEADLESS_SCRIPT holds commands separated by ';' or newlines, each
// played when the virtual clock reaches it:
//   wait MS             let MS milliseconds pass
//   move X Y            the pointer goes to (X, Y), desktop coordinates
//   click X Y [B]       press and release button B (default 1) at (X, Y)
//   key NAME            Return, Escape, space, Down, Up, F10, shift+F10, menu, alt+F4
//   close               the desktop asks the first frame to close
//   signal NAME         the process is sent TERM, HUP or INT, as by kill(1)
//   drop X Y PATH...    drag these files to (X, Y) and drop them
//   snapshot FILE       write the desktop as a PNG
// VORN_HEADLESS_SIZE is WIDTHxHEIGHT (default 1920x1080) and
// VORN_HEADLESS_TIME the wall-clock start in seconds since the epoch
// (default: now). When the script is over and the program would wait for
// ever, the process ends with status 3 and says so.
#pragma once

#include <memory>
#include <string>

#include "drivers/driver.h"

namespace pm {

std::unique_ptr<Display_driver> make_scripted_headless_driver();
// Parses `script` into scheduled events on `d`; false (with a message in
// `error`) for a command it does not know.
class Headless_driver;
bool load_headless_script(Headless_driver& d, const std::string& script, std::string& error);

}  // namespace pm
