/*
 * Tracks what changes on a surface in tiles of kTile pels and puts off work on the pels where it
 * can. damage() marks tiles and take_damage() turns the marks into rectangles and clears them.
 * Exclusive-or runs are recorded twice: in xor_sent_ for the display, and in pending_ until
 * apply_pending() writes them to the pels. One keeper at a time can have an area's tiles handed to
 * it through save_kept().
 */
#include "surface.h"

#include <algorithm>

namespace pm {

Surface::~Surface() { lose_kept(); }

void Surface::lose_kept() {
  if (!kept_.keeper) return;
  // The keeper is told while the kept area and its tile marks are still in place.
  kept_.keeper->lose(*this);
  stop_keeping();  // whatever the keeper did
}

void Surface::keep_for(Keeper* keeper, const Rect& area) {
  lose_kept();
  kept_.keeper = keeper;
  // The area and the tile marks must be set before keep_again(), which clips to the one and writes
  // the other.
  kept_.area = area.intersect(bounds());
  kept_.tiles.assign(static_cast<size_t>(tw_) * th_, 0);
  keep_again(kept_.area);
}

void Surface::keep_again(const Rect& part) {
  const Rect r = part.intersect(kept_.area);
  if (!kept_.keeper || r.empty()) return;
  // x1 and y1 lie outside the rectangle, so the last tile comes from x1 - 1. If kTile were 16, x
  // from 10 to 32 would give tx0 = 0 and tx1 = 31 / 16 + 1 = 2, leaving tile 2 alone.
  const int32_t tx0 = r.x0 / kTile, tx1 = (r.x1 - 1) / kTile + 1;
  for (int32_t ty = r.y0 / kTile; ty <= (r.y1 - 1) / kTile; ++ty)
    std::fill_n(kept_.tiles.begin() + static_cast<size_t>(ty) * tw_ + tx0, tx1 - tx0, uint8_t{1});
}

void Surface::stop_keeping() {
  kept_.keeper = nullptr;
  kept_.area = {};
  kept_.tiles.clear();
  kept_.tiles.shrink_to_fit();
}

void Surface::save_kept(const Rect& r0) const {
  const Rect r = r0.intersect(kept_.area);
  if (r.empty()) return;
  const int32_t tx0 = r.x0 / kTile, tx1 = (r.x1 - 1) / kTile + 1;
  for (int32_t ty = r.y0 / kTile; ty <= (r.y1 - 1) / kTile; ++ty)
    for (int32_t tx = tx0; tx < tx1; ++tx) {
      uint8_t& t = kept_.tiles[static_cast<size_t>(ty) * tw_ + tx];
      if (!t) continue;
      // Cleared before the call, so a tile is saved once until keep_again() marks it anew, even if
      // save() leads back here.
      t = 0;
      const Rect tile{tx * kTile, ty * kTile, (tx + 1) * kTile, (ty + 1) * kTile};
      kept_.keeper->save(*this, tile.intersect(kept_.area));
    }
}

void Surface::resize(int32_t w, int32_t h, uint32_t fill) {
  w = std::max(w, 0);
  h = std::max(h, 0);
  if (w == w_ && h == h_) return;
  lose_kept();
  xor_sent_.clear();
  // While unfilled_ is set with the same fill and no runs pending, all pels have one known value,
  // so no buffer is needed at the new size either.
  if (w_ == 0 || h_ == 0 || (unfilled_ && fill == fill_ && pending_.empty())) {
    // Nothing to keep, or only the fill: the memory can wait.
    pending_.clear();
    pending_ops_.clear();
    px_ = {};
    unfilled_ = true;
    fill_ = fill;
  } else {
    settle();
    Pels next(static_cast<size_t>(w) * h, fill);
    // Rows are stored top first while y counts from the bottom, so the picture keeps its
    // bottom-left corner. Growing from 100 to 120 rows moves row 0 from buffer row 99 to 119, and
    // the new rows on top keep the fill.
    for (int32_t y = 0; y < std::min(h, h_); ++y)
      std::copy_n(row(y), std::min(w, w_), next.data() + static_cast<size_t>(h - 1 - y) * w);
    px_.swap(next);
  }
  w_ = w;
  h_ = h;
  tw_ = (w + kTile - 1) / kTile;
  th_ = (h + kTile - 1) / kTile;
  tiles_.assign(static_cast<size_t>(tw_) * th_, 0);
  touched_.assign(static_cast<size_t>(tw_) * th_, 0);
  // Zero means no clean mark is set: the tile grid has changed, and touch() does nothing until
  // mark_clean() is called again.
  clean_token_ = 0;
  // An empty span has first = tw_ and last = 0, so the first min and max in damage() set it and
  // take_damage() skips the row.
  span_first_.assign(static_cast<size_t>(th_), tw_);
  span_last_.assign(static_cast<size_t>(th_), 0);
  any_damage_ = false;
  damage_all();
}

// Every write marks damage (or, for exclusive-or runs, is applied in
// apply_pending), so marking touched tiles there sees every change.
void Surface::touch(const Rect& r0) const {
  Rect r = r0.intersect(bounds());
  if (r.empty() || clean_token_ == 0) return;
  const int32_t tx0 = r.x0 / kTile, tx1 = (r.x1 - 1) / kTile + 1;
  for (int32_t ty = r.y0 / kTile; ty <= (r.y1 - 1) / kTile; ++ty)
    std::fill_n(touched_.begin() + static_cast<size_t>(ty) * tw_ + tx0, tx1 - tx0, uint8_t{1});
}

uint64_t Surface::mark_clean() {
  // Shared by all surfaces and raised before use, so no two calls get the same token and none gets
  // 0.
  static uint64_t next_token = 0;
  std::fill(touched_.begin(), touched_.end(), uint8_t{0});
  clean_token_ = ++next_token;
  return clean_token_;
}

void Surface::damage(const Rect& r0) {
  Rect r = r0.intersect(bounds());
  if (r.empty()) return;
  const int32_t tx0 = r.x0 / kTile, tx1 = (r.x1 - 1) / kTile + 1;
  for (int32_t ty = r.y0 / kTile; ty <= (r.y1 - 1) / kTile; ++ty) {
    std::fill_n(tiles_.begin() + static_cast<size_t>(ty) * tw_ + tx0, tx1 - tx0, uint8_t{1});
    if (clean_token_) std::fill_n(touched_.begin() + static_cast<size_t>(ty) * tw_ + tx0, tx1 - tx0, uint8_t{1});
    span_first_[ty] = std::min(span_first_[ty], tx0);
    span_last_[ty] = std::max(span_last_[ty], tx1);
  }
  any_damage_ = true;
}

std::vector<Rect> Surface::take_damage(bool keep_xor) {
  // With keep_xor set and no tiles damaged, the runs stay in xor_sent_ and the returned list is
  // empty. Otherwise they become damaged tiles, so that one list covers everything.
  if (!xor_sent_.empty() && (!keep_xor || any_damage_)) xor_as_tiles();
  std::vector<Rect> out;
  if (!any_damage_) return out;
  for (int32_t ty = 0; ty < th_; ++ty) {
    uint8_t* t = tiles_.data() + static_cast<size_t>(ty) * tw_;
    const int32_t last = span_last_[ty];
    int32_t tx = span_first_[ty];
    span_first_[ty] = tw_;
    span_last_[ty] = 0;
    while (tx < last) {
      if (!t[tx]) {
        ++tx;
        continue;
      }
      int32_t start = tx;
      while (tx < last && t[tx]) t[tx++] = 0;
      // If kTile were 16, tiles 2 and 3 marked in rows 0 and 1 would give {32, 0, 64, 16} and {32,
      // 16, 64, 32}, joined below into {32, 0, 64, 32}.
      Rect r{start * kTile, ty * kTile, tx * kTile, (ty + 1) * kTile};
      r = r.intersect(bounds());
      // Runs that span the same columns as the one below join it.
      if (!out.empty() && out.back().x0 == r.x0 && out.back().x1 == r.x1 &&
          out.back().y1 == r.y0)
        out.back().y1 = r.y1;
      else
        out.push_back(r);
    }
  }
  any_damage_ = false;
  return out;
}

void Surface::xor_as_tiles() {
  for (const Rect& r : xor_sent_) damage(r);
  xor_sent_.clear();
}

void Surface::xor_runs(const std::vector<Rect>& runs, uint32_t value) {
  if (runs.empty()) return;
  if (pending_.capacity() == 0) {
    // Room for a few long hands from the start, so that ticks allocate
    // nothing as the hand comes round to its longest runs.
    pending_.reserve(1024);
    pending_ops_.reserve(8);
    xor_sent_.reserve(1024);
  }
  // What a display is sent: the runs of one value, as long as they stay few.
  if (!xor_sent_.empty() && (xor_sent_value_ != value || xor_sent_.size() + runs.size() > kMaxRuns))
    xor_as_tiles();
  if (runs.size() > kMaxRuns) {
    for (const Rect& r : runs) damage(r);
  } else {
    xor_sent_value_ = value;
    // Recorded even when the operation cancels a pending one below, since the display may already
    // have been sent the first.
    xor_sent_.insert(xor_sent_.end(), runs.begin(), runs.end());
  }

  // What the pels still lack: an operation that repeats a pending one takes
  // it back, since x ^ v ^ v = x.
  if (!pending_.empty() && pending_value_ == value) {
    // Exclusive-ors of one value can be undone in any order, so a match need not be the latest
    // operation.
    for (size_t i = pending_ops_.size(); i-- > 0;) {
      const Op op = pending_ops_[i];
      if (op.count != runs.size() ||
          !std::equal(runs.begin(), runs.end(), pending_.begin() + static_cast<std::ptrdiff_t>(op.first)))
        continue;
      pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(op.first),
                     pending_.begin() + static_cast<std::ptrdiff_t>(op.first + op.count));
      pending_ops_.erase(pending_ops_.begin() + static_cast<std::ptrdiff_t>(i));
      // Later operations move down with their runs: {0, 3}, {3, 2}, {5, 4} without the middle one
      // becomes {0, 3}, {3, 4}.
      for (size_t j = i; j < pending_ops_.size(); ++j) pending_ops_[j].first -= op.count;
      return;
    }
  }
  if (!pending_.empty() && (pending_value_ != value || pending_.size() + runs.size() > kMaxRuns))
    settle();
  pending_value_ = value;
  // The operation starts where pending_ ends now, so it must be recorded before the runs are
  // added.
  pending_ops_.push_back({pending_.size(), runs.size()});
  pending_.insert(pending_.end(), runs.begin(), runs.end());
  if (pending_.size() > kMaxRuns) settle();
}

void Surface::fill_now() const {
  px_.assign(static_cast<size_t>(w_) * h_, fill_);
  unfilled_ = false;
}

void Surface::apply_pending() const {
  const uint32_t v = pending_value_;
  // The runs change pels without marking damage (the display has them).
  for (const Rect& r : pending_) {
    // Announced for all runs before the first pel changes. The runs are not clipped here, so they
    // must already lie within the surface, and px_ must already be filled.
    will_write(r);
    touch(r);
  }
  for (const Rect& r : pending_)
    for (int32_t y = r.y0; y < r.y1; ++y) {
      uint32_t* p = px_.data() + static_cast<size_t>(h_ - 1 - y) * w_;
      for (int32_t x = r.x0; x < r.x1; ++x) p[x] ^= v;
    }
  pending_.clear();
  pending_ops_.clear();
}

}  // namespace pm
