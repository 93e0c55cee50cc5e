#include "xvfb_server.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

namespace vorn_test {

namespace {

std::string lock_file(int number) { return "/tmp/.X" + std::to_string(number) + "-lock"; }
std::string socket_file(int number) { return "/tmp/.X11-unix/X" + std::to_string(number); }

// A number is taken while the process named in its lock file lives; a
// stale lock (a server that was killed) is cleared by the next Xvfb.
bool lock_taken(int number) {
  std::ifstream lock(lock_file(number));
  if (!lock) return false;
  long pid = 0;
  if (!(lock >> pid) || pid <= 0) return true;  // being written, or not ours to judge
  return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

void quiet_output() {
  int null = open("/dev/null", O_WRONLY);
  if (null >= 0) {
    dup2(null, 1);
    dup2(null, 2);
    close(null);
  }
}

}  // namespace

std::string find_program(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string candidate = dirs.substr(start, end - start) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return "";
}

bool Xvfb_server::installed() { return !find_program("Xvfb").empty(); }

bool Xvfb_server::start(std::string& why, int first_number, int last_number) {
  using clock = std::chrono::steady_clock;
  // Other test programs may hold some numbers; keep trying for a while.
  auto give_up = clock::now() + std::chrono::seconds(20);
  while (clock::now() < give_up) {
    for (int number = first_number; number <= last_number; ++number) {
      if (lock_taken(number)) continue;
      std::string display = ":" + std::to_string(number);
      pid_t pid = fork();
      if (pid < 0) {
        why = "cannot fork";
        return false;
      }
      if (pid == 0) {
        quiet_output();
        // -noreset: a server resets when its last client leaves, and a test
        // connecting right after our readiness probe left would be refused.
        execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", "1280x800x24", "-nolisten", "tcp",
               "-noreset", static_cast<char*>(nullptr));
        _exit(127);
      }
      auto ready_by = clock::now() + std::chrono::seconds(10);
      bool exited = false;
      while (clock::now() < ready_by) {
        int status;
        if (waitpid(pid, &status, WNOHANG) == pid) {  // lost the race for the number
          exited = true;
          break;
        }
        if (Display* d = XOpenDisplay(display.c_str())) {
          XCloseDisplay(d);
          // Another test's server may have taken the number a moment
          // before ours: the lock file names the one that answered.
          std::ifstream lock(lock_file(number));
          long owner = 0;
          if (lock >> owner && owner == pid) {
            pid_ = pid;
            number_ = number;
            return true;
          }
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      if (!exited) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  why = "no Xvfb could be started on :" + std::to_string(first_number) + " to :" +
        std::to_string(last_number);
  return false;
}

void Xvfb_server::stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

void Xvfb_server::kill_now() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  // A killed server leaves its lock and socket behind; once it is gone
  // another test's server may already have taken the number over, and its
  // files are not ours to remove.
  std::ifstream lock(lock_file(number_));
  long owner = 0;
  if (lock >> owner && owner == pid_) {
    unlink(socket_file(number_).c_str());
    unlink(lock_file(number_).c_str());
  }
  pid_ = -1;
}

Child spawn(const std::string& display, const std::vector<std::string>& argv) {
  Child c;
  int fds[2];
  if (pipe(fds) != 0) return c;
  c.pid = fork();
  if (c.pid == 0) {
    dup2(fds[1], 1);
    close(fds[0]);
    close(fds[1]);
    setenv("DISPLAY", display.c_str(), 1);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  close(fds[1]);
  c.out = fds[0];
  fcntl(c.out, F_SETFL, O_NONBLOCK);
  return c;
}

bool child_done(Child& c, int& status, std::string& output) {
  char buf[256];
  ssize_t n;
  while ((n = read(c.out, buf, sizeof buf)) > 0) output.append(buf, static_cast<size_t>(n));
  int raw;
  if (waitpid(c.pid, &raw, WNOHANG) != c.pid) return false;
  while ((n = read(c.out, buf, sizeof buf)) > 0) output.append(buf, static_cast<size_t>(n));
  close(c.out);
  status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return true;
}

}  // namespace vorn_test
