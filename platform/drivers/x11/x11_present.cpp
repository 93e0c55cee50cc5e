// Presenting: each native window keeps an image of its last presented pels
// in the server's pixel layout, in a shared-memory segment when the server
// runs on this machine, else in our own memory sent with XPutImage. Only
// the damaged rectangles are copied (rows flipped: the surface counts them
// from the bottom) and sent; exposed parts are sent again from the image
// without asking the core.
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/socket.h>

#include <cstdlib>
#include <cstring>

#include "drivers/x11/x11_state.h"

namespace pm {

namespace {

bool local_connection(Display* dpy) {
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  if (getsockname(ConnectionNumber(dpy), reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    return false;
  return addr.ss_family == AF_UNIX;
}

bool make_shared_image(X11_state& s, X11_image& im, int32_t w, int32_t h) {
  im.image = XShmCreateImage(s.dpy, s.visual, s.depth, ZPixmap, nullptr, &im.shm, w, h);
  if (!im.image) return false;
  size_t bytes = static_cast<size_t>(im.image->bytes_per_line) * h;
  im.shm.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (im.shm.shmid < 0) {
    XDestroyImage(im.image);
    im.image = nullptr;
    return false;
  }
  im.shm.shmaddr = static_cast<char*>(shmat(im.shm.shmid, nullptr, 0));
  if (im.shm.shmaddr == reinterpret_cast<char*>(-1)) {
    shmctl(im.shm.shmid, IPC_RMID, nullptr);
    XDestroyImage(im.image);
    im.image = nullptr;
    return false;
  }
  im.image->data = im.shm.shmaddr;
  im.shm.readOnly = False;
  trap_x_errors();
  XShmAttach(s.dpy, &im.shm);
  bool attached = untrap_x_errors(s.dpy) == 0;
  // Marked for removal at once, so that the segment goes when both sides
  // let go of it, however this process ends.
  shmctl(im.shm.shmid, IPC_RMID, nullptr);
  if (!attached) {
    shmdt(im.shm.shmaddr);
    im.image->data = nullptr;
    XDestroyImage(im.image);
    im.image = nullptr;
    return false;
  }
  im.shared = true;
  return true;
}

bool make_plain_image(X11_state& s, X11_image& im, int32_t w, int32_t h) {
  char* data = static_cast<char*>(std::calloc(static_cast<size_t>(w) * h, 4));
  if (!data) return false;
  im.image = XCreateImage(s.dpy, s.visual, s.depth, ZPixmap, 0, data, w, h, 32, w * 4);
  if (!im.image) {
    std::free(data);
    return false;
  }
  im.shared = false;
  return true;
}

// The image for a surface of w x h, made anew when the size changed; false
// when no memory could be had (nothing is presented then).
bool ensure_image(X11_state& s, X11_native& n, int32_t w, int32_t h, bool& fresh) {
  fresh = false;
  if (n.pels.image && n.pels.width == w && n.pels.height == h) return true;
  free_pels(s, n);
  if (w <= 0 || h <= 0) return false;
  bool made = s.shm_usable && make_shared_image(s, n.pels, w, h);
  if (!made) made = make_plain_image(s, n.pels, w, h);
  if (!made) return false;
  n.pels.width = w;
  n.pels.height = h;
  fresh = true;
  return true;
}

void copy_rect(const X11_state& s, X11_image& im, const Surface& surface, const Rect& r) {
  const int32_t w = r.width();
  for (int32_t y = r.y0; y < r.y1; ++y) {
    const uint32_t* src = surface.row(y) + r.x0;
    auto* dst = reinterpret_cast<uint32_t*>(im.image->data +
                                            static_cast<size_t>(im.height - 1 - y) *
                                                im.image->bytes_per_line) +
                r.x0;
    if (s.native_layout) {
      std::memcpy(dst, src, static_cast<size_t>(w) * 4);
      continue;
    }
    for (int32_t x = 0; x < w; ++x) {
      uint32_t p = src[x];
      dst[x] = ((p >> 16) & 0xff) << s.red_shift | ((p >> 8) & 0xff) << s.green_shift |
               (p & 0xff) << s.blue_shift;
    }
  }
}

// Up to this many pels a present goes through the connection even when the
// image is shared: a tick's few small rectangles cost less that way than the
// round trip that a shared put must wait for before the pels change again.
constexpr int64_t kSmallPresent = 64 * 1024;

// Sends one rectangle of the image, given in X's window coordinates.
void put_area(X11_state& s, X11_native& n, int x, int y, int w, int h, bool shared) {
  if (shared)
    XShmPutImage(s.dpy, n.xid, s.gc, n.pels.image, x, y, x, y, w, h, False);
  else
    XPutImage(s.dpy, n.xid, s.gc, n.pels.image, x, y, x, y, w, h);
}

void finish_puts(X11_state& s, bool shared) {
  // The server reads a shared image after the request; waiting for it keeps
  // the next present from changing pels it has not read yet.
  if (shared) XSync(s.dpy, False);
  else XFlush(s.dpy);
}

}  // namespace

bool check_shared_memory(X11_state& s) {
  if (std::getenv("VORN_NO_SHM")) return false;  // to test the plain path
  return local_connection(s.dpy) && XShmQueryExtension(s.dpy);
}

void free_pels(X11_state& s, X11_native& n) {
  X11_image& im = n.pels;
  if (!im.image) return;
  if (im.shared) {
    if (!s.lost) {
      XShmDetach(s.dpy, &im.shm);
      XSync(s.dpy, False);
    }
    shmdt(im.shm.shmaddr);
    im.image->data = nullptr;  // not ours to free: the segment's
  }
  XDestroyImage(im.image);
  im = {};
}

void present_pels(X11_state& s, X11_native& n, const Surface& surface,
                  const std::vector<Rect>& damage) {
  n.surface = &surface;
  bool fresh = false;
  if (!ensure_image(s, n, surface.width(), surface.height(), fresh)) return;
  if (fresh) {
    // A new image starts empty: all of the surface goes in and out.
    copy_rect(s, n.pels, surface, surface.bounds());
    put_area(s, n, 0, 0, n.pels.width, n.pels.height, n.pels.shared);
    finish_puts(s, n.pels.shared);
    return;
  }
  int64_t area = 0;
  for (const Rect& d : damage) area += static_cast<int64_t>(d.width()) * d.height();
  bool shared = n.pels.shared && area > kSmallPresent;
  for (const Rect& d : damage) {
    Rect r = d.intersect(surface.bounds());
    if (r.empty()) continue;
    copy_rect(s, n.pels, surface, r);
    put_area(s, n, r.x0, n.pels.height - r.y1, r.width(), r.height(), shared);
  }
  finish_puts(s, shared);
}

void repaint_exposed(X11_state& s, X11_native& n, int x, int y, int w, int h) {
  if (!n.pels.image && n.surface && n.surface->width() > 0 && n.surface->height() > 0) {
    // Exposed before the first present at this size: build from the surface.
    bool fresh = false;
    if (!ensure_image(s, n, n.surface->width(), n.surface->height(), fresh)) return;
    copy_rect(s, n.pels, *n.surface, n.surface->bounds());
  }
  if (!n.pels.image) return;
  int x1 = std::min(x + w, n.pels.width), y1 = std::min(y + h, n.pels.height);
  x = std::max(x, 0);
  y = std::max(y, 0);
  if (x1 <= x || y1 <= y) return;
  put_area(s, n, x, y, x1 - x, y1 - y, n.pels.shared);
  finish_puts(s, n.pels.shared);
}

}  // namespace pm
