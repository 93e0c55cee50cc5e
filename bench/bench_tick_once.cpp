// Runs N partial ticks (paint(0) and presenting) of a 400 x 400 clock and
// nothing else, so that an instruction counter run with N and with 0 ticks
// gives the cost of one tick by difference (callgrind-tick).
#include <cstdio>
#include <cstdlib>

#include "bench_session.h"
#include "win/top_level.h"
#include "win/window.h"

int main(int argc, char** argv) {
  const int ticks = argc > 1 ? std::atoi(argv[1]) : 0;
  const int size = argc > 2 ? std::atoi(argv[2]) : 400;
  bench::Session session;
  bench::Bench_clock clock;
  clock.place(20, 20, size, size);
  clock.bitmap = bench::pattern_dial(clock.hps, 256, 256);
  bench::fake_now = bench::at(10, 8, 0);
  clock.paint(0);  // the full repaint after the first WM_PAINT
  pm::present_all();

  const uint64_t pels0 = session.display().presented_pels;
  int second = 0;
  for (int i = 0; i < ticks; ++i) {
    second = second == 59 ? 0 : second + 1;
    bench::fake_now = bench::at(10, 8, second);
    clock.paint(0);
    pm::present_all();
  }
  const uint64_t pels = session.display().presented_pels - pels0;
  std::printf("ticks %d client %dx%d pels presented %llu\n", ticks, size, size,
              static_cast<unsigned long long>(pels));
  // Every tick stays in one minute, so none of them may have been a full repaint.
  return ticks > 0 && pels / ticks >= static_cast<uint64_t>(size) * size ? 1 : 0;
}
