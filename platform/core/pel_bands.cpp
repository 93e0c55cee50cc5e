#include "core/pel_bands.h"

#include <algorithm>
#include <array>
#include <system_error>
#include <thread>

namespace pm {

namespace {

constexpr int kMostWorkers = 8;
constexpr int kMostBands = 16;  // what set_pel_workers may ask for

int workers_set = 0;

int default_workers() {
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : std::min<int>(static_cast<int>(n), kMostWorkers);
}

}  // namespace

int pel_workers() {
  static const int processors = default_workers();
  return workers_set > 0 ? workers_set : processors;
}

int set_pel_workers(int n) {
  const int before = workers_set;
  workers_set = std::clamp(n, 0, kMostBands);
  return before;
}

void for_bands(int64_t rows, uint64_t row_cost, const std::function<void(int64_t, int64_t)>& work) {
  if (rows <= 0) return;
  const uint64_t total = static_cast<uint64_t>(rows) * std::max<uint64_t>(row_cost, 1);
  const int64_t bands =
      std::min<int64_t>({int64_t{pel_workers()}, rows, static_cast<int64_t>(total / kBandCost)});
  if (bands <= 1) {
    work(0, rows);
    return;
  }
  // Band b is rows * b / bands up to rows * (b + 1) / bands; band 0 is
  // this thread's, and so is any band whose thread did not start.
  std::array<std::thread, kMostBands> threads;
  std::array<bool, kMostBands> left{};
  for (int64_t b = 1; b < bands; ++b) {
    const int64_t first = rows * b / bands, end = rows * (b + 1) / bands;
    try {
      threads[b] = std::thread([&work, first, end] { work(first, end); });
    } catch (const std::system_error&) {
      left[b] = true;
    }
  }
  work(0, rows / bands);
  for (int64_t b = 1; b < bands; ++b) {
    if (left[b]) work(rows * b / bands, rows * (b + 1) / bands);
    else threads[b].join();
  }
}

}  // namespace pm
