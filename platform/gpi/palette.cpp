// Palette objects. A palette keeps its entries exactly as they were given,
// option byte included; colour resolution uses only the RGB part. Handles
// come from a counter and are never reused, so a deleted palette that is
// still selected somewhere is simply not found (and colours fall back to the
// default table) rather than dangling.
#include "gpi/palette.h"

#include <algorithm>
#include <map>
#include <vector>

#include "gpi/ps.h"

namespace pm {

namespace {

struct Palettes {
  ULONG next = 1;
  std::map<HPAL, std::vector<ULONG>> table;
};

Palettes& palettes() {
  static Palettes p;
  return p;
}

const std::vector<ULONG>* find_palette(HPAL hpal) {
  auto& t = palettes().table;
  auto it = t.find(hpal);
  return it == t.end() ? nullptr : &it->second;
}

}  // namespace

bool palette_entry(HPAL hpal, ULONG index, ULONG& rgb) {
  const std::vector<ULONG>* p = find_palette(hpal);
  if (!p || index >= p->size()) return false;
  rgb = (*p)[index] & 0x00ffffff;
  return true;
}

}  // namespace pm

using namespace pm;

extern "C" {

HPAL APIENTRY GpiCreatePalette(HAB, ULONG, ULONG ulFormat, ULONG ulCount, const ULONG* aulTable) {
  if (ulFormat != LCOLF_CONSECRGB || ulCount == 0 || ulCount > kMaxPaletteEntries || !aulTable)
    return GPI_ERROR;
  Palettes& p = palettes();
  HPAL h = p.next++;
  if (p.next == 0) p.next = 1;
  p.table[h].assign(aulTable, aulTable + ulCount);
  return h;
}

BOOL APIENTRY GpiDeletePalette(HPAL hpal) { return palettes().table.erase(hpal) ? TRUE : FALSE; }

HPAL APIENTRY GpiSelectPalette(HPS hps, HPAL hpal) {
  Presentation_space* ps = ps_from_handle(hps);
  if (!ps) return PAL_ERROR;
  if (hpal != 0 && !find_palette(hpal)) return PAL_ERROR;
  HPAL previous = ps->palette;
  ps->palette = hpal;
  return previous;
}

HPAL APIENTRY GpiQueryPalette(HPS hps) {
  Presentation_space* ps = ps_from_handle(hps);
  return ps ? ps->palette : PAL_ERROR;
}

// With hpal 0 the palette selected into hps is asked. Returns how many
// entries the palette has; copies those from ulStart on that fit ulCount.
LONG APIENTRY GpiQueryPaletteInfo(HPAL hpal, HPS hps, ULONG, ULONG ulStart, ULONG ulCount,
                                  PULONG aulArray) {
  if (hpal == 0) {
    Presentation_space* ps = ps_from_handle(hps);
    if (!ps) return PAL_ERROR;
    hpal = ps->palette;
  }
  const std::vector<ULONG>* p = find_palette(hpal);
  if (!p) return PAL_ERROR;
  if (aulArray && ulStart < p->size()) {
    const size_t n = std::min<size_t>(ulCount, p->size() - ulStart);
    std::copy_n(p->begin() + ulStart, n, aulArray);
  }
  return static_cast<LONG>(p->size());
}

}  // extern "C"
