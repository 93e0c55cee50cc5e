// The cost of a process's first text: what a title bar pays when it is first
// drawn (finding the font, loading it, shaping and rendering the glyphs),
// then the same text again. Run it as a fresh process each time; it prints
// microseconds for the first and the second draw of each line.
#include <chrono>
#include <cstdio>
#include <string>

#include "core/surface.h"
#include "gpi/text.h"

namespace {

double draw_us(pm::Draw_target& t, const std::string& s, bool bold) {
  auto t0 = std::chrono::steady_clock::now();
  pm::text::draw(t, 2, 6, s, 13, 0x000000, bold);
  auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::micro>(t1 - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  // The text to draw: a plain Latin title unless one is given.
  std::string s = argc > 1 ? argv[1] : "classic.bmp";
  pm::Surface surface;
  surface.resize(400, 24, 0xffffff);
  pm::Draw_target t;
  t.surface = &surface;
  t.clip = pm::Region(surface.bounds());
  double first = draw_us(t, s, true);
  double again = draw_us(t, s, true);
  std::printf("first %.0f us, again %.1f us\n", first, again);
  return 0;
}
