// Keeping the clock where its user can see it. A client rectangle whose
// frame the monitors show whole (on one of them, or across several that meet)
// is used exactly as it is. Any other (its monitor unplugged, the screen
// smaller than when it was stored, an empty or absurd rectangle, a part where
// no monitor shows the desktop) is brought onto the nearest monitor: with its own size
// when that fits there, else with the bitmap's size (times the first start's
// scale, geometry.cpp), scaled down to fit the monitor, keeping the bitmap's
// aspect, when even that is too large.
//
// The numbers are 64-bit: a stored record may hold any 32-bit values, and a
// bitmap's size is unsigned.
#include <algorithm>
#include <vector>

#include "clock/clock_window.h"

namespace {

using Wide_rect = Clock_window::Wide_rect;

long long clamp(long long v, long long lo, long long hi) { return v < lo ? lo : v > hi ? hi : v; }

bool inside(long long x, long long y, const Wide_rect& m) {
  return x >= m.x0 && y >= m.y0 && x < m.x1 && y < m.y1;
}

// Whether the monitors together show every pel of `a`. The monitors' edges
// cut `a` into cells that lie wholly on a monitor or wholly off all of them,
// so one pel of each cell tells.
bool shown_whole(const Wide_rect& a, const std::vector<Wide_rect>& list) {
  std::vector<long long> xs{a.x0, a.x1}, ys{a.y0, a.y1};
  for (const Wide_rect& m : list) {
    for (long long x : {m.x0, m.x1})
      if (x > a.x0 && x < a.x1) xs.push_back(x);
    for (long long y : {m.y0, m.y1})
      if (y > a.y0 && y < a.y1) ys.push_back(y);
  }
  std::sort(xs.begin(), xs.end());
  std::sort(ys.begin(), ys.end());
  for (size_t i = 0; i + 1 < xs.size(); ++i)
    for (size_t j = 0; j + 1 < ys.size(); ++j) {
      if (xs[i] == xs[i + 1] || ys[j] == ys[j + 1]) continue;
      bool on_one = false;
      for (const Wide_rect& m : list) on_one = on_one || inside(xs[i], ys[j], m);
      if (!on_one) return false;
    }
  return true;
}

long long overlap(const Wide_rect& a, const Wide_rect& m) {
  long long w = std::min(a.x1, m.x1) - std::max(a.x0, m.x0);
  long long h = std::min(a.y1, m.y1) - std::max(a.y0, m.y0);
  return w > 0 && h > 0 ? w * h : 0;
}

// How far apart two rectangles are, across plus up; 0 when they touch.
long long gap(const Wide_rect& a, const Wide_rect& m) {
  long long dx = std::max({0LL, m.x0 - a.x1, a.x0 - m.x1});
  long long dy = std::max({0LL, m.y0 - a.y1, a.y0 - m.y1});
  return dx + dy;
}

std::vector<Wide_rect> monitors() {
  std::vector<Wide_rect> list;
  RECTL r;
  for (ULONG i = 0; WinQueryMonitorRect(HWND_DESKTOP, i, &r); ++i)
    if (r.xRight > r.xLeft && r.yTop > r.yBottom)
      list.push_back({r.xLeft, r.yBottom, r.xRight, r.yTop});
  if (list.empty())
    list.push_back({0, 0, WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN),
                    WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN)});
  return list;
}

// The monitor that holds most of `a`; when none holds any of it, the
// closest one (the first of equals, the primary monitor coming first).
const Wide_rect& nearest(const Wide_rect& a, const std::vector<Wide_rect>& list) {
  const Wide_rect* best = &list[0];
  long long most = -1, least = 0;
  for (const Wide_rect& m : list) {
    long long o = overlap(a, m), g = gap(a, m);
    if (o > most || (o == 0 && most == 0 && g < least)) {
      best = &m;
      most = o;
      least = g;
    }
  }
  return *best;
}

// The bitmap's size, or the largest size of its aspect within (w, h).
void fit_within(long long bw, long long bh, long long w, long long h, long long& cw,
                long long& ch) {
  w = std::max(w, 1LL);
  h = std::max(h, 1LL);
  bw = std::max(bw, 1LL);
  bh = std::max(bh, 1LL);
  if (bw <= w && bh <= h) {
    cw = bw;
    ch = bh;
  } else if (bw * h >= bh * w) {  // the width is what limits
    cw = w;
    ch = std::max(1LL, bh * w / bw);
  } else {
    ch = h;
    cw = std::max(1LL, bw * h / bh);
  }
}

}  // namespace

void Clock_window::place_on_screen(const Wide_rect& wanted, int with_titlebar, long long scale) {
  // How far the frame reaches beyond the client on each side; without the
  // title bar the top is a plain border, as the bottom is.
  RECTL edge = {0, 0, 0, 0};
  WinCalcFrameRect(frame, &edge, FALSE);
  long long left = -edge.xLeft, bottom = -edge.yBottom, right = edge.xRight, top = edge.yTop;
  if (!with_titlebar) top = bottom;

  const bool sized = wanted.x1 > wanted.x0 && wanted.y1 > wanted.y0;
  Wide_rect framed{wanted.x0 - left, wanted.y0 - bottom, wanted.x1 + right, wanted.y1 + top};
  const std::vector<Wide_rect> list = monitors();
  Wide_rect c = wanted;
  if (!sized || !shown_whole(framed, list)) {
    const Wide_rect& m = nearest(
        sized ? framed : Wide_rect{wanted.x0, wanted.y0, wanted.x0 + 1, wanted.y0 + 1}, list);
    long long cw = wanted.x1 - wanted.x0, ch = wanted.y1 - wanted.y0;
    long long room_w = m.x1 - m.x0 - left - right, room_h = m.y1 - m.y0 - bottom - top;
    if (!sized || cw > room_w || ch > room_h)
      fit_within(scale * bitmap_width, scale * bitmap_height, room_w, room_h, cw, ch);
    long long x = clamp(wanted.x0 - left, m.x0, m.x1 - (cw + left + right)) + left;
    long long y = clamp(wanted.y0 - bottom, m.y0, m.y1 - (ch + bottom + top)) + bottom;
    c = {x, y, x + cw, y + ch};
  }
  RECTL rect;
  rect.xLeft = static_cast<LONG>(c.x0);
  rect.yBottom = static_cast<LONG>(c.y0);
  rect.xRight = static_cast<LONG>(c.x1);
  rect.yTop = static_cast<LONG>(c.y1);
  fit_frame_to_client(rect);
}
