// Rendering one glyph (text_glyphs.h). Colour images come as FreeType's
// BGRA, premultiplied; a strike scaled down is averaged over the source pels
// each target pel covers, which keeps emoji legible at text sizes.
#include "gpi/text_glyphs.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace pm::text {

namespace {

// Averages a source image of `sw` x `sh` values (read by `at`) down to
// `dw` x `dh`; each channel of 8 bits in `channels` is averaged alone.
template <typename T, typename Read>
std::vector<T> box_scaled(int sw, int sh, int dw, int dh, int channels, Read at) {
  std::vector<T> out(static_cast<size_t>(dw) * dh);
  for (int y = 0; y < dh; ++y) {
    const int y0 = y * sh / dh, y1 = std::max(y0 + 1, (y + 1) * sh / dh);
    for (int x = 0; x < dw; ++x) {
      const int x0 = x * sw / dw, x1 = std::max(x0 + 1, (x + 1) * sw / dw);
      uint32_t sum[4] = {0, 0, 0, 0};
      for (int sy = y0; sy < y1; ++sy)
        for (int sx = x0; sx < x1; ++sx) {
          const uint32_t v = at(sx, sy);
          for (int c = 0; c < channels; ++c) sum[c] += v >> (8 * c) & 0xff;
        }
      const uint32_t n = static_cast<uint32_t>((y1 - y0) * (x1 - x0));
      uint32_t v = 0;
      for (int c = 0; c < channels; ++c) v |= (sum[c] + n / 2) / n << (8 * c);
      out[static_cast<size_t>(y) * dw + x] = static_cast<T>(v);
    }
  }
  return out;
}

// Row r of the bitmap, top first; a negative pitch stores the rows bottom first.
const unsigned char* bitmap_row(const FT_Bitmap& bm, int r) {
  return bm.pitch >= 0 ? bm.buffer + static_cast<ptrdiff_t>(r) * bm.pitch
                       : bm.buffer + static_cast<ptrdiff_t>(bm.rows - 1 - r) * -bm.pitch;
}

}  // namespace

Glyph_image render_glyph(const Sized_face& face, uint32_t glyph, bool color_font) {
  Glyph_image g;
  FT_Int32 flags = FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT;
  if (color_font) flags |= FT_LOAD_COLOR;
  if (FT_Load_Glyph(face.ft, glyph, flags) != 0) return g;
  const FT_GlyphSlot slot = face.ft->glyph;
  const FT_Bitmap& bm = slot->bitmap;
  const int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
  if (w <= 0 || h <= 0) return g;
  g.width = w;
  g.rows = h;
  g.left = slot->bitmap_left;
  g.top = slot->bitmap_top;
  switch (bm.pixel_mode) {
    case FT_PIXEL_MODE_GRAY: {
      const int levels = std::max<int>(bm.num_grays, 2);
      g.coverage.resize(static_cast<size_t>(w) * h);
      for (int r = 0; r < h; ++r) {
        const unsigned char* src = bitmap_row(bm, r);
        for (int c = 0; c < w; ++c)
          g.coverage[static_cast<size_t>(r) * w + c] =
              static_cast<uint8_t>(src[c] * 255 / (levels - 1));
      }
      break;
    }
    case FT_PIXEL_MODE_MONO:
      g.coverage.resize(static_cast<size_t>(w) * h);
      for (int r = 0; r < h; ++r) {
        const unsigned char* src = bitmap_row(bm, r);
        for (int c = 0; c < w; ++c)
          g.coverage[static_cast<size_t>(r) * w + c] = (src[c >> 3] >> (7 - (c & 7)) & 1) ? 255 : 0;
      }
      break;
    case FT_PIXEL_MODE_BGRA:
      g.color = true;
      g.argb.resize(static_cast<size_t>(w) * h);
      for (int r = 0; r < h; ++r) {
        const unsigned char* src = bitmap_row(bm, r);
        for (int c = 0; c < w; ++c) {
          const unsigned char* p = src + 4 * c;
          g.argb[static_cast<size_t>(r) * w + c] =
              uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
        }
      }
      break;
    default: return Glyph_image{};
  }
  if (face.strike_scale < 1.0) {
    const double s = face.strike_scale;
    const int dw = std::max(1, static_cast<int>(std::lround(w * s)));
    const int dh = std::max(1, static_cast<int>(std::lround(h * s)));
    if (g.color)
      g.argb = box_scaled<uint32_t>(
          w, h, dw, dh, 4, [&](int x, int y) { return g.argb[static_cast<size_t>(y) * w + x]; });
    else
      g.coverage = box_scaled<uint8_t>(w, h, dw, dh, 1, [&](int x, int y) {
        return uint32_t{g.coverage[static_cast<size_t>(y) * w + x]};
      });
    g.width = dw;
    g.rows = dh;
    g.left = static_cast<int>(std::lround(g.left * s));
    g.top = static_cast<int>(std::lround(g.top * s));
  }
  return g;
}

}  // namespace pm::text
