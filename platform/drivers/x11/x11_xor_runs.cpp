#include "drivers/x11/x11_xor_runs.h"

#include <algorithm>
#include <cstdlib>

#include "drivers/x11/x11_state.h"

namespace pm {

namespace {

// Request lengths in bytes (the core protocol's): a header, then four bytes
// a point, eight a rectangle.
constexpr size_t kPolyPointHeader = 12, kFillRectsHeader = 12, kFillPolyHeader = 16;
constexpr size_t kPointBytes = 4, kRectBytes = 8;

// A shape: rows top..top+spans.size()-1, one span [a, b) of pels in each,
// made of the runs [first_run, end_run).
struct Span {
  int32_t a, b;
};

// A side of a polygon: where it crosses row k of the shape must round up
// (the fill takes the pels from the first centre at or right of the left
// side up to the last one left of the right side) to target(k), the
// span's start for the left side and its end for the right. So it crosses
// within (target - 1, target], and a corner at a row lies on target itself.
// Greedy: from each corner, the farthest row whose target can be reached
// by a straight edge that crosses every row between within its window; the
// slopes (dx per row) that keep an edge inside all windows so far narrow
// to an interval (lo, hi]. The side ends on the row below the last, where
// it may stand anywhere; `left` ends it as far left as it may go, or
// right, so that the two sides do not cross there. With `end_on_corner` it
// ends straight below a corner on the last row instead, which never
// crosses the other side.
void side(const std::vector<Span>& spans, int32_t top, bool left, bool end_on_corner,
          std::vector<Wire_point>& out) {
  const int64_t n = static_cast<int64_t>(spans.size());
  auto target = [&](int64_t k) -> int64_t { return left ? spans[k].a : spans[k].b; };
  auto put = [&](int64_t x, int64_t row) {
    out.push_back({static_cast<int16_t>(x), static_cast<int16_t>(top + row)});
  };
  int64_t cur = 0;
  put(target(0), 0);
  for (;;) {
    const int64_t x0 = target(cur);
    if (end_on_corner && cur == n - 1) {
      put(x0, n);
      return;
    }
    // Slopes d/k as fractions over positive k: t > lo, t <= hi.
    bool has_lo = false, has_hi = false;
    int64_t lo_d = 0, lo_k = 1, hi_d = 0, hi_k = 1;
    int64_t best = -1;
    for (int64_t k = 1;; ++k) {
      const int64_t row = cur + k;
      if (row == n) {
        if (end_on_corner) break;
        // The first and last whole offsets the slopes allow at this row.
        auto floor_div = [](int64_t p, int64_t q) { return p >= 0 ? p / q : -((-p + q - 1) / q); };
        const int64_t d_lo = has_lo ? floor_div(k * lo_d, lo_k) + 1 : INT32_MIN;
        const int64_t d_hi = has_hi ? floor_div(k * hi_d, hi_k) : INT32_MAX;
        if (d_lo <= d_hi) {
          int64_t d = left ? (has_lo ? d_lo : std::min<int64_t>(0, d_hi))
                           : (has_hi ? d_hi : std::max<int64_t>(0, d_lo));
          put(x0 + d, n);
          return;
        }
        break;
      }
      const int64_t d = target(row) - x0;
      if ((!has_lo || d * lo_k > lo_d * k) && (!has_hi || d * hi_k <= hi_d * k)) best = row;
      if (!has_lo || (d - 1) * lo_k > lo_d * k) has_lo = true, lo_d = d - 1, lo_k = k;
      if (!has_hi || d * hi_k < hi_d * k) has_hi = true, hi_d = d, hi_k = k;
      if (lo_d * hi_k >= hi_d * lo_k) break;  // no slope left
    }
    // The next row is always reachable: one row allows any slope.
    put(target(best), best);
    cur = best;
  }
}

int64_t cross(const Wire_point& o, const Wire_point& a, const Wire_point& b) {
  return int64_t{a.x - o.x} * (b.y - o.y) - int64_t{a.y - o.y} * (b.x - o.x);
}

// Drops corners that repeat the one before or lie on the straight edge
// through their neighbours (the area is the same without them); whether
// what is left turns the same way at every corner.
bool tidy(std::vector<Wire_point>& c, size_t first) {
  auto same = [](const Wire_point& a, const Wire_point& b) { return a.x == b.x && a.y == b.y; };
  size_t m = first;
  for (size_t i = first; i < c.size(); ++i) {
    const Wire_point p = c[i];
    while (m - first >= 2 && cross(c[m - 2], c[m - 1], p) == 0) --m;
    if (m > first && same(c[m - 1], p)) continue;
    c[m++] = p;
  }
  while (m - first >= 3 && (same(c[m - 1], c[first]) || cross(c[m - 2], c[m - 1], c[first]) == 0))
    --m;
  while (m - first >= 3 && cross(c[m - 1], c[first], c[first + 1]) == 0) {
    std::copy(c.begin() + static_cast<std::ptrdiff_t>(first + 1),
              c.begin() + static_cast<std::ptrdiff_t>(m),
              c.begin() + static_cast<std::ptrdiff_t>(first));
    --m;
  }
  c.resize(m);
  const size_t count = m - first;
  int sign = 0;
  for (size_t i = 0; i < count; ++i) {
    const int64_t t = cross(c[first + i], c[first + (i + 1) % count], c[first + (i + 2) % count]);
    const int s = t > 0 ? 1 : t < 0 ? -1 : 0;
    if (s == 0) continue;
    if (sign != 0 && s != sign) return false;
    sign = s;
  }
  return true;
}

// Runs of up to this many pels are shorter as points than as a rectangle.
constexpr int64_t kShortestAsPoints = kRectBytes / kPointBytes;

size_t run_bytes(const Rect& r) {
  const int64_t pels = int64_t{r.width()} * r.height();
  return static_cast<size_t>(std::min<int64_t>(pels * kPointBytes, kRectBytes));
}

// A run as its points while it has at most `points_up_to` pels, else as a
// rectangle.
void put_run(const Rect& r, int64_t points_up_to, Xor_wire& out) {
  if (int64_t{r.width()} * r.height() <= points_up_to) {
    for (int32_t y = r.y0; y < r.y1; ++y)
      for (int32_t x = r.x0; x < r.x1; ++x)
        out.points.push_back({static_cast<int16_t>(x), static_cast<int16_t>(y)});
  } else {
    out.rects.push_back({static_cast<int16_t>(r.x0), static_cast<int16_t>(r.y0),
                         static_cast<uint16_t>(r.width()), static_cast<uint16_t>(r.height())});
  }
}

// One shape: as a polygon when that is shorter than its runs.
void plan_shape(const std::vector<Rect>& runs, size_t first_run, size_t end_run,
                std::vector<Span>& spans, Xor_wire& out) {
  size_t as_runs = 0;
  int32_t top = runs[first_run].y0, bottom = runs[first_run].y1;
  for (size_t i = first_run; i < end_run; ++i) {
    as_runs += run_bytes(runs[i]);
    top = std::min(top, runs[i].y0);
    bottom = std::max(bottom, runs[i].y1);
  }
  // Not even the shortest polygon (three corners) could be shorter.
  if (as_runs <= kFillPolyHeader + 3 * kPointBytes) {
    for (size_t i = first_run; i < end_run; ++i) put_run(runs[i], kShortestAsPoints, out);
    return;
  }
  spans.assign(static_cast<size_t>(bottom - top), Span{0, 0});
  for (size_t i = first_run; i < end_run; ++i)
    for (int32_t y = runs[i].y0; y < runs[i].y1; ++y)
      spans[static_cast<size_t>(y - top)] = {runs[i].x0, runs[i].x1};

  static std::vector<Wire_point> right;  // kept from tick to tick: no allocation
  const size_t first = out.corners.size();
  bool end_on_corner = false;
  for (;;) {
    right.clear();
    out.corners.resize(first);
    side(spans, top, true, end_on_corner, out.corners);
    side(spans, top, false, end_on_corner, right);
    if (end_on_corner || out.corners.back().x <= right.back().x) break;
    end_on_corner = true;  // the sides crossed below the last row
  }
  out.corners.insert(out.corners.end(), right.rbegin(), right.rend());
  const bool convex = tidy(out.corners, first);
  const size_t count = out.corners.size() - first;
  if (kFillPolyHeader + count * kPointBytes < as_runs) {
    out.polygons.push_back({first, count, convex});
    return;
  }
  out.corners.resize(first);
  for (size_t i = first_run; i < end_run; ++i) put_run(runs[i], kShortestAsPoints, out);
}

// Runs of up to this many pels go as points where the server's work counts:
// on Xvfb a filled rectangle costs it as much as a few dozen points.
constexpr int64_t kPointsPerRect = 32;

void plan_server_work(const std::vector<Rect>& runs, Xor_wire& out) {
  for (const Rect& r : runs)
    if (!r.empty()) put_run(r, kPointsPerRect, out);
}

}  // namespace

void Xor_wire::clear() {
  points.clear();
  rects.clear();
  corners.clear();
  polygons.clear();
}

size_t Xor_wire::bytes() const {
  size_t n = 0;
  if (!points.empty()) n += kPolyPointHeader + points.size() * kPointBytes;
  if (!rects.empty()) n += kFillRectsHeader + rects.size() * kRectBytes;
  for (const Polygon& p : polygons) n += kFillPolyHeader + p.count * kPointBytes;
  return n;
}

void plan_xor_wire(const std::vector<Rect>& runs, Xor_wire& out, Wire_goal goal) {
  out.clear();
  if (goal == Wire_goal::server_work) return plan_server_work(runs, out);
  static std::vector<Span> spans;  // kept from tick to tick
  // Shapes are the runs of one line as the raster made them: each run's
  // rows just below the shape's (or just above them, all the way), so that
  // every row of the shape has one span.
  size_t first = 0;
  int32_t top = 0, bottom = 0;
  int direction = 0;  // +1 growing down, -1 up, 0 one run so far
  for (size_t i = 0; i < runs.size(); ++i) {
    const Rect& r = runs[i];
    if (r.empty()) continue;
    if (i > first) {
      if (r.y0 == bottom && direction >= 0) {
        bottom = r.y1;
        direction = 1;
        continue;
      }
      if (r.y1 == top && direction <= 0) {
        top = r.y0;
        direction = -1;
        continue;
      }
      plan_shape(runs, first, i, spans, out);
    }
    first = i;
    top = r.y0;
    bottom = r.y1;
    direction = 0;
  }
  if (first < runs.size()) plan_shape(runs, first, runs.size(), spans, out);
}

void put_xor_runs(X11_state& s, X11_native& n, const Surface& surface) {
  const uint32_t v = surface.xor_value();
  const unsigned long pixel = s.native_layout ? v : s.format.pixel(v);
  if (!s.xor_gc) {
    XGCValues g{};
    g.function = GXxor;
    g.foreground = pixel;
    g.graphics_exposures = False;
    s.xor_gc = XCreateGC(s.dpy, n.xid, GCFunction | GCForeground | GCGraphicsExposures, &g);
    s.xor_pixel = pixel;
  } else if (s.xor_pixel != pixel) {
    XSetForeground(s.dpy, s.xor_gc, pixel);
    s.xor_pixel = pixel;
  }
  // Kept from tick to tick, so that a tick allocates nothing once the
  // hand has been round.
  static std::vector<Rect> runs;
  static Xor_wire wire;
  runs.clear();
  const int32_t h = n.pels.height;  // X's rows run down, the surface's up
  for (const Rect& r : surface.xor_damage()) runs.push_back({r.x0, h - r.y1, r.x1, h - r.y0});
  plan_xor_wire(runs, wire, s.bytes_dear ? Wire_goal::bytes : Wire_goal::server_work);
  static std::vector<XPoint> points;
  static std::vector<XRectangle> rects;
  auto to_x = [](const Wire_point& p) { return XPoint{p.x, p.y}; };
  for (const Xor_wire::Polygon& p : wire.polygons) {
    points.clear();
    for (size_t i = 0; i < p.count; ++i) points.push_back(to_x(wire.corners[p.first + i]));
    XFillPolygon(s.dpy, n.xid, s.xor_gc, points.data(), static_cast<int>(p.count),
                 p.convex ? Convex : Nonconvex, CoordModeOrigin);
  }
  if (!wire.points.empty()) {
    points.clear();
    for (const Wire_point& p : wire.points) points.push_back(to_x(p));
    XDrawPoints(s.dpy, n.xid, s.xor_gc, points.data(), static_cast<int>(points.size()),
                CoordModeOrigin);
  }
  if (!wire.rects.empty()) {
    rects.clear();
    for (const Wire_rect& r : wire.rects) rects.push_back({r.x, r.y, r.width, r.height});
    XFillRectangles(s.dpy, n.xid, s.xor_gc, rects.data(), static_cast<int>(rects.size()));
  }
}

}  // namespace pm
