/*
 * Compares screenshots pel by pel in client coordinates with y upwards. read_face sorts pels by
 * how they differ from the dial's expected colour, shows_dial judges that sorting, and
 * hand_position turns a list of pels into one of 60 dial positions.
 */
#include "face_reading.h"

#include <algorithm>
#include <cstdio>

namespace vorn_e2e {

namespace {

// Flips y: for a client at screen row 100 and 50 high, y 0 reads row 149 and y 49 reads row 100.
uint32_t client_pel(const Shot& shot, const Box& client, int x, int y) {
  return shot.at(client.x + x, client.y + client.h - 1 - y);
}

// Whether every channel of a lies within `levels` of b's.
bool near(uint32_t a, uint32_t b, int levels) {
  for (int shift = 0; shift <= 16; shift += 8) {
    // Signed, so that a darker channel gives a negative difference instead of wrapping.
    const int d = static_cast<int>(a >> shift & 0xff) - static_cast<int>(b >> shift & 0xff);
    if (d > levels || d < -levels) return false;
  }
  return true;
}

std::string hex(uint32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%06x", c);
  return buf;
}

}  // namespace

Face_reading read_face(const Shot& shot, const Box& client, const Test_dial& dial,
                       const Shown_colour& shown, int levels) {
  Face_reading r;
  Hand_geometry g(client.w, client.h);
  auto on_screen = [&](uint32_t c) { return shown ? shown(c) : c; };
  const uint32_t black = on_screen(0x000000), white = on_screen(0xffffff);
  for (int y = 0; y < client.h; ++y) {
    for (int x = 0; x < client.w; ++x) {
      uint32_t seen = client_pel(shot, client, x, y);
      // Scales by whole-number division: a dial 160 wide on a client 320 wide gives column 159 for
      // x 319, never 160.
      const uint32_t colour = dial.colour(x * dial.width / client.w, y * dial.height / client.h);
      uint32_t own = on_screen(colour);
      if (seen == own || (levels > 0 && near(seen, own, levels))) {
        ++r.dial;
        continue;
      }
      // Such a pel is still sorted below, so it lands in two lists.
      if (!g.within_hands(x, y)) {
        r.off_dial_outside_hands.push_back({x, y});
        if (r.first_problem.empty())
          r.first_problem = "client pel (" + std::to_string(x) + ", " + std::to_string(y) +
                            ") is " + hex(seen) + ", the dial's is " + hex(own);
      }
      // Black is tested first: over a white dial pel the inverted colour is black too, and counts
      // as black.
      if (seen == black) r.black.push_back({x, y});
      else if (near(seen, on_screen(colour ^ 0xffffff), levels) || seen == white)
        r.second_hand.push_back({x, y});
      else r.other.push_back({x, y});
    }
  }
  return r;
}

bool shows_dial(const Shot& shot, const Box& client, const Test_dial& dial,
                const Shown_colour& shown, int levels) {
  Face_reading r = read_face(shot, client, dial, shown, levels);
  // The count refuses an empty client, whose lists are all empty.
  return r.off_dial_outside_hands.empty() && r.other.empty() && r.dial > 0;
}

int hand_position(const std::vector<Pel>& pels, const Hand_geometry& g, int length,
                  double tolerance) {
  // Neighbouring positions are only a few pels apart near the centre, so the
  // answer is the position that fits best, if it fits at all.
  int best = -1;
  double best_worst = tolerance;
  // Without pels, worst would stay 0 and position 59 would win.
  for (int p = 0; p < 60 && !pels.empty(); ++p) {
    double worst = 0;
    for (const Pel& pel : pels) {
      worst = std::max(worst, g.distance(pel.x, pel.y, p, length));
      if (worst > best_worst) break;
    }
    // Each fit tightens the bound; on a tie the later position wins.
    if (worst <= best_worst) {
      best_worst = worst;
      best = p;
    }
  }
  return best;
}

std::vector<Pel> changed_pels(const Shot& a, const Shot& b, const Box& client) {
  std::vector<Pel> out;
  for (int y = 0; y < client.h; ++y)
    for (int x = 0; x < client.w; ++x)
      if (client_pel(a, client, x, y) != client_pel(b, client, x, y)) out.push_back({x, y});
  return out;
}

}  // namespace vorn_e2e
