// Exclusive-or runs (a second hand) in the fewest bytes the server turns
// into exactly those pels. X defines the pels of three requests exactly:
// points, filled rectangles and filled polygons (a pel is in a polygon when
// its centre, at integer coordinates, is inside; on an edge, when the inside
// is just to its right, or on a horizontal edge just below it). A hand's
// runs, one span per row down a run of rows, go as one polygon whose two
// sides cross each row within a pel of the span's ends, with corners on whole
// coordinates: a few dozen bytes for a hand of any length, where its pels
// were four bytes each. Shapes too small for that go as points and
// rectangles, whichever is shorter. That is for a display over the network;
// a local server gets the runs as they are (Wire_goal below). Zero-width
// lines are no use here: their pels are the server's own choice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/rect.h"

namespace pm {

struct X11_state;
struct X11_native;
class Surface;

// Xlib's XPoint and XRectangle, without Xlib (so that the plan is tested
// without a display).
struct Wire_point {
  int16_t x, y;
};
struct Wire_rect {
  int16_t x, y;
  uint16_t width, height;
};

// What a tick's runs go as: one PolyPoint, one PolyFillRectangle and one
// FillPoly per polygon.
struct Xor_wire {
  std::vector<Wire_point> points;
  std::vector<Wire_rect> rects;
  std::vector<Wire_point> corners;  // the polygons' corners, one polygon after another
  struct Polygon {
    size_t first, count;
    bool convex;  // the server has a quicker fill for a convex one
  };
  std::vector<Polygon> polygons;

  void clear();
  // The requests' length on the wire.
  size_t bytes() const;
};

// What a plan saves: the server's work, where bytes are cheap (a local
// server: runs of a few pels as points, longer ones as rectangles, which
// the server sets up fastest); or bytes, where the link is the dear part
// (polygons, as above). On Xvfb a hand's polygon costs the server about a
// third more than its points and rectangles.
enum class Wire_goal { server_work, bytes };

// Plans `runs` (X's coordinates: rows down, each run a rectangle of pels)
// into `out`. Each pel ends up drawn as often, modulo two, as the runs
// cover it, which is all that exclusive-or needs.
void plan_xor_wire(const std::vector<Rect>& runs, Xor_wire& out, Wire_goal goal);

// Sends the surface's exclusive-or runs for the server to apply with GXxor,
// where its exclusive-or of pixels is the surface's of colours.
void put_xor_runs(X11_state& s, X11_native& n, const Surface& surface);

}  // namespace pm
