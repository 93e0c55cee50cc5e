// Pels drawn in exclusive-or (a second hand), kept as rectangles of one value
// instead of applied: the display applies them itself, and a surface changes
// its pels only when something reads or draws over them. A hand drawn again
// where it was cancels out without ever touching the pels, so a clock that
// is left alone walks no cold memory at all between its full repaints.
//
// Two lists: what the display has not been sent yet, and what the pels
// still lack. Each keeps operations of one value only.
#pragma once

#include <cstdint>
#include <vector>

#include "rect.h"

namespace pm {

class Xor_log {
 public:
  // Runs kept before they go as tiles or get applied: enough for a few
  // long hands, few enough that applying them is never a burden.
  static constexpr size_t kMaxRuns = 8192;

  // For the display. False when `n` runs of `value` cannot join those not
  // yet sent (another value, too many): the caller sends those as tiles.
  bool can_send(size_t n, uint32_t value) const {
    return unsent_.empty() || (unsent_value_ == value && unsent_.size() + n <= kMaxRuns);
  }
  void send(const std::vector<Rect>& runs, uint32_t value);
  const std::vector<Rect>& unsent() const { return unsent_; }
  uint32_t unsent_value() const { return unsent_value_; }
  void clear_unsent() { unsent_.clear(); }

  // For the pels. An operation that repeats one still pending with the
  // same value takes it back, since x ^ v ^ v = x: true when it did.
  bool cancel(const std::vector<Rect>& runs, uint32_t value);
  // False when `n` runs of `value` cannot join those pending: the caller
  // applies those first.
  bool can_pend(size_t n, uint32_t value) const {
    return pending_.empty() || (pending_value_ == value && pending_.size() + n <= kMaxRuns);
  }
  void pend(const std::vector<Rect>& runs, uint32_t value);
  const std::vector<Rect>& pending() const { return pending_; }
  uint32_t pending_value() const { return pending_value_; }
  void clear_pending();

 private:
  void reserve_once();

  // Not yet applied: operations of one value, each a range of runs.
  struct Op {
    size_t first, count;
  };
  std::vector<Rect> pending_;
  std::vector<Op> pending_ops_;
  uint32_t pending_value_ = 0;
  // Not yet presented, in the order drawn.
  std::vector<Rect> unsent_;
  uint32_t unsent_value_ = 0;
};

}  // namespace pm
