/* first_face: runs a clock and reports how long after its start its window
 * was first mapped and when the screen first showed its complete face.
 *
 *   first_face vorn DIAL.bmp LEFT TOP RIGHT BOTTOM -- COMMAND [ARGS...]
 *   first_face xclock -- COMMAND [ARGS...]
 *   first_face map -- COMMAND [ARGS...]
 *
 * Uses $DISPLAY, a server without a window manager (the clock's top-level
 * window is a child of the root). Selects SubstructureNotify on the root and
 * creates a Damage object on it before the command starts, so no map and no
 * drawing can be missed. The Damage extension reports each change of the
 * screen's content (the root's damage covers every window on it) without
 * polling; after each report the damaged rectangles are fetched and only the
 * check points inside them are read again (a GetImage of a few pels each),
 * so watching costs the server little beside the clock's own drawing.
 *
 * What counts as the complete face:
 *  - vorn: the client is the top-level frame less LEFT TOP RIGHT BOTTOM
 *    pels (its border and title bar). Near each of the client's four
 *    corners, along its edges (outside the circle the hands sweep, so only
 *    the dial is there; where the dial is noise, as far along an edge as it
 *    takes to find a pel that tells), a pel must show a colour within the
 *    range of the dial's source pels under and around it (each channel
 *    within their least and greatest, give or take 2 for a scaler's
 *    rounding): any scaler that mixes source pels passes, a pel the dial
 *    cannot give does not. Where the dial is one colour (the pel chosen is
 *    the first such, else the one whose colours vary least), that is an
 *    exact colour. The first and the last rows and columns of the client
 *    are covered, so a frame uploaded in strips is complete only when its
 *    last strip is there, and a flat frame of one colour (an unpainted
 *    surface) does not pass. And at 30, 50 and 70 % of the hour hand's
 *    length along its direction at the current time (or a minute before,
 *    for a start across the minute), a 3 x 3 block must hold a black pel
 *    (the hand) or a white one (the hand with the exclusive-or second hand
 *    over it). The dial must hold no black or white pel (checked at start;
 *    bench_write_bmp's dials hold none), and mixing its colours gives none
 *    either, so only a drawn hand passes that test.
 *  - xclock (-norender, its default white background and black face): a
 *    pel other than the background in the tick marks' strip at 12, 3, 6
 *    and 9 o'clock (an eighth of the window and 8 pels from each edge, 3
 *    pels wide, at the middle of the edge) and in 3 x 3 blocks at 10 and
 *    20 % of the radius along the hour hand's direction at the current
 *    time or a minute before.
 *  - map: no face; prints the mapped window's geometry and exits.
 *
 * Prints "pid N" once the command runs, then "map_us M", "window X Y W H"
 * (the top-level window on the root), "client W H", "drawn_us D" (the
 * first change reported in the client after the map: from then until the
 * face is complete the screen shows something else, such as a flat frame
 * or a part of the face), "face_us F" (times from the fork, on the
 * monotonic clock) and "damage N" (reports handled), and
 * exits leaving the command running: the caller ends it by its pid. Exit
 * status 2 when no map or no complete face came within 30 s (with what was
 * missing on standard error), 1 for bad arguments or a dial it cannot use. */
#include <math.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xfixes.h>

enum { kGiveUpUs = 30 * 1000000 };

static long long now_us(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (long long)t.tv_sec * 1000000 + t.tv_nsec / 1000;
}

/* The dial as decoded: 0xRRGGBB pels, rows from the bottom as stored. */
struct Dial {
  int w, h;
  unsigned* pels;
};

static unsigned le(const unsigned char* p, int n) {
  unsigned v = 0;
  for (int i = n - 1; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

/* Reads an uncompressed 24-bit bottom-up BMP with a Windows header. */
static int read_dial(const char* path, struct Dial* d) {
  FILE* f = fopen(path, "rb");
  if (!f) {
    fprintf(stderr, "first_face: cannot open %s\n", path);
    return 0;
  }
  unsigned char h[54];
  if (fread(h, 1, sizeof h, f) != sizeof h || h[0] != 'B' || h[1] != 'M') {
    fprintf(stderr, "first_face: %s is not a BMP file\n", path);
    fclose(f);
    return 0;
  }
  const unsigned offset = le(h + 10, 4), header = le(h + 14, 4);
  const int w = (int)le(h + 18, 4), hh = (int)le(h + 22, 4);
  if (header < 40 || le(h + 28, 2) != 24 || le(h + 30, 4) != 0 || w <= 0 || hh <= 0 || w > 16384 ||
      hh > 16384) {
    fprintf(stderr, "first_face: %s: only uncompressed bottom-up 24-bit dials are checked\n", path);
    fclose(f);
    return 0;
  }
  const size_t stride = ((size_t)w * 3 + 3) & ~(size_t)3;
  unsigned char* row = malloc(stride);
  d->w = w;
  d->h = hh;
  d->pels = malloc((size_t)w * hh * sizeof *d->pels);
  int ok = row && d->pels && fseek(f, (long)offset, SEEK_SET) == 0;
  for (int y = 0; ok && y < hh; ++y) {
    ok = fread(row, 1, stride, f) == stride;
    for (int x = 0; ok && x < w; ++x) d->pels[(size_t)y * w + x] = le(row + 3 * x, 3);
  }
  free(row);
  fclose(f);
  if (!ok) fprintf(stderr, "first_face: %s is cut short\n", path);
  return ok;
}

/* A check: a rectangle of the screen and what it must show. */
enum Test { kDialColour, kBlackOrWhite, kNotWhite };
struct Check {
  int x, y, w, h; /* on the root */
  enum Test test;
  unsigned colour, colour_hi; /* kDialColour: each channel within these */
  int ok;
  const char* what;
};

enum { kMaxChecks = 32 };
static struct Check checks[kMaxChecks];
static int n_checks, n_fixed; /* the first n_fixed do not move with the time */

static int within(unsigned p, unsigned lo, unsigned hi, int slack);

static void read_check(Display* dpy, Window root, struct Check* c) {
  XImage* im = XGetImage(dpy, root, c->x, c->y, (unsigned)c->w, (unsigned)c->h, AllPlanes, ZPixmap);
  c->ok = 0;
  if (!im) return;
  int all = 1, any = 0;
  for (int y = 0; y < c->h; ++y)
    for (int x = 0; x < c->w; ++x) {
      const unsigned p = (unsigned)XGetPixel(im, x, y) & 0xffffff;
      if (c->test == kDialColour) all &= within(p, c->colour, c->colour_hi, 2);
      else if (c->test == kBlackOrWhite) any |= p == 0 || p == 0xffffff;
      else any |= p != 0xffffff;
    }
  XDestroyImage(im);
  c->ok = c->test == kDialColour ? all : any;
}

static void add_check(int x, int y, int w, int h, enum Test test, unsigned colour,
                      const char* what) {
  if (n_checks == kMaxChecks) return;
  checks[n_checks++] = (struct Check){x, y, w, h, test, colour, colour, 0, what};
}

/* The client on the root and the dial stretched over it. */
static int cl_x, cl_y, cl_w, cl_h;
static struct Dial dial;
static int kind_vorn;

/* The range of the dial's colours, a channel at a time, over the source
 * pels within rad of the one under client pel (x, y) (rows from the top):
 * a scaler that mixes source pels (nearest, bilinear, box) gives a pel
 * within it. Returns the sum of the three ranges, or -1 off the dial. */
static int dial_range(int x, int y, int rad, unsigned* lo, unsigned* hi) {
  const int sx = (int)(((double)x + 0.5) * dial.w / cl_w);
  const int sy = (int)(((double)(cl_h - 1 - y) + 0.5) * dial.h / cl_h);
  if (sx - rad < 0 || sy - rad < 0 || sx + rad >= dial.w || sy + rad >= dial.h) return -1;
  int mn[3] = {255, 255, 255}, mx[3] = {0, 0, 0};
  for (int j = sy - rad; j <= sy + rad; ++j)
    for (int i = sx - rad; i <= sx + rad; ++i) {
      const unsigned c = dial.pels[(size_t)j * dial.w + i];
      for (int k = 0; k < 3; ++k) {
        const int v = (int)(c >> (8 * k) & 0xff);
        if (v < mn[k]) mn[k] = v;
        if (v > mx[k]) mx[k] = v;
      }
    }
  *lo = *hi = 0;
  for (int k = 0; k < 3; ++k) {
    *lo |= (unsigned)mn[k] << (8 * k);
    *hi |= (unsigned)mx[k] << (8 * k);
  }
  return mx[0] - mn[0] + mx[1] - mn[1] + mx[2] - mn[2];
}

static int within(unsigned p, unsigned lo, unsigned hi, int slack) {
  for (int s = 0; s < 24; s += 8) {
    const int v = (int)(p >> s & 0xff);
    if (v < (int)(lo >> s & 0xff) - slack || v > (int)(hi >> s & 0xff) + slack) return 0;
  }
  return 1;
}

/* For each corner, the first pel whose source pels are one colour, or
 * failing that the one whose colours vary least, among those near the
 * corner along its two edges, less than a tenth of the client in from the
 * edge (the hands reach 3/8 of the client's width from the centre, so only
 * the dial is there) and up to 3/4 of the edge away from the corner (a
 * corner where the dial is noise has its check further along an edge). A
 * pel whose range would let a flat grey pass is not taken. */
static int add_dial_checks(void) {
  static const char* names[4] = {"dial top left", "dial top right", "dial bottom left",
                                 "dial bottom right"};
  const double sw = (double)dial.w / cl_w, sh = (double)dial.h / cl_h;
  const double scale = sw > sh ? sw : sh;
  /* One source pel and its neighbours when the dial is scaled up; as many
   * as a client pel covers, and one more, when it is scaled down. */
  const int rad = dial.w == cl_w && dial.h == cl_h ? 0 : (int)ceil(scale / 2) + 1;
  int depth = (cl_w < cl_h ? cl_w : cl_h) / 10;
  if (depth > 8 * (rad + 1)) depth = 8 * (rad + 1);
  for (int corner = 0; corner < 4; ++corner) {
    int best = -1, bx = 0, by = 0;
    unsigned blo = 0, bhi = 0;
    for (int t = 0; t < 3 * cl_w / 4 && t < 3 * cl_h / 4 && best != 0; ++t)
      for (int e = 0; e <= depth && best != 0; ++e) {
        const int dx[2] = {t, e}, dy[2] = {e, t};
        for (int k = 0; k < 2 && best != 0; ++k) {
          const int x = corner & 1 ? cl_w - 1 - dx[k] : dx[k];
          const int y = corner & 2 ? cl_h - 1 - dy[k] : dy[k];
          unsigned lo, hi;
          const int range = dial_range(x, y, rad, &lo, &hi);
          if (range < 0 || within(0xc0c0c0, lo, hi, 2)) continue;
          if (best < 0 || range < best) {
            best = range;
            bx = x;
            by = y;
            blo = lo;
            bhi = hi;
          }
        }
      }
    if (best < 0) {
      fprintf(stderr, "first_face: no pel of the dial near its %s corner tells it from grey\n",
              names[corner] + 5);
      return 0;
    }
    add_check(cl_x + bx, cl_y + by, 1, 1, kDialColour, blo, names[corner]);
    checks[n_checks - 1].colour_hi = bhi;
  }
  return 1;
}

/* The hour hand's direction as a dial position (0 to 59, 6 degrees each)
 * at the time t, as the clock computes it. */
static int hour_position(time_t t) {
  struct tm local;
  localtime_r(&t, &local);
  return 5 * (local.tm_hour % 12) + local.tm_min / 12;
}
static double hour_angle(time_t t) {
  struct tm local;
  localtime_r(&t, &local);
  return (local.tm_hour % 12 + local.tm_min / 60.0) * M_PI / 6;
}

/* The hand checks at the time t: group 0 now, group 1 a minute before. */
static time_t hands_at;
static void add_hand_checks(time_t t) {
  n_checks = n_fixed;
  for (int g = 0; g < 2; ++g) {
    const time_t at = t - 60 * g;
    const int cx = cl_w / 2, cy = cl_h / 2; /* from the client's bottom left */
    const int r = cx < cy ? cx : cy;
    if (kind_vorn) {
      const double a = hour_position(at) * M_PI / 30;
      const int len = 3 * r / 5;
      static const double at_part[3] = {0.3, 0.5, 0.7};
      for (int i = 0; i < 3; ++i) {
        const int x = cx + (int)lround(sin(a) * len * at_part[i]);
        const int y = cy + (int)lround(cos(a) * len * at_part[i]);
        add_check(cl_x + x - 1, cl_y + (cl_h - 1 - y) - 1, 3, 3, kBlackOrWhite, 0,
                  g ? "hour hand (a minute before)" : "hour hand");
      }
    } else {
      const double a = hour_angle(at);
      static const double at_part[2] = {0.1, 0.2};
      for (int i = 0; i < 2; ++i) {
        const int x = cx + (int)lround(sin(a) * r * at_part[i]);
        const int y = cy + (int)lround(cos(a) * r * at_part[i]);
        add_check(cl_x + x - 1, cl_y + (cl_h - 1 - y) - 1, 3, 3, kNotWhite, 0,
                  g ? "hour hand (a minute before)" : "hour hand");
      }
    }
  }
  hands_at = t;
}

static void add_tick_checks(void) {
  /* Small windows keep a margin of a few pels around the ticks. */
  const int tw = cl_w / 8 + 8, th = cl_h / 8 + 8;
  add_check(cl_x + cl_w / 2 - 1, cl_y, 3, th, kNotWhite, 0, "tick at 12");
  add_check(cl_x + cl_w / 2 - 1, cl_y + cl_h - th, 3, th, kNotWhite, 0, "tick at 6");
  add_check(cl_x, cl_y + cl_h / 2 - 1, tw, 3, kNotWhite, 0, "tick at 9");
  add_check(cl_x + cl_w - tw, cl_y + cl_h / 2 - 1, tw, 3, kNotWhite, 0, "tick at 3");
}

static int complete(void) {
  int group_ok[2] = {1, 1};
  for (int i = 0; i < n_checks; ++i) {
    if (i < n_fixed) {
      if (!checks[i].ok) return 0;
    } else {
      group_ok[(i - n_fixed) >= (n_checks - n_fixed) / 2] &= checks[i].ok;
    }
  }
  return group_ok[0] || group_ok[1];
}

static void say_missing(void) {
  for (int i = 0; i < n_checks; ++i)
    if (!checks[i].ok)
      fprintf(stderr, "first_face: missing: %s at %d,%d %dx%d\n", checks[i].what, checks[i].x,
              checks[i].y, checks[i].w, checks[i].h);
}

static int overlap(int x, int y, int w, int h, const XRectangle* r) {
  return x < r->x + r->width && r->x < x + w && y < r->y + r->height && r->y < y + h;
}

static int usage(void) {
  fprintf(stderr,
          "usage: first_face vorn DIAL.bmp LEFT TOP RIGHT BOTTOM -- COMMAND [ARGS...]\n"
          "       first_face xclock -- COMMAND [ARGS...]\n"
          "       first_face map -- COMMAND [ARGS...]\n");
  return 1;
}

/* The watch: the connection, the root's Damage object and what was seen. */
struct Watch {
  Display* dpy;
  Window root, top;
  Damage damage;
  XserverRegion changed;
  int damage_event;
  long long start, drawn_us;
  long reports;
};

/* The top-level window is mapped: where its client is, and the checks read
 * for the first time. Returns 0 to go on watching, else the exit status. */
static int on_map(struct Watch* w, Window top, const int inset[4], int map_only) {
  printf("map_us %lld\n", now_us() - w->start);
  w->top = top;
  Window r;
  int x, y;
  unsigned width, height, border, depth;
  XGetGeometry(w->dpy, top, &r, &x, &y, &width, &height, &border, &depth);
  printf("window %d %d %u %u\n", x, y, width, height);
  fflush(stdout);
  if (map_only) return -1;
  cl_x = x + (int)border + inset[0];
  cl_y = y + (int)border + inset[1];
  cl_w = (int)width - inset[0] - inset[2];
  cl_h = (int)height - inset[1] - inset[3];
  if (cl_w < 16 || cl_h < 16) {
    fprintf(stderr, "first_face: a client of %dx%d is too small to check\n", cl_w, cl_h);
    return 1;
  }
  printf("client %d %d\n", cl_w, cl_h);
  fflush(stdout);
  if (kind_vorn) {
    if (!add_dial_checks()) return 1;
  } else {
    add_tick_checks();
  }
  n_fixed = n_checks;
  add_hand_checks(time(NULL));
  /* Whatever was drawn before this is read now; later drawing is reported. */
  XDamageSubtract(w->dpy, w->damage, None, None);
  for (int i = 0; i < n_checks; ++i) read_check(w->dpy, w->root, &checks[i]);
  return 0;
}

/* Something was drawn: the checks it touched are read again (all the
 * hand's when the minute changed). */
static void on_damage(struct Watch* w) {
  ++w->reports;
  XDamageSubtract(w->dpy, w->damage, None, w->changed);
  int n = 0;
  XRectangle* rects = XFixesFetchRegion(w->dpy, w->changed, &n);
  if (time(NULL) / 60 != hands_at / 60) {
    add_hand_checks(time(NULL));
    for (int i = n_fixed; i < n_checks; ++i) read_check(w->dpy, w->root, &checks[i]);
  }
  for (int i = 0; i < n_checks; ++i)
    for (int k = 0; k < n; ++k)
      if (overlap(checks[i].x, checks[i].y, checks[i].w, checks[i].h, &rects[k])) {
        read_check(w->dpy, w->root, &checks[i]);
        break;
      }
  for (int k = 0; k < n && w->drawn_us < 0; ++k)
    if (overlap(cl_x, cl_y, cl_w, cl_h, &rects[k])) w->drawn_us = now_us() - w->start;
  if (rects) XFree(rects);
}

int main(int argc, char** argv) {
  int inset[4] = {0, 0, 0, 0}, arg = 2, map_only = 0;
  if (argc < 4) return usage();
  if (strcmp(argv[1], "vorn") == 0) {
    if (argc < 9) return usage();
    if (!read_dial(argv[2], &dial)) return 1;
    for (size_t i = 0; i < (size_t)dial.w * dial.h; ++i)
      if (dial.pels[i] == 0 || dial.pels[i] == 0xffffff) {
        fprintf(stderr, "first_face: %s holds black or white pels, which the hands are\n", argv[2]);
        return 1;
      }
    for (int i = 0; i < 4; ++i) inset[i] = atoi(argv[3 + i]);
    kind_vorn = 1;
    arg = 7;
  } else if (strcmp(argv[1], "map") == 0) {
    map_only = 1;
  } else if (strcmp(argv[1], "xclock") != 0) {
    return usage();
  }
  if (strcmp(argv[arg], "--") != 0 || arg + 1 >= argc) return usage();
  char** command = argv + arg + 1;

  struct Watch w = {0};
  w.dpy = XOpenDisplay(NULL);
  if (!w.dpy) {
    fprintf(stderr, "first_face: cannot open the display\n");
    return 1;
  }
  int damage_error, fixes_event, fixes_error;
  if (!XDamageQueryExtension(w.dpy, &w.damage_event, &damage_error) ||
      !XFixesQueryExtension(w.dpy, &fixes_event, &fixes_error)) {
    fprintf(stderr, "first_face: the server has no DAMAGE or XFIXES extension\n");
    return 1;
  }
  int major = 0, minor = 0;
  XDamageQueryVersion(w.dpy, &major, &minor);
  XFixesQueryVersion(w.dpy, &major, &minor);
  w.root = DefaultRootWindow(w.dpy);
  w.top = None;
  w.drawn_us = -1;
  XSelectInput(w.dpy, w.root, SubstructureNotifyMask);
  w.damage = XDamageCreate(w.dpy, w.root, XDamageReportNonEmpty);
  w.changed = XFixesCreateRegion(w.dpy, NULL, 0);
  XSync(w.dpy, False);

  w.start = now_us();
  pid_t pid = fork();
  if (pid < 0) return 1;
  if (pid == 0) {
    close(ConnectionNumber(w.dpy));
    execvp(command[0], command);
    _exit(127);
  }
  printf("pid %d\n", (int)pid);
  fflush(stdout);

  const long long give_up = w.start + kGiveUpUs;
  struct pollfd p = {ConnectionNumber(w.dpy), POLLIN, 0};
  for (;;) {
    while (XPending(w.dpy)) {
      XEvent e;
      XNextEvent(w.dpy, &e);
      if (e.type == MapNotify && e.xmap.event == w.root && w.top == None) {
        const int status = on_map(&w, e.xmap.window, inset, map_only);
        if (status) return status < 0 ? 0 : status;
      } else if (e.type == w.damage_event + XDamageNotify && w.top != None) {
        on_damage(&w);
      } else {
        continue;
      }
      if (complete()) {
        const long long face_us = now_us() - w.start;
        printf("drawn_us %lld\n", w.drawn_us < 0 ? face_us : w.drawn_us);
        printf("face_us %lld\n", face_us);
        printf("damage %ld\n", w.reports);
        return 0;
      }
    }
    const long long left = give_up - now_us();
    if (left <= 0) {
      if (w.top == None) fprintf(stderr, "first_face: no window was mapped within 30 s\n");
      else say_missing();
      return 2;
    }
    poll(&p, 1, (int)(left / 1000) + 1);
  }
}
