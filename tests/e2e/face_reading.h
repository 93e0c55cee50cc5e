// Reading a clock face off a screenshot: which client pels show the test
// dial as it is, which the black hour and minute hands, which the second
// hand (white in exclusive-or mix: the dial's colour inverted, or white over
// a black hand), and which none of these, as a trail or a misplaced dial
// would leave.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "e2e_session.h"
#include "test_dial.h"

namespace vorn_e2e {

struct Pel {
  int x, y;  // client pels, y upwards
};

struct Face_reading {
  int dial = 0;
  std::vector<Pel> black, second_hand, other;
  // Pels off the dial where no hand reaches: the dial is not where it
  // should be (or not shown at all).
  std::vector<Pel> off_dial_outside_hands;
  std::string first_problem;  // a readable note on the first such pel
};

// The colour a screen shows for a colour of the clock's surface: on a
// 24-bit TrueColor screen (empty) the colour itself.
using Shown_colour = std::function<uint32_t(uint32_t)>;

// `client` is the client rectangle on the screen; `shot` must cover it. A
// pel within `levels` of the dial's in every channel counts as the dial's
// (a dial enlarged smoothly); 0 asks for the dial's very pels.
Face_reading read_face(const Shot& shot, const Box& client, const Test_dial& dial,
                       const Shown_colour& shown = {}, int levels = 0);

// Whether the shot shows the dial on exactly the client's pels: every pel
// out of the hands' reach is the dial's (within `levels`), and no pel
// anywhere is garbage.
bool shows_dial(const Shot& shot, const Box& client, const Test_dial& dial,
                const Shown_colour& shown = {}, int levels = 0);

// The one dial position whose hand of `length` passes within `tolerance`
// of every pel, or -1 when no single position explains them all (or there
// are none).
int hand_position(const std::vector<Pel>& pels, const Hand_geometry& g, int length,
                  double tolerance);

// The pels of the client that differ between two shots.
std::vector<Pel> changed_pels(const Shot& a, const Shot& b, const Box& client);

}  // namespace vorn_e2e
