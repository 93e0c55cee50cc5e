// The profile held locked by another process while the clock starts: the
// clock cannot read its record, starts where a first start would, and on
// closing (or when its display goes away) stores only a placement the user
// really made, never the default over the record it could not see. The
// lock is held by a child process with an exclusive SQLite transaction, as
// another program would hold it.
#include <memory>

#include <gtest/gtest.h>

#include "prf/profile_busy.h"
#include "prf/profile_store.h"
#include "profile_lock.h"
#include "program_fixture.h"
#include "win/input.h"

namespace {

using test::settings_bytes;

enum class Action { none, move, seconds_off };

struct Busy_case {
  const char* name;
  // What the user does before closing; the record expected afterwards
  // (empty: the stored one stays).
  Action act;
  std::string expected;
  // How the clock ends: closed, or with its display gone (no close asked
  // for; the same rule holds).
  bool display_goes = false;
};

class Busy_profile : public test::Program_test, public ::testing::WithParamInterface<Busy_case> {
 protected:
  void SetUp() override {
    Program_test::SetUp();
    pm::profile_busy_limits_for_tests(200, 2400);
  }
  void TearDown() override {
    pm::profile_busy_limits_for_tests(5000, 60000);
    Program_test::TearDown();
  }
};

const std::string kStored = settings_bytes(600, 400, 640, 430, 1, 0);

TEST_P(Busy_profile, OnlyAPlacementTheUserMadeReplacesTheUnreadRecord) {
  const Busy_case& p = GetParam();
  store("face.bmp", kStored);
  file = make_bmp("face.bmp", 40, 30, 0x336699);
  test::Lock_holder holder(ini);
  ASSERT_TRUE(holder.locked());

  testing::internal::CaptureStderr();
  auto c = std::make_unique<Clock_window>(
      HWND_DESKTOP, WS_VISIBLE | WS_ANIMATE,
      FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON | FCF_TASKLIST,
      file.data());
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("locked"), std::string::npos) << said;
  RECTL r;
  c->get_client_rect(r);
  EXPECT_EQ(r.xLeft, 50);  // where a first start puts it
  EXPECT_EQ(r.yBottom, 50);

  holder.release();  // the other program is done: the close can write
  run_for(1500);
  switch (p.act) {
    case Action::none: break;
    case Action::move: {
      RECTL to{200, 300, 240, 330};
      c->fit_frame_to_client(to);
      break;
    }
    case Action::seconds_off: choose_from_menu(*c, IDM_SECONDS); break;
  }
  if (p.display_goes) pm::input_sink().display_lost();
  else WinPostMsg(c->client, WM_CLOSE, 0, 0);
  QMSG q;
  while (WinGetMsg(hab, &q, 0, 0, 0)) WinDispatchMsg(hab, &q);
  EXPECT_EQ(record("face.bmp"), p.expected.empty() ? kStored : p.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Busy_profile,
    ::testing::Values(Busy_case{"untouched", Action::none, ""},
                      Busy_case{"moved", Action::move, settings_bytes(200, 300, 240, 330, 1, 1)},
                      Busy_case{"seconds_off", Action::seconds_off,
                                settings_bytes(50, 50, 90, 80, 0, 1)},
                      Busy_case{"untouched_display_gone", Action::none, "", true},
                      Busy_case{"moved_display_gone", Action::move,
                                settings_bytes(200, 300, 240, 330, 1, 1), true}),
    [](const auto& tried) { return std::string(tried.param.name); });

}  // namespace
