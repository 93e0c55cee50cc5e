/*
 * Joins the signal handler to ordinary code through one process-wide pipe, whose read end doubles
 * as the state: -1 means not catching, so a release allows a later catch.
 */
#include "win/close_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "core/display_give_up.h"

namespace pm {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};
constexpr int kCount = sizeof kSignals / sizeof kSignals[0];

int pipe_ends[2] = {-1, -1};
struct sigaction before[kCount];

void on_close_signal(int sig) {
  // The interrupted code may be about to check errno, which write() can change.
  const int saved = errno;
  const char byte = static_cast<char>(sig);
  ssize_t ignored = write(pipe_ends[1], &byte, 1);  // a full pipe already says enough
  (void)ignored;
  start_display_give_up();
  errno = saved;
}

}  // namespace

void catch_close_signals() {
  if (pipe_ends[0] >= 0) return;
  if (pipe2(pipe_ends, O_CLOEXEC | O_NONBLOCK) != 0) {
    pipe_ends[0] = pipe_ends[1] = -1;
    return;
  }
  struct sigaction a {};
  a.sa_handler = on_close_signal;
  sigemptyset(&a.sa_mask);
  // Blocks all three during the handler, so they don't nest.
  for (int sig : kSignals) sigaddset(&a.sa_mask, sig);
  a.sa_flags = SA_RESTART;
  for (int i = 0; i < kCount; ++i) sigaction(kSignals[i], &a, &before[i]);
}

void release_close_signals() {
  if (pipe_ends[0] < 0) return;
  // Handlers go back first: a signal after the closes would write to a closed descriptor.
  for (int i = 0; i < kCount; ++i) sigaction(kSignals[i], &before[i], nullptr);
  close(pipe_ends[0]);
  close(pipe_ends[1]);
  pipe_ends[0] = pipe_ends[1] = -1;
}

int close_signal_fd() { return pipe_ends[0]; }

bool take_close_signals() {
  if (pipe_ends[0] < 0) return false;
  // Three waiting bytes give one true; the non-blocking read() then fails on the empty pipe,
  // ending the loop.
  bool came = false;
  char buffer[64];
  while (read(pipe_ends[0], buffer, sizeof buffer) > 0) came = true;
  return came;
}

}  // namespace pm
