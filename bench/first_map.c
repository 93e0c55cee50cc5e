/* first_map: runs a command and reports how long after its start the first
 * top-level window was mapped on the display, with the resolution of the
 * monotonic clock rather than that of polling.
 *
 *   first_map COMMAND [ARGS...]
 *
 * Uses $DISPLAY. Selects SubstructureNotify on the root window before the
 * command starts, so no map can be missed; prints "pid N" as soon as the
 * command runs and "map_us M" when a child of the root is first mapped, then
 * exits and leaves the command running (the caller ends it by its pid).
 * Exit status 2 when nothing was mapped within 30 s. */
#include <X11/Xlib.h>
#include <poll.h>
#include <stdio.h>
#include <time.h>
#include <unistd.h>

static long long now_us(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (long long)t.tv_sec * 1000000 + t.tv_nsec / 1000;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: first_map COMMAND [ARGS...]\n");
    return 1;
  }
  Display* dpy = XOpenDisplay(NULL);
  if (!dpy) {
    fprintf(stderr, "first_map: cannot open the display\n");
    return 1;
  }
  Window root = DefaultRootWindow(dpy);
  XSelectInput(dpy, root, SubstructureNotifyMask);
  XSync(dpy, False);

  const long long start = now_us();
  pid_t pid = fork();
  if (pid < 0) return 1;
  if (pid == 0) {
    close(ConnectionNumber(dpy));
    execvp(argv[1], argv + 1);
    _exit(127);
  }
  printf("pid %d\n", (int)pid);
  fflush(stdout);

  const long long give_up = start + 30 * 1000000LL;
  struct pollfd p = {ConnectionNumber(dpy), POLLIN, 0};
  for (;;) {
    while (XPending(dpy)) {
      XEvent e;
      XNextEvent(dpy, &e);
      if (e.type == MapNotify && e.xmap.event == root) {
        printf("map_us %lld\n", now_us() - start);
        return 0;
      }
    }
    const long long left = give_up - now_us();
    if (left <= 0) return 2;
    poll(&p, 1, (int)(left / 1000) + 1);
  }
}
