/*
 * Keeps two independent lists of runs, unsent and pending, each under a single value that send()
 * or pend() overwrites for the whole list. pending_ops_ divides the flat pending list into
 * operations, so that cancel() can take one out whole.
 */
#include "xor_log.h"

#include <algorithm>

namespace pm {

void Xor_log::reserve_once() {
  if (pending_.capacity() != 0) return;
  // Room for a few long hands from the start, so that ticks allocate
  // nothing as the hand comes round to its longest runs.
  pending_.reserve(1024);
  pending_ops_.reserve(8);
  unsent_.reserve(1024);
}

void Xor_log::send(const std::vector<Rect>& runs, uint32_t value) {
  reserve_once();
  unsent_value_ = value;
  unsent_.insert(unsent_.end(), runs.begin(), runs.end());
}

// The same exclusive-or applied twice changes nothing, whatever came between, so an operation
// anywhere in the list can be dropped.
bool Xor_log::cancel(const std::vector<Rect>& runs, uint32_t value) {
  if (pending_.empty() || pending_value_ != value) return false;
  for (size_t i = pending_ops_.size(); i-- > 0;) {
    const Op op = pending_ops_[i];
    const auto first = pending_.begin() + static_cast<std::ptrdiff_t>(op.first);
    if (op.count != runs.size() || !std::equal(runs.begin(), runs.end(), first)) continue;
    pending_.erase(first, first + static_cast<std::ptrdiff_t>(op.count));
    pending_ops_.erase(pending_ops_.begin() + static_cast<std::ptrdiff_t>(i));
    // Later operations slide down: with starts 0, 3 and 5, erasing the first leaves 0 and 2.
    for (size_t j = i; j < pending_ops_.size(); ++j) pending_ops_[j].first -= op.count;
    return true;
  }
  return false;
}

void Xor_log::pend(const std::vector<Rect>& runs, uint32_t value) {
  reserve_once();
  pending_value_ = value;
  pending_ops_.push_back({pending_.size(), runs.size()});
  pending_.insert(pending_.end(), runs.begin(), runs.end());
}

void Xor_log::clear_pending() {
  pending_.clear();
  pending_ops_.clear();
}

}  // namespace pm
