// The visual every window of ours uses, its colormap, and the conversion
// of the surface's pels to its pixels (x11_pel_format.h).
//
// The screen's default visual is used with the default colormap, as other
// clients use them, so that the colours shown are those of the map that is
// installed (another visual's map is installed only while a window
// manager gives it the focus, and on one hardware map at all):
// - TrueColor: each channel's nearest level under its mask; at 24 bits
//   with the usual masks, the surface's pels themselves;
// - DirectColor: a ramp a channel allocated read-only in the colormap;
// - PseudoColor: a colour cube of 6, else 5, 4 or 3 levels a channel
//   allocated read-only (XAllocColor, shared with other clients), and a
//   ramp of 32, 16 or 8 greys beside it where they fit; GrayScale likewise
//   a ramp of 64, 32, 16 or 8 greys;
// - when even the smallest does not fit (DirectColor: the ramps), a
//   private colormap of the visual: the default map's colours copied, the
//   cube (with 16 greys) or ramp in its top cells; the window manager
//   installs it while a window of ours has the focus;
// - StaticColor and StaticGray, which allocate nothing, and a private map
//   that cannot be made: the map's nearest colour to each colour of a cube
//   of 16 levels, or to each of 256 greys.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "drivers/x11/x11_state.h"

namespace pm {

namespace {

// Cells read back from a colormap: at most this many (a 12-bit PseudoColor
// has 4096).
constexpr int kMaxCells = 4096;

XColor colour(uint16_t r, uint16_t g, uint16_t b) {
  XColor c{};
  c.red = r;
  c.green = g;
  c.blue = b;
  c.flags = DoRed | DoGreen | DoBlue;
  return c;
}

// The cube's colours, red slowest, or the ramp's greys, black first.
std::vector<XColor> cube_colours(int n) {
  std::vector<XColor> out;
  for (int r = 0; r < n; ++r)
    for (int g = 0; g < n; ++g)
      for (int b = 0; b < n; ++b)
        out.push_back(colour(Pel_format::level_value(r, n), Pel_format::level_value(g, n),
                             Pel_format::level_value(b, n)));
  return out;
}

std::vector<XColor> grey_colours(int n) {
  std::vector<XColor> out;
  for (int i = 0; i < n; ++i) {
    const uint16_t v = Pel_format::level_value(i, n);
    out.push_back(colour(v, v, v));
  }
  return out;
}

// Allocates every colour read-only; false, with nothing kept, when one
// does not fit.
bool allocate_all(X11_state& s, std::vector<XColor>& want, std::vector<uint32_t>& pixels) {
  std::vector<unsigned long> got;
  for (XColor& c : want) {
    if (!XAllocColor(s.dpy, s.colormap, &c)) {
      if (!got.empty()) XFreeColors(s.dpy, s.colormap, got.data(), static_cast<int>(got.size()), 0);
      return false;
    }
    got.push_back(c.pixel);
  }
  s.shared_cells.insert(s.shared_cells.end(), got.begin(), got.end());
  pixels.assign(got.begin(), got.end());
  return true;
}

std::vector<XColor> map_colours(X11_state& s, Colormap map, int size) {
  std::vector<XColor> cells(static_cast<size_t>(std::min(size, kMaxCells)));
  for (size_t i = 0; i < cells.size(); ++i) cells[i].pixel = i;
  if (!cells.empty()) XQueryColors(s.dpy, map, cells.data(), static_cast<int>(cells.size()));
  return cells;
}

// The cell whose colour is nearest to c (squared distance in 8-bit RGB).
uint32_t nearest_cell(const std::vector<XColor>& cells, const XColor& c) {
  uint32_t best = 0;
  int64_t best_d = -1;
  for (const XColor& m : cells) {
    const int64_t dr = (m.red >> 8) - (c.red >> 8), dg = (m.green >> 8) - (c.green >> 8),
                  db = (m.blue >> 8) - (c.blue >> 8);
    const int64_t d = dr * dr + dg * dg + db * db;
    if (best_d < 0 || d < best_d) best_d = d, best = static_cast<uint32_t>(m.pixel);
  }
  return best;
}

std::vector<uint32_t> nearest_cells(X11_state& s, const std::vector<XColor>& want) {
  const std::vector<XColor> cells = map_colours(s, s.colormap, s.map_size);
  std::vector<uint32_t> out;
  for (const XColor& c : want) out.push_back(nearest_cell(cells, c));
  return out;
}

// A private colormap holding `want` in its top cells and the default map's
// colours below them; false when the server cannot make one.
bool private_map(X11_state& s, std::vector<XColor> want, std::vector<uint32_t>& pixels) {
  if (static_cast<int>(want.size()) > s.map_size) return false;
  trap_x_errors();
  const Colormap map = XCreateColormap(s.dpy, s.root, s.visual, AllocAll);
  std::vector<XColor> cells = map_colours(s, DefaultColormap(s.dpy, s.screen), s.map_size);
  const size_t first = cells.size() - want.size();
  pixels.clear();
  for (size_t i = 0; i < want.size(); ++i) {
    want[i].pixel = first + i;
    cells[first + i] = want[i];
    pixels.push_back(static_cast<uint32_t>(first + i));
  }
  for (XColor& c : cells) c.flags = DoRed | DoGreen | DoBlue;
  XStoreColors(s.dpy, map, cells.data(), static_cast<int>(cells.size()));
  if (untrap_x_errors(s.dpy) != 0) return false;
  s.colormap = map;
  s.own_colormap = true;
  return true;
}

// GrayScale: the largest ramp the default map holds, else a private map,
// else the nearest greys.
void grey_ramp(X11_state& s) {
  int largest = 0;  // the largest the visual has room for at all
  std::vector<uint32_t> cells;
  for (int n : {64, 32, 16, 8}) {
    if (n > s.map_size) continue;
    if (!largest) largest = n;
    std::vector<XColor> want = grey_colours(n);
    if (allocate_all(s, want, cells)) {
      s.format = Pel_format::greys(cells);
      return;
    }
  }
  if (!largest) largest = 2;
  if (!private_map(s, grey_colours(largest), cells))
    cells = nearest_cells(s, grey_colours(largest));
  s.format = Pel_format::greys(cells);
}

// PseudoColor: the largest cube the default map holds and as many greys
// beside it as fit; else a private map with the largest cube and 16
// greys; else the nearest colours.
void colour_cube(X11_state& s) {
  int largest = 2;  // the largest the visual has room for at all, with greys
  for (int n : {6, 5, 4, 3}) {
    if (n * n * n > s.map_size) continue;
    if (largest == 2 && n * n * n + 16 <= s.map_size) largest = n;
    std::vector<XColor> want = cube_colours(n);
    std::vector<uint32_t> cube, greys;
    if (!allocate_all(s, want, cube)) continue;
    for (int g : {32, 16, 8}) {
      std::vector<XColor> ramp = grey_colours(g);
      if (allocate_all(s, ramp, greys)) break;
    }
    s.format =
        greys.empty() ? Pel_format::cube(n, cube) : Pel_format::cube_and_greys(n, cube, greys);
    return;
  }
  const int n = largest, count = n * n * n;
  std::vector<XColor> want = cube_colours(n), ramp = grey_colours(16);
  want.insert(want.end(), ramp.begin(), ramp.end());
  std::vector<uint32_t> cells;
  if (private_map(s, want, cells)) {
    const std::vector<uint32_t> cube(cells.begin(), cells.begin() + count),
        greys(cells.begin() + count, cells.end());
    s.format = Pel_format::cube_and_greys(n, cube, greys);
    return;
  }
  s.format = Pel_format::cube(n, nearest_cells(s, cube_colours(n)));
}

// StaticColor and StaticGray: the map is fixed; take its nearest colours.
void static_colours(X11_state& s, bool grey) {
  if (grey) {
    s.format = Pel_format::greys(nearest_cells(s, grey_colours(256)));
  } else {
    constexpr int n = 16;
    s.format = Pel_format::cube(n, nearest_cells(s, cube_colours(n)));
  }
}

// DirectColor: a ramp a channel in the default map, each level allocated as
// a colour of all three channels (of the channels with fewer levels, the
// top one again); else a private map with the channels' own ramps, where
// pixels are then as on TrueColor.
void direct_colours(X11_state& s, const XVisualInfo& v) {
  const unsigned long masks[3] = {v.red_mask, v.green_mask, v.blue_mask};
  Pel_format::Channel ch[3];
  size_t most = 0;
  for (int k = 0; k < 3; ++k) {
    ch[k] = Pel_format::true_channel(masks[k]);
    most = std::max(most, ch[k].levels.size());
  }
  for (size_t n = std::min<size_t>(most, 256); n >= 4; n /= 2) {
    size_t levels[3], count = 0;
    for (int k = 0; k < 3; ++k)
      count = std::max(count, levels[k] = std::min(n, ch[k].levels.size()));
    std::vector<XColor> want;
    for (size_t i = 0; i < count; ++i) {
      auto value = [&](int k) {
        return Pel_format::level_value(static_cast<int>(std::min(i, levels[k] - 1)),
                                       static_cast<int>(levels[k]));
      };
      want.push_back(colour(value(0), value(1), value(2)));
    }
    std::vector<uint32_t> pixels;
    if (!allocate_all(s, want, pixels)) continue;
    Pel_format::Channel got[3];
    for (int k = 0; k < 3; ++k) {
      got[k].shift = ch[k].shift;
      for (size_t i = 0; i < levels[k]; ++i)
        got[k].levels.push_back(static_cast<uint32_t>((pixels[i] & masks[k]) >> ch[k].shift));
    }
    s.format = Pel_format::channels(got[0], got[1], got[2]);
    return;
  }
  trap_x_errors();
  const Colormap map = XCreateColormap(s.dpy, s.root, s.visual, AllocAll);
  std::vector<XColor> ramp;
  for (size_t i = 0; i < most; ++i) {
    XColor c{};
    for (int k = 0; k < 3; ++k) {
      const size_t n = ch[k].levels.size(), level = std::min(i, n - 1);
      c.pixel |= (level << ch[k].shift) & masks[k];
      (k == 0   ? c.red
       : k == 1 ? c.green
                : c.blue) = Pel_format::level_value(static_cast<int>(level), static_cast<int>(n));
    }
    c.flags = DoRed | DoGreen | DoBlue;
    ramp.push_back(c);
  }
  XStoreColors(s.dpy, map, ramp.data(), static_cast<int>(ramp.size()));
  if (untrap_x_errors(s.dpy) == 0) {
    s.colormap = map;
    s.own_colormap = true;
  }
  // Without a map of our own the default one is taken as it stands.
  s.format = Pel_format::channels(ch[0], ch[1], ch[2]);
}

Pel_format masks_format(const XVisualInfo& v) {
  return Pel_format::channels(Pel_format::true_channel(v.red_mask),
                              Pel_format::true_channel(v.green_mask),
                              Pel_format::true_channel(v.blue_mask));
}

// Bits a pixel of `depth` takes in an image.
int bits_per_pixel(X11_state& s, int depth) {
  int count = 0, bits = 0;
  if (XPixmapFormatValues* f = XListPixmapFormats(s.dpy, &count)) {
    for (int i = 0; i < count; ++i)
      if (f[i].depth == depth) bits = f[i].bits_per_pixel;
    XFree(f);
  }
  return bits;
}

}  // namespace

bool choose_visual(X11_state& s) {
  XVisualInfo want{};
  want.screen = s.screen;
  want.visualid = XVisualIDFromVisual(DefaultVisual(s.dpy, s.screen));
  int count = 0;
  XVisualInfo* found = XGetVisualInfo(s.dpy, VisualScreenMask | VisualIDMask, &want, &count);
  if (!found) return false;
  const XVisualInfo v = found[0];
  XFree(found);
  if (v.depth > 32) return false;
  s.visual = v.visual;
  s.depth = v.depth;
  s.visual_class = v.c_class;
  s.colormap = DefaultColormap(s.dpy, s.screen);
  s.map_size = v.colormap_size;
  // The surface's own pels, when the server takes them as they are.
  s.native_layout = v.c_class == TrueColor && v.depth == 24 && v.red_mask == 0xff0000 &&
                    v.green_mask == 0x00ff00 && v.blue_mask == 0x0000ff &&
                    bits_per_pixel(s, 24) == 32;
  switch (v.c_class) {
    case TrueColor: s.format = masks_format(v); break;
    case DirectColor: direct_colours(s, v); break;
    case PseudoColor: colour_cube(s); break;
    case GrayScale: grey_ramp(s); break;
    case StaticColor: static_colours(s, false); break;
    case StaticGray: static_colours(s, true); break;
    default: return false;
  }
  return true;
}

void free_colours(X11_state& s) {
  if (!s.shared_cells.empty())
    XFreeColors(s.dpy, s.colormap, s.shared_cells.data(), static_cast<int>(s.shared_cells.size()),
                0);
  s.shared_cells.clear();
  if (s.own_colormap) XFreeColormap(s.dpy, s.colormap);
  s.own_colormap = false;
}

}  // namespace pm
