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
    case FM_OVERPAINT: return t(0, 0, 1, 1);    // s
    case FM_OR: return t(0, 1, 1, 1);           // s | d
    case FM_XOR: return t(0, 1, 1, 0);          // s ^ d
    case FM_LEAVEALONE: return t(0, 1, 0, 1);   // d
    case FM_AND: return t(0, 0, 0, 1);          // s & d
    case FM_SUBTRACT: return t(0, 1, 0, 0);     // ~s & d
    case FM_MASKSRCNOT: return t(0, 0, 1, 0);   // s & ~d
    case FM_ZERO: return t(0, 0, 0, 0);         // 0
    case FM_NOTMERGESRC: return t(1, 0, 0, 0);  // ~(s | d)
    case FM_NOTXORSRC: return t(1, 0, 0, 1);    // ~(s ^ d)
    case FM_INVERT: return t(1, 0, 1, 0);       // ~d
    case FM_MERGESRCNOT: return t(1, 0, 1, 1);  // s | ~d
    case FM_NOTCOPYSRC: return t(1, 1, 0, 0);   // ~s
    case FM_MERGENOTSRC: return t(1, 1, 0, 1);  // ~s | d
    case FM_NOTMASKSRC: return t(1, 1, 1, 0);   // ~(s & d)
    case FM_ONE: return t(1, 1, 1, 1);          // 1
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

// Calls f for each clip rectangle cut to the surface. The region keeps its
// rectangles disjoint, so a pel belongs to at most one of them.
template <typename F>
void for_each_clip(const Draw_target& t, F f) {
  const Rect bounds = t.surface->bounds();
  for (const Rect& r : t.clip.rects()) {
    const Rect c = r.intersect(bounds);
    if (!c.empty()) f(c);
  }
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
    return v0 +
           floor_div(static_cast<__int128>(2) * dv * (u - u0) + du, static_cast<__int128>(2) * du);
  }
};

// A line as it is walked. A mostly horizontal line is walked along x and
// thickened in y (each column gets one run of w pels); a mostly vertical one
// along y and thickened in x. The runs of different steps lie in different
// columns (rows), so no pel is visited twice. Both ways the walk goes from
// the smaller major coordinate, so a->b and b->a are the same pels.
struct Line_shape {
  bool x_major = true;
  Centre_line centre{};
  int64_t lo = 0, w = 1;  // across the line: from v + lo to v + lo + w - 1

  // The rectangle of steps u0 <= u < u1 and minor coordinates v0 <= v < v1,
  // in surface coordinates (all of them inside a clip rectangle).
  Rect rect(int64_t u0, int64_t u1, int64_t v0, int64_t v1) const {
    const auto a0 = static_cast<int32_t>(u0), a1 = static_cast<int32_t>(u1);
    const auto b0 = static_cast<int32_t>(v0), b1 = static_cast<int32_t>(v1);
    return x_major ? Rect{a0, b0, a1, b1} : Rect{b0, a0, b1, a1};
  }
};

Line_shape shape_of(int64_t ax, int64_t ay, int64_t bx, int64_t by, int64_t w) {
  Line_shape l;
  l.x_major = (bx > ax ? bx - ax : ax - bx) >= (by > ay ? by - ay : ay - by);
  int64_t pu = l.x_major ? ax : ay, pv = l.x_major ? ay : ax;
  int64_t qu = l.x_major ? bx : by, qv = l.x_major ? by : bx;
  if (qu < pu) {
    std::swap(pu, qu);
    std::swap(pv, qv);
  }
  l.centre = {pu, pv, qu, qu - pu, qv - pv};
  l.w = w;
  l.lo = -((w - 1) / 2);
  return l;
}

// The part of a line's walk inside one clip rectangle: the steps whose runs
// can fall in it (only those along its extent on the major axis, never the
// off-surface part of a long line), and the centre's minor coordinate v at
// the current step, walked as v0 + floor(n / d) with n growing by `step` per
// pel. The minor axis moves no faster than the major one, so |step| <= d and
// the remainder needs at most one carry per step.
struct Walk {
  int64_t u_begin = 0, u_end = 0;  // u_end exclusive
  int64_t cv0 = 0, cv1 = 0;        // the rectangle across the line
  int64_t v = 0, rem = 0, d = 0, step = 0;

  // d > 0: a line of one point is drawn as a block, never walked.
  void next() {
    rem += step;
    if (rem >= d) {
      rem -= d;
      ++v;
    } else if (rem < 0) {
      rem += d;
      --v;
    }
  }
};

// False when no step of the line falls inside c.
bool walk_in(const Line_shape& l, const Rect& c, Walk& k) {
  const Centre_line& cl = l.centre;
  const int64_t cu0 = l.x_major ? c.x0 : c.y0, cu1 = l.x_major ? c.x1 : c.y1;
  k.cv0 = l.x_major ? c.y0 : c.x0;
  k.cv1 = l.x_major ? c.y1 : c.x1;
  k.u_begin = std::max(cl.u0, cu0);
  k.u_end = std::min(cl.u1 + 1, cu1);
  if (k.u_begin >= k.u_end) return false;
  k.v = cl.v_at(k.u_begin);
  k.rem = cl.remainder_at(k.u_begin, k.v);
  k.d = 2 * cl.du;
  k.step = 2 * cl.dv;
  return true;
}

// Exclusive-or: one run per stretch of steps at the same minor coordinate,
// collected for the surface rather than applied. Made for each major axis on
// its own, so that the walk does not choose between the two at every run.
template <bool kXMajor>
void collect_runs_along(const Line_shape& l, const Walk& k, std::vector<Rect>& runs) {
  const int64_t lo = l.lo, hi = l.lo + l.w, u_end = k.u_end;
  Walk w = k;  // a local copy, kept in registers
  int64_t start = k.u_begin;
  for (int64_t u = k.u_begin + 1; u <= u_end; ++u) {
    const int64_t v = w.v;
    w.next();
    if (w.v == v && u < u_end) continue;
    const int64_t r0 = std::max(v + lo, k.cv0), r1 = std::min(v + hi, k.cv1);
    if (r0 < r1) {
      const auto a0 = static_cast<int32_t>(start), a1 = static_cast<int32_t>(u);
      const auto b0 = static_cast<int32_t>(r0), b1 = static_cast<int32_t>(r1);
      runs.push_back(kXMajor ? Rect{a0, b0, a1, b1} : Rect{b0, a0, b1, a1});
    }
    start = u;
  }
}

void collect_runs(const Line_shape& l, const Walk& k, std::vector<Rect>& runs) {
  if (l.x_major) collect_runs_along<true>(l, k, runs);
  else collect_runs_along<false>(l, k, runs);
}

// Any other mix, applied pel by pel. The changed pels are marked once per
// tile column along the major axis: from the column's first step, across
// the minor extent its runs reached (which covers every tile they touch).
void mix_pels(Surface& s, const Line_shape& l, Walk k, const Mix_masks& m) {
  int64_t tile_end = (k.u_begin / Surface::kTile + 1) * Surface::kTile;
  int64_t first_u = k.u_begin, v_lo = k.cv1, v_hi = k.cv0;
  auto mark = [&](int64_t u_stop) {
    if (v_lo < v_hi) s.damage(l.rect(first_u, u_stop, v_lo, v_hi));
    first_u = u_stop;
    v_lo = k.cv1;
    v_hi = k.cv0;
  };
  for (int64_t u = k.u_begin; u < k.u_end; ++u, k.next()) {
    if (u == tile_end) {
      mark(u);
      tile_end += Surface::kTile;
    }
    const int64_t r0 = std::max(k.v + l.lo, k.cv0), r1 = std::min(k.v + l.lo + l.w, k.cv1);
    if (r0 >= r1) continue;
    const auto uu = static_cast<int32_t>(u);
    if (l.x_major) {
      s.will_write(l.rect(u, u + 1, r0, r1));
      for (int64_t y = r0; y < r1; ++y) {
        uint32_t& p = s.row(static_cast<int32_t>(y))[uu];
        p = m.apply(p);
      }
    } else {
      fill_span(s, uu, static_cast<int32_t>(r0), static_cast<int32_t>(r1), m);
    }
    v_lo = std::min(v_lo, r0);
    v_hi = std::max(v_hi, r1);
  }
  mark(k.u_end);
}

// Whether the cached runs were made from this line under this clip.
bool memo_holds(const Xor_line_memo& cached, const Draw_target& t, int64_t ax, int64_t ay,
                int64_t bx, int64_t by, int64_t w) {
  if (!cached.valid || cached.ax != ax || cached.ay != ay || cached.bx != bx || cached.by != by ||
      cached.width != w)
    return false;
  size_t i = 0;
  bool same = true;
  for_each_clip(t, [&](const Rect& c) {
    same = same && i < cached.clips.size() && cached.clips[i] == c;
    ++i;
  });
  return same && i == cached.clips.size();
}
}  // namespace

uint32_t apply_mix(uint32_t dst, uint32_t src, LONG mix) { return masks_for(src, mix).apply(dst); }

void fill_rect(const Draw_target& t, const Rect& r, uint32_t color, LONG mix) {
  if (!t.surface || r.empty()) return;
  Box b{int64_t{r.x0} + t.ox, int64_t{r.y0} + t.oy, int64_t{r.x1} + t.ox, int64_t{r.y1} + t.oy};
  Mix_masks m = masks_for(color, mix);
  for_each_clip(t, [&](const Rect& c) { fill_clipped(*t.surface, clip_box(b, c), m); });
}

void line(const Draw_target& t, POINTL a, POINTL b, int width, uint32_t color, LONG mix,
          Xor_line_memo* memo) {
  if (!t.surface) return;
  Surface& s = *t.surface;
  const int64_t w = std::max(width, 1);
  const int64_t ax = int64_t{a.x} + t.ox, ay = int64_t{a.y} + t.oy;
  const int64_t bx = int64_t{b.x} + t.ox, by = int64_t{b.y} + t.oy;
  const Mix_masks m = masks_for(color, mix);
  const Line_shape l = shape_of(ax, ay, bx, by, w);

  if (ax == bx && ay == by) {  // a point: a w x w block
    const Box blk{ax + l.lo, ay + l.lo, ax + l.lo + w, ay + l.lo + w};
    for_each_clip(t, [&](const Rect& c) { fill_clipped(s, clip_box(blk, c), m); });
    return;
  }
  if (m.leaves_alone()) return;
  // A pure exclusive-or (FM_XOR, FM_INVERT) is handed to the surface as runs
  // of pels, not applied: the display can apply them itself, and a hand
  // drawn again where it was then cancels out without touching memory.
  if ((m.and_mask | ~kRgbMask) != ~0u) {
    for_each_clip(t, [&](const Rect& c) {
      Walk k;
      if (walk_in(l, c, k)) mix_pels(s, l, k, m);
    });
    return;
  }
  Xor_line_memo scratch;
  Xor_line_memo& cached = memo ? *memo : scratch;
  if (!memo_holds(cached, t, ax, ay, bx, by, w)) {
    // Field by field: the memo's lists hold on to their room, so a presentation
    // space allocates nothing per line.
    cached.valid = false;
    cached.runs.clear();
    cached.clips.clear();
    for_each_clip(t, [&](const Rect& c) {
      cached.clips.push_back(c);
      Walk k;
      if (walk_in(l, c, k)) collect_runs(l, k, cached.runs);
    });
    cached.ax = ax, cached.ay = ay, cached.bx = bx, cached.by = by, cached.width = w;
    cached.valid = true;
  }
  s.xor_runs(cached.runs, m.xor_mask & kRgbMask);
}

}  // namespace pm::raster
