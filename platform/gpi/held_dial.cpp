// The dial a window holds. A bitmap drawn whole and unclipped into a
// window's surface, at its own size or stretched, lends the pels drawn
// there to that surface, which from then on is the only one to hold them
// (core/lent_pels.h): a dial the size of its window would otherwise take as
// much memory again. Drawing the same pels to the same place again (a
// clock's repaint at each minute) puts back only what was drawn over them;
// any other use takes all of them back first. Only pictures large enough to
// matter are lent.
#include <utility>

#include "core/surface.h"
#include "gpi/bitmap_table.h"

namespace pm {

namespace {

void take_back(Bitmap& bm) {
  if (bm.lent->surface) bm.lent->surface->hand_back_lent();
  // Scaled pels come back to the scaled copy they were lent from; when
  // that copy has been replaced since, they are no one's any more.
  if (bm.lent_made == 0) bm.image.pels = std::move(bm.lent->whole);
  else if (bm.lent_made == bm.scaled.made) bm.scaled.pels = std::move(bm.lent->whole);
  bm.lent.reset();
  bm.lent_made = 0;
}

}  // namespace

Bitmap::~Bitmap() {
  if (lent && lent->surface) lent->surface->end_loan();
}

Image& pels_of(Bitmap& bm) {
  if (bm.lent && bm.lent_made == 0) take_back(bm);
  return bm.image;
}

Pels& scaled_pels(Bitmap& bm) {
  if (bm.lent && bm.lent_made != 0) take_back(bm);
  return bm.scaled.pels;
}

bool worth_lending(const Rect& area) {
  return static_cast<uint64_t>(area.width()) * static_cast<uint64_t>(area.height()) >= 64 * 1024;
}

void forget_scaled(Bitmap& bm) {
  if (bm.lent && bm.lent_made != 0) {
    if (bm.lent->surface) bm.lent->surface->end_loan();
    bm.lent.reset();
    bm.lent_made = 0;
  }
  bm.scaled = Scaled{};
}

bool draw_held(const Draw_target& t, Bitmap& bm, int64_t x, int64_t y, uint64_t made) {
  if (!bm.lent) return false;
  const int64_t sx0 = x + t.ox, sy0 = y + t.oy;
  const Rect& area = bm.lent->area;
  if (bm.lent_made == made && bm.lent->surface == t.surface && sx0 == area.x0 && sy0 == area.y0 &&
      clip_holds(t, area)) {
    t.surface->restore_lent();
    return true;
  }
  take_back(bm);
  return false;
}

void lend_drawn(const Draw_target& t, Bitmap& bm, const Rect& area, uint64_t made, Pels& pels) {
  if (!worth_lending(area)) return;
  if (bm.lent) take_back(bm);
  bm.lent = t.surface->lend(area);
  bm.lent_made = made;
  Pels().swap(pels);
}

void draw_own(const Draw_target& t, Bitmap& bm, int64_t x, int64_t y) {
  if (draw_held(t, bm, x, y, 0)) return;
  Image& img = bm.image;
  const int64_t sx0 = x + t.ox, sy0 = y + t.oy;
  const bool all_on = blit(t, x, y, img.pels.data(), img.width, img.height,
                           static_cast<size_t>(img.width), &bm.last_whole, 0);
  if (!all_on) return;
  lend_drawn(t, bm,
             {static_cast<int32_t>(sx0), static_cast<int32_t>(sy0),
              static_cast<int32_t>(sx0 + img.width), static_cast<int32_t>(sy0 + img.height)},
             0, img.pels);
}

}  // namespace pm
