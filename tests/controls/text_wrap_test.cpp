// Line breaking for message boxes, measured here in characters of 10 pels
// so that every case reads as the lines a user would see.
#include "controls/text_wrap.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Stands in for a font: each UTF-8 unit counts 10 pels, so a width of 70 holds seven. A combining
// mark or a stray invalid byte is a unit of its own and takes 10 as well.
int ten_per_character(const std::string& s) {
  int n = 0;
  for (size_t i = 0; i < s.size(); i += pm::utf8_unit_length(s, i)) ++n;
  return 10 * n;
}

using Lines = std::vector<std::string>;

TEST(Wrap_text, BreaksAtSpacesThenInsideWordsThatCannotFit) {
  const struct {
    const char* name;
    std::string text;
    // In pels, and inclusive: "one two" is seven characters, 70 pels, and still fits a width of
    // 70.
    int width;
    // A leading direction mark is not held to the width: four Hebrew letters fill 40 pels, and the
    // mark put before them makes that line measure 50 here.
    Lines lines;
  } cases[] = {
      {"empty", "", 100, {""}},
      {"fits", "one two", 70, {"one two"}},
      {"at a space", "one two three", 70, {"one two", "three"}},
      {"runs of spaces", "a    b", 100, {"a b"}},
      {"newlines", "a\nb\r\nc", 100, {"a", "b", "c"}},
      {"blank line kept", "a\n\nb", 100, {"a", "", "b"}},
      {"long word", "abcdefghij", 40, {"abcd", "efgh", "ij"}},
      {"long word between", "xx abcdefghi yy", 40, {"xx", "abcd", "efgh", "i yy"}},
      {"two-byte characters",
       "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9",
       20,
       {"\xc3\xa9\xc3\xa9", "\xc3\xa9\xc3\xa9", "\xc3\xa9"}},
      {"invalid bytes", "\xff\xfe\xc3", 20, {"\xff\xfe", "\xc3"}},
      {"no room at all", "abc", 0, {"a", "b", "c"}},
      {"a letter keeps its mark",
       "e\xcc\x81"
       "e\xcc\x81"
       "e\xcc\x81",
       30,
       {"e\xcc\x81", "e\xcc\x81", "e\xcc\x81"}},
      // Each line reads in its paragraph's direction: a line that would
      // begin the other way is led by a mark of the paragraph's.
      {"Latin ending a Hebrew paragraph",
       "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d abc",
       40,
       {"\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d",
        "\u200f"
        "abc"}},
      {"Hebrew ending a Latin paragraph",
       "abc \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d",
       40,
       {"abc", "\u200e\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d"}},
      {"one line needs no mark", "\xd7\xa9\xd7\x9c abc", 100, {"\xd7\xa9\xd7\x9c abc"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pm::wrap_text(c.text, c.width, ten_per_character), c.lines);
  }
}

TEST(Wrap_text, NoLineIsWiderThanAllowedAndNothingIsLost) {
  std::string text;
  // Words run from 1 to 13 letters. Those of 13 measure 130 pels, over the limit of 120, so they
  // must be broken inside.
  for (int i = 0; i < 200; ++i)
    text += std::string(static_cast<size_t>(i % 13 + 1), 'a' + i % 26) + " ";
  text += std::string(500, 'z');
  Lines lines = pm::wrap_text(text, 120, ten_per_character);
  std::string joined;
  for (const std::string& l : lines) {
    EXPECT_LE(ten_per_character(l), 120) << l;
    // Spaces are left out on both sides because wrapping drops them at breaks. The other
    // characters must match in order, so a lost, repeated or moved one fails.
    for (char ch : l)
      if (ch != ' ') joined += ch;
  }
  std::string expected;
  for (char ch : text)
    if (ch != ' ') expected += ch;
  EXPECT_EQ(joined, expected);
}

// The limit counts bytes of the kept text; the ellipsis, three bytes itself, comes on top.
TEST(Cut_with_ellipsis, CutsWhereACharacterBegins) {
  const char* ellipsis = "\xe2\x80\xa6";
  EXPECT_EQ(pm::cut_with_ellipsis("abc", 3), "abc");
  EXPECT_EQ(pm::cut_with_ellipsis("abcdef", 3), std::string("abc") + ellipsis);
  // Three bytes would end inside the second two-byte letter, so the cut falls back to two.
  EXPECT_EQ(pm::cut_with_ellipsis("\xc3\xa9\xc3\xa9\xc3\xa9", 3),
            std::string("\xc3\xa9") + ellipsis);
  EXPECT_EQ(pm::cut_with_ellipsis("\xff\xff\xff\xff", 2), std::string("\xff\xff") + ellipsis);
  // A letter and its mark go together or not at all.
  EXPECT_EQ(pm::cut_with_ellipsis("e\xcc\x81"
                                  "e\xcc\x81",
                                  4),
            std::string("e\xcc\x81") + ellipsis);
  // The letter and its mark take three bytes, so a limit of two keeps neither.
  EXPECT_EQ(pm::cut_with_ellipsis("e\xcc\x81"
                                  "e\xcc\x81",
                                  2),
            ellipsis);
}

}  // namespace
