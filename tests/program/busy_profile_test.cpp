// The profile held locked by another process while the clock starts: the
// clock cannot read its record, starts where a first start would, and on
// closing stores only a placement the user really made, never the default
// over the record it could not see. The lock is held by a child process
// with an exclusive SQLite transaction, as another program would hold it.
#include <gtest/gtest.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

#include "prf/profile_store.h"
#include "program_fixture.h"

namespace {

using test::settings_bytes;

// A child process holding the profile's write lock until released.
class Lock_holder {
 public:
  explicit Lock_holder(const std::string& ini) {
    int ready[2], release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      close(release[1]);
      sqlite3* db = nullptr;
      if (sqlite3_open_v2(ini.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
          sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK)
        _exit(1);
      char c = 'L';
      if (write(ready[1], &c, 1) != 1) _exit(1);
      ssize_t got = read(release[0], &c, 1);  // until the parent says so, or is gone
      (void)got;
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      sqlite3_close(db);
      _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    release_ = release[1];
    pollfd p{ready[0], POLLIN, 0};
    char c = 0;
    locked_ = poll(&p, 1, 20000) == 1 && read(ready[0], &c, 1) == 1 && c == 'L';
    close(ready[0]);
  }
  ~Lock_holder() { release(); }
  bool locked() const { return locked_; }
  void release() {
    if (release_ >= 0) {
      close(release_);
      release_ = -1;
    }
    if (pid_ > 0) {
      int status = 0;
      waitpid(pid_, &status, 0);
      pid_ = -1;
    }
  }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool locked_ = false;
};

enum class Action { none, move, seconds_off };

struct Busy_case {
  const char* name;
  // What the user does before closing; the record expected afterwards
  // (empty: the stored one stays).
  Action act;
  std::string expected;
};

class Busy_profile : public test::Program_test, public ::testing::WithParamInterface<Busy_case> {
 protected:
  void SetUp() override {
    Program_test::SetUp();
    pm::profile_busy_timeout_for_tests(200);
  }
  void TearDown() override {
    pm::profile_busy_timeout_for_tests(5000);
    Program_test::TearDown();
  }
};

const std::string kStored = settings_bytes(600, 400, 640, 430, 1, 0);

TEST_P(Busy_profile, OnlyAPlacementTheUserMadeReplacesTheUnreadRecord) {
  const Busy_case& p = GetParam();
  store("face.bmp", kStored);
  std::string file = make_bmp("face.bmp", 40, 30, 0x336699);
  Lock_holder holder(ini);
  ASSERT_TRUE(holder.locked());

  testing::internal::CaptureStderr();
  auto c = std::make_unique<Clock_window>(HWND_DESKTOP, WS_VISIBLE | WS_ANIMATE,
                                          FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER |
                                              FCF_MINBUTTON | FCF_MAXBUTTON | FCF_TASKLIST,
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
  WinPostMsg(c->client, WM_CLOSE, 0, 0);
  QMSG q;
  while (WinGetMsg(hab, &q, 0, 0, 0)) WinDispatchMsg(hab, &q);
  EXPECT_EQ(record("face.bmp"), p.expected.empty() ? kStored : p.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Busy_profile,
    ::testing::Values(Busy_case{"untouched", Action::none, ""},
                      Busy_case{"moved", Action::move, settings_bytes(200, 300, 240, 330, 1, 1)},
                      Busy_case{"seconds_off", Action::seconds_off,
                                settings_bytes(50, 50, 90, 80, 0, 1)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
