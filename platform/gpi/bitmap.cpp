// Device bitmaps: GpiCreateBitmap decodes the initial data once into device
// pels (dib_decode.cpp) and files the result under a handle from a counter;
// WinDrawBitmap copies those pels to a window, at their own size or
// stretched (bitmap_scale.cpp). A stretched draw keeps its scaled pels for
// the last size asked, because a clock repaints its whole dial at one size
// over and over and filtering is the expensive part. A large bitmap drawn
// whole at its own size lets the window's surface hold its pels (see
// Resident below).
#include "gpi/bitmap.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <new>

#include "gpi/bitmap_scale.h"
#include "gpi/ps.h"

namespace pm {

namespace {

struct Scaled {
  Rect src;
  int32_t w = 0, h = 0;
  uint64_t made = 0;  // the scale count when made
  std::vector<uint32_t> pels;
};

struct Bitmap {
  Image image;
  Scaled scaled;  // empty until the first stretched draw
};

struct Limit {
  ULONG info = 0, bits = 0;
};

Bitmap* find_bitmap(HBITMAP hbm);

// The first of n pels where a and b differ, or n.
int32_t first_difference(const uint32_t* a, const uint32_t* b, int32_t n) {
  int32_t i = 0;
  while (i + 8 <= n && std::memcmp(a + i, b + i, 8 * sizeof(uint32_t)) == 0) i += 8;
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

// One past the last of n pels where a and b differ (a and b differ at
// `first`).
int32_t end_of_difference(const uint32_t* a, const uint32_t* b, int32_t first, int32_t n) {
  int32_t i = n;
  while (i - 8 > first && std::memcmp(a + i - 8, b + i - 8, 8 * sizeof(uint32_t)) == 0) i -= 8;
  while (a[i - 1] == b[i - 1]) --i;
  return i;
}

// A bitmap drawn whole, at its own size and unclipped, into a window's
// surface, which from then on holds its pels: the bitmap lets go of its own
// copy (a dial the size of its window would otherwise take as much memory
// again) and keeps only what is about to be written over there, part of a
// tile at a time (the hands). Drawing it to the same place again writes
// those parts back; any other use takes all of the pels back first. One
// bitmap at a time; only pictures large enough to matter.
class Resident final : public Surface::Keeper {
 public:
  static constexpr uint64_t kFromPels = 64 * 1024;

  HBITMAP handle = 0;  // 0: none
  Surface* surface = nullptr;
  Rect where;  // all of the bitmap, on the surface

  void save(const Surface& s, const Rect& part) override {
    Part p{part, {}};
    p.pels.reserve(static_cast<size_t>(part.width()) * part.height());
    for (int32_t y = part.y0; y < part.y1; ++y) {
      const uint32_t* row = s.stored_row(y);
      p.pels.insert(p.pels.end(), row + part.x0, row + part.x1);
    }
    saved_.push_back(std::move(p));
  }
  void lose(Surface&) override { take_back(); }

  // The saved parts written back: the surface holds all of the pels again.
  void write_back() {
    Surface& s = *surface;
    s.settle();  // pending exclusive-or runs: the parts under them are saved first
    for (const Part& p : saved_) {
      for (int32_t y = p.rect.y0; y < p.rect.y1; ++y) {
        const uint32_t* from = p.pels.data() + static_cast<size_t>(y - p.rect.y0) * p.rect.width();
        uint32_t* to = s.row(y) + p.rect.x0;
        const int32_t a = first_difference(from, to, p.rect.width());
        if (a == p.rect.width()) continue;
        const int32_t b = end_of_difference(from, to, a, p.rect.width());
        std::copy(from + a, from + b, to + a);
        s.damage({p.rect.x0 + a, y, p.rect.x0 + b, y + 1});
      }
      s.keep_again(p.rect);
    }
    saved_.clear();
  }

  // The pels back into the bitmap's own picture; the surface keeps nothing.
  void take_back();

  // Ends it without taking anything back (the bitmap is going).
  void forget() {
    Surface* s = surface;
    *this = Resident{};
    if (s) s->stop_keeping();
  }

 private:
  struct Part {
    Rect rect;
    std::vector<uint32_t> pels;
  };
  std::vector<Part> saved_;
};

struct Bitmaps {
  ULONG next = 1;
  std::map<HBITMAP, Bitmap> table;
  std::map<HPS, Limit> limits;  // set by GpiSetBitmapDataLimit, used once
  uint64_t scale_count = 0;
  Resident resident;
  // At the end of the process a surface may outlive the table: it must
  // not call back into it.
  ~Bitmaps() { resident.forget(); }
};

Bitmaps& bitmaps() {
  static Bitmaps b;
  return b;
}

Bitmap* find_bitmap(HBITMAP hbm) {
  auto& t = bitmaps().table;
  auto it = t.find(hbm);
  return it == t.end() ? nullptr : &it->second;
}

void Resident::take_back() {
  if (!handle) return;
  Bitmap* bm = find_bitmap(handle);
  Surface& s = *surface;
  if (bm) {
    Image& img = bm->image;
    img.pels.resize(static_cast<size_t>(img.width) * img.height);
    for (int32_t y = 0; y < img.height; ++y) {
      const uint32_t* row = s.stored_row(where.y0 + y) + where.x0;
      std::copy(row, row + img.width, img.pels.data() + static_cast<size_t>(y) * img.width);
    }
    for (const Part& p : saved_)
      for (int32_t y = p.rect.y0; y < p.rect.y1; ++y)
        std::copy_n(p.pels.data() + static_cast<size_t>(y - p.rect.y0) * p.rect.width(),
                    p.rect.width(),
                    img.pels.data() + static_cast<size_t>(y - where.y0) * img.width +
                        (p.rect.x0 - where.x0));
  }
  forget();
}

// A bitmap's own pels, taken back from the surface that holds them.
Image& pels_of(HBITMAP handle, Bitmap& bm) {
  if (bitmaps().resident.handle == handle) bitmaps().resident.take_back();
  return bm.image;
}

// A bitmap without initial data: the size from the header, all black.
bool blank_image(const BITMAPINFOHEADER2* h, Image& out) {
  int64_t w = 0, hgt = 0;
  if (h->cbFix == 12) {
    const auto* b = reinterpret_cast<const uint8_t*>(h);
    w = b[4] | (b[5] << 8);
    hgt = b[6] | (b[7] << 8);
  } else if (h->cbFix >= 16) {
    w = static_cast<int32_t>(h->cx);
    hgt = static_cast<int32_t>(h->cy);
    if (hgt < 0) hgt = -hgt;
  }
  if (w <= 0 || hgt <= 0 || static_cast<uint64_t>(w) * static_cast<uint64_t>(hgt) > kMaxPels)
    return false;
  out.width = static_cast<int32_t>(w);
  out.height = static_cast<int32_t>(hgt);
  try {
    out.pels.assign(static_cast<size_t>(w) * static_cast<size_t>(hgt), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Pels that stay the same for as long as this names them: a bitmap's own
// (made 0) or its scaled copy made at scale count `made`.
struct Source_id {
  HBITMAP bitmap = 0;
  uint64_t made = 0;
  bool operator==(const Source_id&) const = default;
};

// The last whole, unclipped copy: where it went, and the surface's token
// from then. Drawing the same pels to the same place again need only look
// at the tiles written since.
struct Last_copy {
  const Surface* surface = nullptr;
  Rect where;
  int64_t x = 0, y = 0;  // where the pels' corner went, maybe off the surface
  Source_id id;
  uint64_t token = 0;
};
Last_copy last_copy;

// Whether the clip lets all of r through (its rectangles are disjoint).
bool clip_holds(const Draw_target& t, const Rect& r) {
  int64_t area = 0;
  for (const Rect& c : t.clip.rects()) {
    const Rect i = c.intersect(r);
    area += static_cast<int64_t>(i.width()) * i.height();
  }
  return area == static_cast<int64_t>(r.width()) * r.height();
}

// Copies w x h pels (rows `stride` apart) to the window at (x, y), inside
// the target's clip, and marks only what changed: a dial drawn again over
// itself, as at every minute, then costs the display only the pels that
// the hands had covered. With `id`, a copy of the same pels to the same
// place as the last one compares only the tiles written since. True when,
// with `id`, all of the pels went onto the surface, unclipped.
bool blit(const Draw_target& t, int64_t x, int64_t y, const uint32_t* src, int32_t w, int32_t h,
          size_t stride, const Source_id* id = nullptr) {
  Surface& s = *t.surface;
  const int64_t sx0 = x + t.ox, sy0 = y + t.oy;
  // Clamped to the surface first, so coordinates far off it cannot overflow.
  const Rect whole{static_cast<int32_t>(std::clamp<int64_t>(sx0, 0, s.width())),
                   static_cast<int32_t>(std::clamp<int64_t>(sy0, 0, s.height())),
                   static_cast<int32_t>(std::clamp<int64_t>(sx0 + w, 0, s.width())),
                   static_cast<int32_t>(std::clamp<int64_t>(sy0 + h, 0, s.height()))};
  if (whole.empty()) return false;
  const bool unclipped = id && clip_holds(t, whole);
  const bool all_on = unclipped && sx0 >= 0 && sy0 >= 0 && sx0 + w <= s.width() && sy0 + h <= s.height();
  if (unclipped && last_copy.surface == &s && last_copy.where == whole && last_copy.x == sx0 &&
      last_copy.y == sy0 && last_copy.id == *id && s.clean_since(last_copy.token)) {
    s.settle();  // pending exclusive-or runs touch their tiles as they are applied
    for (int32_t ty = whole.y0 / Surface::kTile; ty <= (whole.y1 - 1) / Surface::kTile; ++ty) {
      const int32_t y0 = std::max(whole.y0, ty * Surface::kTile);
      const int32_t y1 = std::min(whole.y1, (ty + 1) * Surface::kTile);
      for (int32_t tx = whole.x0 / Surface::kTile; tx <= (whole.x1 - 1) / Surface::kTile; ++tx) {
        if (!s.touched(tx, ty)) continue;
        const int32_t x0 = std::max(whole.x0, tx * Surface::kTile);
        const int32_t x1 = std::min(whole.x1, (tx + 1) * Surface::kTile);
        for (int32_t yy = y0; yy < y1; ++yy) {
          const uint32_t* from = src + static_cast<size_t>(yy - sy0) * stride + (x0 - sx0);
          uint32_t* to = s.row(yy) + x0;
          const int32_t a = first_difference(from, to, x1 - x0);
          if (a == x1 - x0) continue;
          const int32_t b = end_of_difference(from, to, a, x1 - x0);
          s.will_write({x0 + a, yy, x0 + b, yy + 1});
          std::copy(from + a, from + b, to + a);
          s.damage({x0 + a, yy, x0 + b, yy + 1});
        }
      }
    }
    last_copy.token = s.mark_clean();
    return all_on;
  }
  for (const Rect& c : t.clip.rects()) {
    const Rect r = c.intersect(whole);
    if (r.empty()) continue;
    for (int32_t yy = r.y0; yy < r.y1; ++yy) {
      const uint32_t* from = src + static_cast<size_t>(yy - sy0) * stride + (r.x0 - sx0);
      uint32_t* to = s.row(yy) + r.x0;
      const int32_t a = first_difference(from, to, r.width());
      if (a == r.width()) continue;
      const int32_t b = end_of_difference(from, to, a, r.width());
      s.will_write({r.x0 + a, yy, r.x0 + b, yy + 1});
      std::copy(from + a, from + b, to + a);
      s.damage({r.x0 + a, yy, r.x0 + b, yy + 1});
    }
  }
  if (unclipped) last_copy = {&s, whole, sx0, sy0, *id, s.mark_clean()};
  return all_on;
}

// All of a bitmap at its own size with its corner at (x, y): from the
// surface that holds its pels when it goes back to the same place there,
// else from its own pels, after which a large one lets the surface hold
// them.
void draw_own(const Draw_target& t, HBITMAP handle, Bitmap& bm, int64_t x, int64_t y) {
  Resident& r = bitmaps().resident;
  const int64_t sx0 = x + t.ox, sy0 = y + t.oy;
  if (r.handle == handle) {
    if (r.surface == t.surface && sx0 == r.where.x0 && sy0 == r.where.y0 && clip_holds(t, r.where)) {
      r.write_back();
      return;
    }
    r.take_back();
  }
  Image& img = bm.image;
  const Source_id id{handle, 0};
  const bool all_on = blit(t, x, y, img.pels.data(), img.width, img.height,
                           static_cast<size_t>(img.width), &id);
  if (!all_on || img.pels.size() < Resident::kFromPels) return;
  r.take_back();  // another bitmap's: one at a time
  r.handle = handle;
  r.surface = t.surface;
  r.where = {static_cast<int32_t>(sx0), static_cast<int32_t>(sy0),
             static_cast<int32_t>(sx0 + img.width), static_cast<int32_t>(sy0 + img.height)};
  t.surface->keep_for(&r, r.where);
  Pels().swap(img.pels);
}

// The part of a w x h picture placed at (x, y) in the window that the
// target can show, in the picture's own coordinates.
Rect visible_part(const Draw_target& t, int64_t x, int64_t y, int32_t w, int32_t h) {
  const Rect b = t.clip.bounds();
  const int64_t x0 = std::max<int64_t>(0, b.x0 - t.ox - x), y0 = std::max<int64_t>(0, b.y0 - t.oy - y);
  const int64_t x1 = std::min<int64_t>(w, b.x1 - t.ox - x), y1 = std::min<int64_t>(h, b.y1 - t.oy - y);
  if (x1 <= x0 || y1 <= y0) return {};
  return {static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1),
          static_cast<int32_t>(y1)};
}

void draw_stretched(const Draw_target& t, HBITMAP handle, Bitmap& bm, const Rect& src, const RECTL& dst) {
  const int64_t x0 = std::min(dst.xLeft, dst.xRight), x1 = std::max(dst.xLeft, dst.xRight);
  const int64_t y0 = std::min(dst.yBottom, dst.yTop), y1 = std::max(dst.yBottom, dst.yTop);
  if (x1 - x0 > INT32_MAX || y1 - y0 > INT32_MAX) return;
  const auto w = static_cast<int32_t>(x1 - x0), h = static_cast<int32_t>(y1 - y0);
  if (w == 0 || h == 0) return;
  Scaled& c = bm.scaled;
  if (w == src.width() && h == src.height()) {
    // Nothing to stretch (a window at its dial's size): the pels go as they
    // are, and no scaled copy of the same size is kept beside them.
    c = Scaled{};
    if (src == Rect{0, 0, bm.image.width, bm.image.height}) {
      draw_own(t, handle, bm, x0, y0);
      return;
    }
    const Image& img = pels_of(handle, bm);
    const uint32_t* first = img.pels.data() + static_cast<size_t>(src.y0) * img.width + src.x0;
    blit(t, x0, y0, first, w, h, static_cast<size_t>(img.width));
    return;
  }
  if (c.w == w && c.h == h && c.src == src && !c.pels.empty()) {
    const Source_id id{handle, c.made};
    blit(t, x0, y0, c.pels.data(), w, h, static_cast<size_t>(w), &id);
    return;
  }
  ++bitmaps().scale_count;
  if (static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * 4 <= kMaxDecodedBytes) {
    c.pels = scale_image(pels_of(handle, bm), src, w, h, {0, 0, w, h});
    c.src = src;
    c.w = w;
    c.h = h;
    c.made = bitmaps().scale_count;
    blit(t, x0, y0, c.pels.data(), w, h, static_cast<size_t>(w));
    return;
  }
  // A target too large to keep whole: filter only what can be seen.
  const Rect part = visible_part(t, x0, y0, w, h);
  if (part.empty()) return;
  std::vector<uint32_t> pels = scale_image(pels_of(handle, bm), src, w, h, part);
  blit(t, x0 + part.x0, y0 + part.y0, pels.data(), part.width(), part.height(),
       static_cast<size_t>(part.width()));
}

}  // namespace

const Image* bitmap_pixels(HBITMAP hbm) {
  Bitmap* b = find_bitmap(hbm);
  return b ? &pels_of(hbm, *b) : nullptr;
}

bool bitmap_held_by_surface(HBITMAP hbm) { return hbm && bitmaps().resident.handle == hbm; }

uint64_t bitmap_scale_count() { return bitmaps().scale_count; }

}  // namespace pm

using namespace pm;

extern "C" {

BOOL APIENTRY GpiSetBitmapDataLimit(HPS hps, ULONG cbInfo, ULONG cbBits) {
  if (!ps_from_handle(hps)) return FALSE;
  bitmaps().limits[hps] = {cbInfo, cbBits};
  return TRUE;
}

HBITMAP APIENTRY GpiCreateBitmap(HPS hps, const BITMAPINFOHEADER2* pbmpNew, ULONG flOptions,
                                 const BYTE* pbInitData, const BITMAPINFO2* pbmiInfoTable) {
  Bitmaps& all = bitmaps();
  Limit limit;
  if (auto it = all.limits.find(hps); it != all.limits.end()) {
    limit = it->second;
    all.limits.erase(it);
  }
  if (!ps_from_handle(hps) || !pbmpNew) return GPI_ERROR;

  Image img;
  if (flOptions & CBM_INIT) {
    // The data are described by the information table, or failing that by
    // the header of the bitmap to make.
    const auto* info = reinterpret_cast<const uint8_t*>(pbmiInfoTable ? static_cast<const void*>(pbmiInfoTable)
                                                                      : pbmpNew);
    size_t info_size = limit.info, bits_size = limit.bits;
    if (!info_size || !bits_size) {
      size_t claimed_info = 0, claimed_bits = 0;
      if (!dib_claimed_sizes(info, claimed_info, claimed_bits)) return GPI_ERROR;
      if (!info_size) info_size = claimed_info;
      if (!bits_size) bits_size = claimed_bits;
    }
    if (!pbInitData || !decode_dib(info, info_size, pbInitData, bits_size, img)) return GPI_ERROR;
  } else if (!blank_image(pbmpNew, img)) {
    return GPI_ERROR;
  }
  HBITMAP h = all.next++;
  if (all.next == 0) all.next = 1;
  all.table[h].image = std::move(img);
  return h;
}

BOOL APIENTRY GpiDeleteBitmap(HBITMAP hbm) {
  if (bitmaps().resident.handle == hbm) bitmaps().resident.forget();
  return bitmaps().table.erase(hbm) ? TRUE : FALSE;
}

BOOL APIENTRY GpiQueryBitmapInfoHeader(HBITMAP hbm, PBITMAPINFOHEADER2 pbmpData) {
  const Bitmap* b = find_bitmap(hbm);
  if (!b || !pbmpData || pbmpData->cbFix < 16) return FALSE;
  pbmpData->cx = static_cast<ULONG>(b->image.width);
  pbmpData->cy = static_cast<ULONG>(b->image.height);
  pbmpData->cPlanes = 1;
  pbmpData->cBitCount = 32;
  return TRUE;
}

BOOL APIENTRY WinDrawBitmap(HPS hpsDst, HBITMAP hbm, const RECTL* pwrcSrc, const POINTL* pptlDst,
                            LONG, LONG, ULONG fl) {
  Presentation_space* ps = ps_from_handle(hpsDst);
  Bitmap* bm = find_bitmap(hbm);
  if (!ps || !bm || !pptlDst) return FALSE;
  const Image& img = bm->image;
  Rect src{0, 0, img.width, img.height};
  if (pwrcSrc) {
    src = src.intersect({std::min(pwrcSrc->xLeft, pwrcSrc->xRight), std::min(pwrcSrc->yBottom, pwrcSrc->yTop),
                         std::max(pwrcSrc->xLeft, pwrcSrc->xRight), std::max(pwrcSrc->yBottom, pwrcSrc->yTop)});
    if (src.empty()) return TRUE;
  }
  Draw_target t;
  if (!ps_target(*ps, t)) return TRUE;  // nothing of the window can be seen
  if (fl & DBM_STRETCH) {
    draw_stretched(t, hbm, *bm, src, *reinterpret_cast<const RECTL*>(pptlDst));
  } else if (src == Rect{0, 0, img.width, img.height}) {
    draw_own(t, hbm, *bm, pptlDst->x, pptlDst->y);
  } else {
    const Image& own = pels_of(hbm, *bm);
    const uint32_t* first = own.pels.data() + static_cast<size_t>(src.y0) * own.width + src.x0;
    blit(t, pptlDst->x, pptlDst->y, first, src.width(), src.height(), static_cast<size_t>(own.width));
  }
  return TRUE;
}

}  // extern "C"
