/*
 * Supplies expected values for screenshots: a gradient dial, written to disk through the same
 * function that gives each pel's colour, and hand geometry derived from the client size alone. All
 * hands share one scale of 60 positions, so the results of hands_now fit distance and point
 * directly. No state is kept between calls.
 */
#include "test_dial.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <fstream>
#include <numbers>
#include <sstream>

#include "bmp_bytes.h"

namespace vorn_e2e {

uint32_t Test_dial::colour(int x, int y) const {
  // A dial one pel wide or high has one colour across or up.
  uint32_t r = 40 + static_cast<uint32_t>(x * 200 / std::max(width - 1, 1));
  // Runs from 40 to 240; beyond 201 pels a side, neighbours start to share values.
  uint32_t g = 40 + static_cast<uint32_t>(y * 200 / std::max(height - 1, 1));
  return r << 16 | g << 8 | blue;
}

bool Test_dial::write(const std::string& path) const {
  auto colour_of = [this](int x, int y) { return colour(x, y); };
  return write_file(path, test::bmp_bytes(width, height, colour_of, {.sizes = true}));
}

bool write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "";
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

Hand_geometry::Hand_geometry(int client_width, int client_height)
    : center_x(client_width / 2), center_y(client_height / 2) {
  // The shorter half-side sets the lengths: a 160 x 120 client gives r = 60 and hands of 45, 45
  // and 36.
  int r = center_x < center_y ? center_x : center_y;
  second_length = 3 * r / 4;
  minute_length = 3 * r / 4;
  hour_length = 3 * r / 5;
}

double Hand_geometry::distance(int x, int y, int position, int length) const {
  double a = position * 6.0 * std::numbers::pi / 180.0;
  double dx = std::sin(a), dy = std::cos(a);
  double px = x - center_x, py = y - center_y;
  double along = px * dx + py * dy;
  // Clamping makes this the distance to a segment, so pels past either end measure to that end.
  if (along < 0) along = 0;
  if (along > length) along = length;
  double ex = px - along * dx, ey = py - along * dy;
  return std::sqrt(ex * ex + ey * ey);
}

void Hand_geometry::point(int position, int along, int& x, int& y) const {
  double a = position * 6.0 * std::numbers::pi / 180.0;
  x = center_x + static_cast<int>(std::lround(std::sin(a) * along));
  y = center_y + static_cast<int>(std::lround(std::cos(a) * along));
}

bool Hand_geometry::within_hands(int x, int y) const {
  double dx = x - center_x, dy = y - center_y;
  // The second hand is never shorter than the others; 4 pels of margin allow for thickness.
  double reach = second_length + 4.0;
  return dx * dx + dy * dy <= reach * reach;
}

Hand_positions hands_now() {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  // The hour hand advances one position every 12 minutes: 15:40 gives 15 + 3 = 18.
  return {local.tm_sec, local.tm_min, 5 * (local.tm_hour % 12) + local.tm_min / 12};
}

}  // namespace vorn_e2e
