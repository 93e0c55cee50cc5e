// Large pictures worked on by several threads at once, a band of rows each.
// At a start with a dial of thousands of pels a side, filtering it to the
// window's size and putting in the pages of its buffers take most of the
// time to the first picture, and each row of that work is independent of
// the others, so the result is the same pel for pel however it is shared.
// Small jobs (every one of an ordinary tick) stay on the calling thread.
#pragma once

#include <cstdint>
#include <functional>

namespace pm {

// Below this much work (in row_cost's units) a band is not worth a thread:
// starting one costs tens of microseconds, about what a row of a few
// hundred thousand pels costs to filter.
constexpr uint64_t kBandCost = uint64_t{1} << 19;

// Calls work(first, end) for bands [first, end) that together cover
// [0, rows) once each, returning when all are done. Where rows * row_cost
// (a row's work in pels, or bytes, alike) is large, the bands run at the
// same time on up to pel_workers() threads, the calling one among them;
// otherwise work(0, rows) is called here. A thread that cannot be started
// leaves its band to the calling thread. work must not throw.
void for_bands(int64_t rows, uint64_t row_cost, const std::function<void(int64_t, int64_t)>& work);

// How many threads a large job is shared over: the processors there are,
// at most 8; 1 shares nothing.
int pel_workers();
// Sets that number (tests compare the pels made by one and by several);
// 0 goes back to the processors' count. Returns the number before.
int set_pel_workers(int n);

}  // namespace pm
