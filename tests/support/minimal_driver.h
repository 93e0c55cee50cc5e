// A display driver that overrides only what a driver must do, so that every
// other operation runs the interface's defaults: one monitor, 96 dpi, no
// window manager, no titles, grabs, moves or drag sources. It keeps each
// native window's place and visibility and the pels presented to it, and
// waiting only looks at what it is given to watch and lets its clock run.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "drivers/driver.h"

namespace test {

class Minimal_driver : public pm::Display_driver {
 public:
  Minimal_driver(int32_t width, int32_t height, int64_t epoch_ms)
      : width_(width), height_(height), epoch_(epoch_ms) {}

  pm::Rect desktop() override { return {0, 0, width_, height_}; }
  pm::Native create(const pm::Native_params& params) override;
  void destroy(pm::Native n) override { natives_.erase(n); }
  void place(pm::Native n, const pm::Rect& r) override;
  void show(pm::Native n, bool visible) override;
  void present(pm::Native n, const pm::Surface& s, const std::vector<pm::Rect>& damage) override;
  void wait(pm::Input_sink& sink, int64_t timeout_ms, std::span<pm::Watched> watched) override;
  int64_t monotonic_ms() override { return now_; }
  int64_t realtime_ms() override { return epoch_ + now_; }

  struct Native_window {
    pm::Native_kind kind = pm::Native_kind::frame;
    pm::Rect rect;
    bool visible = false;
    std::vector<uint32_t> pels;  // as presented, bottom row first
    int32_t width = 0, height = 0;
  };
  const std::map<pm::Native, Native_window>& natives() const { return natives_; }
  // The presented pel at (x, y) of a native window, in its own coordinates.
  uint32_t pel(pm::Native n, int32_t x, int32_t y) const;

 private:
  int32_t width_, height_;
  int64_t epoch_;
  int64_t now_ = 0;
  pm::Native next_ = 1;
  std::map<pm::Native, Native_window> natives_;
};

}  // namespace test
