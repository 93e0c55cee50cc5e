// A picture whose pels a surface holds in its stead. A large bitmap drawn
// whole, at its own size and unclipped, into a window would otherwise be
// held twice, once by the bitmap and once by the window (a dial as large as
// its window is most of the window). So the bitmap lends its pels to the
// surface, which copies each part of the lent area out here just before it
// first writes there (copy on write), and hands the whole picture back here
// before it changes size or goes. The picture is at any time the surface's
// pels in `area` with `copied` laid over them, or `whole` once `surface` is
// null.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "pel_rows.h"
#include "rect.h"
#include "tile_bits.h"
#include "tile_damage.h"

namespace pm {

class Surface;

struct Lent_pels {
  Surface* surface = nullptr;  // holds the picture; null once handed back
  Rect area;                   // where, on that surface
  struct Part {
    Rect rect;
    std::vector<uint32_t> pels;  // bottom row first
  };
  std::vector<Part> copied;  // taken out before the surface wrote there
  Pels whole;                // bottom row first, area.width() apart
};

// The surface's side of a loan: which tiles of the area still hold the
// picture. A copy of a surface holds nothing for anyone (only a window's
// surface, which stays where it is, is lent to).
class Pel_lender {
 public:
  Pel_lender() = default;
  Pel_lender(const Pel_lender&) {}
  Pel_lender& operator=(const Pel_lender&) = delete;

  bool lent() const { return loan_ != nullptr; }
  const std::shared_ptr<Lent_pels>& loan() const { return loan_; }
  void start(Surface* s, const Rect& area, int32_t tiles_wide, int32_t tiles_high);
  // Before rows in r are written: the parts of the area there that still
  // hold the picture are copied out.
  void before_write(const Pel_rows& rows, const Rect& r) {
    if (loan_) copy_out(rows, r);
  }
  // The copied parts put back, marking what changes: the area shows the
  // picture whole again, still lent.
  void restore(Pel_rows& rows, Tile_damage& damage);
  // The whole picture into the loan; the loan ends.
  void hand_back(const Pel_rows& rows);
  // The loan ends, handing nothing back (the picture is gone).
  void end();

 private:
  void copy_out(const Pel_rows& rows, const Rect& r);
  void hold_again(const Rect& part);

  std::shared_ptr<Lent_pels> loan_;
  Tile_bits held_;  // per tile: its part of the area is still the picture
};

}  // namespace pm
