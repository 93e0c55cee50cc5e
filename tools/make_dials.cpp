// make_dials OUTDIR: draws the bundled dials and writes them as bitmap files
// into OUTDIR: classic.bmp and dark.bmp (256 x 256, 24 bits per pel) and
// small16.bmp (96 x 96, 16 colours). Every dial is drawn by the platform's
// own raster and text code onto a plain surface, with the anti-aliased
// shapes of dials/shapes.h, so the same sources give the same files.
//
// The clock draws black hour and minute hands and a white exclusive-or
// second hand over the dial, reaching three quarters of the way to the rim:
// every dial leaves that area plain, light enough for black hands and not so
// near mid-grey that an inverted second hand would vanish.
#include <cmath>
#include <cstdio>
#include <string>

#include "core/draw_target.h"
#include "core/surface.h"
#include "dials/bmp_writer.h"
#include "dials/shapes.h"
#include "gpi/raster.h"
#include "gpi/text.h"

namespace {

using dials::radial_bar;
using dials::ring;

pm::Draw_target target(pm::Surface& s) {
  pm::Draw_target t;
  t.surface = &s;
  t.clip = pm::Region(s.bounds());
  return t;
}

void fill(pm::Surface& s, uint32_t colour) {
  pm::raster::fill_rect(target(s), s.bounds(), colour, FM_OVERPAINT);
}

// Text centred on (cx, cy) by its ink, not by the font's line box, so that
// "1" and "12" sit equally on their circle. The ink is found by drawing the
// text once on a scratch surface.
void centred_text(pm::Surface& s, double cx, double cy, const std::string& text, int px,
                  uint32_t colour, bool bold) {
  const int w = pm::text::width(text, px, bold) + 2 * px, h = 3 * px;
  pm::Surface scratch;
  scratch.resize(w, h, 0);
  pm::text::draw(target(scratch), px, px, text, px, 0xFFFFFF, bold);
  int x0 = w, x1 = -1, y0 = h, y1 = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (scratch.pel(x, y)) {
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
  if (x1 < 0) return;
  const double ink_cx = (x0 + x1 + 1) / 2.0 - px, ink_cy = (y0 + y1 + 1) / 2.0 - px;
  pm::text::draw(target(s), static_cast<int32_t>(std::lround(cx - ink_cx)),
                 static_cast<int32_t>(std::lround(cy - ink_cy)), text, px, colour, bold);
}

// Where numeral n (1 to 12) goes on a circle of radius r.
void numeral_place(int n, double c, double r, double& x, double& y) {
  const double a = n * 30 * M_PI / 180;
  x = c + r * std::sin(a);
  y = c + r * std::cos(a);
}

// White face, thin dark rim, 60 minute ticks, 12 bold hour ticks and the
// numerals 1 to 12.
pm::Surface classic() {
  const double c = 128;
  pm::Surface s(256, 256);
  fill(s, 0xDCDFE3);
  dials::disc(s, c, c, 125, 0x2E3236);
  dials::disc(s, c, c, 122, 0xFFFFFF);
  for (int m = 0; m < 60; ++m)
    if (m % 5) radial_bar(s, c, c, m * 6, 109, 117, 1.5, 0x55595E);
  for (int h = 0; h < 12; ++h) radial_bar(s, c, c, h * 30, 100, 117, 4.5, 0x1E2124);
  for (int n = 1; n <= 12; ++n) {
    double x, y;
    numeral_place(n, c, 84, x, y);
    centred_text(s, x, y, std::to_string(n), 25, 0x3C3F43, false);
  }
  return s;
}

// A near-black bezel with amber numerals around a pale silver face, lit a
// little from the centre: the bezel makes it the dark one of the set, and
// the face under the hands is light, so black hands stand out on it and the
// inverted second hand comes out dark. (A dark face would swallow the
// black hands whatever else it did.)
pm::Surface dark() {
  const double c = 128;
  pm::Surface s(256, 256);
  fill(s, 0x0B0D10);
  dials::disc(s, c, c, 125, 0x3A424B);  // a faint edge catching the light
  dials::shaded_ring(s, c, c, 0, 124, [c](double x, double y) {
    double t = std::hypot(x - c, y - c) / 124;
    return dials::rgb(30 - 12 * t, 35 - 14 * t, 41 - 16 * t);
  });
  ring(s, c, c, 99, 101.5, 0x8C6A2C);
  dials::shaded_ring(s, c, c, 0, 99, [c](double x, double y) {
    double t = std::hypot(x - c, y - c) / 99;
    return dials::rgb(236 - 26 * t * t, 239 - 24 * t * t, 242 - 20 * t * t);
  });
  for (int m = 0; m < 60; ++m)
    if (m % 5) radial_bar(s, c, c, m * 6, 91, 97, 1.3, 0x6A7380);
  for (int h = 0; h < 12; ++h) radial_bar(s, c, c, h * 30, 84, 97, 3.5, 0x262B31);
  for (int n = 1; n <= 12; ++n) {
    double x, y;
    numeral_place(n, c, 112.5, x, y);
    centred_text(s, x, y, std::to_string(n), 16, 0xF2B141, true);
  }
  return s;
}

// The 16 classic colours, in the order the file's colour table keeps them.
constexpr uint32_t kVga[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                               0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                               0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

// A disc without anti-aliasing: in 16 colours a blended edge has no colour
// to be drawn in. Pels whose centre lies inside are filled.
void solid_disc(pm::Surface& s, double cx, double cy, double r, uint32_t colour) {
  for (int y = 0; y < s.height(); ++y)
    for (int x = 0; x < s.width(); ++x)
      if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) < r) s.set_pel(x, y, colour);
}

// A bright face in 16 colours: navy rim, navy hour dots, red quarter bars.
// Marks are whole-pel rectangles placed symmetrically about the centre, which
// lies on a pel corner, so that the face looks the same from every side.
pm::Surface small16() {
  const int c = 48;
  pm::Surface s(96, 96);
  fill(s, 0xC0C0C0);
  solid_disc(s, c, c, 46.5, 0x000080);
  solid_disc(s, c, c, 43.5, 0x0000FF);
  solid_disc(s, c, c, 41.5, 0xFFFFFF);
  pm::Draw_target t = target(s);
  auto rect = [&](int x0, int y0, int x1, int y1, uint32_t colour) {
    pm::raster::fill_rect(t, {c + x0, c + y0, c + x1, c + y1}, colour, FM_OVERPAINT);
  };
  rect(-2, 28, 2, 38, 0xFF0000);
  rect(-2, -38, 2, -28, 0xFF0000);
  rect(28, -2, 38, 2, 0xFF0000);
  rect(-38, -2, -28, 2, 0xFF0000);
  for (int h = 1; h < 12; ++h) {
    if (h % 3 == 0) continue;
    const double a = h * 30 * M_PI / 180;
    const int x = static_cast<int>(std::lround(34 * std::sin(a)));
    const int y = static_cast<int>(std::lround(34 * std::cos(a)));
    rect(x - 2, y - 2, x + 2, y + 2, 0x000080);
  }
  return s;
}

bool save(const std::string& path, bool ok) {
  if (!ok) std::fprintf(stderr, "make_dials: cannot write '%s'.\n", path.c_str());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "Usage:  make_dials OUTDIR\n");
    return 2;
  }
  if (pm::text::width("12", 16) <= 0) {
    std::fprintf(stderr, "make_dials: no DejaVu Sans font found; the numerals need it.\n");
    return 1;
  }
  const std::string dir = argv[1];
  bool ok = save(dir + "/classic.bmp", dials::write_bmp24(dir + "/classic.bmp", classic()));
  ok = save(dir + "/dark.bmp", dials::write_bmp24(dir + "/dark.bmp", dark())) && ok;
  ok = save(dir + "/small16.bmp", dials::write_bmp4(dir + "/small16.bmp", small16(), kVga)) && ok;
  return ok ? 0 : 1;
}
