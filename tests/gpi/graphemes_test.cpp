// Where the characters a reader sees begin: a table over the rules of
// Unicode's text segmentation that names and titles meet.
#include "gpi/graphemes.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace pm {
namespace {

// Runs text::grapheme_starts over a table of UTF-8 strings and compares the offsets it returns
// with the expected ones. Each case sets one joining or breaking rule against its neighbours,
// often with a trailing letter to show where the cluster ends.
TEST(Graphemes, ClustersBeginWhereAReaderSeesACharacterBegin) {
  const struct {
    const char* what;
    // A hex escape takes in every hex digit after it, so a literal is split where a letter such as
    // a or b follows one.
    std::string text;
    // Offsets count bytes, not code points: e and two 2-byte marks fill bytes 0 to 4, so the x
    // after them starts at 5. Empty text has no starts.
    std::vector<size_t> starts;
  } cases[] = {
      {"letters", "abc", {0, 1, 2}},
      {"empty", "", {}},
      {"a letter with two marks", "e\xcc\x81\xcc\xa3x", {0, 5}},
      {"CR LF is one", "a\r\nb", {0, 1, 3}},
      {"a control stands alone", "a\x01\xcc\x81", {0, 1, 2}},
      {"Hangul syllables", "\xea\xb0\x81\xea\xb0\x81", {0, 3}},
      {"Hangul jamo", "\xe1\x84\x80\xe1\x85\xa1\xe1\x86\xa8x", {0, 9}},
      {"two flags", "\xf0\x9f\x87\xa9\xf0\x9f\x87\xaa\xf0\x9f\x87\xab\xf0\x9f\x87\xb7", {0, 8}},
      {"a flag and a lone indicator", "\xf0\x9f\x87\xa9\xf0\x9f\x87\xaa\xf0\x9f\x87\xab", {0, 8}},
      {"a skin tone", "\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbdx", {0, 8}},
      {"a family joined by ZWJ",
       "\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7x",
       {0, 18}},
      {"ZWJ after a letter joins nothing more",
       "a\xe2\x80\x8d"
       "b",
       {0, 4}},
      {"an Indic conjunct", "\xe0\xa4\x95\xe0\xa5\x8d\xe0\xa4\xb7\xe0\xa4\x95", {0, 9}},
      {"a conjunct with ZWJ", "\xe0\xa4\x95\xe0\xa5\x8d\xe2\x80\x8d\xe0\xa4\xb7", {0}},
      {"a virama at the end", "\xe0\xa4\x95\xe0\xa5\x8dx", {0, 6}},
      {"a vowel sign", "\xe0\xa4\x95\xe0\xa4\xbfx", {0, 6}},
      {"Thai sara am", "\xe0\xb8\x81\xe0\xb8\xb3x", {0, 6}},
      {"an Arabic prepended mark", "\xd8\x80\xd8\xa8x", {0, 4}},
      {"a malformed byte alone",
       "\xff\xcc\x81"
       "a",
       {0, 1, 3}},
      {"Hebrew with points", "\xd7\xa9\xd7\x81\xd6\xb8\xd7\x9c", {0, 6}},
  };
  for (const auto& c : cases) EXPECT_EQ(text::grapheme_starts(c.text), c.starts) << c.what;
}

}  // namespace
}  // namespace pm
