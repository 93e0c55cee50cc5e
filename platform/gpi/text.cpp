// Text of the platform's own controls (text.h). A line's layout is cached per
// (text, size, weight) and every glyph image per (face, size, glyph), so a
// title bar painted again needs neither the fonts nor the shaper: a clock
// draws its title once and then only ever the same few texts again, and
// the faces are closed while it waits (release_faces).
//
// When no font can be had, text draws nothing and measures 0 pels, and one
// line on stderr says so; nothing else in the platform depends on text.
#include "gpi/text.h"

#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "gpi/text_fonts.h"
#include "gpi/text_glyphs.h"
#include "gpi/text_layout.h"

namespace pm::text {

namespace {

constexpr int kMaxPx = 512;             // larger sizes are drawn at this size
constexpr size_t kCachedLayouts = 256;  // texts laid out, cached until there are more

int clamp_px(int px) { return std::min(px, kMaxPx); }

struct Cache {
  std::map<std::pair<int, bool>, Metrics> metrics;
  std::unordered_map<std::string, Line_layout> layouts;  // key: size, weight, text
  std::map<std::tuple<int, int, uint32_t>, Glyph_image> glyphs;
};

Cache& cache() {
  static Cache c;
  return c;
}

const Line_layout& layout(const std::string& utf8, int px, bool bold) {
  std::string key = std::to_string(px) + (bold ? 'b' : 'r') + utf8;
  auto& layouts = cache().layouts;
  auto it = layouts.find(key);
  if (it != layouts.end()) return it->second;
  // The texts measured while a title is cut to fit come and go; the few a
  // window shows again are laid out again after a clearing.
  if (layouts.size() >= kCachedLayouts) layouts.clear();
  return layouts[std::move(key)] = lay_out_line(text_fonts(), utf8, px, bold);
}

const Glyph_image& glyph(int face, int px, uint32_t id) {
  auto& glyphs = cache().glyphs;
  const auto key = std::make_tuple(face, px, id);
  auto it = glyphs.find(key);
  if (it != glyphs.end()) return it->second;
  Glyph_image& g = glyphs[key];
  if (const Sized_face* f = text_fonts().open(face, px))
    g = render_glyph(*f, id, text_fonts().is_color(face));
  return g;
}

// Blends `color` over `dst` with coverage a (0..255).
uint32_t blend(uint32_t dst, uint32_t color, unsigned a) {
  if (a == 255) return color & 0xffffff;
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    unsigned d = dst >> shift & 0xff, s = color >> shift & 0xff;
    out |= ((s * a + d * (255 - a) + 127) / 255) << shift;
  }
  return out;
}

// A premultiplied colour pel over `dst`.
uint32_t over(uint32_t dst, uint32_t argb) {
  const unsigned a = argb >> 24;
  if (a == 255) return argb & 0xffffff;
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    unsigned d = dst >> shift & 0xff, s = argb >> shift & 0xff;
    out |= std::min(255u, s + (d * (255 - a) + 127) / 255) << shift;
  }
  return out;
}

void draw_glyph(const Draw_target& t, const std::vector<Rect>& clips, const Glyph_image& g,
                int64_t gx0, int64_t gy1, uint32_t color) {
  // Image row 0 lies at gy1 - 1 (gy1 exclusive, y up).
  const int64_t gx1 = gx0 + g.width, gy0 = gy1 - g.rows;
  for (const Rect& c : clips) {
    int64_t x0 = std::max<int64_t>(gx0, c.x0), x1 = std::min<int64_t>(gx1, c.x1);
    int64_t y0 = std::max<int64_t>(gy0, c.y0), y1 = std::min<int64_t>(gy1, c.y1);
    if (x0 >= x1 || y0 >= y1) continue;
    const Rect r{static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1),
                 static_cast<int32_t>(y1)};
    t.surface->will_write(r);
    for (int64_t sy = y0; sy < y1; ++sy) {
      const size_t src_row = static_cast<size_t>(gy1 - 1 - sy) * g.width;
      uint32_t* row = t.surface->row(static_cast<int32_t>(sy));
      for (int64_t sx = x0; sx < x1; ++sx) {
        const size_t at = src_row + static_cast<size_t>(sx - gx0);
        if (g.color) {
          if (g.argb[at] >> 24) row[sx] = over(row[sx], g.argb[at]);
        } else if (unsigned a = g.coverage[at]) {
          row[sx] = blend(row[sx], color, a);
        }
      }
    }
    t.surface->damage(r);
  }
}

}  // namespace

void release_faces() {
  if (!text_fonts().any_open()) return;
  text_fonts().release();
  // What the faces held lies among the heap's free chunks: give those pages
  // back, rather than keep them for an allocation that may never come.
  malloc_trim(0);
}

Metrics metrics(int px_size, bool bold) {
  if (px_size <= 0) return {};
  px_size = clamp_px(px_size);
  auto& all = cache().metrics;
  auto it = all.find({px_size, bold});
  if (it != all.end()) return it->second;
  const Sized_face* f = text_fonts().open(text_fonts().primary(bold), px_size);
  if (!f) return {};
  Metrics m;
  m.ascent = static_cast<int>((f->ft->size->metrics.ascender + 63) >> 6);
  m.descent = static_cast<int>((-f->ft->size->metrics.descender + 63) >> 6);
  return all[{px_size, bold}] = m;
}

int width(const std::string& utf8, int px_size, bool bold) {
  if (px_size <= 0) return 0;
  return layout(utf8, clamp_px(px_size), bold).advance;
}

bool right_to_left(const std::string& utf8) { return reads_right_to_left(utf8); }

int draw(const Draw_target& t, int32_t x, int32_t y, const std::string& utf8, int px_size,
         uint32_t color, bool bold) {
  if (px_size <= 0) return 0;
  const int px = clamp_px(px_size);
  const Line_layout& line = layout(utf8, px, bold);
  if (!t.surface) return line.advance;
  std::vector<Rect> clips;
  for (const Rect& r : t.clip.rects()) {
    Rect c = r.intersect(t.surface->bounds());
    if (!c.empty()) clips.push_back(c);
  }
  // The pen in surface coordinates; 64 bits, as the window may lie far off.
  const int64_t pen = int64_t{x} + t.ox, base = int64_t{y} + t.oy;
  if (!clips.empty())
    for (const Placed_glyph& p : line.glyphs) {
      const Glyph_image& g = glyph(p.face, px, p.glyph);
      if (g.width > 0 && g.rows > 0)
        draw_glyph(t, clips, g, pen + p.x + g.left, base + p.y + g.top, color);
    }
  return line.advance;
}

}  // namespace pm::text
