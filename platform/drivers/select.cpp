// Choosing the display driver: the headless one when VORN_DRIVER=headless
// (tests, scripted runs), otherwise X11 on $DISPLAY.
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

std::unique_ptr<Display_driver> choose() {
  const char* which = std::getenv("VORN_DRIVER");
  if (which && std::strcmp(which, "headless") == 0) return make_scripted_headless_driver();
#ifdef VORN_HAVE_X11
  std::string error;
  if (auto d = make_x11_driver(error)) return d;
  std::fprintf(stderr, "vorn: %s\n", error.c_str());
  std::exit(1);
#else
  std::fprintf(stderr, "vorn: built without a display driver; set VORN_DRIVER=headless\n");
  std::exit(1);
#endif
}

}  // namespace

Display_driver& driver() {
  auto& d = slot();
  if (!d) d = choose();
  return *d;
}

void set_driver(std::unique_ptr<Display_driver> d) { slot() = std::move(d); }

bool have_driver() { return slot() != nullptr; }

}  // namespace pm
