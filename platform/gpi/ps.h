// Presentation spaces. A presentation space belongs to one window, through
// its device context (or directly, for cached ones from WinGetPS), and holds
// the drawing attributes; paint processing narrows its clip to the update
// region.
#pragma once

#include "core/draw_target.h"
#include "core/rect.h"
#include "gpi/raster.h"
#include "pmgpi.h"
#include "pmwin.h"

namespace pm {

struct Presentation_space {
  HPS handle = 0;
  HDC hdc = 0;
  HWND window = 0;
  // From WinGetPS or WinBeginPaint(NULLHANDLE): released by the call that ends.
  bool cached = false;
  LONG mix = FM_OVERPAINT;
  LONG color = CLR_BLACK;
  FIXED line_width = LINEWIDTH_NORMAL;
  POINTL pos{0, 0};
  HPAL palette = 0;
  bool painting = false;
  Region paint_clip;  // window coordinates, while painting
  // Cached from line to line: the target (refilled, so its clip holds on to its
  // memory and a clock's hands cost no allocation per second) and the last
  // exclusive-or line's runs (the second hand erased is the line before).
  Draw_target line_target;
  raster::Xor_line_memo xor_line;
};

Presentation_space* ps_from_handle(HPS hps);
// Where a window's drawing lands is the window layer's to say
// (win/window_ps.h); it gives the drawing layer its answer once, at start.
using Window_target_source = bool (*)(HWND hwnd, Draw_target& out);
void ps_find_window_targets_with(Window_target_source source);
// A presentation space for `window`; `hdc` may be 0.
HPS ps_create(HWND window, HDC hdc, bool cached);
void ps_destroy(HPS hps);
// Where the presentation space draws now: the window's target, narrowed to
// the paint clip during paint processing.
bool ps_target(const Presentation_space& ps, Draw_target& out);
// The colour index or RGB of the presentation space's colour, as 0x00RRGGBB.
uint32_t ps_resolve_color(const Presentation_space& ps, LONG color);

// Device contexts: one per window, made by WinOpenWindowDC.
HDC dc_open_for_window(HWND hwnd);
HWND dc_window(HDC hdc);
// Forgets every device context and presentation space of a window that is
// being destroyed.
void ps_forget_window(HWND hwnd);

}  // namespace pm
