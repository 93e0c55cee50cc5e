// Waiting for another process's lock: a queue of writers that keeps moving
// is waited on, however long it is, and a lock that is held without any
// change, or held for too long, is given up on with a line on stderr.
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include <sqlite3.h>

#include "profile_fixture.h"
#include "profile_lock.h"

namespace {

// A slow disk: in the processes of this program that set it, each sync of
// a file takes this much longer (SQLite syncs four times per commit).
int slow_sync_ms = 0;

template <typename Real>
int slowed(const char* name, int fd) {
  static auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, name));
  if (slow_sync_ms > 0) {
    timespec t{0, slow_sync_ms * 1000000L};
    nanosleep(&t, nullptr);
  }
  return real(fd);
}

}  // namespace

extern "C" int fsync(int fd) { return slowed<int (*)(int)>("fsync", fd); }
extern "C" int fdatasync(int fd) { return slowed<int (*)(int)>("fdatasync", fd); }

namespace prf_test {
namespace {

using Clock = std::chrono::steady_clock;
// Both clocks count whole milliseconds, each truncating its own.
constexpr int64_t kRounding = 2;

int64_t ms_since(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

int exit_status(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class Busy : public Profile_test {
 protected:
  void TearDown() override {
    pm::profile_busy_limits_for_tests(5000, 60000);
    Profile_test::TearDown();
  }
};

// A logout closes every clock of a session at once. A hundred writers on a
// disk where each commit takes some 40 ms queue for over 4 s, twice the
// quiet limit here (as a hundred on a slower disk outlast the real 5 s):
// each goes on waiting while the ones ahead of it commit, and all store.
TEST_F(Busy, AHundredWritersAtOnceOnASlowDiskAllStore) {
  constexpr int writers = 100, quiet_ms = 2000;
  pm::profile_busy_limits_for_tests(quiet_ms, 60000);
  ASSERT_TRUE(put("vornek", "first.bmp", bytes_of("made before")));
  int barrier[2], waits[2];
  ASSERT_EQ(pipe(barrier), 0);
  ASSERT_EQ(pipe(waits), 0);
  std::vector<pid_t> children;
  for (int i = 0; i < writers; ++i) {
    pid_t pid = fork();
    if (pid == 0) {
      close(barrier[1]);
      close(waits[0]);
      slow_sync_ms = 10;
      char ignored;
      if (read(barrier[0], &ignored, 1) != 0) _exit(3);
      const auto start = Clock::now();
      const bool stored = put("vornek", "clock" + std::to_string(i) + ".bmp",
                              bytes_of("record of clock " + std::to_string(i)));
      const int32_t took = static_cast<int32_t>(ms_since(start));
      if (write(waits[1], &took, sizeof took) != sizeof took) _exit(4);
      _exit(stored ? 0 : 1);
    }
    ASSERT_GT(pid, 0);
    children.push_back(pid);
  }
  close(barrier[0]);
  close(waits[1]);
  close(barrier[1]);  // all of them go
  int32_t longest = 0, took = 0;
  while (read(waits[0], &took, sizeof took) == sizeof took) longest = std::max(longest, took);
  close(waits[0]);
  int failed = 0;
  for (pid_t pid : children) failed += exit_status(pid) != 0;
  EXPECT_EQ(failed, 0) << "writers that gave up";
  int missing = 0;
  for (int i = 0; i < writers; ++i)
    missing += get("vornek", "clock" + std::to_string(i) + ".bmp") !=
               bytes_of("record of clock " + std::to_string(i));
  EXPECT_EQ(missing, 0) << "values not stored";
  RecordProperty("longest_wait_ms", longest);
  EXPECT_GT(longest, quiet_ms) << "the queue was never longer than the quiet limit";
  EXPECT_EQ(test::profile_integrity(path), "ok");
}

// Another program holds the lock and does nothing with it: a read or a
// write gives up once nothing has changed for the quiet limit, says so, and
// the stored value stays.
TEST_F(Busy, ALockHeldWithoutAChangeIsGivenUpOnAfterTheQuietLimit) {
  pm::profile_busy_limits_for_tests(300, 60000);
  ASSERT_TRUE(put("vornek", "dial.bmp", bytes_of("kept")));
  struct Case {
    const char* what;
    bool (*call)();
    const char* lost;
  };
  const Case cases[] = {
      {"write", [] { return put("vornek", "dial.bmp", bytes_of("new")); },
       "the value was not stored"},
      {"read", [] { return get("vornek", "dial.bmp").has_value(); }, "nothing was read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pm::profile_reset_for_tests();
    test::Lock_holder lock(path);
    ASSERT_TRUE(lock.locked());
    testing::internal::CaptureStderr();
    const auto start = Clock::now();
    EXPECT_FALSE(c.call());
    const int64_t took = ms_since(start);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_GE(took, 300 - kRounding);
    EXPECT_LT(took, 3000);
    EXPECT_EQ(said, "vorn: cannot use profile '" + path +
                        "': database is locked (nothing changed in it for 0.3 s); " + c.lost +
                        "\n");
  }
  EXPECT_EQ(get("vornek", "dial.bmp"), bytes_of("kept"));
}

// A program that holds the lock and keeps changing the file under it, as a
// runaway writer would: the queue seems to move, but the wait still ends
// at the whole limit.
TEST_F(Busy, AWaitEndsAtTheWholeLimitHoweverTheProfileChanges) {
  pm::profile_busy_limits_for_tests(1000, 2500);
  ASSERT_TRUE(put("vornek", "dial.bmp", bytes_of("kept")));
  int ready[2], stop[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(stop), 0);
  pid_t holder = fork();
  if (holder == 0) {
    close(ready[0]);
    close(stop[1]);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK)
      _exit(1);
    int fd = open(path.c_str(), O_RDWR);
    if (fd < 0 || write(ready[1], "L", 1) != 1) _exit(1);
    // The change counter (offset 24) moves every 20 ms, as commits move it.
    pollfd p{stop[0], POLLIN, 0};
    for (unsigned char n = 1; poll(&p, 1, 20) == 0; ++n)
      if (pwrite(fd, &n, 1, 27) != 1) _exit(1);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    _exit(0);
  }
  ASSERT_GT(holder, 0);
  close(ready[1]);
  close(stop[0]);
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  close(ready[0]);

  testing::internal::CaptureStderr();
  const auto start = Clock::now();
  const bool stored = put("vornek", "dial.bmp", bytes_of("new"));
  const int64_t took = ms_since(start);
  const std::string said = testing::internal::GetCapturedStderr();
  close(stop[1]);
  EXPECT_EQ(exit_status(holder), 0);
  EXPECT_FALSE(stored);
  EXPECT_GE(took, 2500 - kRounding);
  EXPECT_LT(took, 2500 + 1000);
  EXPECT_NE(said.find("database is locked (still busy after 2.5 s); the value was not stored"),
            std::string::npos)
      << said;
  EXPECT_EQ(get("vornek", "dial.bmp"), bytes_of("kept"));
  EXPECT_EQ(test::profile_integrity(path), "ok");
}

}  // namespace
}  // namespace prf_test
