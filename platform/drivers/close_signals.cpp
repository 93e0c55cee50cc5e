#include "drivers/close_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>

namespace pm {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};
constexpr int kCount = sizeof kSignals / sizeof kSignals[0];

int pipe_ends[2] = {-1, -1};
struct sigaction before[kCount];
volatile sig_atomic_t display_fd = -1;
volatile sig_atomic_t grace_started = 0, given_up = 0;

// The grace is over and the program still runs: it cannot be waiting
// for anything but the display.
void on_grace_over(int) {
  const int saved = errno;
  if (display_fd >= 0) {
    given_up = 1;
    shutdown(display_fd, SHUT_RDWR);
  }
  errno = saved;
}

void start_grace() {
  if (grace_started) return;
  grace_started = 1;
  itimerval once{};
  once.it_value.tv_sec = kCloseGraceMs / 1000;
  once.it_value.tv_usec = (kCloseGraceMs % 1000) * 1000;
  setitimer(ITIMER_REAL, &once, nullptr);
}

void on_close_signal(int sig) {
  const int saved = errno;
  const char byte = static_cast<char>(sig);
  ssize_t ignored = write(pipe_ends[1], &byte, 1);  // a full pipe already says enough
  (void)ignored;
  start_grace();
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
  for (int sig : kSignals) sigaddset(&a.sa_mask, sig);
  a.sa_flags = SA_RESTART;
  for (int i = 0; i < kCount; ++i) sigaction(kSignals[i], &a, &before[i]);
  // Kept to the end of the process: the grace outlives the queue, since
  // the display is closed last.
  struct sigaction grace {};
  grace.sa_handler = on_grace_over;
  sigemptyset(&grace.sa_mask);
  grace.sa_flags = SA_RESTART;
  sigaction(SIGALRM, &grace, nullptr);
}

void release_close_signals() {
  if (pipe_ends[0] < 0) return;
  // The old handlers go back before the pipe closes, so that no late signal writes to a closed or
  // reused descriptor.
  for (int i = 0; i < kCount; ++i) sigaction(kSignals[i], &before[i], nullptr);
  close(pipe_ends[0]);
  close(pipe_ends[1]);
  pipe_ends[0] = pipe_ends[1] = -1;
}

int close_signal_fd() { return pipe_ends[0]; }

void set_display_to_give_up(int fd) { display_fd = fd; }

bool display_given_up() { return given_up != 0; }

bool take_close_signals() {
  if (pipe_ends[0] < 0) return false;
  bool came = false;
  char buffer[64];
  while (read(pipe_ends[0], buffer, sizeof buffer) > 0) came = true;
  return came;
}

}  // namespace pm
