// Large images through shared memory (MIT-SHM): a window's whole picture at
// an exposure, or sent again after a resize, goes to a local server as a
// segment both sides map, so its pels do not pass through the socket; the
// first large image of each size goes through the socket all the same (see
// shared_image_for). One segment per window, of the surface's size,
// attached once per size and detached on a resize and at the end. The server reads it while it carries out the
// request, so before we write into it again we make sure it has, with a
// round trip.
//
// Small rectangles (a tick's few tiles) still go as XPutImage: through the
// socket they cost less than a copy into the segment and the round trip
// that the next write may need. Nothing is shared with a server that does
// not offer the extension, over a connection that is not a local socket
// (another machine, or a TCP port: the server may not see our memory), with
// a server that refuses the segment (another container), when its byte
// order is not ours, or with VORN_X11_NO_SHM set.
#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>

#include <cstdlib>

#include <X11/Xlib-xcb.h>

#include "core/pel_memory.h"
#include "drivers/x11/x11_state.h"

namespace pm {

namespace {

// The image's header only: its memory is the segment, not Xlib's to free.
void destroy_header(XImage* image) {
  image->data = nullptr;
  XDestroyImage(image);
}

// Rectangles of at least this many pels go through the segment.
constexpr int64_t kSharedPels = 16 * 1024;

bool our_byte_order(Display* dpy) {
  const uint16_t probe = 1;
  const bool lsb = *reinterpret_cast<const uint8_t*>(&probe) != 0;
  return ImageByteOrder(dpy) == (lsb ? LSBFirst : MSBFirst);
}

// The extension is spoken through XCB: Xlib's own MIT-SHM library, once
// asked about the extension, has Xlib look for a reply at every flush
// after (a read more at each tick of an idle clock).
xcb_connection_t* connection(X11_state& s) { return XGetXCBConnection(s.dpy); }

// Asked once, at the first large image.
bool usable(X11_state& s) {
  if (s.shm < 0) {
    s.shm = 0;
    if (!s.shm_off && our_byte_order(s.dpy) && local_socket(ConnectionNumber(s.dpy))) {
      const xcb_query_extension_reply_t* ext = xcb_get_extension_data(connection(s), &xcb_shm_id);
      s.shm = ext && ext->present;
    }
  }
  return s.shm == 1;
}

// A segment for a w x h image, attached by the server; false when it cannot
// be had (the server refused it: nothing is shared with it any more).
bool attach(X11_state& s, X11_shared& sh, int32_t w, int32_t h) {
  // The header first: Xlib says how long a row of the server's layout is.
  XImage* image = XCreateImage(s.dpy, s.visual, static_cast<unsigned>(s.depth), ZPixmap, 0, nullptr,
                               static_cast<unsigned>(w), static_cast<unsigned>(h), 32, 0);
  if (!image) return false;
  const size_t bytes = static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(h);
  const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  void* at = id < 0 ? reinterpret_cast<void*>(-1) : shmat(id, nullptr, 0);
  if (at == reinterpret_cast<void*>(-1)) {
    if (id >= 0) shmctl(id, IPC_RMID, nullptr);
    destroy_header(image);
    return false;
  }
  // Written in full at once (a whole picture goes first): its pages are put
  // in together rather than one fault each, which at a large start cost
  // more than sending the pels through the socket.
  put_in_pages(at, bytes);
  xcb_connection_t* c = connection(s);
  XFlush(s.dpy);  // Xlib's requests before ours
  const uint32_t segment = xcb_generate_id(c);
  // The server only reads images from it; after the check's round trip it
  // has it mapped, or has refused it.
  xcb_generic_error_t* error =
      xcb_request_check(c, xcb_shm_attach_checked(c, segment, static_cast<uint32_t>(id), 1));
  // Marked for removal at once: the kernel frees it when both sides are
  // gone, however the program ends.
  shmctl(id, IPC_RMID, nullptr);
  if (error) {
    std::free(error);
    shmdt(at);
    destroy_header(image);
    s.shm = 0;
    return false;
  }
  image->data = static_cast<char*>(at);
  sh.image = image;
  sh.segment = segment;
  sh.memory = static_cast<char*>(at);
  sh.width = w;
  sh.height = h;
  return true;
}

}  // namespace

XImage* shared_image_for(X11_state& s, X11_native& n, const Surface& surface, const Rect& r) {
  if (static_cast<int64_t>(r.width()) * r.height() < kSharedPels || !usable(s)) return nullptr;
  X11_shared& sh = n.shared;
  if (sh.image && (sh.width != surface.width() || sh.height != surface.height())) free_shared(s, n);
  if (!sh.image) {
    // The first large image of a size (a window's first picture, the one
    // after a resize) goes through the socket: the server reads it while
    // we write it, where from a fresh segment it starts only once all of
    // it is written, and then faults the segment's pages in one by one.
    // That made the first picture later (1.13 to 1.19 times the time to
    // the face at dials of 800 to 4096). Later ones, an exposure or the
    // resend after a resize, go through a segment, made at the second and
    // kept for the size.
    if (sh.socket_width != surface.width() || sh.socket_height != surface.height()) {
      sh.socket_width = surface.width();
      sh.socket_height = surface.height();
      return nullptr;
    }
    if (!attach(s, sh, surface.width(), surface.height())) return nullptr;
  }
  // The last image put from it must have been read before it is written
  // again: a round trip makes sure (large images are few: a start, an
  // exposure, a resize).
  if (sh.unread) XSync(s.dpy, False);
  sh.unread = false;
  return sh.image;
}

void put_shared(X11_state& s, X11_native& n, int x, int y, int w, int h) {
  X11_shared& sh = n.shared;
  xcb_connection_t* c = connection(s);
  // The GC's settings and Xlib's requests go before ours.
  XFlushGC(s.dpy, s.gc);
  XFlush(s.dpy);
  xcb_shm_put_image(c, static_cast<xcb_drawable_t>(n.xid),
                    static_cast<xcb_gcontext_t>(XGContextFromGC(s.gc)),
                    static_cast<uint16_t>(sh.width), static_cast<uint16_t>(sh.height),
                    static_cast<uint16_t>(x), static_cast<uint16_t>(y), static_cast<uint16_t>(w),
                    static_cast<uint16_t>(h), static_cast<int16_t>(x), static_cast<int16_t>(y),
                    static_cast<uint8_t>(s.depth), XCB_IMAGE_FORMAT_Z_PIXMAP, 0, sh.segment, 0);
  xcb_flush(c);
  sh.unread = true;
  n.pels_shared += static_cast<uint64_t>(w) * h;
}

void free_shared(X11_state& s, X11_native& n) {
  X11_shared& sh = n.shared;
  if (!sh.image) return;
  // The server detaches after the requests before it, so a put still
  // waiting is read first. A lost server has let go of it already.
  if (!s.lost) {
    XFlush(s.dpy);
    xcb_shm_detach(connection(s), sh.segment);
    xcb_flush(connection(s));
  }
  destroy_header(sh.image);
  shmdt(sh.memory);
  sh = {};
}

}  // namespace pm
