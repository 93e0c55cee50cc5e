// WinDrawBitmap: a bitmap's pels copied to a window, at their own size or
// stretched (bitmap_scale.cpp). Only what changed is marked, so a dial drawn
// again over itself, as at every minute, costs the display only the pels
// that the hands had covered.
#include <algorithm>

#include "core/surface.h"
#include "gpi/bitmap_scale.h"
#include "gpi/bitmap_table.h"
#include "gpi/ps.h"

namespace pm {

namespace {

// One row's pels onto the surface where they differ from what is there.
void copy_changed(Surface& s, const uint32_t* from, int32_t x0, int32_t y, int32_t n) {
  uint32_t* to = s.row(y) + x0;
  const Pel_difference d = pel_difference(from, to, n);
  if (d.none(n)) return;
  s.will_write({x0 + d.first, y, x0 + d.end, y + 1});
  std::copy(from + d.first, from + d.end, to + d.first);
  s.damage({x0 + d.first, y, x0 + d.end, y + 1});
}

// The same pels to the same place as the last whole copy: only the tiles
// written since can differ.
void copy_touched_tiles(Surface& s, const Rect& whole, int64_t sx0, int64_t sy0,
                        const uint32_t* src, size_t stride) {
  s.settle();  // pending exclusive-or runs touch their tiles as they are applied
  constexpr int32_t k = Surface::kTile;
  for_each_tile_row(whole, [&](int32_t tx0, int32_t tx1, int32_t ty) {
    const int32_t y0 = std::max(whole.y0, ty * k), y1 = std::min(whole.y1, (ty + 1) * k);
    for (int32_t tx = tx0; tx < tx1; ++tx) {
      if (!s.touched(tx, ty)) continue;
      const int32_t x0 = std::max(whole.x0, tx * k), x1 = std::min(whole.x1, (tx + 1) * k);
      for (int32_t y = y0; y < y1; ++y)
        copy_changed(s, src + static_cast<size_t>(y - sy0) * stride + (x0 - sx0), x0, y, x1 - x0);
    }
  });
}

// The part of a w x h picture placed at (x, y) in the window that the
// target can show, in the picture's own coordinates.
Rect visible_part(const Draw_target& t, int64_t x, int64_t y, int32_t w, int32_t h) {
  const Rect b = t.clip.bounds();
  const int64_t x0 = std::max<int64_t>(0, b.x0 - t.ox - x),
                y0 = std::max<int64_t>(0, b.y0 - t.oy - y);
  const int64_t x1 = std::min<int64_t>(w, b.x1 - t.ox - x),
                y1 = std::min<int64_t>(h, b.y1 - t.oy - y);
  if (x1 <= x0 || y1 <= y0) return {};
  return {static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1),
          static_cast<int32_t>(y1)};
}

// Where a w x h picture with its corner at (x, y) in the window lies on the
// surface; smaller than w x h where it is not all on it.
Rect surface_area(const Draw_target& t, int64_t x, int64_t y, int32_t w, int32_t h) {
  const Surface& s = *t.surface;
  const int64_t sx0 = x + t.ox, sy0 = y + t.oy;
  return {static_cast<int32_t>(std::clamp<int64_t>(sx0, 0, s.width())),
          static_cast<int32_t>(std::clamp<int64_t>(sy0, 0, s.height())),
          static_cast<int32_t>(std::clamp<int64_t>(sx0 + w, 0, s.width())),
          static_cast<int32_t>(std::clamp<int64_t>(sy0 + h, 0, s.height()))};
}

void draw_stretched(const Draw_target& t, Bitmap& bm, const Rect& src, const RECTL& dst) {
  const int64_t x0 = std::min(dst.xLeft, dst.xRight), x1 = std::max(dst.xLeft, dst.xRight);
  const int64_t y0 = std::min(dst.yBottom, dst.yTop), y1 = std::max(dst.yBottom, dst.yTop);
  if (x1 - x0 > INT32_MAX || y1 - y0 > INT32_MAX) return;
  const auto w = static_cast<int32_t>(x1 - x0), h = static_cast<int32_t>(y1 - y0);
  if (w == 0 || h == 0) return;
  Scaled& c = bm.scaled;
  if (w == src.width() && h == src.height()) {
    // Nothing to stretch (a window at its dial's size): the pels go as they
    // are, and no scaled copy of the same size is kept beside them.
    forget_scaled(bm);
    if (src == Rect{0, 0, bm.image.width, bm.image.height}) {
      draw_own(t, bm, x0, y0);
      return;
    }
    const Image& img = pels_of(bm);
    const uint32_t* first = img.pels.data() + static_cast<size_t>(src.y0) * img.width + src.x0;
    blit(t, x0, y0, first, w, h, static_cast<size_t>(img.width));
    return;
  }
  if (c.made && c.w == w && c.h == h && c.src == src) {
    if (draw_held(t, bm, x0, y0, c.made)) return;
    Pels& pels = scaled_pels(bm);
    if (!pels.empty()) {
      if (blit(t, x0, y0, pels.data(), w, h, static_cast<size_t>(w), &bm.last_whole, c.made))
        lend_drawn(t, bm, surface_area(t, x0, y0, w, h), c.made, pels);
      return;
    }
  }
  const uint64_t made = ++scale_count();
  if (static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * 4 <= kMaxDecodedBytes) {
    forget_scaled(bm);
    const Image& img = pels_of(bm);
    c = Scaled{src, w, h, made, {}};
    const Rect area = surface_area(t, x0, y0, w, h);
    if (area.width() == w && area.height() == h && worth_lending(area) && clip_holds(t, area)) {
      // All of it shows: scaled straight onto the surface, which holds it
      // from then on; no copy of the window's size is made beside it.
      Surface& s = *t.surface;
      s.will_write(area);
      scale_into(img, src, w, h, {0, 0, w, h}, s.row(area.y0) + area.x0,
                 -static_cast<ptrdiff_t>(s.width()));  // rows top down
      s.damage(area);
      lend_drawn(t, bm, area, made, c.pels);
      return;
    }
    c.pels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    scale_into(img, src, w, h, {0, 0, w, h}, c.pels.data(), w);
    blit(t, x0, y0, c.pels.data(), w, h, static_cast<size_t>(w));
    return;
  }
  // A target too large to keep whole: filter only what can be seen.
  forget_scaled(bm);
  const Rect part = visible_part(t, x0, y0, w, h);
  if (part.empty()) return;
  std::vector<uint32_t> pels = scale_image(pels_of(bm), src, w, h, part);
  blit(t, x0 + part.x0, y0 + part.y0, pels.data(), part.width(), part.height(),
       static_cast<size_t>(part.width()));
}

}  // namespace

bool clip_holds(const Draw_target& t, const Rect& r) {
  int64_t area = 0;  // the clip's rectangles are disjoint
  for (const Rect& c : t.clip.rects()) {
    const Rect i = c.intersect(r);
    area += static_cast<int64_t>(i.width()) * i.height();
  }
  return area == static_cast<int64_t>(r.width()) * r.height();
}

bool blit(const Draw_target& t, int64_t x, int64_t y, const uint32_t* src, int32_t w, int32_t h,
          size_t stride, Whole_copy* last, uint64_t made) {
  Surface& s = *t.surface;
  const int64_t sx0 = x + t.ox, sy0 = y + t.oy;
  // Clamped to the surface first, so coordinates far off it cannot overflow.
  const Rect whole{static_cast<int32_t>(std::clamp<int64_t>(sx0, 0, s.width())),
                   static_cast<int32_t>(std::clamp<int64_t>(sy0, 0, s.height())),
                   static_cast<int32_t>(std::clamp<int64_t>(sx0 + w, 0, s.width())),
                   static_cast<int32_t>(std::clamp<int64_t>(sy0 + h, 0, s.height()))};
  if (whole.empty()) return false;
  const bool unclipped = last && clip_holds(t, whole);
  const bool all_on =
      unclipped && sx0 >= 0 && sy0 >= 0 && sx0 + w <= s.width() && sy0 + h <= s.height();
  if (unclipped && last->surface == &s && last->where == whole && last->x == sx0 &&
      last->y == sy0 && last->made == made && s.clean_since(last->token)) {
    copy_touched_tiles(s, whole, sx0, sy0, src, stride);
    last->token = s.mark_clean();
    return all_on;
  }
  for (const Rect& c : t.clip.rects()) {
    const Rect r = c.intersect(whole);
    for (int32_t yy = r.y0; yy < r.y1; ++yy)
      copy_changed(s, src + static_cast<size_t>(yy - sy0) * stride + (r.x0 - sx0), r.x0, yy,
                   r.width());
  }
  if (unclipped) *last = {&s, whole, sx0, sy0, made, s.mark_clean()};
  return all_on;
}

}  // namespace pm

using namespace pm;

extern "C" {

BOOL APIENTRY WinDrawBitmap(HPS hpsDst, HBITMAP hbm, const RECTL* pwrcSrc, const POINTL* pptlDst,
                            LONG, LONG, ULONG fl) {
  Presentation_space* ps = ps_from_handle(hpsDst);
  Bitmap* bm = find_bitmap(hbm);
  if (!ps || !bm || !pptlDst) return FALSE;
  const Image& img = bm->image;
  Rect src{0, 0, img.width, img.height};
  if (pwrcSrc) {
    src = src.intersect(
        {std::min(pwrcSrc->xLeft, pwrcSrc->xRight), std::min(pwrcSrc->yBottom, pwrcSrc->yTop),
         std::max(pwrcSrc->xLeft, pwrcSrc->xRight), std::max(pwrcSrc->yBottom, pwrcSrc->yTop)});
    if (src.empty()) return TRUE;
  }
  Draw_target t;
  if (!ps_target(*ps, t)) return TRUE;  // nothing of the window can be seen
  if (fl & DBM_STRETCH) {
    draw_stretched(t, *bm, src, *reinterpret_cast<const RECTL*>(pptlDst));
  } else if (src == Rect{0, 0, img.width, img.height}) {
    draw_own(t, *bm, pptlDst->x, pptlDst->y);
  } else {
    const Image& own = pels_of(*bm);
    const uint32_t* first = own.pels.data() + static_cast<size_t>(src.y0) * own.width + src.x0;
    blit(t, pptlDst->x, pptlDst->y, first, src.width(), src.height(),
         static_cast<size_t>(own.width));
  }
  return TRUE;
}

}  // extern "C"
