/*
 * Keeps a table of windows with their last pels and a stacking list, and draws the desktop from
 * the two whenever it is asked to. Window calls from the core just change these records. Input
 * runs the other way: queued closures are handed to the sink by wait, at most one per call, and
 * wait also moves the virtual clock. Wall time is epoch_ plus now_, so time passes without real
 * waiting. natives_ and z_ must hold the same handles, since drawing looks up the entries of z_
 * with at(), which throws on a missing one.
 */
#include "drivers/headless/headless_driver.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "core/png.h"
#include "pmdrg.h"
#include "pmwin.h"

namespace pm {

Headless_driver::Headless_driver(int32_t width, int32_t height, int64_t epoch_ms)
    : width_(width), height_(height) {
  // The system clock is read once, here; wall time does not follow it afterwards.
  if (epoch_ms < 0)
    epoch_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
                   .count();
  epoch_ = epoch_ms;
}

Native Headless_driver::create(const Native_params& params) {
  // Handles count up from 1 and are not reused, so a stale one cannot reach a newer window.
  Native n = next_++;
  Native_window& w = natives_[n];
  w.params = params;
  w.rect = params.rect;
  z_.push_back(n);
  return n;
}

void Headless_driver::destroy(Native n) {
  natives_.erase(n);
  std::erase(z_, n);
}

void Headless_driver::place(Native n, const Rect& r) {
  auto it = natives_.find(n);
  if (it == natives_.end()) return;
  it->second.rect = r;
  it->second.pels.resize(r.width(), r.height(), 0);
}

void Headless_driver::show(Native n, bool visible) {
  auto it = natives_.find(n);
  if (it == natives_.end()) return;
  it->second.visible = visible;
  // Showing also restores a minimized window; hiding leaves that flag as it is.
  if (visible) it->second.minimized = false;
}

void Headless_driver::set_title(Native n, const std::string& title) {
  auto it = natives_.find(n);
  if (it != natives_.end()) it->second.params.title = title;
}

void Headless_driver::raise(Native n) {
  // An unknown handle must not get into z_, or the next compose would throw.
  if (!natives_.count(n)) return;
  std::erase(z_, n);
  z_.push_back(n);
}

void Headless_driver::present(Native n, const Surface& s, const std::vector<Rect>& damage) {
  auto it = natives_.find(n);
  if (it == natives_.end()) return;
  Surface& dst = it->second.pels;
  if (dst.width() != s.width() || dst.height() != s.height()) dst.resize(s.width(), s.height(), 0);
  ++present_calls;
  // Grouped by the window layer as for every driver, so that the counters
  // say what a real display is sent.
  for (const Rect& r0 : damage) {
    Rect r = r0.intersect(s.bounds());
    for (int32_t y = r.y0; y < r.y1; ++y)
      std::copy(s.row(y) + r.x0, s.row(y) + r.x1, dst.row(y) + r.x0);
    // The cast widens before the multiplication, so a large area does not overflow 32 bits.
    presented_pels += static_cast<uint64_t>(r.width()) * r.height();
    ++presented_rects;
  }
  // Exclusive-or runs are applied here as a real display applies them,
  // without reading the surface.
  const uint32_t v = s.xor_value();
  // Unlike the damage above, these runs are not clipped, so they must lie inside s, whose size dst
  // has by now.
  for (const Rect& r : s.xor_damage()) {
    for (int32_t y = r.y0; y < r.y1; ++y) {
      uint32_t* p = dst.row(y);
      for (int32_t x = r.x0; x < r.x1; ++x) p[x] ^= v;
    }
    ++presented_xor_runs;
  }
  dst.take_damage();
}

void Headless_driver::schedule(int64_t at_ms, std::function<void(Input_sink&)> event) {
  scheduled_.emplace(at_ms, std::move(event));
}

void Headless_driver::wait(Input_sink& sink, int64_t timeout_ms, std::span<Watched> watched) {
  // What the window layer watches comes before the scripted input, and
  // is only looked at: this display never blocks.
  if (mark_ready_now(watched)) return;
  // Injected events go first; the schedule is looked at once they are used up. With now_ 100 and a
  // timeout of 50, an event at 140 sets the clock to 140 and is delivered, while one at 200 stays
  // and the clock goes to 150 below. A negative timeout jumps to the next event however far off it
  // is.
  if (pending_.empty() && !scheduled_.empty()) {
    auto first = scheduled_.begin();
    if (timeout_ms < 0 || first->first <= now_ + timeout_ms) {
      // An event scheduled for a time already past must not turn the clock back.
      advance_to(std::max(now_, first->first));
      pending_.push_back(std::move(first->second));
      scheduled_.erase(first);
    }
  }
  if (!pending_.empty()) {
    // Taken off the queue before it runs, since the event may inject more input or lead to another
    // wait.
    auto event = std::move(pending_.front());
    pending_.pop_front();
    event(sink);
    return;
  }
  // A look without waiting is not a wait for input that never comes.
  if (timeout_ms == 0) return;
  // A finite wait simply passes, unless a give-up time is set, the schedule is empty and the clock
  // is beyond that time; then it counts as starved, like an endless wait.
  if (timeout_ms >= 0 && !(give_up_at_ >= 0 && scheduled_.empty() && now_ > give_up_at_)) {
    advance_to(now_ + timeout_ms);
    return;
  }
  if (starved_) {
    starved_();
    return;
  }
  std::fprintf(stderr, "headless display: the program waits for input that will never come\n");
  std::abort();
}

// Steps are erased as they are applied, so each counts once. With epoch_ 1000 and a step of 60000
// at 500, advancing from 0 to 800 makes epoch_ 61000 and the wall time 61800. Callers pass no time
// earlier than now_.
void Headless_driver::advance_to(int64_t ms) {
  while (!steps_.empty() && steps_.begin()->first <= ms) {
    epoch_ += steps_.begin()->second;
    steps_.erase(steps_.begin());
  }
  now_ = ms;
}

void Headless_driver::begin_move(Native n, Move_edge edge, int32_t, int32_t) {
  ++moves_begun;
  last_move_edge = edge;
}

// Counts just while a drop is being handed over. Clearing dropping_ makes the first answer final
// and tells the drop event to ignore the value its own call returns.
void Headless_driver::drop_finished(bool taken) {
  if (!dropping_) return;
  dropping_ = false;
  last_drop_taken_ = taken;
  drop_answered_ = true;
}

void Headless_driver::minimize(Native n) {
  auto it = natives_.find(n);
  if (it != natives_.end()) it->second.minimized = true;
}

void Headless_driver::set_maximized(Native n, bool on) {
  auto it = natives_.find(n);
  if (it != natives_.end()) it->second.maximized = on;
}

// The pointer stays valid until that window is destroyed, as map entries do not move.
const Headless_driver::Native_window* Headless_driver::native(Native n) const {
  auto it = natives_.find(n);
  return it == natives_.end() ? nullptr : &it->second;
}

Surface Headless_driver::compose() const {
  // The desktop shows PM's teal background.
  Surface out(width_, height_);
  for (int32_t y = 0; y < height_; ++y) std::fill_n(out.row(y), width_, 0x008080u);
  // Bottom first, so higher windows paint over lower ones.
  for (Native n : z_) {
    const Native_window& w = natives_.at(n);
    if (!w.visible || w.minimized) continue;
    Rect r = w.rect.intersect(out.bounds());
    for (int32_t y = r.y0; y < r.y1; ++y) {
      // Counted from the window's own corner, not the clipped one: with y0 at -10, desktop row 0
      // shows window row 10. Where the pels are smaller than the rectangle, whatever lies below
      // shows through.
      int32_t sy = y - w.rect.y0;
      if (sy >= w.pels.height()) continue;
      for (int32_t x = r.x0; x < r.x1; ++x) {
        int32_t sx = x - w.rect.x0;
        if (sx < w.pels.width()) out.set_pel(x, y, w.pels.pel(sx, sy));
      }
    }
  }
  out.take_damage();
  return out;
}

uint32_t Headless_driver::desktop_pel(int32_t x, int32_t y) const {
  // Walks from the top down and stops at the first window with a pel here, which gives the same
  // result as compose without drawing everything.
  for (auto it = z_.rbegin(); it != z_.rend(); ++it) {
    const Native_window& w = natives_.at(*it);
    if (!w.visible || w.minimized || !w.rect.contains(x, y)) continue;
    int32_t sx = x - w.rect.x0, sy = y - w.rect.y0;
    if (sx < w.pels.width() && sy < w.pels.height()) return w.pels.pel(sx, sy);
  }
  return 0x008080;
}

bool Headless_driver::snapshot(const std::string& png_path) const {
  Surface s = compose();
  return write_png(png_path, s);
}

void Headless_driver::inject_click(int32_t x, int32_t y, int button) {
  // Three separate events, so the core gets a wait between motion, press and release.
  inject([=](Input_sink& s) { s.pointer_motion(x, y); });
  inject([=](Input_sink& s) { s.pointer_button(x, y, button, true); });
  inject([=](Input_sink& s) { s.pointer_button(x, y, button, false); });
}

void Headless_driver::inject_key(uint16_t vkey, uint32_t chr, uint16_t modifiers) {
  inject([=](Input_sink& s) { s.key({true, vkey, chr, modifiers}); });
  inject([=](Input_sink& s) { s.key({false, vkey, chr, modifiers}); });
}

void Headless_driver::inject_close(Native n) {
  inject([=](Input_sink& s) { s.close_request(n); });
}

void Headless_driver::inject_drag_and_drop(int32_t x, int32_t y, std::vector<Drag_entry> entries) {
  inject([this, x, y, entries](Input_sink& s) {
    last_drag_answer_ = s.drag_over(x, y, entries);
    last_drop_taken_ = false;
    drop_answered_ = false;
    if (last_drag_answer_ == DOR_DROP) {
      dropping_ = true;
      bool taken = s.drop(x, y, entries);
      // Still set means that drop_finished was not called during the drop, so the returned value
      // is the answer.
      if (dropping_) last_drop_taken_ = taken;
      dropping_ = false;
    } else {
      s.drag_leave();
    }
    drop_answered_ = true;
  });
}

Headless_driver* headless() {
  // driver() requires a driver to be set, so this is checked first.
  if (!have_driver()) return nullptr;
  return dynamic_cast<Headless_driver*>(&driver());
}

}  // namespace pm
