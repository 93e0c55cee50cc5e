/*
 * Paints flat fills, edges, lines and text for controls onto a target looked up once, at
 * construction. Each call tests that lookup's result, so without a target nothing is drawn and
 * text gives 0. Rectangles are in window coordinates with y upwards.
 */
#include "gpi/control_painter.h"

#include "gpi/ps.h"
#include "gpi/raster.h"
#include "gpi/text.h"

namespace pm {

Control_painter::Control_painter(HPS hps, int text_size) : text_size_(text_size) {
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
  // Drawn after the left edge, so the bottom left corner takes br; the right edge stops one pel
  // short, leaving the top right corner tl.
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

void Control_painter::line(POINTL a, POINTL b, uint32_t color, int width) {
  if (ok_) raster::line(t_, a, b, width, color, FM_OVERPAINT);
}

int Control_painter::text(int x, int y, const std::string& s, uint32_t color, bool bold) {
  return ok_ ? text::draw(t_, x, y, s, text_size_, color, bold) : 0;
}

void Control_painter::text_in(const Rect& r, const std::string& s, uint32_t color, bool centre,
                              bool bold) {
  if (!ok_) return;
  text::Metrics m = text::metrics(text_size_, bold);
  // For a height of 20, a text height of 14 and a descent of 3, y is r.y0 + 6.
  int y = r.y0 + (r.height() - m.height()) / 2 + m.descent;
  int x = r.x0;
  if (centre) x = r.x0 + (r.width() - text::width(s, text_size_, bold)) / 2;
  Draw_target clipped = t_;
  // The clip is in surface coordinates, hence the move; narrowing a copy leaves t_ whole for later
  // calls.
  clipped.clip.intersect(r.moved(t_.ox, t_.oy));
  text::draw(clipped, x, y, s, text_size_, color, bold);
}

}  // namespace pm
