// The headless driver's wait and the descriptors the window layer has it
// watch: it never blocks, so it only looks at them, and a readable one
// comes before the scripted input, as a real display's wait puts it first.
#include <gtest/gtest.h>

#include "drivers/headless/headless_driver.h"
#include "watched_pipes.h"

namespace {

// A sink that counts the scripted input it is handed.
class Counting : public pm::Input_sink {
 public:
  int events = 0;
  void pointer_motion(int32_t, int32_t) override {}
  void pointer_button(int32_t, int32_t, int, bool) override {}
  void key(const pm::Key_event&) override {}
  void focus(pm::Native, bool) override {}
  void close_request(pm::Native) override {}
  void configured(pm::Native, const pm::Rect&) override {}
  uint16_t drag_over(int32_t, int32_t, const std::vector<pm::Drag_entry>&) override { return 0; }
  void drag_leave() override {}
  bool drop(int32_t, int32_t, const std::vector<pm::Drag_entry>&) override { return false; }
  void display_lost() override {}
};

class Headless_watch_test : public testing::TestWithParam<test::Watch_case> {
 protected:
  pm::Headless_driver display{640, 480, 0};
  Counting sink;
};

// Marked without the virtual clock moving; with none readable the wait is
// the plain one, a timeout that moves the clock on.
TEST_P(Headless_watch_test, MarksWhatIsReadable) {
  const test::Watch_case& c = GetParam();
  test::Watched_pipes pipes(c.pipes);
  ASSERT_TRUE(pipes.opened());
  for (size_t i : c.written) pipes.write_to(i);
  std::vector<pm::Watched> watched = pipes.watched(c.gap);
  const int64_t before = display.monotonic_ms();
  display.wait(sink, 500, watched);
  EXPECT_EQ(test::marks(watched), c.marked);
  EXPECT_EQ(display.monotonic_ms() - before, c.written.empty() ? 500 : 0);
}

INSTANTIATE_TEST_SUITE_P(Descriptors, Headless_watch_test, testing::ValuesIn(test::kWatchCases),
                         [](const auto& tried) { return std::string(tried.param.label); });

// Input waiting with a readable descriptor is handed over at the next call,
// once the window layer has read what it watches.
TEST_F(Headless_watch_test, InputThatWaitsWithAWatchedDescriptorFollows) {
  test::Watched_pipes pipe(1);
  ASSERT_TRUE(pipe.opened());
  display.inject([](pm::Input_sink& s) { static_cast<Counting&>(s).events++; });
  pipe.write_to(0);
  std::vector<pm::Watched> watched = pipe.watched();
  display.wait(sink, 500, watched);
  EXPECT_EQ(test::marks(watched), "1");
  EXPECT_EQ(sink.events, 0) << "the input came before the descriptor";
  pipe.drain(0);
  watched = pipe.watched();
  display.wait(sink, 500, watched);
  EXPECT_EQ(test::marks(watched), "0");
  EXPECT_EQ(sink.events, 1) << "the input was lost";
}

}  // namespace
