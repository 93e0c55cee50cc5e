// A profile file that cannot be used is left exactly as it is, every call
// fails cleanly, and the process says once which file it could not use.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "profile_fixture.h"

namespace prf_test {
namespace {

using Unusable = Profile_test;

const Bytes record(18, 0x42);

int count_lines(const std::string& text) { return int(std::count(text.begin(), text.end(), '\n')); }

// Every kind of call on the current USER_INI fails, and the warning is one
// line naming the file.
void expect_every_call_fails(const std::string& named_path) {
  testing::internal::CaptureStderr();
  unsigned char buffer[18];
  ULONG size = sizeof buffer;
  EXPECT_FALSE(PrfQueryProfileData(HINI_USERPROFILE, "vornek", "dial.bmp", buffer, &size));
  EXPECT_FALSE(PrfQueryProfileSize(HINI_USERPROFILE, "vornek", "dial.bmp", &size));
  EXPECT_FALSE(put("vornek", "dial.bmp", record));
  EXPECT_FALSE(PrfWriteProfileData(HINI_USERPROFILE, "vornek", "dial.bmp", nullptr, 0));
  EXPECT_FALSE(PrfWriteProfileData(HINI_USERPROFILE, "vornek", nullptr, nullptr, 0));
  EXPECT_FALSE(put("vornek", "dial.bmp", record));
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(count_lines(said), 1) << said;
  EXPECT_EQ(said.rfind("vorn: cannot use profile '" + named_path + "': ", 0), 0u) << said;
}

Bytes garbage(size_t size) {
  Bytes bytes(size);
  unsigned state = 12345;
  for (auto& byte : bytes)
    byte = static_cast<unsigned char>((state = state * 1103515245 + 12345) >> 16);
  return bytes;
}

TEST_F(Unusable, FileThatIsNotADatabaseIsNeverTouched) {
  Bytes damaged = bytes_of(std::string("SQLite format 3", 16));
  Bytes tail = garbage(4080);
  damaged.insert(damaged.end(), tail.begin(), tail.end());
  const std::vector<std::pair<std::string, Bytes>> cases = {
      {"random bytes", garbage(4096)},
      {"a line of text", bytes_of("[vornek]\ndial.bmp=1\n")},
      {"one byte", {0x53}},
      {"database header over garbage", damaged},
  };
  for (const auto& [what, contents] : cases) {
    SCOPED_TRACE(what);
    write_file(path, contents);
    use_profile(path);
    expect_every_call_fails(path);
    EXPECT_EQ(file_contents(path), contents);
    EXPECT_EQ(folder_listing(folder), std::vector<std::string>{"user.ini.db"})
        << "a journal or other file appeared";
  }
}

TEST_F(Unusable, FolderInPlaceOfTheFileStaysEmpty) {
  std::string inner = folder + "/profile.d";
  ASSERT_EQ(mkdir(inner.c_str(), 0700), 0);
  use_profile(inner);
  expect_every_call_fails(inner);
  EXPECT_TRUE(folder_listing(inner).empty());
}

TEST_F(Unusable, FifoIsRefusedWithoutWaitingOnIt) {
  std::string fifo = folder + "/user.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  use_profile(fifo);
  expect_every_call_fails(fifo);
}

TEST_F(Unusable, FileWithoutReadPermission) {
  ASSERT_TRUE(put("vornek", "dial.bmp", record));
  const Bytes before = *file_contents(path);
  ASSERT_EQ(chmod(path.c_str(), 0), 0);
  if (geteuid() != 0) {
    use_profile(path);
    expect_every_call_fails(path);
  } else {
    // Permissions do not bind the superuser: try it as an ordinary user,
    // who may enter the folder but not read the file.
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
      use_profile(path);
      expect_every_call_fails(path);
      _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "cannot become an ordinary user";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the calls as an ordinary user did not all fail";
  }
  ASSERT_EQ(chmod(path.c_str(), 0600), 0);
  EXPECT_EQ(file_contents(path), before);
}

// USER_INI names a file; a folder in that name that does not exist is the
// user's mistake to see, not one to paper over by making folders.
TEST_F(Unusable, MissingFolderInUserIniIsNotCreated) {
  std::string missing = folder + "/no/such/user.ini.db";
  use_profile(missing);
  testing::internal::CaptureStderr();
  EXPECT_EQ(get("vornek", "dial.bmp"), std::nullopt);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a missing profile is just empty";

  testing::internal::CaptureStderr();
  EXPECT_FALSE(put("vornek", "dial.bmp", record));
  EXPECT_FALSE(put("vornek", "other.bmp", record));
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(count_lines(said), 1) << said;
  EXPECT_NE(said.find("'" + missing + "'"), std::string::npos) << said;
  EXPECT_TRUE(folder_listing(folder).empty());
}

// Puts an environment variable back as it was, however the test ends.
class Saved_variable {
 public:
  explicit Saved_variable(const char* name) : name_(name) {
    const char* value = std::getenv(name);
    if (value) value_ = value;
  }
  ~Saved_variable() {
    if (value_) setenv(name_, value_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> value_;
};

// Without USER_INI the profile goes to the user's configuration folder,
// which is made, private, when missing.
TEST_F(Unusable, DefaultLocationFollowsXdgConfigHome) {
  unsetenv("USER_INI");
  Saved_variable home("HOME"), xdg("XDG_CONFIG_HOME");
  setenv("HOME", folder.c_str(), 1);

  struct Case {
    std::optional<std::string> xdg_config_home;
    std::string expected_folder;
  };
  const std::vector<Case> cases = {
      {folder + "/config/deeper", folder + "/config/deeper/vorn"},
      {"relative/config", folder + "/.config/vorn"},  // not absolute: ignored
      {std::nullopt, folder + "/.config/vorn"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected_folder);
    if (c.xdg_config_home) setenv("XDG_CONFIG_HOME", c.xdg_config_home->c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
    pm::profile_reset_for_tests();
    std::error_code ignored;
    std::filesystem::remove_all(folder + "/.config", ignored);

    EXPECT_EQ(get("vornek", "dial.bmp"), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(c.expected_folder)) << "a read made folders";
    ASSERT_TRUE(put("vornek", "dial.bmp", record));
    EXPECT_EQ(get("vornek", "dial.bmp"), record);
    EXPECT_TRUE(std::filesystem::is_regular_file(c.expected_folder + "/user.ini.db"));
    struct stat info {};
    ASSERT_EQ(stat(c.expected_folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
  }
}

}  // namespace
}  // namespace prf_test
