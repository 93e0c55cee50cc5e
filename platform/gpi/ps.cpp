// Device contexts and presentation spaces, and the PM calls that set their
// attributes and draw with them.
//
// Map of platform/gpi/:
//   ps.cpp          this file: the handle tables and the drawing calls; start here
//   raster.cpp      mixes, filled rectangles and lines on a draw target
//   text*.cpp, graphemes.cpp   text in any script (text.h has their map)
//   palette.cpp     palettes
//   control_painter.cpp  panels, bevels and text in the colours of the frame and the controls
//   bitmap*.cpp, held_dial.cpp, dib_decode.cpp   bitmaps: decoding, drawing, scaling
// A drawing call here resolves the handle, asks ps_target where the pels go
// (the window layer's answer, narrowed to the paint clip) and hands the work
// to raster::.
//
// Handles are numbers from one counter shared by device contexts and
// presentation spaces, never reused, so a stale handle or one of the other
// kind is simply not found.
#include "gpi/ps.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "gpi/palette.h"
#include "gpi/raster.h"
#include "gpi/text.h"

namespace pm {

namespace {

struct Tables {
  ULONG next_handle = 1;
  std::map<HPS, std::unique_ptr<Presentation_space>> spaces;
  std::map<HDC, HWND> dc_windows;
  std::map<HWND, HDC> window_dcs;
};

Window_target_source window_targets = nullptr;

Tables& tables() {
  static Tables t;
  return t;
}

ULONG new_handle() {
  Tables& t = tables();
  ULONG h = t.next_handle++;
  if (t.next_handle == 0) t.next_handle = 1;  // after four billion handles
  return h;
}

// The default colour table, CLR_BACKGROUND (0) to CLR_PALEGRAY (15).
constexpr uint32_t kDefaultColors[16] = {
    0xffffff,  // CLR_BACKGROUND
    0x0000ff,  // CLR_BLUE
    0xff0000,  // CLR_RED
    0xff00ff,  // CLR_PINK
    0x00ff00,  // CLR_GREEN
    0x00ffff,  // CLR_CYAN
    0xffff00,  // CLR_YELLOW
    0x000000,  // CLR_NEUTRAL
    0x808080,  // CLR_DARKGRAY
    0x000080,  // CLR_DARKBLUE
    0x800000,  // CLR_DARKRED
    0x800080,  // CLR_DARKPINK
    0x008000,  // CLR_DARKGREEN
    0x008080,  // CLR_DARKCYAN
    0x808000,  // CLR_BROWN
    0xcccccc,  // CLR_PALEGRAY
};

// The size of the text that GpiCharStringAt draws: the platform's one font.
constexpr int kCharStringPx = 12;

bool valid_mix(LONG mix) { return mix >= FM_DEFAULT && mix <= FM_ONE && mix != 3; }

// Pels from a FIXED line width: 0x10000 is one pel; LINEWIDTH_DEFAULT is one.
int width_in_pels(FIXED fx) {
  int64_t pels = (int64_t{fx} + 0x8000) >> 16;
  return static_cast<int>(std::max<int64_t>(1, pels));
}

Rect rect_from(const RECTL& r) { return {r.xLeft, r.yBottom, r.xRight, r.yTop}; }

// The inclusive box between two corners, in any order, as a Rect; corners
// at the ends of the 32-bit range lose their last pel rather than overflow.
Rect inclusive_box(POINTL a, POINTL b) {
  auto inc = [](LONG v) { return v == INT32_MAX ? v : v + 1; };
  return {std::min(a.x, b.x), std::min(a.y, b.y), inc(std::max(a.x, b.x)), inc(std::max(a.y, b.y))};
}

}  // namespace

Presentation_space* ps_from_handle(HPS hps) {
  auto& s = tables().spaces;
  auto it = s.find(hps);
  return it == s.end() ? nullptr : it->second.get();
}

HPS ps_create(HWND window, HDC hdc, bool cached) {
  auto ps = std::make_unique<Presentation_space>();
  ps->handle = new_handle();
  ps->hdc = hdc;
  ps->window = window;
  ps->cached = cached;
  HPS h = ps->handle;
  tables().spaces[h] = std::move(ps);
  return h;
}

void ps_destroy(HPS hps) { tables().spaces.erase(hps); }

void ps_find_window_targets_with(Window_target_source source) { window_targets = source; }

bool ps_target(const Presentation_space& ps, Draw_target& out) {
  if (ps.window == 0 || !window_targets) return false;
  if (!window_targets(ps.window, out) || !out.surface) return false;
  if (ps.painting) {
    Region paint = ps.paint_clip;
    paint.offset(out.ox, out.oy);
    out.clip.intersect(paint);
  }
  return !out.clip.empty();
}

uint32_t ps_resolve_color(const Presentation_space& ps, LONG color) {
  switch (color) {
    case CLR_BLACK:
    case CLR_DEFAULT:
    case CLR_FALSE: return 0x000000;
    case CLR_WHITE:
    case CLR_TRUE: return 0xffffff;
    default: break;
  }
  if (color < 0) return 0x000000;
  if (ps.palette) {
    ULONG rgb = 0;
    if (palette_entry(ps.palette, static_cast<ULONG>(color), rgb)) return rgb & 0xffffff;
  }
  if (color < 16) return kDefaultColors[color];
  return 0x000000;
}

HDC dc_open_for_window(HWND hwnd) {
  Tables& t = tables();
  auto it = t.window_dcs.find(hwnd);
  if (it != t.window_dcs.end()) return it->second;
  HDC hdc = new_handle();
  t.window_dcs[hwnd] = hdc;
  t.dc_windows[hdc] = hwnd;
  return hdc;
}

HWND dc_window(HDC hdc) {
  auto& m = tables().dc_windows;
  auto it = m.find(hdc);
  return it == m.end() ? 0 : it->second;
}

void ps_forget_window(HWND hwnd) {
  if (hwnd == 0) return;
  Tables& t = tables();
  auto dc = t.window_dcs.find(hwnd);
  if (dc != t.window_dcs.end()) {
    t.dc_windows.erase(dc->second);
    t.window_dcs.erase(dc);
  }
  for (auto it = t.spaces.begin(); it != t.spaces.end();) {
    if (it->second->window == hwnd) it = t.spaces.erase(it);
    else ++it;
  }
}

}  // namespace pm

using namespace pm;

extern "C" {

HPS APIENTRY GpiCreatePS(HAB, HDC hdc, PSIZEL, ULONG flOptions) {
  // Every page unit is taken as pels, the only one the program uses; a
  // normal and a micro presentation space are the same here.
  HWND window = 0;
  if (hdc != 0) {
    window = dc_window(hdc);
    if (window == 0) return 0;
  } else if (flOptions & GPIA_ASSOC) {
    return 0;  // nothing to associate with
  }
  return ps_create(window, window ? hdc : 0, false);
}

BOOL APIENTRY GpiDestroyPS(HPS hps) {
  Presentation_space* ps = ps_from_handle(hps);
  if (!ps || ps->cached) return FALSE;  // cached ones go back with WinReleasePS
  ps_destroy(hps);
  return TRUE;
}

BOOL APIENTRY WinReleasePS(HPS hps) {
  Presentation_space* ps = ps_from_handle(hps);
  if (!ps || !ps->cached || ps->painting) return FALSE;  // a painting one ends with WinEndPaint
  ps_destroy(hps);
  return TRUE;
}

BOOL APIENTRY GpiSetMix(HPS hps, LONG lMixMode) {
  Presentation_space* ps = ps_from_handle(hps);
  if (!ps || !valid_mix(lMixMode)) return FALSE;
  ps->mix = lMixMode == FM_DEFAULT ? FM_OVERPAINT : lMixMode;
  return TRUE;
}

LONG APIENTRY GpiQueryMix(HPS hps) {
  Presentation_space* ps = ps_from_handle(hps);
  return ps ? ps->mix : FM_ERROR;
}

BOOL APIENTRY GpiSetColor(HPS hps, LONG lColor) {
  Presentation_space* ps = ps_from_handle(hps);
  if (!ps) return FALSE;
  // The special values and the default table always; beyond it only the
  // indices of a selected palette.
  if (lColor < CLR_TRUE) return FALSE;
  if (lColor > CLR_PALEGRAY) {
    ULONG rgb = 0;
    if (!ps->palette || !palette_entry(ps->palette, static_cast<ULONG>(lColor), rgb)) return FALSE;
  }
  ps->color = lColor;
  return TRUE;
}

LONG APIENTRY GpiQueryColor(HPS hps) {
  Presentation_space* ps = ps_from_handle(hps);
  return ps ? ps->color : CLR_ERROR;
}

BOOL APIENTRY GpiSetLineWidth(HPS hps, FIXED fxLineWidth) {
  Presentation_space* ps = ps_from_handle(hps);
  if (!ps || fxLineWidth < 0) return FALSE;
  ps->line_width = fxLineWidth;
  return TRUE;
}

FIXED APIENTRY GpiQueryLineWidth(HPS hps) {
  Presentation_space* ps = ps_from_handle(hps);
  return ps ? ps->line_width : 0;
}

BOOL APIENTRY GpiSetCurrentPosition(HPS hps, const POINTL* pptlPoint) {
  Presentation_space* ps = ps_from_handle(hps);
  if (!ps || !pptlPoint) return FALSE;
  ps->pos = *pptlPoint;
  return TRUE;
}

BOOL APIENTRY GpiMove(HPS hps, const POINTL* pptlPoint) {
  return GpiSetCurrentPosition(hps, pptlPoint);
}

BOOL APIENTRY GpiQueryCurrentPosition(HPS hps, PPOINTL pptlPoint) {
  Presentation_space* ps = ps_from_handle(hps);
  if (!ps || !pptlPoint) return FALSE;
  *pptlPoint = ps->pos;
  return TRUE;
}

LONG APIENTRY GpiLine(HPS hps, const POINTL* pptlEndPoint) {
  Presentation_space* ps = ps_from_handle(hps);
  if (!ps || !pptlEndPoint) return GPI_ERROR;
  POINTL from = ps->pos, to = *pptlEndPoint;
  ps->pos = to;
  if (ps_target(*ps, ps->line_target))
    raster::line(ps->line_target, from, to, width_in_pels(ps->line_width),
                 ps_resolve_color(*ps, ps->color), ps->mix, &ps->xor_line);
  return GPI_OK;
}

LONG APIENTRY GpiBox(HPS hps, LONG lControl, const POINTL* pptlPoint, LONG, LONG) {
  Presentation_space* ps = ps_from_handle(hps);
  if (!ps || !pptlPoint) return GPI_ERROR;
  if (lControl != DRO_FILL && lControl != DRO_OUTLINE && lControl != DRO_OUTLINEFILL)
    return GPI_ERROR;
  // Round corners are not drawn; the box is square-cornered. The current
  // position stays where it was, as in PM.
  Draw_target t;
  if (!ps_target(*ps, t)) return GPI_OK;
  Rect box = inclusive_box(ps->pos, *pptlPoint);
  uint32_t color = ps_resolve_color(*ps, ps->color);
  if (lControl != DRO_OUTLINE) {
    // Outline and interior share the one colour, so filling covers both.
    raster::fill_rect(t, box, color, ps->mix);
    return GPI_OK;
  }
  // The outline as four disjoint bands, `w` pels thick inwards, so that no
  // pel is mixed twice; a box too small for a hole is filled.
  int32_t w = width_in_pels(ps->line_width);
  if (int64_t{2} * w >= box.width() || int64_t{2} * w >= box.height()) {
    raster::fill_rect(t, box, color, ps->mix);
    return GPI_OK;
  }
  raster::fill_rect(t, {box.x0, box.y0, box.x1, box.y0 + w}, color, ps->mix);
  raster::fill_rect(t, {box.x0, box.y1 - w, box.x1, box.y1}, color, ps->mix);
  raster::fill_rect(t, {box.x0, box.y0 + w, box.x0 + w, box.y1 - w}, color, ps->mix);
  raster::fill_rect(t, {box.x1 - w, box.y0 + w, box.x1, box.y1 - w}, color, ps->mix);
  return GPI_OK;
}

BOOL APIENTRY WinFillRect(HPS hps, const RECTL* prcl, LONG lColor) {
  Presentation_space* ps = ps_from_handle(hps);
  if (!ps || !prcl) return FALSE;
  Draw_target t;
  if (ps_target(*ps, t))
    raster::fill_rect(t, rect_from(*prcl), ps_resolve_color(*ps, lColor), FM_OVERPAINT);
  return TRUE;
}

LONG APIENTRY GpiCharStringAt(HPS hps, const POINTL* pptlPoint, LONG lCount, PCSZ pchString) {
  Presentation_space* ps = ps_from_handle(hps);
  if (!ps || !pptlPoint || lCount < 0 || (lCount > 0 && !pchString)) return GPI_ERROR;
  std::string s(pchString ? pchString : "", static_cast<size_t>(lCount));
  POINTL at = *pptlPoint;
  int advance = 0;
  Draw_target t;
  if (ps_target(*ps, t))
    advance = text::draw(t, at.x, at.y, s, kCharStringPx, ps_resolve_color(*ps, ps->color));
  else advance = text::width(s, kCharStringPx);
  // The current position moves to the end of the string.
  ps->pos = {static_cast<LONG>(std::min<int64_t>(INT32_MAX, int64_t{at.x} + advance)), at.y};
  return GPI_OK;
}

}  // extern "C"
