// The dial a window holds. A bitmap drawn whole, at its own size and
// unclipped, into a window's surface lends its pels to that surface, which
// from then on is the only one to hold them (core/lent_pels.h): a dial the
// size of its window would otherwise take as much memory again. Drawing it
// to the same place again (a clock's repaint at each minute) puts back only
// what was drawn over it; any other use takes all of the pels back first.
// Only pictures large enough to matter are lent.
#include <utility>

#include "core/surface.h"
#include "gpi/bitmap_table.h"

namespace pm {

namespace {

constexpr uint64_t kLendFromPels = 64 * 1024;

void take_back(Bitmap& bm) {
  if (bm.lent->surface) bm.lent->surface->hand_back_lent();
  bm.image.pels = std::move(bm.lent->whole);
  bm.lent.reset();
}

}  // namespace

Bitmap::~Bitmap() {
  if (lent && lent->surface) lent->surface->end_loan();
}

Image& pels_of(Bitmap& bm) {
  if (bm.lent) take_back(bm);
  return bm.image;
}

void draw_own(const Draw_target& t, Bitmap& bm, int64_t x, int64_t y) {
  const int64_t sx0 = x + t.ox, sy0 = y + t.oy;
  if (bm.lent) {
    const Rect& area = bm.lent->area;
    if (bm.lent->surface == t.surface && sx0 == area.x0 && sy0 == area.y0 && clip_holds(t, area)) {
      t.surface->restore_lent();
      return;
    }
    take_back(bm);
  }
  Image& img = bm.image;
  const bool all_on = blit(t, x, y, img.pels.data(), img.width, img.height,
                           static_cast<size_t>(img.width), &bm.last_whole, 0);
  if (!all_on || img.pels.size() < kLendFromPels) return;
  bm.lent = t.surface->lend({static_cast<int32_t>(sx0), static_cast<int32_t>(sy0),
                             static_cast<int32_t>(sx0 + img.width),
                             static_cast<int32_t>(sy0 + img.height)});
  Pels().swap(img.pels);
}

}  // namespace pm
