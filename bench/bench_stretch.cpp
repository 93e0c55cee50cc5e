// The stretched draw of a 256 x 256 dial over the client (WinDrawBitmap with
// DBM_STRETCH), as a full repaint does it: cold, where every draw asks for a
// size other than the last one and so filters the dial again, and cached,
// where the size stays and the scaled pels kept from before are copied.
#include <benchmark/benchmark.h>

#include "bench_session.h"

namespace {

constexpr int kDial = 256;

struct Stretch_setup {
  bench::Session session;
  bench::Bench_clock clock;
  explicit Stretch_setup(int size) {
    clock.place(20, 20, size, size);
    clock.bitmap = bench::pattern_dial(clock.hps, kDial, kDial);
  }
  void draw(LONG w, LONG h) {
    RECTL r{0, 0, w, h};
    WinDrawBitmap(clock.hps, clock.bitmap, NULL, reinterpret_cast<PPOINTL>(&r), 0, 0, DBM_STRETCH);
  }
};

void BM_stretch_cold(benchmark::State& state) {
  const LONG size = static_cast<LONG>(state.range(0));
  Stretch_setup s(size);
  bool odd = false;
  for (auto _ : state) {
    // Two sizes in turn: the one size kept never matches.
    const LONG n = odd ? size - 1 : size;
    odd = !odd;
    s.draw(n, n);
  }
  state.counters["Mpels/s"] = benchmark::Counter(
      static_cast<double>(size) * size * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}

void BM_stretch_cached(benchmark::State& state) {
  const LONG size = static_cast<LONG>(state.range(0));
  Stretch_setup s(size);
  s.draw(size, size);
  for (auto _ : state) s.draw(size, size);
  state.counters["Mpels/s"] = benchmark::Counter(
      static_cast<double>(size) * size * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_stretch_cold)->Arg(200)->Arg(800)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_stretch_cached)->Arg(200)->Arg(800)->Arg(2000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
