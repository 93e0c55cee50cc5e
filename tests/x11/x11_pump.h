// Running an X11 driver in a test until something holds.
#pragma once

#include <chrono>
#include <functional>

#include "drivers/driver.h"

namespace vorn_test {

// Lets the driver run until `done` holds; false if it never does (the bound
// is there only so that a broken driver fails instead of hanging).
inline bool pump_driver_until(pm::Display_driver& driver, pm::Input_sink& sink,
                              const std::function<bool()>& done, int limit_ms = 5000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    driver.wait(sink, 20, {});
  }
  return true;
}

}  // namespace vorn_test
