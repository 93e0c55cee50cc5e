// Text on a hand-built draw target: measuring, drawing within the clip,
// damage, and UTF-8 that is not well formed.
#include "gpi/text.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

namespace pm {
namespace {

// A width of zero for plain Latin text is taken to mean no font, and the tests below then skip
// instead of failing.
bool have_font() { return text::width("Vorn", 12) > 0; }

TEST(Text, MeasuresAndHasMetrics) {
  if (!have_font()) GTEST_SKIP() << "no font installed";
  EXPECT_GT(text::width("Vorn", 12), 0);
  EXPECT_GT(text::width("Vorn", 12, true), 0);
  EXPECT_GT(text::width("Vorn Vorn", 12), text::width("Vorn", 12));
  EXPECT_GT(text::width("Vorn", 24), text::width("Vorn", 12));
  text::Metrics m = text::metrics(12);
  EXPECT_GT(m.ascent, 0);
  EXPECT_GE(m.descent, 0);
  EXPECT_LE(m.height(), 24);
  EXPECT_EQ(text::width("", 12), 0);
  EXPECT_EQ(text::width("Vorn", 0), 0);
}

TEST(Text, DrawsOnlyInsideTheClip) {
  if (!have_font()) GTEST_SKIP() << "no font installed";
  Surface s;
  s.resize(60, 24, 0xffffff);
  Surface before = s;
  // Damage pending from the set-up is taken here, so the list taken after the draw holds only what
  // the draw reported.
  s.take_damage();
  Draw_target t;
  t.surface = &s;
  t.ox = 4;
  t.oy = 2;
  t.clip = Region(Rect{0, 0, 20, 24});  // only the left part of the text
  // The clip is two rectangles with a gap at columns 20 to 29, so a draw that kept only to their
  // bounding box would be caught.
  t.clip.add({30, 8, 60, 24});
  int advance = text::draw(t, 0, 6, "Vorn", 12, 0x000000);
  // The advance is that of the whole text, however much of it the clip cuts off.
  EXPECT_EQ(advance, text::width("Vorn", 12));
  std::vector<Rect> damage = s.take_damage();
  int changes = 0;
  for (int32_t y = 0; y < s.height(); ++y)
    for (int32_t x = 0; x < s.width(); ++x) {
      if (s.pel(x, y) == before.pel(x, y)) continue;
      ++changes;
      EXPECT_TRUE(t.clip.contains(x, y)) << x << "," << y;
      bool in_damage = false;
      // Damage may cover more than the changed pels, but each changed pel must lie in at least one
      // of its rectangles.
      for (const Rect& r : damage) in_damage |= r.contains(x, y);
      EXPECT_TRUE(in_damage) << x << "," << y;
    }
  // Had nothing been drawn, the checks in the loop would never have run.
  EXPECT_GT(changes, 0);
}

// The faces are let go while the program waits: text drawn before, and
// glyphs never drawn before, come out the same afterwards.
TEST(Text, ReleasedFacesDrawTheSame) {
  if (!have_font()) GTEST_SKIP() << "no font installed";
  auto drawn = [](const char* what, int px, bool bold) {
    Surface s;
    s.resize(120, 30, 0xffffff);
    Draw_target t;
    t.surface = &s;
    t.clip = Region(s.bounds());
    text::draw(t, 2, 8, what, px, 0x000000, bold);
    return s.pels();
  };
  const struct {
    const char* text;
    int px;
    bool bold;
  } cases[] = {{"Seconds", 13, false}, {"Close", 13, true}};
  for (const auto& c : cases) {
    const auto first = drawn(c.text, c.px, c.bold);
    text::release_faces();
    EXPECT_EQ(drawn(c.text, c.px, c.bold), first) << c.text << ": glyphs kept";
    text::release_faces();
    // Glyphs and a size not rendered before need the face opened again.
    const auto fresh = drawn("Qjz", c.px + 3, c.bold);
    text::release_faces();
    EXPECT_EQ(drawn("Qjz", c.px + 3, c.bold), fresh) << c.text;
    // Drawing an empty string gives the bare background; without this, two blank renderings would
    // pass as equal.
    EXPECT_NE(fresh, drawn("", c.px + 3, c.bold)) << "the new glyphs were drawn";
  }
  EXPECT_GT(text::width("Vorn \xe2\x82\xac", 17), text::width("Vorn", 17));
}

TEST(Text, AntiAliasedInTheColour) {
  if (!have_font()) GTEST_SKIP() << "no font installed";
  Surface s;
  s.resize(40, 20, 0x000000);
  Draw_target t;
  t.surface = &s;
  t.clip = Region(s.bounds());
  text::draw(t, 2, 5, "Vorn", 12, 0xff0000);
  uint32_t strongest = 0;
  bool partial = false;
  for (uint32_t p : s.pels()) {
    // The mask keeps green and blue, which are zero in both the text colour and the background, so
    // any blend of the two must leave them zero.
    EXPECT_EQ(p & 0x00ffff, 0u);  // only red blended over black
    strongest = std::max(strongest, p >> 16);
    partial |= p != 0 && p != 0xff0000;
  }
  EXPECT_GE(strongest, 0xc0u);
  EXPECT_TRUE(partial);
}

TEST(Text, MalformedUtf8IsReplaced) {
  if (!have_font()) GTEST_SKIP() << "no font installed";
  int replacement = text::width("\xef\xbf\xbd", 12);
  EXPECT_EQ(text::width("\xff", 12), replacement);
  // The lead byte e2 announces three bytes and only two are there; each of the two counts as one
  // replacement, as do the bytes of the overlong and surrogate forms below.
  EXPECT_EQ(text::width("\xe2\x82", 12), 2 * replacement);      // cut short
  EXPECT_EQ(text::width("\xc0\xaf", 12), 2 * replacement);      // overlong
  EXPECT_EQ(text::width("\xed\xa0\x80", 12), 3 * replacement);  // surrogate
  EXPECT_EQ(text::width("a\x80z", 12), text::width("az", 12) + replacement);
  EXPECT_GT(text::width("\xe2\x82\xac", 12), 0);  // the euro sign, well formed
  Surface s(10, 10);
  Draw_target t;
  t.surface = &s;
  t.clip = Region(s.bounds());
  // The first four bytes encode a value just past U+10FFFF and the last two are a cut-off
  // sequence; the draw only has to return.
  text::draw(t, -5, -5, std::string("\xf4\x90\x80\x80\xf0\x9f", 6), 12, 0);
}

TEST(Text, FarAwayAndWithoutSurface) {
  Draw_target none;
  text::draw(none, 0, 0, "Vorn", 12, 0);
  Surface s(10, 10);
  Draw_target t;
  t.surface = &s;
  // With the position drawn at, x sums to 4294967294, which wraps to -2 in 32 bits, and y to -1:
  // wrapped sums would bring the text beside the surface's corner, where its pels could show.
  t.ox = INT32_MAX;
  t.oy = INT32_MIN;
  t.clip = Region(s.bounds());
  Surface before = s;
  text::draw(t, INT32_MAX, INT32_MAX, "Vorn", 12, 0);
  EXPECT_EQ(s.pels(), before.pels());
}

}  // namespace
}  // namespace pm
