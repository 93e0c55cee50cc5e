// Drawing for the platform's own controls (frame, title bar, buttons, menus,
// message boxes), in window coordinates, through a presentation space in
// paint processing.
//
// Map of platform/controls/, the controls the layer draws on the windows of
// platform/win/ (start with menu.h and msgbox.h, the two a program calls):
//   control_draw.cpp/.h   panels, bevels and text of every control (this file)
//   ui_scale.cpp/.h       the controls' metrics at the display's resolution
//   frame_controls.cpp    title bar, system-menu button, min/max buttons
//   button.cpp/.h         push buttons and static text
//   menu.cpp/.h           the menu window (WC_MENU), its items and MM_* messages
//   menu_items.h          what the menu files share
//   menu_draw.cpp         a menu's layout and painting
//   menu_popup.cpp        popup menus: WinPopupMenu, tracking, choosing
//   menu_system.cpp       the frame's system menu
//   msgbox.cpp/.h         message boxes (WinMessageBox)
//   msgbox_icons.cpp/.h   the icons of message boxes
//   text_wrap.cpp/.h      breaking a message box's text into lines
#pragma once

#include <string>

#include "core/draw_target.h"
#include "pmwin.h"
#include "controls/ui_scale.h"

namespace pm {

// The colours of the controls: a pale grey face with white and grey edges.
constexpr uint32_t kFace = 0xcccccc;
constexpr uint32_t kLight = 0xffffff;
constexpr uint32_t kShadow = 0x808080;
constexpr uint32_t kDark = 0x000000;
constexpr uint32_t kTitleActive = 0x204880;
constexpr uint32_t kTitleInactive = 0xa8a8a8;
constexpr uint32_t kHilite = 0x204880;

// `s` as it fits in `width` pels: whole, or its end behind an ellipsis, so
// that a long title still shows the file name it ends with; cut between the
// characters a reader sees, and reading in the whole text's direction.
std::string keep_end_within(const std::string& s, int width, bool bold);

// A window's own rectangle, (0, 0) to its size.
Rect window_rect(HWND hwnd);

class Control_painter {
 public:
  explicit Control_painter(HPS hps);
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
  bool ok_ = false;
};

}  // namespace pm
