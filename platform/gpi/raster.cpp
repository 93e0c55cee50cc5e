// The raster: mixes, filled rectangles and lines on a draw target.
//
// Start with `line`. Every operation here visits each pel at most once, which
// is what makes FM_XOR reversible: the pel set of a line is a function of its
// end points and width alone (never of the clip), and is walked so that no pel
// comes up twice. Clipping then only decides which of those pels are written.
#include "gpi/raster.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace pm::raster {

namespace {

constexpr uint32_t kRgbMask = 0x00ffffff;

// Mixes as data. Each of the sixteen boolean mixes is a truth table f(s, d);
// per bit of the source it either keeps the destination bit, inverts it or
// sets it to a constant, so dst' = (dst & and_mask) ^ xor_mask, where both
// masks are chosen bit by bit from the source. The table holds f(0,0),
// f(0,1), f(1,0), f(1,1) as bits 0..3.
struct Mix_masks {
  uint32_t and_mask = 0;
  uint32_t xor_mask = 0;
  uint32_t apply(uint32_t dst) const { return ((dst & and_mask) ^ xor_mask) & kRgbMask; }
  bool leaves_alone() const { return and_mask == ~0u && xor_mask == 0; }
};

// Truth table of a mix, or -1 for a value that is not a mix.
int truth_table(LONG mix) {
  auto t = [](int f00, int f01, int f10, int f11) { return f00 | f01 << 1 | f10 << 2 | f11 << 3; };
  switch (mix) {
    case FM_DEFAULT:
    case FM_OVERPAINT: return t(0, 0, 1, 1);       // s
    case FM_OR: return t(0, 1, 1, 1);              // s | d
    case FM_XOR: return t(0, 1, 1, 0);             // s ^ d
    case FM_LEAVEALONE: return t(0, 1, 0, 1);      // d
    case FM_AND: return t(0, 0, 0, 1);             // s & d
    case FM_SUBTRACT: return t(0, 1, 0, 0);        // ~s & d
    case FM_MASKSRCNOT: return t(0, 0, 1, 0);      // s & ~d
    case FM_ZERO: return t(0, 0, 0, 0);            // 0
    case FM_NOTMERGESRC: return t(1, 0, 0, 0);     // ~(s | d)
    case FM_NOTXORSRC: return t(1, 0, 0, 1);       // ~(s ^ d)
    case FM_INVERT: return t(1, 0, 1, 0);          // ~d
    case FM_MERGESRCNOT: return t(1, 0, 1, 1);     // s | ~d
    case FM_NOTCOPYSRC: return t(1, 1, 0, 0);      // ~s
    case FM_MERGENOTSRC: return t(1, 1, 0, 1);     // ~s | d
    case FM_NOTMASKSRC: return t(1, 1, 1, 0);      // ~(s & d)
    case FM_ONE: return t(1, 1, 1, 1);             // 1
    default: return -1;
  }
}

Mix_masks masks_for(uint32_t src, LONG mix) {
  int f = truth_table(mix);
  if (f < 0) f = truth_table(FM_OVERPAINT);
  auto all = [](int bit) { return bit ? ~0u : 0u; };
  // For a source bit s: and = f(s,0) ^ f(s,1), xor = f(s,0).
  uint32_t and0 = all((f & 1) ^ (f >> 1 & 1)), xor0 = all(f & 1);
  uint32_t and1 = all((f >> 2 & 1) ^ (f >> 3 & 1)), xor1 = all(f >> 2 & 1);
  Mix_masks m;
  m.and_mask = (src & and1) | (~src & and0);
  m.xor_mask = (src & xor1) | (~src & xor0);
  return m;
}

// A rectangle in 64-bit coordinates, so that window coordinates near the
// ends of the 32-bit range can be moved to the surface without overflow.
struct Box {
  int64_t x0, y0, x1, y1;  // x1, y1 exclusive
};

// Intersects a box with a rectangle of the surface (which always fits 32 bits).
Rect clip_box(const Box& b, const Rect& r) {
  Rect o{static_cast<int32_t>(std::max<int64_t>(b.x0, r.x0)),
         static_cast<int32_t>(std::max<int64_t>(b.y0, r.y0)),
         static_cast<int32_t>(std::min<int64_t>(b.x1, r.x1)),
         static_cast<int32_t>(std::min<int64_t>(b.y1, r.y1))};
  return o.empty() ? Rect{} : o;
}

// The clip rectangles, each cut to the surface. The region keeps its
// rectangles disjoint, so a pel belongs to at most one of them. The list is
// kept from call to call (each call's result is used before the next).
const std::vector<Rect>& clip_rects(const Draw_target& t) {
  thread_local std::vector<Rect> out;
  out.clear();
  if (!t.surface) return out;
  for (const Rect& r : t.clip.rects()) {
    Rect c = r.intersect(t.surface->bounds());
    if (!c.empty()) out.push_back(c);
  }
  return out;
}

void fill_span(Surface& s, int32_t y, int32_t x0, int32_t x1, const Mix_masks& m) {
  s.will_write({x0, y, x1, y + 1});
  uint32_t* p = s.row(y);
  for (int32_t x = x0; x < x1; ++x) p[x] = m.apply(p[x]);
}

// The mix on every pel of r, without marking it changed.
void mix_rect(Surface& s, const Rect& r, const Mix_masks& m) {
  for (int32_t y = r.y0; y < r.y1; ++y) fill_span(s, y, r.x0, r.x1, m);
}

void fill_clipped(Surface& s, const Rect& r, const Mix_masks& m) {
  if (r.empty() || m.leaves_alone()) return;
  mix_rect(s, r, m);
  s.damage(r);
}

// floor(n / d) for d > 0.
int64_t floor_div(__int128 n, __int128 d) {
  __int128 q = n / d;
  if ((n % d != 0) && (n < 0)) --q;
  return static_cast<int64_t>(q);
}

// A straight line's centre pels: along its major axis u, one pel per step
// from u0 to u1 (u0 <= u1), at minor coordinate v(u) = v0 + dv * (u - u0) /
// du rounded half up. Being a closed form, v(u) can be had at any u directly,
// so a clipped line is exactly the part of the whole line inside the clip,
// however far away its end points lie.
struct Centre_line {
  int64_t u0, v0, u1, du, dv;
  // What is left over from the division in v_at(u), given v = v_at(u): in
  // 0 .. 2 du - 1, the state from which the walk goes on step by step.
  int64_t remainder_at(int64_t u, int64_t v) const {
    const __int128 n = static_cast<__int128>(2) * dv * (u - u0) + du;
    return static_cast<int64_t>(n - static_cast<__int128>(v - v0) * (2 * du));
  }
  int64_t v_at(int64_t u) const {
    if (du == 0) return v0;
    // Lines of ordinary length (u - u0 lies in 0..du) fit 64-bit arithmetic,
    // which is far cheaper per pel than the 128-bit division that the
    // extremes of the coordinate range need.
    constexpr int64_t kSmall = int64_t{1} << 30;
    if (du < kSmall && dv < kSmall && dv > -kSmall) {
      const int64_t n = 2 * dv * (u - u0) + du, d = 2 * du;
      const int64_t q = n / d;
      return v0 + ((n % d != 0 && n < 0) ? q - 1 : q);
    }
    return v0 + floor_div(static_cast<__int128>(2) * dv * (u - u0) + du, static_cast<__int128>(2) * du);
  }
};

// The last exclusive-or line drawn as runs: what its runs were made from,
// in surface coordinates.
struct Kept_line {
  bool valid = false;
  int64_t ax = 0, ay = 0, bx = 0, by = 0, w = 0;
  std::vector<Rect> clips;
  bool is(int64_t ax_, int64_t ay_, int64_t bx_, int64_t by_, int64_t w_,
          const std::vector<Rect>& clips_) const {
    return valid && ax == ax_ && ay == ay_ && bx == bx_ && by == by_ && w == w_ && clips == clips_;
  }
};

}  // namespace

uint32_t apply_mix(uint32_t dst, uint32_t src, LONG mix) {
  return masks_for(src, mix).apply(dst);
}

void fill_rect(const Draw_target& t, const Rect& r, uint32_t color, LONG mix) {
  if (!t.surface || r.empty()) return;
  Box b{int64_t{r.x0} + t.ox, int64_t{r.y0} + t.oy, int64_t{r.x1} + t.ox, int64_t{r.y1} + t.oy};
  Mix_masks m = masks_for(color, mix);
  for (const Rect& c : clip_rects(t)) fill_clipped(*t.surface, clip_box(b, c), m);
}

void line(const Draw_target& t, POINTL a, POINTL b, int width, uint32_t color, LONG mix) {
  if (!t.surface) return;
  Surface& s = *t.surface;
  int64_t w = std::max(width, 1);
  // The thick part lies across the line, from lo to lo + w - 1 about its centre.
  int64_t lo = -((w - 1) / 2);
  int64_t ax = int64_t{a.x} + t.ox, ay = int64_t{a.y} + t.oy;
  int64_t bx = int64_t{b.x} + t.ox, by = int64_t{b.y} + t.oy;
  Mix_masks m = masks_for(color, mix);
  const std::vector<Rect>& clips = clip_rects(t);

  if (ax == bx && ay == by) {  // a point: a w x w block
    Box blk{ax + lo, ay + lo, ax + lo + w, ay + lo + w};
    for (const Rect& c : clips) fill_clipped(s, clip_box(blk, c), m);
    return;
  }

  // A mostly horizontal line is walked along x and thickened in y (each
  // column gets one run of w pels); a mostly vertical one along y and
  // thickened in x. The runs of different steps lie in different columns
  // (rows), so no pel is visited twice. Both ways the walk goes from the
  // smaller major coordinate, so a->b and b->a are the same pels.
  bool x_major = (bx > ax ? bx - ax : ax - bx) >= (by > ay ? by - ay : ay - by);
  int64_t pu = x_major ? ax : ay, pv = x_major ? ay : ax;
  int64_t qu = x_major ? bx : by, qv = x_major ? by : bx;
  if (qu < pu) {
    std::swap(pu, qu);
    std::swap(pv, qv);
  }
  Centre_line cl{pu, pv, qu, qu - pu, qv - pv};

  if (m.leaves_alone()) return;
  // A pure exclusive-or (FM_XOR, FM_INVERT) is handed to the surface as runs
  // of pels, not applied: the display can apply them itself, and a hand
  // drawn again where it was then cancels out without touching memory.
  const bool as_runs = (m.and_mask | ~kRgbMask) == ~0u;
  thread_local std::vector<Rect> runs;
  // The runs depend only on the end points, the width and the clip. The
  // last line's are kept: a second hand is erased by drawing the line of a
  // second before again, which then needs no walk.
  thread_local Kept_line last;
  if (as_runs && last.is(ax, ay, bx, by, w, clips)) {
    s.xor_runs(runs, m.xor_mask & kRgbMask);
    return;
  }
  last.valid = false;
  runs.clear();
  runs.reserve(512);

  // v(u) is walked step by step, as v0 + floor(n / d) with n growing by
  // `step` per pel; the minor axis moves no faster than the major one, so
  // |step| <= d and the remainder needs at most one carry per step. The
  // changed pels are marked once per tile column along the major axis: the
  // runs of those steps cover every tile of their bounding box.
  const int64_t d = 2 * cl.du, step = 2 * cl.dv;
  for (const Rect& c : clips) {
    // The steps whose runs can fall inside c: only those along c's extent on
    // the major axis, never the off-surface part of a long line.
    int64_t cu0 = x_major ? c.x0 : c.y0, cu1 = x_major ? c.x1 : c.y1;  // exclusive end
    int64_t cv0 = x_major ? c.y0 : c.x0, cv1 = x_major ? c.y1 : c.x1;
    int64_t u_begin = std::max(cl.u0, cu0), u_end = std::min(cl.u1 + 1, cu1);
    if (u_begin >= u_end) continue;
    int64_t v = cl.v_at(u_begin);
    int64_t rem = cl.remainder_at(u_begin, v);
    if (as_runs) {
      // One run per stretch of steps at the same minor coordinate.
      int64_t start = u_begin;
      for (int64_t u = u_begin; u < u_end; ++u) {
        int64_t next = v;
        if (d != 0) {
          rem += step;
          if (rem >= d) {
            rem -= d;
            ++next;
          } else if (rem < 0) {
            rem += d;
            --next;
          }
        }
        if (next == v && u + 1 < u_end) continue;
        const int64_t r0 = std::max(v + lo, cv0), r1 = std::min(v + lo + w, cv1);
        if (r0 < r1) {
          const auto u0 = static_cast<int32_t>(start), u1 = static_cast<int32_t>(u + 1);
          const auto w0 = static_cast<int32_t>(r0), w1 = static_cast<int32_t>(r1);
          runs.push_back(x_major ? Rect{u0, w0, u1, w1} : Rect{w0, u0, w1, u1});
        }
        start = u + 1;
        v = next;
      }
      continue;
    }
    // The runs of the steps in one tile column along u are marked together:
    // from the column's first step, across the minor extent they reached.
    int64_t tile_end = (u_begin / Surface::kTile + 1) * Surface::kTile;
    int64_t first_u = u_begin, v_lo = cv1, v_hi = cv0;
    auto mark = [&](int64_t u_stop) {
      if (v_lo >= v_hi) return;
      const auto u0 = static_cast<int32_t>(first_u), u1 = static_cast<int32_t>(u_stop);
      const auto w0 = static_cast<int32_t>(v_lo), w1 = static_cast<int32_t>(v_hi);
      s.damage(x_major ? Rect{u0, w0, u1, w1} : Rect{w0, u0, w1, u1});
      v_lo = cv1;
      v_hi = cv0;
    };
    for (int64_t u = u_begin; u < u_end; ++u) {
      if (u == tile_end) {
        mark(u);
        first_u = u;
        tile_end += Surface::kTile;
      }
      const int64_t r0 = std::max(v + lo, cv0), r1 = std::min(v + lo + w, cv1);
      if (r0 < r1) {
        if (x_major) {
          s.will_write({static_cast<int32_t>(u), static_cast<int32_t>(r0), static_cast<int32_t>(u) + 1,
                        static_cast<int32_t>(r1)});
          for (int64_t y = r0; y < r1; ++y) {
            uint32_t& p = s.row(static_cast<int32_t>(y))[u];
            p = m.apply(p);
          }
        } else {
          fill_span(s, static_cast<int32_t>(u), static_cast<int32_t>(r0), static_cast<int32_t>(r1), m);
        }
        v_lo = std::min(v_lo, r0);
        v_hi = std::max(v_hi, r1);
      }
      if (d == 0) continue;
      rem += step;
      if (rem >= d) {
        rem -= d;
        ++v;
      } else if (rem < 0) {
        rem += d;
        --v;
      }
    }
    mark(u_end);
  }
  if (as_runs) {
    // Field by field: the kept clip list keeps its room, so nothing is
    // allocated per line.
    last.valid = true;
    last.ax = ax, last.ay = ay, last.bx = bx, last.by = by, last.w = w;
    last.clips.assign(clips.begin(), clips.end());
    s.xor_runs(runs, m.xor_mask & kRgbMask);
  }
}

}  // namespace pm::raster
