// Waiting for the profile while another process holds its lock.
//
// SQLite's own busy timeout gives up after a fixed time however the others
// are getting on, and a logout closes every clock of a session at once: all
// of them queue for the one write lock, and the last of a hundred waits for
// the other ninety-nine commits, many seconds on a slow disk. So a wait goes
// on for as long as the profile keeps changing (someone ahead in the queue
// committed), and gives up after a quiet spell in which nothing changed (a
// program holding the lock and doing nothing), or after a longer limit
// however it moves, so that nothing can hold a clock for ever.
#pragma once

#include <cstdint>
#include <string>

#include <sqlite3.h>

namespace pm {

class Busy_wait {
 public:
  // Waits on `db`, a connection to the file at `path`.
  Busy_wait(sqlite3* db, const std::string& path);
  ~Busy_wait();
  Busy_wait(const Busy_wait&) = delete;
  Busy_wait& operator=(const Busy_wait&) = delete;

  // Why the last wait gave up ("" when it did not), for the line on stderr.
  const std::string& gave_up() const { return gave_up_; }

 private:
  static int on_busy(void* self, int calls);
  bool wait_longer();
  uint32_t change_counter();

  std::string path_;
  int fd_ = -1;  // the file, read for its change counter; opened when first needed
  uint32_t counter_ = 0;
  int64_t started_ms_ = -1, changed_ms_ = 0;
  std::string gave_up_;
};

// How long a call waits for another process's lock while nothing changes in
// the profile (5000 ms), and in all (60000 ms), unless a test wants less.
void profile_busy_limits_for_tests(int quiet_ms, int whole_ms);

}  // namespace pm
