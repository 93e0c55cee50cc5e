// The clock's look-up of its settings record when the value stored under
// its key is far larger than a record: the size is asked for first, so the
// cost should not grow with the value. Counter sqlite_peak_MB is SQLite's
// own allocation high-water mark during the look-ups (the value is never
// loaded when it stays near the page cache's size).
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include "clock/settings.h"
#include "os2.h"
#include "prf/profile_store.h"

namespace {

void BM_settings_lookup(benchmark::State& state) {
  char folder[] = "/tmp/vorn-bench-prf-XXXXXX";
  if (!mkdtemp(folder)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string ini = std::string(folder) + "/user.ini.db";
  setenv("USER_INI", ini.c_str(), 1);
  pm::profile_reset_for_tests();
  const std::vector<unsigned char> value(static_cast<size_t>(state.range(0)), 0x5a);
  PrfWriteProfileData(HINI_USERPROFILE, App_name, "dial.bmp", value.data(),
                      static_cast<ULONG>(value.size()));
  sqlite3_memory_highwater(1);
  for (auto _ : state) {
    Clock_settings settings;
    benchmark::DoNotOptimize(find_settings("dial.bmp", settings));
  }
  state.counters["sqlite_peak_MB"] = static_cast<double>(sqlite3_memory_highwater(1)) / 1e6;
  state.counters["value_MB"] = static_cast<double>(value.size()) / 1e6;
  unlink(ini.c_str());
  rmdir(folder);
  unsetenv("USER_INI");
  pm::profile_reset_for_tests();
}

BENCHMARK(BM_settings_lookup)
    ->Arg(18)
    ->Arg(1 << 20)
    ->Arg(64 << 20)
    ->Arg(256 << 20)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
