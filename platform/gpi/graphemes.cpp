// Extended grapheme clusters by the rules of Unicode's text segmentation
// (UAX #29, with the Indic conjunct rule of 15.1). The break property is
// derived from the general category that HarfBuzz's character database
// gives, with the few exceptions the rules name written out below: the
// table this needs is small, and it agrees with the font shaper's own
// idea of the characters.
#include "gpi/graphemes.h"

#include <cstdint>

#include <hb.h>

#include "core/utf8.h"
#include "gpi/unicode_ranges.h"

namespace pm::text {

namespace {

enum class Gcb {
  other,
  cr,
  lf,
  control,
  extend,
  zwj,
  regional,
  prepend,
  spacing_mark,
  l,
  v,
  t,
  lv,
  lvt
};

// Spacing marks and letters that extend a cluster all the same.
bool extend_exception(uint32_t cp) {
  // clang-format off
  return in_ranges(cp, {
      {0x200c, 0x200c}, {0x09be, 0x09be}, {0x09d7, 0x09d7}, {0x0b3e, 0x0b3e}, {0x0b57, 0x0b57},
      {0x0bbe, 0x0bbe}, {0x0bd7, 0x0bd7}, {0x0cc2, 0x0cc2}, {0x0cd5, 0x0cd6}, {0x0d3e, 0x0d3e},
      {0x0d57, 0x0d57}, {0x0dcf, 0x0dcf}, {0x0ddf, 0x0ddf}, {0x302e, 0x302f}, {0xff9e, 0xff9f},
      {0x1f3fb, 0x1f3ff}, {0xe0020, 0xe007f}});
  // clang-format on
}

// Spacing marks (Mc) of Myanmar and Tai Tham that do not join the cluster.
bool spacing_mark_exception(uint32_t cp) {
  // clang-format off
  return in_ranges(cp, {
      {0x102b, 0x102c}, {0x1038, 0x1038}, {0x1062, 0x1064}, {0x1067, 0x106d}, {0x1083, 0x1083},
      {0x1087, 0x108c}, {0x108f, 0x108f}, {0x109a, 0x109c}, {0x1a61, 0x1a61}, {0x1a63, 0x1a64},
      {0xaa7b, 0xaa7b}, {0xaa7d, 0xaa7d}});
  // clang-format on
}

bool prepend(uint32_t cp) {
  // clang-format off
  return in_ranges(cp, {
      {0x0600, 0x0605}, {0x06dd, 0x06dd}, {0x070f, 0x070f}, {0x0890, 0x0891}, {0x08e2, 0x08e2},
      {0x0d4e, 0x0d4e}, {0x110bd, 0x110bd}, {0x110cd, 0x110cd}, {0x111c2, 0x111c3}});
  // clang-format on
}

Gcb property(uint32_t cp) {
  if (cp == 0x0d) return Gcb::cr;
  if (cp == 0x0a) return Gcb::lf;
  if (cp == 0x200d) return Gcb::zwj;
  if (cp >= 0x1f1e6 && cp <= 0x1f1ff) return Gcb::regional;
  if (extend_exception(cp)) return Gcb::extend;
  if (prepend(cp)) return Gcb::prepend;
  if (cp == 0x0e33 || cp == 0x0eb3) return Gcb::spacing_mark;
  if ((cp >= 0x1100 && cp <= 0x115f) || (cp >= 0xa960 && cp <= 0xa97c)) return Gcb::l;
  if ((cp >= 0x1160 && cp <= 0x11a7) || (cp >= 0xd7b0 && cp <= 0xd7c6)) return Gcb::v;
  if ((cp >= 0x11a8 && cp <= 0x11ff) || (cp >= 0xd7cb && cp <= 0xd7fb)) return Gcb::t;
  if (cp >= 0xac00 && cp <= 0xd7a3) return (cp - 0xac00) % 28 == 0 ? Gcb::lv : Gcb::lvt;
  switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), cp)) {
    case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK: return Gcb::extend;
    case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
      return spacing_mark_exception(cp) ? Gcb::other : Gcb::spacing_mark;
    case HB_UNICODE_GENERAL_CATEGORY_CONTROL:
    case HB_UNICODE_GENERAL_CATEGORY_FORMAT:
    case HB_UNICODE_GENERAL_CATEGORY_LINE_SEPARATOR:
    case HB_UNICODE_GENERAL_CATEGORY_PARAGRAPH_SEPARATOR: return Gcb::control;
    default: return Gcb::other;
  }
}

// The Indic scripts whose virama joins consonants into one cluster.
bool conjunct_linker(uint32_t cp) {
  return cp == 0x094d || cp == 0x09cd || cp == 0x0acd || cp == 0x0b4d || cp == 0x0c4d ||
         cp == 0x0d4d;
}

bool conjunct_consonant(uint32_t cp) {
  // clang-format off
  return in_ranges(
      cp, {{0x0915, 0x0939}, {0x0958, 0x095f}, {0x0978, 0x097f}, {0x0995, 0x09a8}, {0x09aa, 0x09b0},
           {0x09b2, 0x09b2}, {0x09b6, 0x09b9}, {0x09dc, 0x09dd}, {0x09df, 0x09df}, {0x09f0, 0x09f1},
           {0x0a95, 0x0aa8}, {0x0aaa, 0x0ab0}, {0x0ab2, 0x0ab3}, {0x0ab5, 0x0ab9}, {0x0af9, 0x0af9},
           {0x0b15, 0x0b28}, {0x0b2a, 0x0b30}, {0x0b32, 0x0b33}, {0x0b35, 0x0b39}, {0x0b5c, 0x0b5d},
           {0x0b5f, 0x0b5f}, {0x0b71, 0x0b71}, {0x0c15, 0x0c28}, {0x0c2a, 0x0c39}, {0x0c58, 0x0c5a},
           {0x0d15, 0x0d3a}});
  // clang-format on
}

bool control_like(Gcb g) { return g == Gcb::control || g == Gcb::cr || g == Gcb::lf; }

// Whether the rules join `cur` to the cluster that `prev` ends; `s` holds
// what the rules with a longer memory (emoji sequences, flags, conjuncts)
// have seen so far.
struct Memory {
  bool emoji_zwj = false;  // ExtPict Extend* ZWJ just before
  bool in_pict = false;    // ExtPict Extend* so far
  int regionals = 0;       // regional indicators in a row just before
  bool consonant = false;  // Consonant [Extend Linker]* so far
  bool linked = false;     // ... with a Linker among them
};

bool joins(Gcb prev, Gcb cur, uint32_t cp, const Memory& s) {
  if (prev == Gcb::cr && cur == Gcb::lf) return true;         // GB3
  if (control_like(prev) || control_like(cur)) return false;  // GB4, GB5
  if (prev == Gcb::l && (cur == Gcb::l || cur == Gcb::v || cur == Gcb::lv || cur == Gcb::lvt))
    return true;                                                                             // GB6
  if ((prev == Gcb::lv || prev == Gcb::v) && (cur == Gcb::v || cur == Gcb::t)) return true;  // GB7
  if ((prev == Gcb::lvt || prev == Gcb::t) && cur == Gcb::t) return true;                    // GB8
  if (cur == Gcb::extend || cur == Gcb::zwj) return true;                                    // GB9
  if (cur == Gcb::spacing_mark) return true;                                                 // GB9a
  if (prev == Gcb::prepend) return true;                                                     // GB9b
  if (s.linked && conjunct_consonant(cp)) return true;                                       // GB9c
  if (s.emoji_zwj && extended_pictographic(cp)) return true;                                 // GB11
  if (prev == Gcb::regional && cur == Gcb::regional) return s.regionals % 2 == 1;  // GB12, GB13
  return false;                                                                    // GB999
}

void remember(Memory& s, Gcb g, uint32_t cp) {
  const bool pict = extended_pictographic(cp);
  s.emoji_zwj = s.in_pict && g == Gcb::zwj;
  s.in_pict = pict || (s.in_pict && g == Gcb::extend);
  s.regionals = g == Gcb::regional ? s.regionals + 1 : 0;
  if (conjunct_consonant(cp)) {
    s.consonant = true;
    s.linked = false;
  } else if (s.consonant && conjunct_linker(cp)) {
    s.linked = true;
  } else if (!(s.consonant && (g == Gcb::extend || g == Gcb::zwj))) {
    s.consonant = s.linked = false;
  }
}

}  // namespace

std::vector<size_t> grapheme_starts(const std::string& utf8) {
  std::vector<size_t> starts;
  Memory s;
  Gcb prev = Gcb::control;  // so the first character begins a cluster
  for (size_t i = 0; i < utf8.size();) {
    const size_t at = i;
    const int32_t read = utf8::next(utf8, i);
    // A malformed byte stands alone, as it is drawn alone.
    if (read == utf8::kInvalid) {
      starts.push_back(at);
      prev = Gcb::control;
      s = Memory{};
      continue;
    }
    const uint32_t cp = static_cast<uint32_t>(read);
    const Gcb g = property(cp);
    if (!joins(prev, g, cp, s)) starts.push_back(at);
    remember(s, g, cp);
    prev = g;
  }
  return starts;
}

}  // namespace pm::text
