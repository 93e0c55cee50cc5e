// A GoogleTest suite whose tests share one Xvfb of their own, started before
// the first test and ended after the last. Without Xvfb every test is
// skipped; a server that will not start fails each test, saying why.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "xvfb_server.h"

namespace vorn_test {

class Xvfb_suite : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!Xvfb_server::installed()) return;
    server_ = new Xvfb_server;
    if (!server_->start(why_)) {
      delete server_;
      server_ = nullptr;
    }
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override {
    if (!Xvfb_server::installed()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_NE(server_, nullptr) << why_;
  }

  inline static Xvfb_server* server_ = nullptr;
  inline static std::string why_;
};

}  // namespace vorn_test
