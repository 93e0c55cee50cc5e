/* floor_client: the least a clock on X can do each second, as a floor for
 * vs-peer's figures. Maps a window of SIZE x SIZE and, at every whole second,
 * draws a one-pel line from the centre over the last one in the background
 * colour and a new one beside it, then flushes: one wake-up, two small
 * requests and one write per second, and nothing else.
 *
 *   floor_client SIZE
 *
 * Uses $DISPLAY; runs until it is killed or the display goes. */
#include <X11/Xlib.h>
#include <math.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static long long ms_to_next_second(void) {
  struct timespec t;
  clock_gettime(CLOCK_REALTIME, &t);
  return 1000 - t.tv_nsec / 1000000;
}

int main(int argc, char** argv) {
  int size = argc > 1 ? atoi(argv[1]) : 200;
  if (size <= 0) {
    fprintf(stderr, "usage: floor_client SIZE\n");
    return 1;
  }
  Display* dpy = XOpenDisplay(NULL);
  if (!dpy) {
    fprintf(stderr, "floor_client: cannot open display\n");
    return 1;
  }
  int screen = DefaultScreen(dpy);
  unsigned long white = WhitePixel(dpy, screen), black = BlackPixel(dpy, screen);
  Window w = XCreateSimpleWindow(dpy, RootWindow(dpy, screen), 50, 50, size, size, 0, black,
                                 white);
  XSelectInput(dpy, w, ExposureMask);
  XMapWindow(dpy, w);
  GC gc = XCreateGC(dpy, w, 0, NULL);
  XFlush(dpy);
  int c = size / 2, len = size * 2 / 5, last_x = c, last_y = c;
  for (;;) {
    struct pollfd p = {ConnectionNumber(dpy), POLLIN, 0};
    int r = poll(&p, 1, (int)ms_to_next_second());
    if (r > 0) {
      if (p.revents & (POLLHUP | POLLERR)) return 0;
      while (XPending(dpy)) {
        XEvent ev;
        XNextEvent(dpy, &ev);
      }
      continue;
    }
    time_t now = time(NULL);
    double a = (now % 60) * (3.14159265358979 / 30);
    int x = c + (int)lround(len * sin(a)), y = c - (int)lround(len * cos(a));
    XSetForeground(dpy, gc, white);
    XDrawLine(dpy, w, gc, c, c, last_x, last_y);
    XSetForeground(dpy, gc, black);
    XDrawLine(dpy, w, gc, c, c, x, y);
    XFlush(dpy);
    last_x = x;
    last_y = y;
  }
}
