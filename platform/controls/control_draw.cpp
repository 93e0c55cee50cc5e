/*
 * Draws the faces, edges, lines and text of the controls into the target behind a presentation
 * space, and shortens text by measuring it. The constructor resolves the handle once; if that
 * fails, the drawing methods do nothing, so callers can paint without checking. Edges are one-pel
 * strips cut from the inside of a rectangle whose upper bounds are exclusive and whose y grows
 * upwards.
 */
#include "controls/control_draw.h"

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
  // The right strip stops below the top row, so the top edge keeps the corner they share.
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
  // y is the baseline, so the descent is added to half the spare height.
  int y = r.y0 + (r.height() - m.height()) / 2 + m.descent;
  int x = r.x0;
  if (centre) x = r.x0 + (r.width() - text::width(s, ui_text_size(), bold)) / 2;
  Draw_target clipped = t_;
  // The clip lies in the target's coordinates, hence the shift by its origin. Narrowing a copy
  // leaves later drawing unclipped.
  clipped.clip.intersect(r.moved(t_.ox, t_.oy));
  text::draw(clipped, x, y, s, ui_text_size(), color, bold);
}

std::string keep_end_within(const std::string& s, int width, bool bold) {
  if (text::width(s, ui_text_size(), bold) <= width) return s;
  const std::string dots = "\u2026";
  // Drop whole characters from the front until the rest fits behind "...".
  for (size_t i = 1; i < s.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a UTF-8 character; cutting there would leave a broken
    // one.
    if ((static_cast<unsigned char>(s[i]) & 0xc0) == 0x80) continue;
    std::string t = dots + s.substr(i);
    if (text::width(t, ui_text_size(), bold) <= width) return t;
  }
  return dots;
}

}  // namespace pm
