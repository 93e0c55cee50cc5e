// The clock's two kinds of paint, each with its presenting (the surface's
// damage handed to the display driver): the per-second partial update, which
// erases the old second hand and draws the new one, and the full repaint of
// the stretched dial with all hands, at three client sizes with a 256 x 256
// 24-bit dial. Counters: pels and rectangles (requests, on X) presented per
// tick, and present calls.
#include <benchmark/benchmark.h>

#include "bench_session.h"
#include "win/top_level.h"
#include "win/window.h"

namespace {

constexpr int kDial = 256;

struct Paint_setup {
  bench::Session session;
  bench::Bench_clock clock;

  explicit Paint_setup(int size) {
    clock.place(20, 20, size, size);
    clock.bitmap = bench::pattern_dial(clock.hps, kDial, kDial);
    bench::fake_now = bench::at(10, 8, 0);
    clock.paint(0);  // the first tick after the WM_PAINT: a full repaint
    pm::present_all();
  }
};

void report(benchmark::State& state, pm::Headless_driver& d, uint64_t pels0, uint64_t rects0,
            uint64_t calls0, uint64_t runs0, int size) {
  const double n = static_cast<double>(state.iterations());
  state.counters["pels_per_tick"] = static_cast<double>(d.presented_pels - pels0) / n;
  state.counters["rects_per_tick"] = static_cast<double>(d.presented_rects - rects0) / n;
  state.counters["presents_per_tick"] = static_cast<double>(d.present_calls - calls0) / n;
  // Exclusive-or runs: on X one PolyPoint (and for long runs one
  // PolyFillRectangle) per present, however many there are.
  state.counters["xor_runs_per_tick"] = static_cast<double>(d.presented_xor_runs - runs0) / n;
  state.counters["client"] = size;
}

// Ticks through the seconds of one minute, over and over, painting each as
// `full` says and presenting it; reports what was presented per tick.
void run_ticks(benchmark::State& state, Paint_setup& s, int full, int size) {
  auto& d = s.session.display();
  const uint64_t pels0 = d.presented_pels, rects0 = d.presented_rects, calls0 = d.present_calls,
                 runs0 = d.presented_xor_runs;
  int second = 0;
  for (auto _ : state) {
    second = second == 59 ? 0 : second + 1;
    bench::fake_now = bench::at(10, 8, second);
    s.clock.paint(full);
    pm::present_all();
  }
  report(state, d, pels0, rects0, calls0, runs0, size);
}

void BM_partial_tick(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  Paint_setup s(size);
  if (s.clock.client_width() != size || s.clock.client_height() != size) {
    state.SkipWithError("the client did not get the size asked for");
    return;
  }
  // Staying inside one minute keeps every tick a partial update, since only a
  // change of minute (or a WM_PAINT) forces a full one.
  run_ticks(state, s, 0, size);
  if (s.clock.last_minute != 8) state.SkipWithError("a tick left the minute");
}

void BM_full_repaint(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  Paint_setup s(size);
  run_ticks(state, s, 1, size);
}

}  // namespace

BENCHMARK(BM_partial_tick)->Arg(200)->Arg(800)->Arg(2000);
BENCHMARK(BM_full_repaint)->Arg(200)->Arg(800)->Arg(2000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
