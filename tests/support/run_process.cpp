/*
 * Starts a program with its output on two pipes, gathers both streams until they end, and reaps
 * it. Waiting clears the pid, so a second wait on the same Child returns status -1 at once.
 */
#include "run_process.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

extern char** environ;

namespace test {

std::string vorn_binary() { return std::string(VORN_BINARY_DIR) + "/vorn"; }

Child spawn(const std::string& program, const std::vector<std::string>& args,
            const std::map<std::string, std::string>& env, int as_user) {
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) return {};
  Child c;
  c.pid = fork();
  if (c.pid == 0) {
    dup2(out[1], 1);
    dup2(err[1], 2);
    close(out[0]);
    close(err[0]);
    for (auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
    // The group changes first, since a process that has given up the superuser's id may no longer
    // change its group.
    if (as_user >= 0 &&
        (setgid(static_cast<gid_t>(as_user)) != 0 || setuid(static_cast<uid_t>(as_user)) != 0))
      _exit(126);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  c.out_fd = out[0];
  c.err_fd = err[0];
  return c;
}

Process_result wait_for(Child& c) {
  Process_result r;
  if (c.pid <= 0) return r;
  pollfd fds[2] = {{c.out_fd, POLLIN, 0}, {c.err_fd, POLLIN, 0}};
  int open = 2;
  char buf[4096];
  // Both pipes are drained together, because a child blocked on one full pipe would never end the
  // other. The 60 s limit is for each silence, not the whole run.
  while (open > 0) {
    if (poll(fds, 2, 60000) <= 0) break;  // a child that hangs is killed below
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n <= 0) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      } else {
        (i == 0 ? r.out : r.err).append(buf, static_cast<size_t>(n));
      }
    }
  }
  for (auto& f : fds)
    if (f.fd >= 0) close(f.fd);
  int status = 0;
  // A pipe is still open here only when the poll timed out or failed. A child ended by the signal
  // has not exited normally, so its status stays -1.
  if (open > 0) kill(c.pid, SIGKILL);
  waitpid(c.pid, &status, 0);
  if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
  c.pid = -1;
  return r;
}

}  // namespace test
