#include "controls/control_draw.h"

#include "gpi/graphemes.h"
#include "gpi/ps.h"
#include "gpi/raster.h"
#include "gpi/text.h"

namespace pm {

Control_painter::Control_painter(HPS hps) {
  if (Presentation_space* ps = ps_from_handle(hps)) ok_ = ps_target(*ps, t_);
}

void Control_painter::fill(const Rect& r, uint32_t color) {
  if (ok_) raster::fill_rect(t_, r, color, FM_OVERPAINT);
}

void Control_painter::bevel(const Rect& r, bool raised) {
  if (!ok_ || r.empty()) return;
  uint32_t tl = raised ? kLight : kShadow, br = raised ? kShadow : kLight;
  fill({r.x0, r.y1 - 1, r.x1, r.y1}, tl);      // top
  fill({r.x0, r.y0, r.x0 + 1, r.y1}, tl);      // left
  fill({r.x0, r.y0, r.x1, r.y0 + 1}, br);      // bottom
  fill({r.x1 - 1, r.y0, r.x1, r.y1 - 1}, br);  // right
}

void Control_painter::frame_rect(const Rect& r, uint32_t color) {
  if (!ok_ || r.empty()) return;
  fill({r.x0, r.y1 - 1, r.x1, r.y1}, color);
  fill({r.x0, r.y0, r.x1, r.y0 + 1}, color);
  fill({r.x0, r.y0, r.x0 + 1, r.y1}, color);
  fill({r.x1 - 1, r.y0, r.x1, r.y1}, color);
}

void Control_painter::panel(const Rect& r, uint32_t edge) {
  fill(r, kFace);
  frame_rect(r, edge);
  bevel({r.x0 + 1, r.y0 + 1, r.x1 - 1, r.y1 - 1}, true);
}

Rect window_rect(HWND hwnd) {
  RECTL rc{0, 0, 0, 0};
  WinQueryWindowRect(hwnd, &rc);
  return {rc.xLeft, rc.yBottom, rc.xRight, rc.yTop};
}

void Control_painter::line(POINTL a, POINTL b, uint32_t color, int width) {
  if (ok_) raster::line(t_, a, b, width, color, FM_OVERPAINT);
}

int Control_painter::text(int x, int y, const std::string& s, uint32_t color, bool bold) {
  return ok_ ? text::draw(t_, x, y, s, ui_text_size(), color, bold) : 0;
}

void Control_painter::text_in(const Rect& r, const std::string& s, uint32_t color, bool centre,
                              bool bold) {
  if (!ok_) return;
  text::Metrics m = text::metrics(ui_text_size(), bold);
  int y = r.y0 + (r.height() - m.height()) / 2 + m.descent;
  int x = r.x0;
  if (centre) x = r.x0 + (r.width() - text::width(s, ui_text_size(), bold)) / 2;
  Draw_target clipped = t_;
  clipped.clip.intersect(r.moved(t_.ox, t_.oy));
  text::draw(clipped, x, y, s, ui_text_size(), color, bold);
}

std::string keep_end_within(const std::string& s, int width, bool bold) {
  if (text::width(s, ui_text_size(), bold) <= width) return s;
  // The cut text keeps the whole text's direction: a mark of it leads, or
  // a right-to-left name cut down to its Latin end would turn around.
  const std::string front =
      std::string(text::right_to_left(s) ? "\u200f" : "\u200e") + "\u2026";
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
    if (fits(mid))
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo < starts.size() ? front + s.substr(starts[lo]) : front;
}

}  // namespace pm
