// A fresh PM session on a fresh headless desktop for each test: anchor
// block and queue made, torn down afterwards with every window still alive.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "drivers/headless/headless_driver.h"
#include "os2.h"
#include "win/queue.h"
#include "win/window.h"

namespace test {

// 2026-03-14 10:08:41.500 UTC, a moment with nothing special about it.
constexpr int64_t kEpochMs = 1773482921500;

class Pm_test : public ::testing::Test {
 protected:
  void SetUp() override {
    auto d = std::make_unique<pm::Headless_driver>(1920, 1080, kEpochMs);
    display = d.get();
    pm::set_driver(std::move(d));
    hab = WinInitialize(0);
    hmq = WinCreateMsgQueue(hab, 0);
  }
  void TearDown() override {
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
  }
  // Processes everything due now, then lets `ms` of virtual time pass.
  void run_for(int64_t ms) { pm::pump_until(pm::now_ms() + ms); }
  void run_pending() { pm::pump_until(pm::now_ms()); }

  pm::Headless_driver* display = nullptr;
  HAB hab = 0;
  HMQ hmq = 0;
};

// A temporary folder removed with its contents at the end of the test.
class Temp_dir {
 public:
  Temp_dir();
  ~Temp_dir();
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

void write_file(const std::string& path, const std::string& bytes);
std::string read_file(const std::string& path);

}  // namespace test
