// Device bitmaps: GpiCreateBitmap decodes the initial data once into device
// pels (dib_decode.cpp) and files the result under a handle from a counter.
// Drawing them is bitmap_draw.cpp; a large one drawn whole at its own size
// lets the window's surface hold its pels (held_dial.cpp).
//
// Map of the bitmap calls:
//   bitmap.cpp         this file: the handle table and the calls on handles
//   bitmap_table.h     what a handle names, for the files below
//   bitmap_draw.cpp    WinDrawBitmap: copies and stretched copies
//   held_dial.cpp      a bitmap's pels lent to the window it was drawn in
#include "gpi/bitmap.h"

#include <map>
#include <new>

#include "gpi/bitmap_table.h"
#include "gpi/ps.h"

namespace pm {

namespace {

struct Limit {
  ULONG info = 0, bits = 0;
};

struct Bitmaps {
  ULONG next = 1;
  std::map<HBITMAP, Bitmap> table;
  std::map<HPS, Limit> limits;  // set by GpiSetBitmapDataLimit, used once
  uint64_t scale_count = 0;
};

Bitmaps& bitmaps() {
  static Bitmaps b;
  return b;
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

}  // namespace

Bitmap* find_bitmap(HBITMAP hbm) {
  auto& t = bitmaps().table;
  auto it = t.find(hbm);
  return it == t.end() ? nullptr : &it->second;
}

uint64_t& scale_count() { return bitmaps().scale_count; }

const Image* bitmap_pixels(HBITMAP hbm) {
  Bitmap* b = find_bitmap(hbm);
  return b ? &pels_of(*b) : nullptr;
}

bool bitmap_held_by_surface(HBITMAP hbm) {
  const Bitmap* b = find_bitmap(hbm);
  return b && b->lent && b->lent->surface;
}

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
    const auto* info = reinterpret_cast<const uint8_t*>(
        pbmiInfoTable ? static_cast<const void*>(pbmiInfoTable) : pbmpNew);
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

BOOL APIENTRY GpiDeleteBitmap(HBITMAP hbm) { return bitmaps().table.erase(hbm) ? TRUE : FALSE; }

BOOL APIENTRY GpiQueryBitmapInfoHeader(HBITMAP hbm, PBITMAPINFOHEADER2 pbmpData) {
  const Bitmap* b = find_bitmap(hbm);
  if (!b || !pbmpData || pbmpData->cbFix < 16) return FALSE;
  pbmpData->cx = static_cast<ULONG>(b->image.width);
  pbmpData->cy = static_cast<ULONG>(b->image.height);
  pbmpData->cPlanes = 1;
  pbmpData->cBitCount = 32;
  return TRUE;
}

}  // extern "C"
