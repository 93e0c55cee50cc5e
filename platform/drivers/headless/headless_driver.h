// The headless display: an in-memory desktop for tests and for running the
// program without a screen. It keeps the last presented pels of each native
// window, composes the desktop from them on request, takes injected input,
// and runs a virtual clock: waiting advances it at once, so a test can run
// a simulated day in moments.
//
// A whole program can be driven by a script in VORN_HEADLESS_SCRIPT (its
// commands are listed in headless_script.h); tests in-process use the
// inject_* calls.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>

#include "drivers/driver.h"

namespace pm {

class Headless_driver : public Display_driver {
 public:
  Headless_driver(int32_t width = 1920, int32_t height = 1080, int64_t epoch_ms = -1);

  Rect desktop() override { return {0, 0, width_, height_}; }
  int dots_per_inch() override { return dpi_; }
  // The desktop is one monitor, unless a test lays out others.
  std::vector<Rect> monitors() override {
    return monitors_.empty() ? std::vector<Rect>{desktop()} : monitors_;
  }
  Native create(const Native_params& params) override;
  void destroy(Native n) override;
  void place(Native n, const Rect& r) override;
  void show(Native n, bool visible) override;
  void set_title(Native n, const std::string& title) override;
  void raise(Native n) override;
  void present(Native n, const Surface& s, const std::vector<Rect>& damage) override;
  void wait(Input_sink& sink, int64_t timeout_ms, std::span<Watched> watched) override;
  void begin_move(Native n, Move_edge edge, int32_t x, int32_t y) override;
  void minimize(Native n) override;
  void drop_finished(bool taken) override;
  // The test's work area where it lies on the monitor, else all of it.
  Rect work_area(const Rect& monitor) override {
    Rect r = work_area_.intersect(monitor);
    return r.empty() ? monitor : r;
  }
  void set_maximized(Native n, bool on) override;
  int64_t monotonic_ms() override { return now_; }
  int64_t realtime_ms() override { return epoch_ + now_; }

  // --- for tests ---
  struct Native_window {
    Native_params params;
    Rect rect;
    bool visible = false;
    bool minimized = false;
    bool maximized = false;  // as the core last told the desktop
    Surface pels;            // as last presented
  };
  const std::map<Native, Native_window>& natives() const { return natives_; }
  // A desktop with a panel: maximised windows fill only this (of their monitor).
  void set_work_area(const Rect& r) { work_area_ = r; }
  const Native_window* native(Native n) const;
  // The desktop as a user would see it: windows at their places, topmost last.
  Surface compose() const;
  uint32_t desktop_pel(int32_t x, int32_t y) const;
  bool snapshot(const std::string& png_path) const;

  // Input to hand to the core at the next wait, in order.
  void inject(std::function<void(Input_sink&)> event) { pending_.push_back(std::move(event)); }
  // Input to hand over once the virtual clock reaches `at_ms` (monotonic).
  void schedule(int64_t at_ms, std::function<void(Input_sink&)> event);
  void inject_click(int32_t x, int32_t y, int button = 1);
  void inject_key(uint16_t vkey, uint32_t chr = 0, uint16_t modifiers = 0);
  void inject_close(Native n);

  // What a drag of these files over (x, y) was answered (DOR_*), and whether
  // the drop was taken; both run at the next wait.
  void inject_drag_and_drop(int32_t x, int32_t y, std::vector<Drag_entry> entries);
  int last_drag_answer() const { return last_drag_answer_; }
  bool last_drop_taken() const { return last_drop_taken_; }
  // Whether the source of the last drop has been told how it ended: by the
  // target during the drop (drop_finished), or when the drop returned.
  bool drop_answered() const { return drop_answered_; }

  void set_time(int64_t epoch_ms) { epoch_ = epoch_ms - now_; }
  // The resolution the core scales its controls by (96 unless set).
  void set_dots_per_inch(int dpi) { dpi_ = dpi; }
  // Monitors on the desktop, primary first (none: the desktop is one).
  void set_monitors(std::vector<Rect> monitors) { monitors_ = std::move(monitors); }
  // The wall clock steps by delta_ms once the virtual clock reaches at_ms
  // (monotonic), as a time change steps it: silently, in the middle of a
  // wait, handing nothing over.
  void step_time_at(int64_t at_ms, int64_t delta_ms) { steps_.emplace(at_ms, delta_ms); }
  // Called when the core would wait for ever with nothing injected; without
  // a handler that is a fault of the test, reported and ended.
  void on_starved(std::function<void()> f) { starved_ = std::move(f); }
  // Past this virtual time with nothing left to inject, the driver counts as
  // starved even while timers run (a script that never closes the program).
  void give_up_at(int64_t ms) { give_up_at_ = ms; }

  // Counters for tests and benchmarks.
  uint64_t presented_pels = 0;
  uint64_t presented_rects = 0;     // one request each on a real display
  uint64_t presented_xor_runs = 0;  // rectangles of one request per present
  uint64_t present_calls = 0;
  int moves_begun = 0;
  Move_edge last_move_edge = Move_edge::move;

 private:
  // Moves the virtual clock on, taking the wall-clock steps on the way.
  void advance_to(int64_t ms);

  int32_t width_, height_;
  int dpi_ = 96;
  int64_t now_ = 0;
  int64_t epoch_ = 0;
  Native next_ = 1;
  std::map<Native, Native_window> natives_;
  std::vector<Rect> monitors_;
  std::vector<Native> z_;  // bottom first
  std::deque<std::function<void(Input_sink&)>> pending_;
  std::multimap<int64_t, std::function<void(Input_sink&)>> scheduled_;
  std::multimap<int64_t, int64_t> steps_;
  std::function<void()> starved_;
  int64_t give_up_at_ = -1;
  int last_drag_answer_ = -1;
  bool last_drop_taken_ = false;
  bool dropping_ = false;
  bool drop_answered_ = false;
  Rect work_area_;
};

// The headless driver in use, or nullptr when another driver runs.
Headless_driver* headless();

}  // namespace pm
