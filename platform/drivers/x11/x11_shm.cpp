// Large images through shared memory (MIT-SHM): a window's whole picture at
// the start, an exposure or a resize goes to a local server as a segment
// both sides map, so its pels do not pass through the socket. One segment
// per window, of the surface's size, attached once per size and detached on
// a resize and at the end. The server reads it while it carries out the
// request, so before we write into it again we make sure it has: a
// request of later serial answered, else a round trip.
//
// Small rectangles (a tick's few tiles) still go as XPutImage: through the
// socket they cost less than a copy into the segment and the round trip
// that the next write may need. Nothing is shared with a server that does
// not offer the extension, over a connection that is not a local socket
// (another machine, or a TCP port: the server may not see our memory), with
// a server that refuses the segment (another container), when its byte
// order is not ours, or with VORN_X11_NO_SHM set.
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>

#include <cstring>

#include "drivers/x11/x11_state.h"

namespace pm {

namespace {

// The image's header only: its memory is the segment and its extra data
// our segment's record, neither Xlib's to free.
void destroy_header(XImage* image) {
  image->data = nullptr;
  image->obdata = nullptr;
  XDestroyImage(image);
}

// Rectangles of at least this many pels go through the segment.
constexpr int64_t kSharedPels = 16 * 1024;

bool our_byte_order(Display* dpy) {
  const uint16_t probe = 1;
  const bool lsb = *reinterpret_cast<const uint8_t*>(&probe) != 0;
  return ImageByteOrder(dpy) == (lsb ? LSBFirst : MSBFirst);
}

// Asked once, at the first large image.
bool usable(X11_state& s) {
  if (s.shm < 0)
    s.shm = !s.shm_off && our_byte_order(s.dpy) && local_socket(ConnectionNumber(s.dpy)) &&
            XShmQueryExtension(s.dpy);
  return s.shm == 1;
}

// A segment for a w x h image, attached by the server; false when it cannot
// be had (the server refused it: nothing is shared with it any more).
bool attach(X11_state& s, X11_shared& sh, int32_t w, int32_t h) {
  sh.image = XShmCreateImage(s.dpy, s.visual, static_cast<unsigned>(s.depth), ZPixmap, nullptr,
                             &sh.info, static_cast<unsigned>(w), static_cast<unsigned>(h));
  if (!sh.image) return false;
  const size_t bytes = static_cast<size_t>(sh.image->bytes_per_line) * h;
  sh.info.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (sh.info.shmid < 0) {
    destroy_header(sh.image);
    sh = {};
    return false;
  }
  void* at = shmat(sh.info.shmid, nullptr, 0);
  if (at == reinterpret_cast<void*>(-1)) {
    shmctl(sh.info.shmid, IPC_RMID, nullptr);
    destroy_header(sh.image);
    sh = {};
    return false;
  }
  sh.info.shmaddr = sh.image->data = static_cast<char*>(at);
#ifdef MADV_POPULATE_WRITE
  // Written in full at once (a whole picture goes first): its pages are put
  // in together rather than one fault each, which at a large start cost
  // more than sending the pels through the socket.
  madvise(at, bytes, MADV_POPULATE_WRITE);
#endif
  sh.info.readOnly = True;  // the server only reads images from it
  trap_x_errors();
  const bool asked = XShmAttach(s.dpy, &sh.info);
  const int error = untrap_x_errors(s.dpy);  // after the round trip the server has it mapped
  // Marked for removal at once: the kernel frees it when both sides are
  // gone, however the program ends.
  shmctl(sh.info.shmid, IPC_RMID, nullptr);
  if (!asked || error != 0) {
    destroy_header(sh.image);
    shmdt(at);
    sh = {};
    s.shm = 0;
    return false;
  }
  sh.width = w;
  sh.height = h;
  return true;
}

}  // namespace

XImage* shared_image_for(X11_state& s, X11_native& n, const Surface& surface, const Rect& r) {
  if (static_cast<int64_t>(r.width()) * r.height() < kSharedPels || !usable(s)) return nullptr;
  X11_shared& sh = n.shared;
  if (sh.image && (sh.width != surface.width() || sh.height != surface.height())) free_shared(s, n);
  if (!sh.image && !attach(s, sh, surface.width(), surface.height())) return nullptr;
  // The last image put from it must have been read: the server has
  // answered a later request, or we ask it now.
  if (sh.unread && static_cast<long>(LastKnownRequestProcessed(s.dpy) - sh.last_put) < 0)
    XSync(s.dpy, False);
  sh.unread = false;
  return sh.image;
}

void put_shared(X11_state& s, X11_native& n, int x, int y, int w, int h) {
  X11_shared& sh = n.shared;
  XShmPutImage(s.dpy, n.xid, s.gc, sh.image, x, y, x, y, static_cast<unsigned>(w),
               static_cast<unsigned>(h), False);
  sh.last_put = NextRequest(s.dpy) - 1;
  sh.unread = true;
  n.pels_shared += static_cast<uint64_t>(w) * h;
}

void free_shared(X11_state& s, X11_native& n) {
  X11_shared& sh = n.shared;
  if (!sh.image) return;
  // The server detaches after the requests before it, so a put still
  // waiting is read first. A lost server has let go of it already.
  if (!s.lost) XShmDetach(s.dpy, &sh.info);
  destroy_header(sh.image);
  shmdt(sh.info.shmaddr);
  sh = {};
}

}  // namespace pm
