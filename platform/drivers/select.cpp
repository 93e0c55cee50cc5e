// Choosing the display driver: the headless one when VORN_DRIVER=headless
// (tests, scripted runs), otherwise X11 on $DISPLAY.
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "drivers/driver.h"
#include "drivers/headless/headless_script.h"
#ifdef VORN_HAVE_X11
#include "drivers/x11/x11_driver.h"
#endif

namespace pm {

namespace {

std::unique_ptr<Display_driver>& slot() {
  static std::unique_ptr<Display_driver> d;
  return d;
}

std::unique_ptr<Display_driver> choose(std::string& error) {
  const char* which = std::getenv("VORN_DRIVER");
  if (which && std::strcmp(which, "headless") == 0) return make_scripted_headless_driver();
#ifdef VORN_HAVE_X11
  return make_x11_driver(error);
#else
  error = "built without a display driver; set VORN_DRIVER=headless";
  return nullptr;
#endif
}

// A program without a display has nothing to show: it says why and ends,
// as a PM program that cannot connect does.
[[noreturn]] void no_display(const std::string& error) {
  std::fprintf(stderr, "vorn: %s\n", error.c_str());
  std::exit(1);
}

}  // namespace

void open_display() {
  auto& d = slot();
  if (d) return;
  std::string error;
  d = choose(error);
  if (!d) no_display(error);
}

Display_driver& driver() {
  // WinInitialize opens the display (or a test sets its own driver) before
  // anything asks for it.
  assert(slot() && "no display: WinInitialize opens it first");
  return *slot();
}

void set_driver(std::unique_ptr<Display_driver> d) { slot() = std::move(d); }

bool have_driver() { return slot() != nullptr; }

}  // namespace pm
