// Pipes for tests of a driver's wait: each read end is one descriptor to
// watch; a byte written to a pipe makes it readable. And the cases every
// driver's wait is held to.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "drivers/driver.h"

namespace test {

class Watched_pipes {
 public:
  explicit Watched_pipes(size_t count) : ends_(count) {
    for (auto& e : ends_)
      if (pipe2(e.data(), O_CLOEXEC | O_NONBLOCK) != 0) e = {-1, -1};
  }
  ~Watched_pipes() {
    for (auto& e : ends_)
      for (int fd : e)
        if (fd >= 0) close(fd);
  }
  Watched_pipes(const Watched_pipes&) = delete;
  Watched_pipes& operator=(const Watched_pipes&) = delete;

  bool opened() const {
    for (const auto& e : ends_)
      if (e[0] < 0) return false;
    return true;
  }
  void write_to(size_t i) {
    const char byte = 1;
    ssize_t n = write(ends_[i][1], &byte, 1);
    (void)n;
  }
  // Reads what was written, as the window layer takes what it watches.
  void drain(size_t i) {
    char buffer[16];
    while (read(ends_[i][0], buffer, sizeof buffer) > 0) {
    }
  }
  // The read ends to watch, with -1 (a descriptor not watched) at `gap`
  // when it is within them.
  std::vector<pm::Watched> watched(size_t gap = static_cast<size_t>(-1)) const {
    std::vector<pm::Watched> w;
    for (size_t i = 0; i < ends_.size(); ++i) {
      if (i == gap) w.push_back({-1});
      w.push_back({ends_[i][0]});
    }
    return w;
  }

 private:
  std::vector<std::array<int, 2>> ends_;
};

// Which of `watched` were marked ready, as a string of 0 and 1 per entry.
inline std::string marks(const std::vector<pm::Watched>& watched) {
  std::string s;
  for (const pm::Watched& w : watched) s += w.ready ? '1' : '0';
  return s;
}

// Which of the descriptors a wait marks: those readable, wherever they
// stand among the others, and none that is not.
struct Watch_case {
  const char* label;
  size_t pipes;
  std::vector<size_t> written;
  size_t gap;          // where a descriptor not watched (-1) stands; past the end for none
  const char* marked;  // per entry of the watched list, gap included
};

inline constexpr size_t kNoGap = static_cast<size_t>(-1);

inline const Watch_case kWatchCases[] = {
    {"nothing_written", 2, {}, kNoGap, "00"},    {"the_first_of_two", 2, {0}, kNoGap, "10"},
    {"the_second_of_two", 2, {1}, kNoGap, "01"}, {"two_of_three", 3, {0, 2}, kNoGap, "101"},
    {"past_one_not_watched", 2, {1}, 1, "001"},
};

inline void PrintTo(const Watch_case& c, std::ostream* os) { *os << c.label; }

}  // namespace test
