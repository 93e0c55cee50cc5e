// A second process holding the profile's SQLite write lock (an exclusive
// transaction), as another program holding it busy would, until released.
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

}  // namespace test
