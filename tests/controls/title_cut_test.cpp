// A title too long for its bar keeps its end behind "...": cut between the
// characters a reader sees, as little as will fit, and reading in the
// whole title's direction, so the ellipsis stands at the title's front
// (left for a left-to-right title, right for a right-to-left one).
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controls/control_draw.h"
#include "gpi/graphemes.h"
#include "gpi/text.h"
#include "text_pels.h"

namespace pm {
namespace {

std::string times(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(Title_cut, KeepsTheEndCutBetweenCharactersInTheTitlesDirection) {
  if (text::width("Vorn", 12) <= 0) GTEST_SKIP() << "no font installed";
  const std::string shaon = "\xd7\xa9\xd7\xa2\xd7\x95\xd7\x9f ";  // שעון
  const struct {
    const char* what;
    std::string title;
    bool rtl;
  } cases[] = {
      {"a Latin path", "/home/user/dials/with a rather long folder name/classic.bmp", false},
      {"letters with marks", times("e\xcc\x81\xcc\xa3", 40) + ".bmp", false},
      {"flags", times("\xf0\x9f\x87\xa9\xf0\x9f\x87\xaa\xf0\x9f\x87\xab\xf0\x9f\x87\xb7", 12),
       false},
      {"Indic conjuncts", times("\xe0\xa4\x95\xe0\xa5\x8d\xe0\xa4\xb7", 30) + ".bmp", false},
      {"Hebrew ending in Latin", times(shaon, 10) + "clock.bmp", true},
      {"Arabic", times("\xd8\xb3\xd8\xa7\xd8\xb9\xd8\xa9 ", 12) + ".bmp", true},
      {"a Latin path ending in Hebrew", "/home/user/dials/long/" + times(shaon, 3) + ".bmp", false},
  };
  const int px = ui_text_size();
  const Surface dots = test::render_text("\u2026", true, px);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(text::right_to_left(c.title), c.rtl);
    const int whole = text::width(c.title, px, true);
    for (int room : {whole / 2, whole / 4}) {
      const std::string cut = cut_front_to_fit(c.title, room, true);
      EXPECT_LE(text::width(cut, px, true), room);
      // A direction mark, the ellipsis, then an end of the title that
      // begins where a character begins.
      const std::string front = std::string(c.rtl ? "\u200f" : "\u200e") + "\u2026";
      ASSERT_EQ(cut.compare(0, front.size(), front), 0) << cut;
      const size_t start = c.title.size() - (cut.size() - front.size());
      ASSERT_EQ(c.title.compare(start, std::string::npos, cut, front.size()), 0) << cut;
      const std::vector<size_t> starts = text::grapheme_starts(c.title);
      auto at = std::find(starts.begin(), starts.end(), start);
      ASSERT_NE(at, starts.end()) << "cut inside a character at byte " << start;
      // As little is cut as will fit: one more character does not.
      ASSERT_NE(at, starts.begin());
      EXPECT_GT(text::width(front + c.title.substr(*(at - 1)), px, true), room);
      // The cut reads as the title does: the ellipsis at its front.
      EXPECT_EQ(text::right_to_left(cut), c.rtl);
      const Surface shown = test::render_text(cut, true, px);
      const Rect all = test::ink(shown), d = test::ink(dots);
      double mismatch = 0;
      const int x = test::locate(shown, dots, &mismatch);
      EXPECT_LT(mismatch, 12);
      if (c.rtl) EXPECT_NEAR(x + d.width(), all.x1, 1) << "the ellipsis stands at the right end";
      else EXPECT_NEAR(x, all.x0, 1) << "the ellipsis stands at the left end";
    }
  }
}

}  // namespace
}  // namespace pm
