// The fonts text is drawn with: DejaVu Sans (regular and bold) first, then,
// for characters it does not have, the fonts fontconfig's fallback order
// puts after it (its sorted list, each font with the characters it covers).
// A font is opened (FreeType for its glyphs, HarfBuzz for shaping) per pel
// size when first used, and closed again by release() while the program
// waits; which fonts exist and what they cover is cached.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <ft2build.h>
#include <hb.h>
#include FT_FREETYPE_H

namespace pm::text {

constexpr int kNoFace = -1;

// An open font at one pel size.
struct Sized_face {
  FT_Face ft = nullptr;       // glyph images
  hb_font_t* hb = nullptr;    // shaping, in 1/64 pel
  double strike_scale = 1.0;  // a bitmap-only font's images are scaled by this
};

class Text_fonts {
 public:
  Text_fonts() = default;
  Text_fonts(const Text_fonts&) = delete;
  Text_fonts& operator=(const Text_fonts&) = delete;
  ~Text_fonts();

  // The primary face of the weight, or kNoFace when no font can be had
  // (one line on stderr then says why, once).
  int primary(bool bold);
  // The face to draw one cluster of characters with: the first face, in
  // fallback order, that has all of them; emoji ask colour faces first.
  // Characters no face has are drawn with the primary face (as its
  // missing-glyph box).
  int face_for(const uint32_t* cps, size_t n, bool bold, bool emoji);
  // The face open at `px` pels, or nullptr when it cannot be opened.
  Sized_face* open(int face, int px);
  bool is_color(int face) const;

  // Closes every open face and FreeType itself; what is known of the fonts
  // stays, so nothing is looked up again.
  void release();
  bool any_open() const { return !sized_.empty() || library_; }

 private:
  struct Font_file {
    std::string path;
    int index = 0;
    bool color = false;
    std::vector<uint32_t> pages;  // coverage: bit per code point, 256 per page
    std::vector<uint32_t> page_numbers;
    bool covers(uint32_t cp) const;
  };
  bool covers(int face, uint32_t cp);
  void start();
  void load_fallbacks(bool bold);
  int add_face(Font_file f);
  void complain(const char* what);

  bool started_ = false;
  bool complained_ = false;
  FT_Library library_ = nullptr;
  bool library_failed_ = false;
  std::vector<Font_file> files_;
  int primary_[2] = {kNoFace, kNoFace};
  bool fallbacks_loaded_[2] = {false, false};
  std::vector<int> fallbacks_[2];  // faces in fontconfig's order, the primary first
  std::map<std::pair<uint32_t, int>, int> chosen_;   // (code point, weight) -> face
  std::map<std::pair<int, int>, Sized_face> sized_;  // (face, px)
  std::vector<std::pair<int, int>> unopenable_;
};

Text_fonts& text_fonts();

}  // namespace pm::text
