// The profile when things go wrong around the program itself: clocks
// killed at random moments of their run, and profiles that are no database,
// cannot be read, or lie in a folder that does not exist. The clock keeps
// running, says so once, and never damages or replaces what is stored.
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include "bmp_bytes.h"
#include "pm_fixture.h"
#include "prf/profile_store.h"
#include "profile_lock.h"
#include "program_fixture.h"
#include "run_process.h"

namespace {

class Profile_faults : public ::testing::Test {
 protected:
  std::map<std::string, std::string> env(const std::string& script) {
    return {{"VORN_DRIVER", "headless"},
            {"VORN_HEADLESS_SCRIPT", script},
            {"USER_INI", ini},
            {"TZ", "UTC"}};
  }
  std::string bmp(const std::string& name) {
    std::string path = dir.file(name);
    test::write_file(path, test::solid_bmp_bytes(40, 30, 0));
    return path;
  }
  // Reading and writing the profile through the platform, as the clock does.
  void use_profile() {
    setenv("USER_INI", ini.c_str(), 1);
    pm::profile_reset_for_tests();
  }
  void leave_profile() {
    unsetenv("USER_INI");
    pm::profile_reset_for_tests();
  }
  std::string stored(const std::string& key) {
    use_profile();
    ULONG size = 64;
    char buf[64];
    bool ok = PrfQueryProfileData(HINI_USERPROFILE, "vornek", key.c_str(), buf, &size);
    leave_profile();
    return ok ? std::string(buf, size) : "";
  }
  std::string integrity() { return test::profile_integrity(ini); }
  static int lines(const std::string& s) {
    return static_cast<int>(std::count(s.begin(), s.end(), '\n'));
  }

  test::Temp_dir dir;
  std::string ini = dir.file("profile.db");
};

// 200 clocks, each killed at a random moment of a run that stores its
// record: before start-up, while it reads the profile, while it writes, or
// after it ended. After every kill the file is a sound database, the other
// records are untouched, and the clock's own record is absent or whole.
TEST_F(Profile_faults, ClocksKilledAtRandomMomentsNeverLeaveHalfARecord) {
  const std::string whole = test::settings_bytes(50, 50, 90, 80, 1, 1);
  use_profile();
  for (int i = 0; i < 20; ++i) {
    std::string other = test::settings_bytes(i, i, i + 1, i + 1, 0, 1);
    ASSERT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, "vornek",
                                    ("other" + std::to_string(i) + ".bmp").c_str(), other.data(),
                                    18));
  }
  leave_profile();
  std::vector<std::string> dials;
  for (int k = 0; k < 5; ++k) dials.push_back(bmp("kill" + std::to_string(k) + ".bmp"));

  // How long a whole run takes here, so that kills spread over all of it.
  auto t0 = std::chrono::steady_clock::now();
  auto whole_run = test::run(test::vorn_binary(), {dials[0]}, env("close"));
  ASSERT_EQ(whole_run.status, 0) << whole_run.err;
  const auto span =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);
  ASSERT_EQ(stored("kill0.bmp"), whole);
  std::filesystem::remove(ini + "-journal");

  std::mt19937 random(20260314);
  std::uniform_int_distribution<long> moment(0, span.count() * 3 / 2);
  int killed = 0, finished = 0;
  for (int run = 0; run < 200; ++run) {
    SCOPED_TRACE(run);
    const std::string& dial = dials[run % dials.size()];
    test::Child c = test::spawn(test::vorn_binary(), {dial}, env("close"));
    ASSERT_GT(c.pid, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
    kill(c.pid, SIGKILL);
    test::Process_result r = test::wait_for(c);
    (r.status == 0 ? finished : killed)++;
    ASSERT_EQ(integrity(), "ok");
    std::string mine = stored("kill" + std::to_string(run % dials.size()) + ".bmp");
    EXPECT_TRUE(mine.empty() || mine == whole) << mine.size() << " bytes";
  }
  for (int i = 0; i < 20; ++i)
    EXPECT_EQ(stored("other" + std::to_string(i) + ".bmp"),
              test::settings_bytes(i, i, i + 1, i + 1, 0, 1));
  RecordProperty("killed", killed);
  RecordProperty("finished", finished);
  EXPECT_GT(killed, 0);  // the moments did reach into the runs
}

// Another program holds the profile locked past the clock's busy timeout
// while it starts. The clock says so, starts where a first start would,
// and since the user changed nothing, its close (with the lock gone by
// then) leaves the stored record as it was.
TEST_F(Profile_faults, ARecordLockedAtTheStartIsNotReplacedByTheDefaultPlace) {
  const std::string record = test::settings_bytes(700, 500, 740, 530, 1, 0);
  use_profile();
  ASSERT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, "vornek", "face.bmp", record.data(), 18));
  leave_profile();
  std::string face = bmp("face.bmp");
  test::Lock_holder holder(ini);
  ASSERT_TRUE(holder.locked());
  test::Child c = test::spawn(test::vorn_binary(), {face}, env("wait 2500; close"));
  ASSERT_GT(c.pid, 0);
  // The lock goes once the clock has given up reading (it says so).
  std::string said;
  pollfd p{c.err_fd, POLLIN, 0};
  while (said.find("locked") == std::string::npos && poll(&p, 1, 30000) == 1) {
    char buffer[256];
    ssize_t n = read(c.err_fd, buffer, sizeof buffer);
    if (n <= 0) break;
    said.append(buffer, static_cast<size_t>(n));
  }
  holder.release();
  test::Process_result r = test::wait_for(c);
  EXPECT_NE(said.find("locked"), std::string::npos) << said << r.err;
  EXPECT_EQ(r.status, 0) << said << r.err;
  EXPECT_EQ(stored("face.bmp"), record);
}

struct Broken_profile {
  const char* label;
  // Makes the profile unusable; false when this cannot be done here.
  bool (*make)(const std::string& ini, std::string& why);
};

bool not_a_database(const std::string& ini, std::string&) {
  test::write_file(
      ini, std::string("this is my shopping list, not a database\n") + std::string(5000, '\x7f'));
  return true;
}
bool unreadable(const std::string& ini, std::string& why) {
  not_a_database(ini, why);
  chmod(ini.c_str(), 0);
  return true;
}
bool in_missing_folder(const std::string&, std::string&) { return true; }

class Unusable_profile : public Profile_faults,
                         public ::testing::WithParamInterface<Broken_profile> {};

// The clock starts, ticks and closes with status 0, writes one line about
// the profile to stderr, and leaves the file (or the missing folder) as it
// was.
TEST_P(Unusable_profile, TheClockRunsSaysSoOnceAndTouchesNothing) {
  const Broken_profile& p = GetParam();
  if (std::string(p.label) == "missing_folder") ini = dir.file("no/such/folder/profile.db");
  std::string why;
  if (!p.make(ini, why)) GTEST_SKIP() << why;
  std::string before;
  if (std::filesystem::exists(ini)) {
    chmod(ini.c_str(), 0600);
    before = test::read_file(ini);
    if (std::string(p.label) == "unreadable") chmod(ini.c_str(), 0);
  }
  // Permissions do not bind the superuser: the clock then runs as an
  // ordinary user, who may enter the folder but not read the profile.
  int as_user = -1;
  if (std::string(p.label) == "unreadable" && geteuid() == 0) {
    as_user = 65534;
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  }
  std::string face = bmp("face.bmp");
  auto r = test::run(test::vorn_binary(), {face}, env("wait 2500; close"), as_user);
  if (as_user >= 0 && r.status == 126) GTEST_SKIP() << "cannot become an ordinary user";
  if (as_user >= 0 && r.status == 127)
    GTEST_SKIP() << "the built program lies where an ordinary user cannot reach it";
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(lines(r.err), 1) << r.err;
  if (before.empty()) {
    EXPECT_FALSE(std::filesystem::exists(dir.file("no"))) << "the folder was made";
  } else {
    chmod(ini.c_str(), 0600);
    EXPECT_EQ(test::read_file(ini), before);
  }
  for (const char* extra : {"-journal", "-wal", "-shm"})
    EXPECT_FALSE(std::filesystem::exists(ini + extra)) << extra;
}

INSTANTIATE_TEST_SUITE_P(Kinds, Unusable_profile,
                         ::testing::Values(Broken_profile{"not_a_database", not_a_database},
                                           Broken_profile{"unreadable", unreadable},
                                           Broken_profile{"missing_folder", in_missing_folder}),
                         [](const auto& tried) { return std::string(tried.param.label); });

}  // namespace
