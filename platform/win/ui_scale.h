// The size of the platform's own controls (frame, menus, message boxes and
// their text) at the user's resolution. Every metric is drawn for 96 dots
// per inch, the classic screen, and scaled from there by the resolution the
// driver reports (on X, the Xft.dpi resource that toolkits follow), so a
// frame on a 4K screen is as usable as one on an old monitor.
#pragma once

namespace pm {

// The resolution in use: the driver's, kept within 48 to 480; 96 while no
// driver has been chosen.
int ui_dpi();
// A length of `pels_at_96` pels at 96 dpi, at the resolution in use,
// rounded to the nearest pel (and never below 1 for a positive length).
int ui_px(int pels_at_96);
// The pel size of the controls' text (13 at 96 dpi).
int ui_text_size();

// A length drawn for 96 dpi that reads as pels at the resolution in use,
// for a control's table of metrics.
struct Ui_length {
  int at_96;
  operator int() const { return ui_px(at_96); }
};

}  // namespace pm
