// Text of the platform's own controls: DejaVu Sans (regular and bold), found
// at first use through fontconfig, rendered by FreeType into anti-aliased
// coverage masks that are kept per (pixel size, weight) and blended over the
// surface in the text colour.
//
// When no font can be had, text draws nothing and measures 0 pels, and one
// line on stderr says so; nothing else in the platform depends on text.
#include "core/utf8.h"
#include "gpi/text.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fontconfig.h>
#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pm::text {

namespace {

constexpr uint32_t kReplacement = 0xfffd;
constexpr int kMaxPx = 512;  // larger sizes are drawn at this size

struct Glyph {
  int width = 0, rows = 0;  // of the coverage mask
  int left = 0, top = 0;    // mask's top-left relative to the pen on the baseline, y up
  int advance = 0;          // pels
  std::vector<uint8_t> coverage;  // rows top first, 0..255
};

struct Font {
  FT_Face face = nullptr;  // closed while nothing new needs rendering
  int px = 0;
  bool bold = false;
  Metrics metrics;
  std::unordered_map<uint32_t, Glyph> glyphs;
};

// The whole text state, made at first use.
class Fonts {
 public:
  ~Fonts() { release(); }

  // Closes the faces and FreeType, keeping every glyph rendered so far and
  // the metrics: a clock draws its title once and then only ever the same
  // few glyphs again, so the faces' memory would be held for nothing.
  void release() {
    for (auto& [key, font] : fonts_) {
      if (font.face) FT_Done_Face(font.face);
      font.face = nullptr;
    }
    if (library_) FT_Done_FreeType(library_);
    library_ = nullptr;
    open_ = false;
  }
  bool open() const { return open_; }

  // The face of a font whose glyph cache has no answer, opened again if it
  // was released; false when it cannot be had.
  bool reopen(Font& f) {
    if (f.face) return true;
    if (!library_ && (library_failed_ || FT_Init_FreeType(&library_) != 0)) {
      library_ = nullptr;
      return false;
    }
    open_ = true;
    f.face = open_face(f.px, f.bold);
    return f.face != nullptr;
  }

  // The font for a size and weight, or nullptr when there is none.
  Font* get(int px, bool bold) {
    if (px <= 0) return nullptr;
    px = std::min(px, kMaxPx);
    if (!started_) start();
    auto key = std::make_pair(px, bold);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return &it->second;
    if (!library_ && !library_failed_ && FT_Init_FreeType(&library_) != 0) library_ = nullptr;
    if (!library_) return nullptr;
    open_ = true;
    FT_Face face = open_face(px, bold);
    if (!face) return nullptr;
    Font& f = fonts_[key];
    f.face = face;
    f.px = px;
    f.bold = bold;
    f.metrics.ascent = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
    f.metrics.descent = static_cast<int>((-face->size->metrics.descender + 63) >> 6);
    return &f;
  }

 private:
  FT_Face open_face(int px, bool bold) {
    const std::string& path = bold && !bold_path_.empty() ? bold_path_ : regular_path_;
    int index = bold && !bold_path_.empty() ? bold_index_ : regular_index_;
    if (path.empty()) return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(library_, path.c_str(), index, &face) != 0) {
      complain("cannot open the font file");
      // Not again: the same file will not open on the next call either.
      (bold && !bold_path_.empty() ? bold_path_ : regular_path_).clear();
      return nullptr;
    }
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(px)) != 0) {
      FT_Done_Face(face);
      complain("cannot size the font");
      return nullptr;
    }
    return face;
  }

  void start() {
    started_ = true;
    if (FT_Init_FreeType(&library_) != 0) {
      library_ = nullptr;
      library_failed_ = true;
      complain("FreeType did not start");
      return;
    }
    find("DejaVu Sans", regular_path_, regular_index_);
    find("DejaVu Sans:bold", bold_path_, bold_index_);
    if (regular_path_.empty()) {
      regular_path_ = bold_path_;
      regular_index_ = bold_index_;
    }
    if (regular_path_.empty()) complain("no font found (DejaVu Sans through fontconfig)");
    // Only the two file names are needed from fontconfig: let go of its
    // configuration and caches, which would otherwise stay resident.
    FcFini();
  }

  static void find(const char* name, std::string& path, int& index) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name));
    if (!pattern) return;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return;
    FcChar8* file = nullptr;
    int i = 0;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
      path = reinterpret_cast<const char*>(file);
      if (FcPatternGetInteger(match, FC_INDEX, 0, &i) == FcResultMatch) index = i;
    }
    FcPatternDestroy(match);
  }

  void complain(const char* what) {
    if (complained_) return;
    complained_ = true;
    std::fprintf(stderr, "vorn: text is not drawn: %s\n", what);
  }

  bool started_ = false;
  bool open_ = false;  // a face or the library is open
  bool library_failed_ = false;
  bool complained_ = false;
  FT_Library library_ = nullptr;
  std::string regular_path_, bold_path_;
  int regular_index_ = 0, bold_index_ = 0;
  std::map<std::pair<int, bool>, Font> fonts_;
};

Fonts& fonts() {
  static Fonts f;
  return f;
}

const Glyph& glyph(Font& font, uint32_t cp) {
  auto it = font.glyphs.find(cp);
  if (it != font.glyphs.end()) return it->second;
  Glyph& g = font.glyphs[cp];
  if (!fonts().reopen(font)) return g;
  FT_Face face = font.face;
  if (FT_Load_Char(face, cp, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) return g;
  FT_GlyphSlot slot = face->glyph;
  g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
  const FT_Bitmap& bm = slot->bitmap;
  if (bm.pixel_mode != FT_PIXEL_MODE_GRAY && bm.pixel_mode != FT_PIXEL_MODE_MONO) return g;
  g.width = static_cast<int>(bm.width);
  g.rows = static_cast<int>(bm.rows);
  g.left = slot->bitmap_left;
  g.top = slot->bitmap_top;
  g.coverage.assign(static_cast<size_t>(g.width) * g.rows, 0);
  int levels = bm.pixel_mode == FT_PIXEL_MODE_GRAY ? std::max<int>(bm.num_grays, 2) : 2;
  for (int r = 0; r < g.rows; ++r) {
    // A negative pitch means the rows are stored bottom first.
    const unsigned char* src =
        bm.pitch >= 0 ? bm.buffer + static_cast<ptrdiff_t>(r) * bm.pitch
                      : bm.buffer + static_cast<ptrdiff_t>(g.rows - 1 - r) * -bm.pitch;
    uint8_t* dst = g.coverage.data() + static_cast<size_t>(r) * g.width;
    for (int c = 0; c < g.width; ++c) {
      if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
        dst[c] = (src[c >> 3] >> (7 - (c & 7)) & 1) ? 255 : 0;
      else
        dst[c] = static_cast<uint8_t>(src[c] * 255 / (levels - 1));
    }
  }
  return g;
}

// One character of the text at s[i], advancing i; a byte that starts no
// well-formed sequence is drawn as U+FFFD and skipped alone.
uint32_t next_code_point(const std::string& s, size_t& i) {
  const int32_t cp = utf8::next(s, i);
  return cp == utf8::kInvalid ? kReplacement : static_cast<uint32_t>(cp);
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

}  // namespace

void release_faces() {
  if (!fonts().open()) return;
  fonts().release();
  // What the faces held lies among the heap's free chunks: give those pages
  // back, rather than keep them for an allocation that may never come.
  malloc_trim(0);
}

Metrics metrics(int px_size, bool bold) {
  Font* f = fonts().get(px_size, bold);
  return f ? f->metrics : Metrics{};
}

int width(const std::string& utf8, int px_size, bool bold) {
  Font* f = fonts().get(px_size, bold);
  if (!f) return 0;
  int64_t w = 0;
  for (size_t i = 0; i < utf8.size();) w += glyph(*f, next_code_point(utf8, i)).advance;
  return static_cast<int>(std::min<int64_t>(w, INT32_MAX));
}

int draw(const Draw_target& t, int32_t x, int32_t y, const std::string& utf8, int px_size,
         uint32_t color, bool bold) {
  Font* f = fonts().get(px_size, bold);
  if (!f) return 0;
  std::vector<Rect> clips;
  if (t.surface)
    for (const Rect& r : t.clip.rects()) {
      Rect c = r.intersect(t.surface->bounds());
      if (!c.empty()) clips.push_back(c);
    }
  // The pen in surface coordinates; 64 bits, as the window may lie far off.
  int64_t pen = int64_t{x} + t.ox, base = int64_t{y} + t.oy;
  int64_t start = pen;
  for (size_t i = 0; i < utf8.size();) {
    const Glyph& g = glyph(*f, next_code_point(utf8, i));
    if (g.width > 0 && g.rows > 0) {
      // Mask row 0 lies at base + top - 1 (the row just above the baseline is base).
      int64_t gx0 = pen + g.left, gy1 = base + g.top;  // gy1 exclusive
      int64_t gx1 = gx0 + g.width, gy0 = gy1 - g.rows;
      for (const Rect& c : clips) {
        int64_t x0 = std::max<int64_t>(gx0, c.x0), x1 = std::min<int64_t>(gx1, c.x1);
        int64_t y0 = std::max<int64_t>(gy0, c.y0), y1 = std::min<int64_t>(gy1, c.y1);
        if (x0 >= x1 || y0 >= y1) continue;
        t.surface->will_write({static_cast<int32_t>(x0), static_cast<int32_t>(y0),
                               static_cast<int32_t>(x1), static_cast<int32_t>(y1)});
        for (int64_t sy = y0; sy < y1; ++sy) {
          const uint8_t* cov = g.coverage.data() + static_cast<size_t>(gy1 - 1 - sy) * g.width;
          uint32_t* row = t.surface->row(static_cast<int32_t>(sy));
          for (int64_t sx = x0; sx < x1; ++sx) {
            unsigned a = cov[sx - gx0];
            if (a) row[sx] = blend(row[sx], color, a);
          }
        }
        t.surface->damage({static_cast<int32_t>(x0), static_cast<int32_t>(y0),
                           static_cast<int32_t>(x1), static_cast<int32_t>(y1)});
      }
    }
    pen += g.advance;
  }
  return static_cast<int>(std::min<int64_t>(pen - start, INT32_MAX));
}

}  // namespace pm::text

// fontconfig (2.14) loses a few hundred bytes while it parses its
// configuration files, once per process, before any of our code sees a
// result. Builds with AddressSanitizer would report that on every test
// program that draws text; the leak checker is told it is not ours. The hook
// lives here because this file is linked whenever fontconfig is.
#if defined(__SANITIZE_ADDRESS__)
#define VORN_LSAN_HOOK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORN_LSAN_HOOK 1
#endif
#endif
#ifdef VORN_LSAN_HOOK
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
// The count of suppressed leaks would otherwise end every run's stderr.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif
