// The dials the end-to-end tests draw with, and what the clock paints on
// them. A test dial is a 24-bit bitmap whose every pel has its own colour
// (red grows to the right, green upwards), so a screenshot shows at once
// whether the dial sits on exactly the right pels, unshifted and unflipped;
// its colours are never black or white, so the black hour and minute hands
// and the exclusive-or second hand stand apart from it.
#pragma once

#include <cstdint>
#include <string>

namespace vorn_e2e {

struct Test_dial {
  int width = 160, height = 120;
  uint8_t blue = 0x60;  // tells two dials apart

  // The colour (0xRRGGBB) of dial pel (x, y), y upwards from the bottom row.
  uint32_t colour(int x, int y) const;
  // Writes the dial as an uncompressed 24-bit bitmap file; false on failure.
  bool write(const std::string& path) const;
};

// Writes the bytes to a file; false on failure.
bool write_file(const std::string& path, const std::string& bytes);
// The whole file, or "" when it cannot be read.
std::string read_file(const std::string& path);

// Where the clock draws its hands on a client of a given size, in client
// pels (y upwards), from the same integer rules the clock uses.
struct Hand_geometry {
  Hand_geometry(int client_width, int client_height);
  int center_x, center_y;
  int second_length, minute_length, hour_length;

  // How far pel (x, y) is from the hand at dial position `position` (0 to
  // 59, 0 straight up, clockwise) of the given length.
  double distance(int x, int y, int position, int length) const;
  // The pel `along` pels out from the centre towards `position`.
  void point(int position, int along, int& x, int& y) const;
  // Whether (x, y) is within reach of any hand: the disk the hands sweep.
  bool within_hands(int x, int y) const;
};

// The positions (0 to 59) of the hands at the present local time.
struct Hand_positions {
  int second, minute, hour;
};
Hand_positions hands_now();

}  // namespace vorn_e2e
