// The program's icon on its windows, for task bars and window switchers:
// _NET_WM_ICON with every size the core hands over (EWMH: width, height,
// then the ARGB pels, top row first, one CARDINAL each), and for older
// managers a pixmap and mask at the size nearest to 32, which the window's
// WM_HINTS then name (x11_window.cpp writes them).
#include <cstdlib>

#include <X11/Xatom.h>

#include "drivers/x11/x11_state.h"

namespace pm {

namespace {

bool well_formed(const Icon_image& i) {
  return i.width > 0 && i.height > 0 &&
         i.argb.size() == static_cast<size_t>(i.width) * static_cast<size_t>(i.height);
}

// The image nearest to 32 x 32, the size most managers draw in WM_HINTS.
const Icon_image* hint_image(const std::vector<Icon_image>& icons) {
  const Icon_image* best = nullptr;
  for (const Icon_image& i : icons)
    if (!well_formed(i)) continue;
    else if (!best || std::abs(i.width - 32) < std::abs(best->width - 32)) best = &i;
  return best;
}

void set_hint_pixmaps(X11_state& s, X11_native& n, const Icon_image& icon) {
  // Only in the default colormap does a pixmap of ours mean the same
  // colours to the manager; otherwise _NET_WM_ICON alone must do.
  if (s.own_colormap) return;
  const unsigned w = static_cast<unsigned>(icon.width), h = static_cast<unsigned>(icon.height);
  XImage* image = XCreateImage(s.dpy, s.visual, static_cast<unsigned>(s.depth), ZPixmap, 0, nullptr,
                               w, h, 32, 0);
  if (!image) return;
  image->data = static_cast<char*>(std::malloc(static_cast<size_t>(image->bytes_per_line) * h));
  const int row_bytes = static_cast<int>((w + 7) / 8);
  std::vector<char> mask(static_cast<size_t>(row_bytes) * h, 0);
  for (unsigned y = 0; y < h; ++y)
    for (unsigned x = 0; x < w; ++x) {
      uint32_t p = icon.argb[static_cast<size_t>(y) * w + x];
      XPutPixel(image, static_cast<int>(x), static_cast<int>(y),
                s.native_layout ? p & 0xFFFFFF : s.format.pixel(p & 0xFFFFFF));
      if (p >> 24 >= 0x80) mask[y * row_bytes + x / 8] |= static_cast<char>(1 << (x % 8));
    }
  n.icon_pixmap = XCreatePixmap(s.dpy, s.root, w, h, static_cast<unsigned>(s.depth));
  XPutImage(s.dpy, n.icon_pixmap, s.gc ? s.gc : DefaultGC(s.dpy, s.screen), image, 0, 0, 0, 0, w,
            h);
  XDestroyImage(image);  // frees the data too
  n.icon_mask = XCreateBitmapFromData(s.dpy, s.root, mask.data(), w, h);
}

}  // namespace

void set_window_icon(X11_state& s, X11_native& n, const std::vector<Icon_image>& icons) {
  // Format-32 property data is a long per item on the client side.
  std::vector<long> data;
  for (const Icon_image& i : icons) {
    if (!well_formed(i)) continue;
    data.push_back(i.width);
    data.push_back(i.height);
    for (uint32_t p : i.argb) data.push_back(static_cast<long>(p));
  }
  if (data.empty()) return;
  XChangeProperty(s.dpy, n.xid, s.atoms.net_wm_icon, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(data.data()), static_cast<int>(data.size()));
  if (const Icon_image* hint = hint_image(icons)) set_hint_pixmaps(s, n, *hint);
}

void free_window_icon(X11_state& s, X11_native& n) {
  if (n.icon_pixmap) XFreePixmap(s.dpy, n.icon_pixmap);
  if (n.icon_mask) XFreePixmap(s.dpy, n.icon_mask);
  n.icon_pixmap = n.icon_mask = 0;
}

}  // namespace pm
