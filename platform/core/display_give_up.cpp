#include "core/display_give_up.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <cerrno>

namespace pm {

namespace {

volatile sig_atomic_t display_fd = -1;
volatile sig_atomic_t started = 0, given_up = 0;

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

}  // namespace

void set_display_to_give_up(int fd) { display_fd = fd; }

void start_display_give_up() {
  if (started) return;
  started = 1;
  // Kept to the end of the process: the grace outlives the queue, since
  // the display is closed last.
  struct sigaction grace {};
  grace.sa_handler = on_grace_over;
  sigemptyset(&grace.sa_mask);
  grace.sa_flags = SA_RESTART;
  sigaction(SIGALRM, &grace, nullptr);
  itimerval once{};
  once.it_value.tv_sec = kCloseGraceMs / 1000;
  once.it_value.tv_usec = (kCloseGraceMs % 1000) * 1000;
  setitimer(ITIMER_REAL, &once, nullptr);
}

bool display_given_up() { return given_up != 0; }

}  // namespace pm
