// Text in every script, judged by its pels: every character finds a font
// (no missing-glyph boxes), right-to-left words stand in visual order,
// Arabic letters join, marks sit on their letters, Indic vowel signs are
// reordered and emoji come in colour. The references are renderings of
// the pieces on their own, located in the rendering of the whole line.
//
// The fonts come from the test packages (fonts-dejavu-core,
// fonts-wqy-microhei, fonts-lohit-deva, fonts-tlwg-loma-otf,
// fonts-noto-color-emoji).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gpi/text.h"
#include "gpi/text_fonts.h"
#include "gpi/text_layout.h"
#include "text_pels.h"

namespace pm {
namespace {

using test::ink;
using test::locate;
using test::render_text;

bool have_font() { return text::width("Vorn", 12) > 0; }

// The missing-glyph box, as a character of the last plane (which no font
// has) draws it.
const char kMissing[] = "\xf4\x8f\xbf\xbd";  // U+10FFFD

struct Name {
  const char* script;
  const char* text;
};

const Name kNames[] = {
    {"CJK", "\xe6\x99\x82\xe8\xa8\x88.bmp"},                                 // 時計
    {"Arabic", "\xd8\xb3\xd8\xa7\xd8\xb9\xd8\xa9.bmp"},                      // ساعة
    {"Hebrew", "\xd7\xa9\xd7\xa2\xd7\x95\xd7\x9f.bmp"},                      // שעון
    {"Devanagari", "\xe0\xa4\x98\xe0\xa4\xa1\xe0\xa4\xbc\xe0\xa5\x80.bmp"},  // घड़ी
    {"Thai", "\xe0\xb8\x99\xe0\xb8\xb2\xe0\xb8\xac\xe0\xb8\xb4\xe0\xb8\x81\xe0\xb8\xb2.bmp"},
    {"emoji",
     "\xe2\x8f\xb0\xf0\x9f\x98\x80\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd.bmp"},  // ⏰😀👍🏽
    {"combining marks", "q\xcc\x81\xcc\xa3 a\xcc\x8a\xcc\x81.bmp"},
    {"long mixed-direction",
     "/home/user/\xd7\xa9\xd7\xa2\xd7\x95\xd7\x9f \xd8\xb3\xd8\xa7\xd8\xb9\xd8\xa9 "
     "\xe6\x99\x82\xe8\xa8\x88 classic 2027 \xe0\xa4\x98\xe0\xa4\xa1\xe0\xa4\xbc\xe0\xa5\x80.bmp"},
};

TEST(Text_scripts, EveryCharacterOfEveryNameFindsAFont) {
  if (!have_font()) GTEST_SKIP() << "no font installed";
  const Surface box = render_text(kMissing);
  ASSERT_FALSE(ink(box).empty()) << "the missing-glyph box is drawn";
  for (const Name& n : kNames) {
    SCOPED_TRACE(n.script);
    // Glyph 0 of a font is its missing-glyph box.
    const text::Line_layout line =
        text::lay_out_line(text::text_fonts(), n.text, test::kTextPx, false);
    ASSERT_FALSE(line.glyphs.empty());
    for (const text::Placed_glyph& g : line.glyphs) EXPECT_NE(g.glyph, 0u) << "at x " << g.x;
    // And in the pels: the box is nowhere in the rendering (its best fit is
    // as poor as between unrelated shapes), while it is found at once in a
    // line that does hold one.
    double mismatch = 0;
    locate(render_text(n.text), box, &mismatch);
    EXPECT_GT(mismatch, 40) << "a missing-glyph box is drawn";
    locate(render_text(std::string(n.text) + kMissing), box, &mismatch);
    EXPECT_LT(mismatch, 5) << "the box would be found";
  }
}

// Words of a line located by their own renderings, left to right as they
// must appear: the line's direction is its first strong character's.
TEST(Text_scripts, WordsStandInVisualOrder) {
  if (!have_font()) GTEST_SKIP() << "no font installed";
  const std::string shaon = "\xd7\xa9\xd7\xa2\xd7\x95\xd7\x9f",
                    yad = "\xd7\x99\xd7\x93";  // שעון, יד
  const std::string saa = "\xd8\xb3\xd8\xa7\xd8\xb9\xd8\xa9",
                    qalam = "\xd9\x82\xd9\x84\xd9\x85";  // ساعة, قلم
  const std::string tokei = "\xe6\x99\x82\xe8\xa8\x88";  // 時計
  const struct {
    const char* what;
    std::string line;
    std::vector<std::string> left_to_right;
  } cases[] = {
      {"CJK reads left to right", tokei + " clock", {tokei, "clock"}},
      {"Hebrew words right to left", shaon + " " + yad, {yad, shaon}},
      {"Arabic words right to left", saa + " " + qalam, {qalam, saa}},
      {"digits in Arabic keep their order", saa + " 123", {"123", saa}},
      {"Hebrew inside a Latin line",
       "clock " + shaon + " " + yad + " end",
       {"clock", yad, shaon, "end"}},
      {"Latin inside a Hebrew line", shaon + " abc def " + yad, {yad, "abc", "def", shaon}},
      {"Arabic and Hebrew in a Latin path",
       "/u/" + saa + " x " + shaon + ".bmp",
       {saa, "x", shaon, "bmp"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Surface line = render_text(c.line);
    int last = -1;
    for (const std::string& word : c.left_to_right) {
      double mismatch = 0;
      const int x = locate(line, render_text(word), &mismatch);
      EXPECT_LT(mismatch, 12) << word << " is in the line as it is on its own";
      EXPECT_GT(x, last) << word << " stands right of the word before it";
      last = x;
    }
  }
}

TEST(Text_scripts, LettersOfARightToLeftWordRunLeftwards) {
  if (!have_font()) GTEST_SKIP() << "no font installed";
  // שלום: shin first (rightmost), final mem last (leftmost); no joining
  // changes Hebrew letters, so each is found as drawn alone.
  const Surface word = render_text("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d");
  const int shin = locate(word, render_text("\xd7\xa9"));
  const int lamed = locate(word, render_text("\xd7\x9c"));
  const int mem = locate(word, render_text("\xd7\x9d"));
  EXPECT_GT(shin, lamed);
  EXPECT_GT(lamed, mem);
  EXPECT_TRUE(text::right_to_left("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d abc"));
  EXPECT_FALSE(text::right_to_left("abc \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d"));
  EXPECT_FALSE(text::right_to_left("123 ..."));
}

TEST(Text_scripts, ArabicLettersJoin) {
  if (!have_font()) GTEST_SKIP() << "no font installed";
  // ع (ain) alone is its isolated form: found in the spaced-out letters,
  // not in the joined word, where it takes its medial form.
  const std::string ain = "\xd8\xb9";
  const Surface isolated = render_text(ain);
  double in_word = 0, in_spaced = 0;
  locate(render_text("\xd8\xb3\xd8\xa7\xd8\xb9\xd8\xa9"), isolated, &in_word);       // ساعة
  locate(render_text("\xd8\xb3 \xd8\xa7 \xd8\xb9 \xd8\xa9"), isolated, &in_spaced);  // س ا ع ة
  EXPECT_LT(in_spaced, 5);
  EXPECT_GT(in_word, 30);
}

TEST(Text_scripts, MarksSitOnTheirLetters) {
  if (!have_font()) GTEST_SKIP() << "no font installed";
  // e + combining acute is drawn as the precomposed letter is.
  EXPECT_EQ(render_text("e\xcc\x81").pels(), render_text("\xc3\xa9").pels());
  // q has no precomposed form with an acute: the mark lies over the q,
  // adding height and no width.
  const Rect q = ink(render_text("q")), marked = ink(render_text("q\xcc\x81"));
  EXPECT_GT(marked.height(), q.height());
  EXPECT_LE(marked.width(), q.width() + 2);
  EXPECT_EQ(text::width("q\xcc\x81", test::kTextPx), text::width("q", test::kTextPx));
}

TEST(Text_scripts, IndicVowelSignsAreReordered) {
  if (!have_font()) GTEST_SKIP() << "no font installed";
  // कि: the vowel sign i follows ka in the text and stands before it.
  const Surface ki = render_text("\xe0\xa4\x95\xe0\xa4\xbf");
  double mismatch = 0;
  const int ka = locate(ki, render_text("\xe0\xa4\x95"), &mismatch);
  EXPECT_LT(mismatch, 12);
  EXPECT_GT(ka, ink(ki).x0 + 2) << "ink of the sign lies left of the consonant";
  // क्ष: ka, virama and ssa make one conjunct, narrower than the half
  // form and the letter side by side.
  EXPECT_LT(text::width("\xe0\xa4\x95\xe0\xa5\x8d\xe0\xa4\xb7", test::kTextPx),
            text::width("\xe0\xa4\x95\xe0\xa5\x8d", test::kTextPx) +
                text::width("\xe0\xa4\xb7", test::kTextPx));
}

TEST(Text_scripts, EmojiComeInColourAtTheTextSize) {
  if (!have_font()) GTEST_SKIP() << "no font installed";
  const Surface face = render_text("\xf0\x9f\x98\x80");  // 😀
  EXPECT_TRUE(test::has_colour(face));
  // Scaled from the font's large bitmaps to about the size of the letters.
  const Rect e = ink(face), h = ink(render_text("H"));
  EXPECT_LE(e.height(), 2 * h.height());
  EXPECT_GE(e.height(), h.height() / 2);
  // Presentation: by default and by variation selector.
  const struct {
    const char* text;
    bool colour;
  } shown[] = {
      {"\xe2\x98\x95", true},               // ☕, an emoji by default
      {"\xe2\x98\x95\xef\xb8\x8e", false},  // ☕ asked for as text
      {"\xe2\x98\xba", false},              // ☺, text by default
      {"\xe2\x98\xba\xef\xb8\x8f", true},   // ☺ asked for as emoji
  };
  for (const auto& c : shown) EXPECT_EQ(test::has_colour(render_text(c.text)), c.colour) << c.text;
  // A flag, a skin tone and a family are one picture each.
  const int one = text::width("\xf0\x9f\x98\x80", test::kTextPx);
  EXPECT_EQ(text::width("\xf0\x9f\x87\xa9\xf0\x9f\x87\xaa", test::kTextPx), one);  // 🇩🇪
  EXPECT_EQ(text::width("\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd", test::kTextPx), one);  // 👍🏽
  EXPECT_EQ(text::width("\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7",
                        test::kTextPx),
            one);  // 👨‍👩‍👧
}

}  // namespace
}  // namespace pm
