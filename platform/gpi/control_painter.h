// Panels, bevels, lines and text in the colours of the platform's own
// controls (frame, title bar, buttons, menus, message boxes), in window
// coordinates, through a presentation space in paint processing. Below the
// window layer and the controls, so that both draw with it: the frame's
// border in win/, every control in controls/.
#pragma once

#include <cstdint>
#include <string>

#include "core/draw_target.h"
#include "pmgpi.h"

namespace pm {

// The colours of the controls: a pale grey face with white and grey edges.
constexpr uint32_t kFace = 0xcccccc;
constexpr uint32_t kLight = 0xffffff;
constexpr uint32_t kShadow = 0x808080;
constexpr uint32_t kDark = 0x000000;
constexpr uint32_t kTitleActive = 0x204880;
constexpr uint32_t kTitleInactive = 0xa8a8a8;
constexpr uint32_t kHilite = 0x204880;

class Control_painter {
 public:
  // `text_size`: the pel size of the text it writes (the controls' own,
  // at the resolution in use).
  Control_painter(HPS hps, int text_size);
  bool ok() const { return ok_; }
  void fill(const Rect& r, uint32_t color);
  // A one-pel edge: raised has light top-left and shadow bottom-right.
  void bevel(const Rect& r, bool raised);
  void frame_rect(const Rect& r, uint32_t color);
  // A raised panel over all of `r`: the face, an outline in `edge`, a bevel inside it.
  void panel(const Rect& r, uint32_t edge);
  void line(POINTL a, POINTL b, uint32_t color, int width = 1);
  // Text with the baseline's left end at (x, y); returns the advance.
  int text(int x, int y, const std::string& s, uint32_t color, bool bold = false);
  // Text centred vertically in `r`, from its left edge or centred.
  void text_in(const Rect& r, const std::string& s, uint32_t color, bool centre, bool bold = false);

 private:
  Draw_target t_;
  int text_size_;
  bool ok_ = false;
};

}  // namespace pm
