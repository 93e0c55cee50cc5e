// Presenting: the damaged rectangles of a surface go to the server with
// XPutImage, the large ones through shared memory where the server can
// map it (x11_shm.cpp). When the server's pixel layout is the surface's own, the image
// is only a header over the surface's memory (kept top row first, as X
// wants), so a tick sends its few rectangles without copying anything on
// our side or keeping a second full-size copy; otherwise each rectangle is
// converted into an image of our own first (x11_pel_format.h). Runs drawn
// in exclusive-or (a second hand) go as a few requests that have the server
// do the same exclusive-or on exactly those pels (x11_xor_runs.h), so neither
// side copies pels for them, wherever the server's exclusive-or of pixels is the surface's
// of colours; through a colormap it is not, and they go as pels.
// Nothing is sent before the window is mapped and its first Expose has
// come: the server would drop it, and that Expose sends all of it (a
// present in between would send it twice). Exposed parts are sent again
// from the surface without asking the core, and so is all of it once a
// while after each resize. The wait loop flushes, once.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/fewer_rects.h"
#include "core/pel_bands.h"
#include "drivers/x11/x11_state.h"
#include "drivers/x11/x11_xor_runs.h"

namespace pm {

namespace {

// Whether pels must be converted into an image of our own; VORN_X11_COPY
// takes that path with any layout, so that it can be tested.
bool converting(const X11_state& s) { return !s.native_layout || s.copy_forced; }

XImage* image_over_surface(X11_state& s, const Surface& surface) {
  // Read at each put_rect, which applies pending runs first.
  char* data = const_cast<char*>(reinterpret_cast<const char*>(surface.memory()));
  return XCreateImage(s.dpy, s.visual, s.depth, ZPixmap, 0, data, surface.width(), surface.height(),
                      32, surface.width() * 4);
}

// In the server's pixel size; its bytes in this machine's order, which
// Xlib swaps for a server of the other order.
XImage* image_of_own(X11_state& s, int32_t w, int32_t h) {
  XImage* im = XCreateImage(s.dpy, s.visual, static_cast<unsigned>(s.depth), ZPixmap, 0, nullptr,
                            static_cast<unsigned>(w), static_cast<unsigned>(h), 32, 0);
  if (!im) return nullptr;
  im->data = static_cast<char*>(std::calloc(static_cast<size_t>(im->bytes_per_line) * h, 1));
  if (!im->data) {
    XDestroyImage(im);
    return nullptr;
  }
  const uint16_t probe = 1;
  im->byte_order = *reinterpret_cast<const uint8_t*>(&probe) ? LSBFirst : MSBFirst;
  return im;
}

// The image for the surface, made anew when the surface's size or memory
// changed (`fresh` then); false when none could be had (nothing is
// presented then).
bool ensure_image(X11_state& s, X11_native& n, const Surface& surface, bool& fresh) {
  fresh = false;
  X11_image& im = n.pels;
  const uint32_t* source = surface.memory();
  if (im.image && im.width == surface.width() && im.height == surface.height() &&
      (im.own || im.source == source))
    return true;
  free_pels(s, n);
  if (surface.width() <= 0 || surface.height() <= 0) return false;
  im.own = converting(s);
  im.image =
      im.own ? image_of_own(s, surface.width(), surface.height()) : image_over_surface(s, surface);
  if (!im.image) return false;
  im.source = source;
  im.width = surface.width();
  im.height = surface.height();
  fresh = true;
  return true;
}

// Writes r of the surface into an image of its size in the server's layout
// (rows flipped: the surface counts them from the bottom): converted, or
// copied where the layout is the surface's own. A whole large window's
// rows are shared over threads, a band each.
void convert_rows(const X11_state& s, XImage* image, const Surface& surface, const Rect& r,
                  int32_t first, int32_t end) {
  const int bpp = image->bits_per_pixel;
  for (int32_t y = first; y < end; ++y) {
    const uint32_t* src = surface.row(y) + r.x0;
    const int32_t x_row = surface.height() - 1 - y;
    char* dst = image->data + static_cast<size_t>(x_row) * image->bytes_per_line +
                static_cast<size_t>(r.x0) * bpp / 8;
    if (!converting(s) && bpp == 32) {
      std::memcpy(dst, src, static_cast<size_t>(r.width()) * 4);
      continue;
    }
    if (s.format.convert(src, r.width(), dst, bpp)) continue;
    for (int32_t x = 0; x < r.width(); ++x)  // pixels of an odd size
      XPutPixel(image, r.x0 + x, x_row, s.format.pixel(src[x]));
  }
}

void convert_rect(const X11_state& s, XImage* image, const Surface& surface, const Rect& r) {
  // A tick's few pels are converted here and now, without the bands' call
  // (whose function object would be made, and allocated, for each).
  if (static_cast<uint64_t>(r.width()) * static_cast<uint64_t>(r.height()) < kBandCost) {
    convert_rows(s, image, surface, r, r.y0, r.y1);
    return;
  }
  for_bands(r.height(), static_cast<uint64_t>(r.width()), [&](int64_t first, int64_t end) {
    convert_rows(s, image, surface, r, r.y0 + static_cast<int32_t>(first),
                 r.y0 + static_cast<int32_t>(end));
  });
}

// Sends r of the surface (surface coordinates).
void put_rect(X11_state& s, X11_native& n, const Surface& surface, const Rect& r) {
  surface.settle();  // the image reads the pels themselves
  const int y = n.pels.height - r.y1;
  n.pels_sent += static_cast<uint64_t>(r.width()) * r.height();
  if (XImage* shared = shared_image_for(s, n, surface, r)) {
    convert_rect(s, shared, surface, r);
    put_shared(s, n, r.x0, y, r.width(), r.height());
    return;
  }
  if (n.pels.own) convert_rect(s, n.pels.image, surface, r);
  XPutImage(s.dpy, n.xid, s.gc, n.pels.image, r.x0, y, r.x0, y, r.width(), r.height());
}

// Whether the server's exclusive-or of pixels gives the pixels of the
// surface's exclusive-or of colours; asked again only when the value
// changes (the second hand's is always white).
bool server_applies_xor(X11_state& s, uint32_t v) {
  if (s.native_layout) return true;
  if (!s.xor_checked || s.xor_checked_value != v) {
    s.xor_checked = true;
    s.xor_checked_value = v;
    s.xor_in_server = s.format.keeps_exclusive_or(v);
  }
  return s.xor_in_server;
}

// Elsewhere (a colour cube, a grey ramp, DirectColor's ramps) the runs go
// as converted pels of the surface, which then has them applied, regrouped
// into a few rectangles as other damage is.
void put_xor_runs_as_pels(X11_state& s, X11_native& n, const Surface& surface) {
  static std::vector<Rect> runs;  // kept from tick to tick, as above
  runs.assign(surface.xor_damage().begin(), surface.xor_damage().end());
  std::sort(runs.begin(), runs.end(),
            [](const Rect& a, const Rect& b) { return a.y0 != b.y0 ? a.y0 < b.y0 : a.x0 < b.x0; });
  for (const Rect& r : fewer_rects(runs, kRequestPels)) put_rect(s, n, surface, r);
}

}  // namespace

void free_pels(X11_state&, X11_native& n) {
  X11_image& im = n.pels;
  if (!im.image) return;
  if (!im.own) im.image->data = nullptr;  // the surface's, not ours to free
  XDestroyImage(im.image);
  im = {};
}

void present_pels(X11_state& s, X11_native& n, const Surface& surface,
                  const std::vector<Rect>& damage) {
  n.surface = &surface;
  if (!n.viewable || !n.exposed) return;
  bool fresh = false;
  if (!ensure_image(s, n, surface, fresh)) return;
  if (fresh) {
    // A new image: all of the surface goes out.
    put_rect(s, n, surface, surface.bounds());
    return;
  }
  for (const Rect& d : damage) {
    Rect r = d.intersect(surface.bounds());
    if (!r.empty()) put_rect(s, n, surface, r);
  }
  if (surface.xor_damage().empty()) return;
  if (server_applies_xor(s, surface.xor_value())) put_xor_runs(s, n, surface);
  else put_xor_runs_as_pels(s, n, surface);
  // XPutImage has the pels in Xlib's buffer or on their way when it
  // returns, so the surface may change at once; the wait loop flushes.
}

// A compositing manager takes a window's pels anew after a resize, and on
// a loaded machine it can take them after the server's resize but before
// our redraw at the new size lands, and then not take the redraw: the
// screen shows a stale picture until something damages all of it again.
// Sending all of the window once more, when the compositor has long since
// caught up, mends that at the cost of one upload per size change.
constexpr int64_t kResendAfterResizeMs = 1000;

void note_x_size(X11_native& n, int width, int height) {
  if (width == n.x_width && height == n.x_height) return;
  n.resend_at = monotonic_now_ms() + kResendAfterResizeMs;
  n.x_width = width;
  n.x_height = height;
}

int64_t resend_due(X11_state& s) {
  int64_t now = -1;  // read only when a resend waits, not at every tick
  int64_t next = -1;
  for (auto& [id, n] : s.natives) {
    if (n.resend_at < 0) continue;
    if (now < 0) now = monotonic_now_ms();
    if (n.resend_at > now) {
      if (next < 0 || n.resend_at < next) next = n.resend_at;
      continue;
    }
    n.resend_at = -1;
    if (n.surface && n.viewable)
      repaint_exposed(s, n, 0, 0, n.surface->width(), n.surface->height());
  }
  return next;
}

void repaint_exposed(X11_state& s, X11_native& n, int x, int y, int w, int h) {
  if (!n.surface) return;
  const Surface& surface = *n.surface;
  bool fresh = false;
  if (!ensure_image(s, n, surface, fresh)) return;
  // X's rows run down, the surface's up.
  Rect r = Rect{x, n.pels.height - (y + h), x + w, n.pels.height - y}.intersect(surface.bounds());
  if (r.empty()) return;
  put_rect(s, n, surface, r);
}

}  // namespace pm
