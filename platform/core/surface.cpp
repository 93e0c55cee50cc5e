#include "surface.h"

#include <algorithm>

namespace pm {

Surface& Surface::operator=(const Surface& o) {
  if (this == &o) return *this;
  hand_back_lent();
  rows_ = o.rows_;
  damage_ = o.damage_;
  xor_ = o.xor_;
  return *this;
}

Surface& Surface::operator=(Surface&& o) {
  if (this == &o) return *this;
  hand_back_lent();
  o.hand_back_lent();
  rows_ = std::move(o.rows_);
  damage_ = std::move(o.damage_);
  xor_ = std::move(o.xor_);
  return *this;
}

void Surface::resize(int32_t w, int32_t h, uint32_t fill) {
  w = std::max(w, 0);
  h = std::max(h, 0);
  if (w == width() && h == height()) return;
  hand_back_lent();
  xor_.clear_unsent();
  settle();
  rows_.resize(w, h, fill);
  damage_.resize(w, h);
}

std::vector<Rect> Surface::take_damage(bool xor_for_display) {
  // A block kept for the buffers of a first picture has served by the time
  // that picture is presented.
  pel_memory_drop_spare();
  if (!xor_.unsent().empty() && (!xor_for_display || damage_.any())) xor_as_tiles();
  return damage_.take();
}

void Surface::xor_as_tiles() {
  for (const Rect& r : xor_.unsent()) damage(r);
  xor_.clear_unsent();
}

void Surface::xor_runs(const std::vector<Rect>& runs, uint32_t value) {
  if (runs.empty()) return;
  // What a display is sent: the runs of one value, as long as they stay few.
  if (!xor_.can_send(runs.size(), value)) xor_as_tiles();
  if (runs.size() > Xor_log::kMaxRuns) {
    for (const Rect& r : runs) damage(r);
  } else {
    xor_.send(runs, value);
  }
  // What the pels still lack.
  if (xor_.cancel(runs, value)) return;
  if (!xor_.can_pend(runs.size(), value)) settle();
  xor_.pend(runs, value);
  if (xor_.pending().size() > Xor_log::kMaxRuns) settle();
}

void Surface::apply_pending() const {
  const uint32_t v = xor_.pending_value();
  // The runs change pels without marking damage (the display has them).
  for (const Rect& r : xor_.pending()) {
    will_write(r);
    damage_.touch(r);
  }
  for (const Rect& r : xor_.pending())
    for (int32_t y = r.y0; y < r.y1; ++y) {
      uint32_t* p = rows_.row(y);
      for (int32_t x = r.x0; x < r.x1; ++x) p[x] ^= v;
    }
  xor_.clear_pending();
}

std::shared_ptr<Lent_pels> Surface::lend(const Rect& area) {
  hand_back_lent();
  lender_.start(this, area.intersect(bounds()), damage_.tiles_wide(),
                (height() + kTile - 1) / kTile);
  return lender_.loan();
}

void Surface::restore_lent() {
  if (!lender_.lent()) return;
  settle();  // pending exclusive-or runs: the parts under them are copied out first
  lender_.restore(rows_, damage_);
}

void Surface::hand_back_lent() {
  if (lender_.lent()) lender_.hand_back(rows_);
}

}  // namespace pm
