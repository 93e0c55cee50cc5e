// Work shared out in bands of rows: every row done exactly once, whatever
// the number of threads, and small jobs never leave the calling thread.
#include "core/pel_bands.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "pel_workers.h"

namespace {

using Workers = vorn_test::Pel_workers;

TEST(Pel_bands, EveryRowIsDoneOnceInBandsOnUpToTheWorkersThreads) {
  const struct {
    int workers;
    int64_t rows;
    uint64_t row_cost;
    bool shared;  // more than one band
  } cases[] = {
      {8, 3170, 3170 * 4, true},   // a large dial's rows
      {8, 5, 1 << 20, true},       // fewer rows than workers
      {3, 1001, 4096, true},       // rows not a multiple of the bands
      {16, 2, 1 << 22, true},      // two rows, two bands
      {8, 200, 200, false},        // an ordinary window: too little to share
      {1, 3170, 3170 * 4, false},  // one worker
      {8, 1, 1 << 24, false},      // one row
      {8, 0, 1 << 20, false},      // nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.workers << " workers, " << c.rows << " rows of cost " << c.row_cost);
    const Workers w(c.workers);
    std::vector<std::atomic<int>> done(static_cast<size_t>(c.rows));
    std::mutex m;
    std::set<std::thread::id> threads;
    int bands = 0;
    bool in_order = true;
    pm::for_bands(c.rows, c.row_cost, [&](int64_t first, int64_t end) {
      for (int64_t r = first; r < end; ++r) ++done[static_cast<size_t>(r)];
      const std::lock_guard<std::mutex> lock(m);
      threads.insert(std::this_thread::get_id());
      ++bands;
      in_order = in_order && first < end;
    });
    for (int64_t r = 0; r < c.rows; ++r) EXPECT_EQ(done[static_cast<size_t>(r)], 1) << "row " << r;
    EXPECT_TRUE(in_order) << "an empty or reversed band";
    EXPECT_LE(bands, std::max(c.workers, 1));
    EXPECT_EQ(bands > 1, c.shared) << bands << " bands";
    EXPECT_EQ(threads.size(), static_cast<size_t>(c.rows == 0 ? 0 : bands));
    if (!c.shared && c.rows > 0) {
      EXPECT_EQ(*threads.begin(), std::this_thread::get_id()) << "a small job left this thread";
    }
  }
}

TEST(Pel_bands, TheWorkersCountIsKeptWithinItsBounds) {
  const int before = pm::set_pel_workers(0);
  const int processors = pm::pel_workers();
  EXPECT_GE(processors, 1);
  EXPECT_LE(processors, 8);
  pm::set_pel_workers(1000);
  EXPECT_EQ(pm::pel_workers(), 16);
  pm::set_pel_workers(-3);
  EXPECT_EQ(pm::pel_workers(), processors);
  pm::set_pel_workers(before);
}

}  // namespace
