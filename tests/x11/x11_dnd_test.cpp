// Drops from our own XDND drag source in another process.
#include "x11_fixture.h"

namespace pm {
namespace x11_test {
namespace {

// --- drag and drop, with our own drag source in another process ---

class X11_drop_test : public X11_driver_test {
 protected:
  void SetUp() override {
    X11_driver_test::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    frame_ = shown_frame({50, 50, 250, 150});
    char dir[] = "/tmp/vorn_x11_dnd_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    file_ = dir_ + "/my dial%.bmp";  // a space and a percent sign to encode
    std::ofstream(file_) << "BM";
  }
  void TearDown() override {
    if (!file_.empty()) {
      unlink(file_.c_str());
      rmdir(dir_.c_str());
    }
    X11_driver_test::TearDown();
  }

  // Runs the source to the middle of the frame while the driver serves it;
  // the source's exit status and what it printed.
  std::pair<int, std::string> drag(std::vector<std::string> options) {
    std::vector<std::string> argv{XDND_SOURCE};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back("150");
    argv.push_back(std::to_string(screen_h - 100));
    argv.push_back(file_);
    vorn_test::Child child = vorn_test::spawn(server_->name(), argv);
    int status = -1;
    std::string out;
    bool ended = pump_until([&] { return vorn_test::child_done(child, status, out); }, 15000);
    if (!ended) {
      kill(child.pid, SIGKILL);
      vorn_test::child_done(child, status, out);
    }
    return {status, out};
  }

  Native frame_ = 0;
  std::string dir_, file_;
};

TEST_F(X11_drop_test, FileDraggedToAWillingWindowIsDropped) {
  for (bool type_list : {false, true}) {
    SCOPED_TRACE(type_list ? "types in XdndTypeList" : "types in XdndEnter");
    sink_ = {};
    sink_.drag_answer = DOR_DROP;
    auto [status, out] =
        drag(type_list ? std::vector<std::string>{"--type-list"} : std::vector<std::string>{});
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "accepted\n");
    ASSERT_FALSE(sink_.drags.empty());
    ASSERT_EQ(sink_.drags[0].entries.size(), 1u);
    EXPECT_TRUE(sink_.drags[0].entries[0].is_file);
    EXPECT_EQ(sink_.drags[0].entries[0].path, file_);
    EXPECT_EQ(sink_.drags[0].x, 150);
    EXPECT_EQ(sink_.drags[0].y, 99);
    ASSERT_EQ(sink_.drops.size(), 1u);
    EXPECT_EQ(sink_.drops[0].entries[0].path, file_);
    EXPECT_EQ(sink_.drops[0].x, 150);
    EXPECT_EQ(sink_.drops[0].y, 99);
  }
}

TEST_F(X11_drop_test, UnwillingWindowRefusesTheDrag) {
  // clang-format off
  struct { uint16_t answer; bool drop_result; } cases[] = {
      {DOR_NEVERDROP, true}, {DOR_NODROP, true}, {DOR_NODROPOP, true},
      {DOR_DROP, false},  // it said yes, then did not take it
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    sink_ = {};
    sink_.drag_answer = c.answer;
    sink_.drop_answer = c.drop_result;
    auto [status, out] = drag({});
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, "refused\n");
    ASSERT_FALSE(sink_.drags.empty());
    EXPECT_EQ(sink_.drags[0].entries[0].path, file_);
    EXPECT_EQ(sink_.drops.size(), c.answer == DOR_DROP ? 1u : 0u);
  }
}

TEST_F(X11_drop_test, DataTooLargeOrNeverSentIsRefused) {
  for (const char* option : {"--huge", "--no-data"}) {
    SCOPED_TRACE(option);
    sink_ = {};
    auto [status, out] = drag({option});
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, "refused\n");
    EXPECT_TRUE(sink_.drags.empty()) << "the core is not asked about data it cannot have";
    EXPECT_TRUE(sink_.drops.empty());
  }
  // The driver is still fine for the next drag.
  sink_ = {};
  EXPECT_EQ(drag({}).first, 0);
}

}  // namespace
}  // namespace x11_test
}  // namespace pm
