// How many threads large pictures are worked on by, set for one scope (tests
// compare the pels made by one thread and by several).
#pragma once

#include "core/pel_bands.h"

namespace vorn_test {

class Pel_workers {
 public:
  explicit Pel_workers(int n) : before_(pm::set_pel_workers(n)) {}
  ~Pel_workers() { pm::set_pel_workers(before_); }
  Pel_workers(const Pel_workers&) = delete;
  Pel_workers& operator=(const Pel_workers&) = delete;

 private:
  int before_;
};

}  // namespace vorn_test
