// The profile layer where the files around it are not what they seem, or
// the values are far larger than asked for: a named pipe as the journal, a
// folder that cannot be written, and a value of many megabytes read by a
// caller that wants 18 bytes.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <future>

#include <sqlite3.h>

#include "os2.h"
#include "profile_fixture.h"
#include "profile_lock.h"

namespace prf_test {
namespace {

using Special = Profile_test;

const Bytes record(18, 0x42);

// Runs `body` with a deadline; when it is passed, `unblock` is called so
// that the call it waits in can end, and the test fails.
template <class Body>
void within_deadline(const char* what, Body body, const std::string& fifo) {
  auto running = std::async(std::launch::async, body);
  if (running.wait_for(std::chrono::seconds(20)) == std::future_status::ready) return;
  ADD_FAILURE() << what << " waits on the named pipe";
  int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  running.wait();
  if (fd >= 0) ::close(fd);
}

// SQLite opens the journal beside the file by itself: a named pipe there
// must be refused before SQLite gets to it, and the stored record stays.
TEST_F(Special, NamedPipeAsTheJournalIsRefusedWithoutWaiting) {
  ASSERT_TRUE(put("vornek", "dial.bmp", record));
  const Bytes before = *file_contents(path);
  const std::string journal = path + "-journal";
  ASSERT_EQ(mkfifo(journal.c_str(), 0600), 0);
  use_profile(path);
  std::string said;
  within_deadline(
      "a profile call",
      [&] {
        testing::internal::CaptureStderr();
        unsigned char buffer[18];
        ULONG size = sizeof buffer;
        EXPECT_FALSE(PrfQueryProfileData(HINI_USERPROFILE, "vornek", "dial.bmp", buffer, &size));
        EXPECT_EQ(WinGetLastError(0), PMERR_PRF_UNAVAILABLE);
        EXPECT_FALSE(put("vornek", "dial.bmp", Bytes(18, 0x17)));
        said = testing::internal::GetCapturedStderr();
      },
      journal);
  EXPECT_NE(said.find("journal"), std::string::npos) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  ::unlink(journal.c_str());
  EXPECT_EQ(file_contents(path), before);
  use_profile(path);
  EXPECT_EQ(get("vornek", "dial.bmp"), record);
}

// A profile to be made in a folder that cannot be written: the warning
// gives the real reason, not what a read-only retry found.
TEST_F(Special, UnwritableFolderIsReportedWithItsRealReason) {
  const std::string locked = folder + "/locked";
  ASSERT_EQ(mkdir(locked.c_str(), 0555), 0);
  ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
  const std::string inside = locked + "/user.ini.db";
  // Permissions do not bind the superuser: an ordinary user tries it then.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    use_profile(inside);
    testing::internal::CaptureStderr();
    bool stored = put("vornek", "dial.bmp", record);
    std::string said = testing::internal::GetCapturedStderr();
    if (stored) _exit(3);
    if (said.find("Permission denied") == std::string::npos) _exit(4);
    if (said.find("No such file") != std::string::npos) _exit(5);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "cannot become an ordinary user";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "3: stored anyway; 4: no real reason; 5: the wrong one";
  EXPECT_TRUE(folder_listing(locked).empty());
}

// A value of 16 MB under the record's key: the size query and a query
// with 18 bytes of room refuse it without SQLite loading it (its allocator's
// high-water mark stays far below the value), while a query with room for
// it does load it, which shows the mark sees such a load.
TEST_F(Special, ValueLongerThanTheRoomIsNeverLoaded) {
  const size_t big = size_t{16} << 20;
  ASSERT_TRUE(put("vornek", "dial.bmp", Bytes(big, 0x5a)));
  use_profile(path);

  sqlite3_memory_highwater(1);
  ULONG size = 0;
  ASSERT_TRUE(PrfQueryProfileSize(HINI_USERPROFILE, "vornek", "dial.bmp", &size));
  EXPECT_EQ(size, big);
  unsigned char buffer[18];
  size = sizeof buffer;
  EXPECT_FALSE(PrfQueryProfileData(HINI_USERPROFILE, "vornek", "dial.bmp", buffer, &size));
  EXPECT_EQ(WinGetLastError(0), PMERR_PRF_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, sizeof buffer);
  EXPECT_LT(sqlite3_memory_highwater(1), sqlite3_int64(big / 4));

  Bytes whole(big);
  size = ULONG(big);
  ASSERT_TRUE(PrfQueryProfileData(HINI_USERPROFILE, "vornek", "dial.bmp", whole.data(), &size));
  EXPECT_GE(sqlite3_memory_highwater(0), sqlite3_int64(big));
  EXPECT_EQ(whole, Bytes(big, 0x5a));
}

// A size query reads a short value whole, and the data query right after it
// is answered from that reading: it succeeds while another program holds
// the profile locked. The reading is used once, and not after a write (ours
// or another program's) or for another key.
TEST_F(Special, TheValueAfterItsSizeComesFromTheSameReading) {
  const Bytes one = bytes_of("first record"), two = bytes_of("second record!");
  ASSERT_TRUE(put("vornek", "dial.bmp", one));
  ASSERT_TRUE(put("vornek", "other.bmp", two));
  pm::profile_busy_limits_for_tests(50, 600);
  Bytes got(64);
  auto data = [&](const char* key) -> std::optional<Bytes> {
    ULONG room = ULONG(got.size());
    if (!PrfQueryProfileData(HINI_USERPROFILE, "vornek", key, got.data(), &room))
      return std::nullopt;
    return Bytes(got.begin(), got.begin() + room);
  };
  auto size_of = [&](const char* key) {
    ULONG size = 0;
    EXPECT_TRUE(PrfQueryProfileSize(HINI_USERPROFILE, "vornek", key, &size));
    return size;
  };

  EXPECT_EQ(size_of("dial.bmp"), one.size());
  {
    test::Lock_holder lock(path);
    ASSERT_TRUE(lock.locked());
    EXPECT_EQ(data("dial.bmp"), one) << "answered from the size query's reading";
    EXPECT_EQ(data("dial.bmp"), std::nullopt) << "the reading is used once";
    EXPECT_EQ(WinGetLastError(0), PMERR_PRF_UNAVAILABLE);
  }

  size_of("dial.bmp");
  ASSERT_TRUE(put("vornek", "dial.bmp", two));
  EXPECT_EQ(data("dial.bmp"), two) << "a write in between";

  size_of("dial.bmp");
  EXPECT_EQ(data("other.bmp"), two) << "another key";

  // Another program writes a value of the same length between the two:
  // the kept reading no longer answers.
  const Bytes three = bytes_of("third record!!");
  ASSERT_EQ(three.size(), two.size());
  for (int round = 0; round < 3; ++round) {
    const Bytes& now = round % 2 ? two : three;
    EXPECT_EQ(size_of("dial.bmp"), now.size());
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) _exit(put("vornek", "dial.bmp", now) ? 0 : 1);
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(data("dial.bmp"), now) << "another program wrote in between, round " << round;
  }
  pm::profile_busy_limits_for_tests(5000, 60000);
}

TEST_F(Special, QueriesSayWhetherAValueIsMissingOrUnknown) {
  ULONG size = 0;
  EXPECT_FALSE(PrfQueryProfileSize(HINI_USERPROFILE, "vornek", "dial.bmp", &size));
  EXPECT_EQ(WinGetLastError(0), PMERR_PRF_NO_VALUE) << "no file";
  ASSERT_TRUE(put("vornek", "other.bmp", record));
  EXPECT_FALSE(PrfQueryProfileSize(HINI_USERPROFILE, "vornek", "dial.bmp", &size));
  EXPECT_EQ(WinGetLastError(0), PMERR_PRF_NO_VALUE) << "no such key";
  write_file(path, bytes_of("not a database at all, but a shopping list"));
  use_profile(path);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PrfQueryProfileSize(HINI_USERPROFILE, "vornek", "dial.bmp", &size));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(WinGetLastError(0), PMERR_PRF_UNAVAILABLE) << "unusable file";
}

}  // namespace
}  // namespace prf_test
