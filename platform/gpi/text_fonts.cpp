// Finding and opening the fonts of text_fonts.h.
//
// fontconfig is asked twice at most per weight: once for DejaVu Sans (the
// face plain Latin titles need, and all they need), and, only when a text
// holds a character that face lacks, once for the whole fallback order
// (FcFontSort, trimmed to the fonts that add characters). Each answer is
// copied out, coverage included, and fontconfig's configuration and caches
// are let go again: a clock needs them for a moment at its start.
#include "gpi/text_fonts.h"

#include <algorithm>
#include <cstdio>

#include <fontconfig/fontconfig.h>

namespace pm::text {

namespace {

constexpr const char* kFamily = "DejaVu Sans";

FcPattern* family_pattern(bool bold) {
  FcPattern* p = FcPatternCreate();
  if (!p) return nullptr;
  FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(kFamily));
  FcPatternAddInteger(p, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcConfigSubstitute(nullptr, p, FcMatchPattern);
  FcDefaultSubstitute(p);
  return p;
}

// The opened size of a face made only of bitmaps (colour emoji): the
// strike nearest above `px`, or the largest, scaled to `px` when drawn.
bool select_strike(FT_Face face, int px, double& scale) {
  if (face->num_fixed_sizes <= 0) return false;
  const FT_Pos want = FT_Pos{px} << 6;
  int best = -1, largest = 0;
  for (int i = 0; i < face->num_fixed_sizes; ++i) {
    const FT_Pos ppem = face->available_sizes[i].y_ppem;
    if (ppem > face->available_sizes[largest].y_ppem) largest = i;
    if (ppem >= want && (best < 0 || ppem < face->available_sizes[best].y_ppem)) best = i;
  }
  if (best < 0) best = largest;
  if (FT_Select_Size(face, best) != 0) return false;
  const double ppem = face->available_sizes[best].y_ppem / 64.0;
  scale = ppem > 0 ? px / ppem : 1.0;
  return true;
}

}  // namespace

bool Text_fonts::Font_file::covers(uint32_t cp) const {
  auto it = std::lower_bound(page_numbers.begin(), page_numbers.end(), cp >> 8);
  if (it == page_numbers.end() || *it != cp >> 8) return false;
  const size_t page = static_cast<size_t>(it - page_numbers.begin());
  const uint32_t bit = cp & 0xff;
  return pages[page * 8 + bit / 32] >> (bit % 32) & 1;
}

Text_fonts::~Text_fonts() { release(); }

void Text_fonts::complain(const char* what) {
  if (complained_) return;
  complained_ = true;
  std::fprintf(stderr, "vorn: text is not drawn: %s\n", what);
}

// A font of a fontconfig answer, with its coverage copied out of the
// pattern (whose memory belongs to fontconfig's caches).
static bool read_font(FcPattern* p, std::string& path, int& index, bool& color,
                      std::vector<uint32_t>& page_numbers, std::vector<uint32_t>& pages) {
  FcChar8* file = nullptr;
  if (FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch || !file) return false;
  path = reinterpret_cast<const char*>(file);
  int i = 0;
  index = FcPatternGetInteger(p, FC_INDEX, 0, &i) == FcResultMatch ? i : 0;
  FcBool c = FcFalse;
  color = FcPatternGetBool(p, FC_COLOR, 0, &c) == FcResultMatch && c;
  FcCharSet* set = nullptr;
  if (FcPatternGetCharSet(p, FC_CHARSET, 0, &set) != FcResultMatch || !set) return true;
  FcChar32 map[FC_CHARSET_MAP_SIZE];
  FcChar32 next = 0;
  for (FcChar32 base = FcCharSetFirstPage(set, map, &next); base != FC_CHARSET_DONE;
       base = FcCharSetNextPage(set, map, &next)) {
    page_numbers.push_back(base >> 8);
    pages.insert(pages.end(), map, map + FC_CHARSET_MAP_SIZE);
  }
  return true;
}

int Text_fonts::add_face(Font_file f) {
  for (size_t i = 0; i < files_.size(); ++i)
    if (files_[i].path == f.path && files_[i].index == f.index) return static_cast<int>(i);
  files_.push_back(std::move(f));
  return static_cast<int>(files_.size() - 1);
}

void Text_fonts::start() {
  started_ = true;
  if (!FcInit()) {
    complain("fontconfig did not start");
    return;
  }
  for (int bold = 0; bold < 2; ++bold) {
    FcPattern* want = family_pattern(bold);
    if (!want) continue;
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, want, &result);
    FcPatternDestroy(want);
    if (!match) continue;
    Font_file f;
    if (read_font(match, f.path, f.index, f.color, f.page_numbers, f.pages))
      primary_[bold] = add_face(std::move(f));
    FcPatternDestroy(match);
  }
  if (primary_[0] == kNoFace) primary_[0] = primary_[1];
  if (primary_[1] == kNoFace) primary_[1] = primary_[0];
  if (primary_[0] == kNoFace) complain("no font found (DejaVu Sans through fontconfig)");
  // Only the answers were needed: let go of the configuration and caches,
  // which would otherwise stay resident for the life of the clock.
  FcFini();
}

void Text_fonts::load_fallbacks(bool bold) {
  fallbacks_loaded_[bold] = true;
  std::vector<int>& list = fallbacks_[bold];
  list.push_back(primary_[bold]);
  if (!FcInit()) return;
  if (FcPattern* want = family_pattern(bold)) {
    FcResult result = FcResultNoMatch;
    if (FcFontSet* set = FcFontSort(nullptr, want, FcTrue, nullptr, &result)) {
      for (int i = 0; i < set->nfont; ++i) {
        Font_file f;
        if (!read_font(set->fonts[i], f.path, f.index, f.color, f.page_numbers, f.pages)) continue;
        const int face = add_face(std::move(f));
        if (std::find(list.begin(), list.end(), face) == list.end()) list.push_back(face);
      }
      FcFontSetDestroy(set);
    }
    FcPatternDestroy(want);
  }
  FcFini();
}

int Text_fonts::primary(bool bold) {
  if (!started_) start();
  return primary_[bold];
}

bool Text_fonts::covers(int face, uint32_t cp) {
  return files_[static_cast<size_t>(face)].covers(cp);
}

bool Text_fonts::is_color(int face) const {
  return face >= 0 && files_[static_cast<size_t>(face)].color;
}

int Text_fonts::face_for(const uint32_t* cps, size_t n, bool bold, bool emoji) {
  const int first = primary(bold);
  if (first == kNoFace || n == 0) return first;
  const bool single = n == 1 && !emoji;
  if (single) {
    if (covers(first, cps[0])) return first;
    auto it = chosen_.find({cps[0], bold});
    if (it != chosen_.end()) return it->second;
  } else if (!emoji) {
    bool all = true;
    for (size_t i = 0; i < n && all; ++i) all = covers(first, cps[i]);
    if (all) return first;
  }
  if (!fallbacks_loaded_[bold]) load_fallbacks(bold);
  auto has_all = [&](int face) {
    for (size_t i = 0; i < n; ++i)
      if (!covers(face, cps[i])) return false;
    return true;
  };
  int found = kNoFace;
  if (emoji)
    for (int face : fallbacks_[bold])
      if (is_color(face) && has_all(face)) {
        found = face;
        break;
      }
  if (found == kNoFace)
    for (int face : fallbacks_[bold])
      if (has_all(face)) {
        found = face;
        break;
      }
  // No face has the whole cluster: the one that has its first character
  // draws it, leaving only what nothing has as missing-glyph boxes.
  if (found == kNoFace)
    for (int face : fallbacks_[bold])
      if (covers(face, cps[0])) {
        found = face;
        break;
      }
  if (found == kNoFace) found = first;
  if (single) chosen_[{cps[0], bold}] = found;
  return found;
}

Sized_face* Text_fonts::open(int face, int px) {
  if (face < 0 || px <= 0) return nullptr;
  const auto key = std::make_pair(face, px);
  auto it = sized_.find(key);
  if (it != sized_.end()) return &it->second;
  if (std::find(unopenable_.begin(), unopenable_.end(), key) != unopenable_.end()) return nullptr;
  if (!library_ && !library_failed_ && FT_Init_FreeType(&library_) != 0) {
    library_ = nullptr;
    library_failed_ = true;
    complain("FreeType did not start");
  }
  if (!library_) return nullptr;
  const Font_file& file = files_[static_cast<size_t>(face)];
  Sized_face s;
  if (FT_New_Face(library_, file.path.c_str(), file.index, &s.ft) != 0) {
    // Not again: the same file will not open on the next call either.
    unopenable_.push_back(key);
    if (face == primary_[0] || face == primary_[1]) complain("cannot open the font file");
    return nullptr;
  }
  bool sized = FT_IS_SCALABLE(s.ft) ? FT_Set_Pixel_Sizes(s.ft, 0, static_cast<FT_UInt>(px)) == 0
                                    : select_strike(s.ft, px, s.strike_scale);
  if (!sized) {
    FT_Done_Face(s.ft);
    unopenable_.push_back(key);
    if (face == primary_[0] || face == primary_[1]) complain("cannot size the font");
    return nullptr;
  }
  // HarfBuzz reads the font's own tables, from the file mapped (cheaper at
  // the first text than copying them out of FreeType), and positions in
  // 1/64 pel at this size, also for a font of bitmaps, whose strikes it
  // does not use.
  hb_blob_t* blob = hb_blob_create_from_file_or_fail(file.path.c_str());
  hb_face_t* hb_face = hb_face_create(blob, static_cast<unsigned>(file.index));
  hb_blob_destroy(blob);
  s.hb = hb_font_create(hb_face);
  hb_face_destroy(hb_face);
  hb_font_set_scale(s.hb, px * 64, px * 64);
  return &(sized_[key] = s);
}

void Text_fonts::release() {
  for (auto& [key, s] : sized_) {
    hb_font_destroy(s.hb);
    FT_Done_Face(s.ft);
  }
  sized_.clear();
  if (library_) FT_Done_FreeType(library_);
  library_ = nullptr;
}

Text_fonts& text_fonts() {
  static Text_fonts f;
  return f;
}

}  // namespace pm::text
