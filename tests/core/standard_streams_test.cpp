// A process started with some standard streams closed gets /dev/null on
// them, so that the next file opened cannot take their numbers. Each case
// runs in a child process of its own, since it closes descriptors 0 to 2.
#include "core/standard_streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

bool is_dev_null(int fd) {
  struct stat a {
  }, b{};
  return fstat(fd, &a) == 0 && stat("/dev/null", &b) == 0 && S_ISCHR(a.st_mode) &&
         a.st_rdev == b.st_rdev;
}

// Exit codes of the child: 0 all well; 10 + n: descriptor n is not
// /dev/null after the call; 20 + n: an open descriptor was replaced; 30: a
// file opened afterwards took a standard number.
int child(const std::vector<int>& closed, int kept_pipe) {
  struct stat kept {};
  fstat(kept_pipe, &kept);
  for (int fd : closed) close(fd);
  pm::open_missing_standard_streams();
  for (int fd : closed)
    if (!is_dev_null(fd)) return 10 + fd;
  for (int fd = 0; fd <= 2; ++fd) {
    bool was_closed = false;
    for (int c : closed) was_closed |= c == fd;
    struct stat now {};
    if (!was_closed && fd == kept_pipe && (fstat(fd, &now) != 0 || now.st_ino != kept.st_ino))
      return 20 + fd;
  }
  int next = open("/proc/self/exe", O_RDONLY);
  if (next >= 0 && next <= 2) return 30;
  return 0;
}

TEST(Standard_streams, ClosedOnesGetDevNullAndOpenOnesStay) {
  const std::vector<std::vector<int>> cases = {{0}, {1}, {2}, {0, 2}, {0, 1, 2}, {}};
  for (const auto& closed : cases) {
    std::string label;
    for (int fd : closed) label += std::to_string(fd) + " ";
    SCOPED_TRACE("closed: " + label);
    // Descriptor 1 of the child is a pipe of ours when it stays open, so
    // the check can tell it was not replaced.
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      dup2(p[1], 1);
      _exit(child(closed, 1));
    }
    close(p[1]);
    close(p[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}

}  // namespace
