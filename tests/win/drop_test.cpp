// A drop at the point of the last drag-over is answered from that drag-over:
// the target is not asked again and gets the same drag information, built
// once (each file's first bytes read once). Anything else between the two,
// or a target that let go of the information, makes the drop ask anew.
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "pm_fixture.h"
#include "win/input.h"

namespace test {
namespace {

struct Seen {
  ULONG msg;
  PDRAGINFO info;
};
std::vector<Seen> seen;
bool free_on_drag_over = false;

MRESULT EXPENTRY drop_target_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == DM_DRAGOVER || msg == DM_DROP) {
    auto* info = static_cast<PDRAGINFO>(PVOIDFROMMP(mp1));
    seen.push_back({msg, info});
    if (msg == DM_DRAGOVER && free_on_drag_over) DrgFreeDraginfo(info);
    return msg == DM_DRAGOVER ? MRFROM2SHORT(DOR_DROP, DO_COPY) : 0;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class Drop : public Pm_test {
 protected:
  void SetUp() override {
    Pm_test::SetUp();
    seen.clear();
    free_on_drag_over = false;
    WinRegisterClass(hab, "drop target", drop_target_proc, 0, 0);
    target = WinCreateWindow(HWND_DESKTOP, "drop target", "", WS_VISIBLE, 100, 100, 200, 150, 0,
                             HWND_TOP, 1, nullptr, nullptr);
    ASSERT_NE(target, 0u);
    run_pending();
  }
  void TearDown() override {
    WinDestroyWindow(target);
    Pm_test::TearDown();
  }
  int count(ULONG msg) const {
    int n = 0;
    for (const Seen& s : seen) n += s.msg == msg;
    return n;
  }
  HWND target = 0;
};

const std::vector<pm::Drag_entry> kFile = {{true, "/tmp/dial.bmp"}};

TEST_F(Drop, AtTheLastDragOversPointItIsNotAskedAgain) {
  const struct {
    const char* what;
    std::function<void(pm::Input_sink&)> between;  // after the drag-over
    int32_t drop_x;
    std::vector<pm::Drag_entry> dropped;
    bool target_frees;
    int drag_overs;
  } cases[] = {
      {"the same point", [](pm::Input_sink&) {}, 150, kFile, false, 1},
      {"another point", [](pm::Input_sink&) {}, 160, kFile, false, 2},
      {"other files", [](pm::Input_sink&) {}, 150, {{true, "/tmp/other.bmp"}}, false, 2},
      {"left and came back", [](pm::Input_sink& s) { s.drag_leave(); }, 150, kFile, false, 2},
      {"freed by the target", [](pm::Input_sink&) {}, 150, kFile, true, 2},
  };
  for (const auto& c : cases) {
    seen.clear();
    free_on_drag_over = c.target_frees;
    pm::Input_sink& s = pm::input_sink();
    EXPECT_EQ(s.drag_over(150, 120, kFile), DOR_DROP) << c.what;
    c.between(s);
    EXPECT_TRUE(s.drop(c.drop_x, 120, c.dropped)) << c.what;
    EXPECT_EQ(count(DM_DRAGOVER), c.drag_overs) << c.what;
    ASSERT_EQ(count(DM_DROP), 1) << c.what;
    // The drop comes with what the last DM_DRAGOVER had.
    EXPECT_EQ(seen.back().info, seen[seen.size() - 2].info) << c.what;
  }
}

}  // namespace
}  // namespace test
