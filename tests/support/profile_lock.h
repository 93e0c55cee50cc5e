// The profile's SQLite file from outside, as another program sees it: a
// second process holding its write lock (an exclusive transaction) until
// released, and SQLite's own check of the file.
#pragma once

#include <string>

namespace test {

class Lock_holder {
 public:
  // Forks the holder and waits (at most 20 s) until it has the lock.
  explicit Lock_holder(const std::string& ini);
  ~Lock_holder() { release(); }
  bool locked() const { return locked_; }
  // Ends the transaction and waits for the holder to exit.
  void release();

 private:
  int pid_ = -1;
  int release_ = -1;
  bool locked_ = false;
};

// SQLite's check of every page and index of the file ("ok" when sound),
// opened for writing as the next clock opens it, so that a journal a killed
// writer left is rolled back first; "cannot open" or SQLite's error else.
std::string profile_integrity(const std::string& path);

}  // namespace test
