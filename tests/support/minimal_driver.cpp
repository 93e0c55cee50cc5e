/*
 * Keeps native windows as records in a map and copies presented pels into them, so tests can read
 * back what a display would show. Calls naming an unknown window do nothing, and reading a pel
 * from one gives 0.
 */
#include "minimal_driver.h"

namespace test {

pm::Native Minimal_driver::create(const pm::Native_params& params) {
  pm::Native n = next_++;
  natives_[n] = {params.kind, params.rect, false, {}, 0, 0};
  return n;
}

void Minimal_driver::place(pm::Native n, const pm::Rect& r) {
  if (auto it = natives_.find(n); it != natives_.end()) it->second.rect = r;
}

void Minimal_driver::show(pm::Native n, bool visible) {
  if (auto it = natives_.find(n); it != natives_.end()) it->second.visible = visible;
}

void Minimal_driver::present(pm::Native n, const pm::Surface& s,
                             const std::vector<pm::Rect>& damage) {
  auto it = natives_.find(n);
  if (it == natives_.end()) return;
  Native_window& w = it->second;
  // Rows are laid out by width, so a new size discards the old pels; whatever the damage leaves
  // out stays 0.
  if (w.width != s.width() || w.height != s.height()) {
    w.width = s.width();
    w.height = s.height();
    w.pels.assign(static_cast<size_t>(w.width) * w.height, 0);
  }
  for (const pm::Rect& r0 : damage) {
    pm::Rect r = r0.intersect(s.bounds());
    for (int32_t y = r.y0; y < r.y1; ++y)
      for (int32_t x = r.x0; x < r.x1; ++x)
        w.pels[static_cast<size_t>(y) * w.width + x] = s.row(y)[x];
  }
  // Must follow the copy, which would otherwise overwrite the inverted pels.
  for (const pm::Rect& r : s.xor_damage())
    for (int32_t y = r.y0; y < r.y1; ++y)
      for (int32_t x = r.x0; x < r.x1; ++x)
        w.pels[static_cast<size_t>(y) * w.width + x] ^= s.xor_value();
}

void Minimal_driver::wait(pm::Input_sink&, int64_t timeout_ms, std::span<pm::Watched> watched) {
  // Returns at once when something is ready, leaving the clock where it was.
  if (pm::mark_ready_now(watched)) return;
  if (timeout_ms > 0) now_ += timeout_ms;
}

uint32_t Minimal_driver::pel(pm::Native n, int32_t x, int32_t y) const {
  auto it = natives_.find(n);
  if (it == natives_.end() || x < 0 || y < 0 || x >= it->second.width || y >= it->second.height)
    return 0;
  // Drops the top byte, leaving only the colour.
  return it->second.pels[static_cast<size_t>(y) * it->second.width + x] & 0xffffff;
}

}  // namespace test
