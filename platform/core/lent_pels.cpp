/*
 * Keeps a lent picture recoverable while its surface is drawn over. A loan starts with every tile
 * that touches the area marked as held; the first write to such a tile saves its pels in the
 * shared loan and clears the mark, so later writes there copy nothing. Restoring reverses this,
 * while handing back merges surface and copies and ends the loan.
 */
#include "lent_pels.h"

#include <algorithm>

namespace pm {

void Pel_lender::start(Surface* s, const Rect& area, int32_t tiles_wide, int32_t tiles_high) {
  loan_ = std::make_shared<Lent_pels>();
  loan_->surface = s;
  loan_->area = area;
  held_.resize(tiles_wide, tiles_high);
  hold_again(area);
}

void Pel_lender::hold_again(const Rect& part) {
  const Rect r = part.intersect(loan_->area);
  if (r.empty()) return;
  for_each_tile_row(r, [&](int32_t tx0, int32_t tx1, int32_t ty) { held_.set(tx0, tx1, ty); });
}

void Pel_lender::copy_out(const Pel_rows& rows, const Rect& r0) {
  const Rect& area = loan_->area;
  const Rect r = r0.intersect(area);
  if (r.empty()) return;
  constexpr int32_t k = Tile_damage::kTile;
  for_each_tile_row(r, [&](int32_t tx0, int32_t tx1, int32_t ty) {
    for (int32_t tx = tx0; tx < tx1; ++tx) {
      if (!held_.test(tx, ty)) continue;
      held_.reset(tx, ty);
      // Tiles at the area's edge can reach past it; only the share inside belongs to the picture.
      const Rect part = Rect{tx * k, ty * k, (tx + 1) * k, (ty + 1) * k}.intersect(area);
      Lent_pels::Part p{part, {}};
      p.pels.reserve(static_cast<size_t>(part.width()) * part.height());
      for (int32_t y = part.y0; y < part.y1; ++y)
        p.pels.insert(p.pels.end(), rows.row(y) + part.x0, rows.row(y) + part.x1);
      loan_->copied.push_back(std::move(p));
    }
  });
}

void Pel_lender::restore(Pel_rows& rows, Tile_damage& damage) {
  for (const Lent_pels::Part& p : loan_->copied) {
    const int32_t w = p.rect.width();
    for (int32_t y = p.rect.y0; y < p.rect.y1; ++y) {
      const uint32_t* from = p.pels.data() + static_cast<size_t>(y - p.rect.y0) * w;
      uint32_t* to = rows.row(y) + p.rect.x0;
      const Pel_difference d = pel_difference(from, to, w);
      if (d.none(w)) continue;
      std::copy(from + d.first, from + d.end, to + d.first);
      damage.add({p.rect.x0 + d.first, y, p.rect.x0 + d.end, y + 1});
    }
    // Each part is one tile's share, so this marks just that tile, and the next write there copies
    // it out afresh.
    hold_again(p.rect);
  }
  loan_->copied.clear();
}

void Pel_lender::hand_back(const Pel_rows& rows) {
  Lent_pels& l = *loan_;
  const int32_t w = l.area.width();
  l.whole.resize(static_cast<size_t>(w) * l.area.height());
  for (int32_t y = l.area.y0; y < l.area.y1; ++y)
    std::copy_n(rows.row(y) + l.area.x0, w,
                l.whole.data() + static_cast<size_t>(y - l.area.y0) * w);
  // These go second, over the surface's pels, which in these tiles may already show later drawing.
  for (const Lent_pels::Part& p : l.copied)
    for (int32_t y = p.rect.y0; y < p.rect.y1; ++y)
      std::copy_n(
          p.pels.data() + static_cast<size_t>(y - p.rect.y0) * p.rect.width(), p.rect.width(),
          l.whole.data() + static_cast<size_t>(y - l.area.y0) * w + (p.rect.x0 - l.area.x0));
  l.copied.clear();
  end();
}

void Pel_lender::end() {
  if (!loan_) return;
  // Set before this side lets go: other holders of the loan learn from it that the surface no
  // longer has the picture.
  loan_->surface = nullptr;
  loan_.reset();
  held_ = Tile_bits();
}

}  // namespace pm
