#include "controls/control_draw.h"

#include "gpi/graphemes.h"
#include "gpi/text.h"

namespace pm {

Rect window_rect(HWND hwnd) {
  RECTL rc{0, 0, 0, 0};
  WinQueryWindowRect(hwnd, &rc);
  return {rc.xLeft, rc.yBottom, rc.xRight, rc.yTop};
}

std::string cut_front_to_fit(const std::string& s, int width, bool bold) {
  if (text::width(s, ui_text_size(), bold) <= width) return s;
  // The cut text keeps the whole text's direction: a mark of it leads, or
  // a right-to-left name cut down to its Latin end would turn around.
  const std::string front = std::string(text::right_to_left(s) ? "\u200f" : "\u200e") + "\u2026";
  // Drop whole characters (as a reader sees them) from the front, the
  // fewest that leave a rest fitting behind "...": the rest's width falls
  // as it starts later, so the first start that fits is found by halving.
  const std::vector<size_t> starts = text::grapheme_starts(s);
  auto fits = [&](size_t k) {
    return text::width(front + s.substr(starts[k]), ui_text_size(), bold) <= width;
  };
  size_t lo = 1, hi = starts.size();  // the answer lies in [lo, hi]; hi: none fits
  while (lo < hi) {
    size_t mid = lo + (hi - lo) / 2;
    if (fits(mid)) hi = mid;
    else lo = mid + 1;
  }
  return lo < starts.size() ? front + s.substr(starts[lo]) : front;
}

}  // namespace pm
