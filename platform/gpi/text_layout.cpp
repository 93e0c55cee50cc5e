// Line layout (text_layout.h): characters, clusters, fonts, levels, runs,
// shaping, visual order. A text with nothing right to left in it (every
// character before U+0590) skips the bidirectional pass: all of it is at
// level 0, as the algorithm would find.
#include "gpi/text_layout.h"

#include <algorithm>

#include <fribidi.h>
#include <hb.h>

#include "core/utf8.h"
#include "gpi/graphemes.h"
#include "gpi/unicode_ranges.h"

namespace pm::text {

namespace {

constexpr uint32_t kReplacement = 0xfffd;

// Both vectors come from one pass over the text. "e", U+0301, "x" take bytes 0, 1-2 and 3;
// grapheme starts at bytes 0 and 3 become cluster_starts {0, 2} over three characters.
struct Characters {
  std::vector<uint32_t> cps;
  std::vector<size_t> cluster_starts;  // indices into cps
};

// Turns byte offsets into character indices. A start is matched only when i lands exactly on it,
// so grapheme_starts and utf8::next must step over malformed bytes in the same way. The loop has
// no increment of its own: utf8::next moves i.
Characters decode(const std::string& utf8) {
  Characters c;
  const std::vector<size_t> starts = grapheme_starts(utf8);
  size_t next_start = 0;
  for (size_t i = 0; i < utf8.size();) {
    if (next_start < starts.size() && starts[next_start] == i) {
      c.cluster_starts.push_back(c.cps.size());
      ++next_start;
    }
    const int32_t cp = utf8::next(utf8, i);
    c.cps.push_back(cp == utf8::kInvalid ? kReplacement : static_cast<uint32_t>(cp));
  }
  return c;
}

// The face of every character, chosen per cluster.
std::vector<int> choose_faces(Text_fonts& fonts, const Characters& c, bool bold) {
  // One entry per character, as in the levels and scripts, since lay_out_line reads all three with
  // the same index.
  std::vector<int> faces(c.cps.size(), kNoFace);
  std::vector<uint32_t> shown;
  for (size_t k = 0; k < c.cluster_starts.size(); ++k) {
    const size_t b = c.cluster_starts[k];
    const size_t e = k + 1 < c.cluster_starts.size() ? c.cluster_starts[k + 1] : c.cps.size();
    shown.clear();
    // Either the base character's default or a U+FE0F anywhere in the cluster asks for emoji; a
    // U+FE0E overrules both.
    bool emoji = emoji_presentation(c.cps[b]), text_style = false;
    for (size_t i = b; i < e; ++i) {
      emoji = emoji || c.cps[i] == 0xfe0f;
      text_style = text_style || c.cps[i] == 0xfe0e;
      // Ignorable characters are kept out of the font search, or a joiner missing from a font
      // would push the whole cluster to another one. They still receive the cluster's face below,
      // so they do not split a run.
      if (!default_ignorable(c.cps[i])) shown.push_back(c.cps[i]);
    }
    const int face = shown.empty()
                         ? fonts.primary(bold)
                         : fonts.face_for(shown.data(), shown.size(), bold, emoji && !text_style);
    std::fill(faces.begin() + static_cast<ptrdiff_t>(b), faces.begin() + static_cast<ptrdiff_t>(e),
              face);
  }
  return faces;
}

// Embedding levels by the bidirectional algorithm, the paragraph's
// direction being that of its first strong character.
std::vector<FriBidiLevel> bidi_levels(const std::vector<uint32_t>& cps) {
  std::vector<FriBidiLevel> levels(cps.size(), 0);
  // Besides saving work, this is the path an empty text takes, as all_of is true for it.
  if (std::all_of(cps.begin(), cps.end(), [](uint32_t cp) { return cp < 0x0590; })) return levels;
  const FriBidiStrIndex n = static_cast<FriBidiStrIndex>(cps.size());
  std::vector<FriBidiCharType> types(cps.size());
  std::vector<FriBidiBracketType> brackets(cps.size());
  fribidi_get_bidi_types(cps.data(), n, types.data());
  fribidi_get_bracket_types(cps.data(), n, types.data(), brackets.data());
  // Passed in as neutral, so that FriBidi picks the direction from the text; the call writes its
  // choice back here.
  FriBidiParType direction = FRIBIDI_PAR_ON;
  // A return of 0 means failure. The levels are then reset, so that the line is laid out left to
  // right in logical order.
  if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &direction,
                                          levels.data()) == 0)
    std::fill(levels.begin(), levels.end(), 0);
  return levels;
}

// The script of every character; common and inherited characters (spaces,
// digits, punctuation, marks) take the script around them.
std::vector<hb_script_t> scripts(const std::vector<uint32_t>& cps) {
  // Works in two steps: going forward, a character without a script of its own takes the last real
  // one, then those before the first real one take that one. "12 ab" is Latin throughout, and so
  // stays one run. With no real script at all, the second step covers the whole text with
  // HB_SCRIPT_COMMON, so the HB_SCRIPT_INVALID of the first step does not remain.
  hb_unicode_funcs_t* ucd = hb_unicode_funcs_get_default();
  std::vector<hb_script_t> out(cps.size(), HB_SCRIPT_COMMON);
  hb_script_t last = HB_SCRIPT_INVALID;
  size_t first_real = cps.size();
  for (size_t i = 0; i < cps.size(); ++i) {
    hb_script_t s = hb_unicode_script(ucd, cps[i]);
    if (s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED || s == HB_SCRIPT_UNKNOWN) {
      out[i] = last;
    } else {
      out[i] = last = s;
      if (first_real == cps.size()) first_real = i;
    }
  }
  const hb_script_t lead = first_real < cps.size() ? out[first_real] : HB_SCRIPT_COMMON;
  for (size_t i = 0; i < std::min(first_real, cps.size()); ++i) out[i] = lead;
  return out;
}

// A stretch of characters that can be shaped in one call. start and length index the characters in
// logical order and stay valid when the runs themselves are reordered.
struct Run {
  size_t start = 0, length = 0;
  int face = kNoFace;
  hb_script_t script = HB_SCRIPT_COMMON;
  FriBidiLevel level = 0;
};

// Rule L2: from the highest level down to the lowest odd one, every
// stretch of runs at that level or above is reversed.
void to_visual_order(std::vector<Run>& runs) {
  if (runs.empty()) return;
  FriBidiLevel high = 0, low_odd = 255;
  for (const Run& r : runs) {
    high = std::max(high, r.level);
    if (r.level % 2) low_odd = std::min(low_odd, r.level);
  }
  // For runs A B C D E at levels 0 1 2 1 0, level 2 reverses C alone and level 1 reverses B C D,
  // giving A D C B E. Only whole runs move here; the glyphs inside a right-to-left run are put in
  // visual order by HarfBuzz.
  for (int level = high; level >= low_odd && level > 0; --level)
    for (size_t i = 0; i < runs.size();) {
      if (runs[i].level < level) {
        ++i;
        continue;
      }
      size_t j = i;
      while (j < runs.size() && runs[j].level >= level) ++j;
      std::reverse(runs.begin() + static_cast<ptrdiff_t>(i),
                   runs.begin() + static_cast<ptrdiff_t>(j));
      i = j;
    }
}

int pels(hb_position_t p) { return (p + 32) >> 6; }

}  // namespace

// Faces, levels and scripts are found in logical order and cut into runs; the runs are then put in
// visual order, so one pen moving rightwards places every glyph.
Line_layout lay_out_line(Text_fonts& fonts, const std::string& utf8, int px, bool bold) {
  Line_layout out;
  const int fallback_face = fonts.primary(bold);
  if (fallback_face == kNoFace || px <= 0 || utf8.empty()) return out;
  const Characters c = decode(utf8);
  const std::vector<int> faces = choose_faces(fonts, c, bold);
  const std::vector<FriBidiLevel> levels = bidi_levels(c.cps);
  const std::vector<hb_script_t> script = scripts(c.cps);

  std::vector<Run> runs;
  for (size_t i = 0; i < c.cps.size(); ++i) {
    if (runs.empty() || runs.back().face != faces[i] || runs.back().level != levels[i] ||
        runs.back().script != script[i])
      runs.push_back({i, 0, faces[i], script[i], levels[i]});
    // Counts the character that opened the run too, which is why a run is pushed with length 0.
    ++runs.back().length;
  }
  to_visual_order(runs);

  hb_buffer_t* buffer = hb_buffer_create();
  int pen = 0;
  for (const Run& run : runs) {
    int face = run.face;
    Sized_face* sized = fonts.open(face, px);
    // The assignment to face matters: glyph numbers belong to the font that shaped them, so the
    // placed glyphs must name the fallback face and not the run's own.
    if (!sized) sized = fonts.open(face = fallback_face, px);
    if (!sized) continue;
    // Shaping left glyphs in the buffer, and characters can be added only once it is cleared.
    // Clearing also drops direction, script and language, so they are set again for each run.
    hb_buffer_clear_contents(buffer);
    // The whole text goes in as context, so that a letter joins its
    // neighbours across a change of font.
    hb_buffer_add_codepoints(buffer, c.cps.data(), static_cast<int>(c.cps.size()),
                             static_cast<unsigned>(run.start), static_cast<int>(run.length));
    hb_buffer_set_direction(buffer, run.level % 2 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer, run.script);
    hb_buffer_set_language(buffer, hb_language_get_default());
    hb_shape(sized->hb, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
    for (unsigned g = 0; g < count; ++g) {
      // After shaping, codepoint holds a glyph index of the font, no longer a character.
      out.glyphs.push_back(
          {face, info[g].codepoint, pen + pels(pos[g].x_offset), pels(pos[g].y_offset)});
      // Each advance is rounded by itself, keeping the pen on whole pels: three advances of 96
      // units move it 6 pels, though their sum of 4.5 would round to 5.
      pen += pels(pos[g].x_advance);
    }
  }
  hb_buffer_destroy(buffer);
  out.advance = std::max(pen, 0);
  return out;
}

bool reads_right_to_left(const std::string& utf8) {
  const Characters c = decode(utf8);
  if (std::all_of(c.cps.begin(), c.cps.end(), [](uint32_t cp) { return cp < 0x0590; }))
    return false;
  std::vector<FriBidiCharType> types(c.cps.size());
  fribidi_get_bidi_types(c.cps.data(), static_cast<FriBidiStrIndex>(c.cps.size()), types.data());
  // A text without a strong character gives a neutral direction, not FRIBIDI_PAR_RTL, and so
  // answers false.
  return fribidi_get_par_direction(types.data(), static_cast<FriBidiStrIndex>(types.size())) ==
         FRIBIDI_PAR_RTL;
}

}  // namespace pm::text
