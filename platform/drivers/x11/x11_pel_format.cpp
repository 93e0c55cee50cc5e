/*
 * Builds lookup tables for a visual once, so that converting a pel later costs three reads and a
 * sum, plus a cell lookup where there are cells. The builders spread colours over the levels with
 * nearest_level and scale the channel entries so that their sum is either the pixel or an index
 * within cells_. Conversion and the exclusive-or test only read the finished tables.
 */
#include "drivers/x11/x11_pel_format.h"

#include <cstddef>

namespace pm {

namespace {

template <typename Pixel>
void convert_to(const Pel_format& f, const uint32_t* pels, int32_t count, void* out) {
  auto* dst = static_cast<Pixel*>(out);
  for (int32_t i = 0; i < count; ++i) dst[i] = static_cast<Pixel>(f.pixel(pels[i]));
}

}  // namespace

bool Pel_format::convert(const uint32_t* pels, int32_t count, void* out, int bits_per_pixel) const {
  switch (bits_per_pixel) {
    case 8: convert_to<uint8_t>(*this, pels, count, out); return true;
    case 16: convert_to<uint16_t>(*this, pels, count, out); return true;
    case 32: convert_to<uint32_t>(*this, pels, count, out); return true;
    default: return false;
  }
}

// Passing depends on v as well as on the layout. With 32 levels a part of 0xff passes, since 255 -
// c rounds to 31 minus c's level; a part of 1 fails, since 4 gives level 0 and 5 gives level 1,
// while 1 itself gives 0.
bool Pel_format::keeps_exclusive_or(uint32_t v) const {
  if (!cells_.empty() || shift_ != 0) return false;
  // The channels' pixel bits are disjoint, so the whole holds when each
  // channel's table does.
  const uint32_t* tables[3] = {red_, green_, blue_};
  const uint32_t parts[3] = {v >> 16 & 0xff, v >> 8 & 0xff, v & 0xff};
  for (int k = 0; k < 3; ++k)
    for (uint32_t c = 0; c < 256; ++c)
      if (tables[k][c ^ parts[k]] != (tables[k][c] ^ tables[k][parts[k]])) return false;
  return true;
}

Pel_format Pel_format::channels(const Channel& red, const Channel& green, const Channel& blue) {
  Pel_format f;
  auto fill = [](uint32_t* table, const Channel& ch) {
    const int n = static_cast<int>(ch.levels.size());
    // A channel with fewer than two levels adds nothing to the sum.
    for (int c = 0; c < 256; ++c)
      table[c] = n < 2 ? 0 : ch.levels[static_cast<size_t>(nearest_level(c, n))] << ch.shift;
  };
  fill(f.red_, red);
  fill(f.green_, green);
  fill(f.blue_, blue);
  return f;
}

// Mask 0xf800 gives shift 11 and 32 levels; an empty mask gives the single level 0.
Pel_format::Channel Pel_format::true_channel(unsigned long mask) {
  Channel ch;
  while (mask && !(mask & 1)) mask >>= 1, ++ch.shift;
  // Levels past 256 add nothing that 8-bit pels could tell apart, but the
  // nearest of 2^bits levels is still each value's own: keep them all up
  // to 16 bits.
  uint32_t n = 1;
  for (int bits = 0; mask & 1 && bits < 16; mask >>= 1, ++bits) n <<= 1;
  ch.levels.resize(n);
  for (uint32_t i = 0; i < n; ++i) ch.levels[i] = i;
  return ch;
}

// The sum is a base-n number: with n = 6, 0xff8000 has levels 5, 3, 0 and takes cell 180 + 18 + 0
// = 198. So cells must hold n^3 entries.
Pel_format Pel_format::cube(int n, const std::vector<uint32_t>& cells) {
  Pel_format f;
  for (int c = 0; c < 256; ++c) {
    const auto level = static_cast<uint32_t>(nearest_level(c, n));
    f.red_[c] = level * static_cast<uint32_t>(n * n);
    f.green_[c] = level * static_cast<uint32_t>(n);
    f.blue_[c] = level;
  }
  f.cells_ = cells;
  return f;
}

Pel_format Pel_format::cube_and_greys(int n, const std::vector<uint32_t>& cube,
                                      const std::vector<uint32_t>& greys) {
  constexpr int kSteps = 32;  // a channel's top five bits
  Pel_format f;
  for (uint32_t c = 0; c < 256; ++c) {
    f.red_[c] = (c >> 3) * kSteps * kSteps;
    f.green_[c] = (c >> 3) * kSteps;
    f.blue_[c] = c >> 3;
  }
  const int g = static_cast<int>(greys.size());
  auto value = [](int level, int levels) { return level_value(level, levels) >> 8; };
  f.cells_.resize(kSteps * kSteps * kSteps);
  for (int i = 0; i < kSteps * kSteps * kSteps; ++i) {
    // The step's colour: its ends are black and white.
    const int rgb[3] = {(i / (kSteps * kSteps)) * 255 / (kSteps - 1),
                        (i / kSteps % kSteps) * 255 / (kSteps - 1),
                        (i % kSteps) * 255 / (kSteps - 1)};
    int in_cube = 0, cube_d = 0;
    for (int k = 0; k < 3; ++k) {
      const int level = nearest_level(rgb[k], n);
      in_cube = in_cube * n + level;
      const int d = rgb[k] - value(level, n);
      cube_d += d * d;
    }
    f.cells_[static_cast<size_t>(i)] = cube[static_cast<size_t>(in_cube)];
    // level_value divides by levels - 1, so a ramp needs two greys to be compared.
    if (g < 2) continue;
    const int grey = nearest_level((rgb[0] + rgb[1] + rgb[2] + 1) / 3, g);
    int grey_d = 0;
    for (int c : rgb) grey_d += (c - value(grey, g)) * (c - value(grey, g));
    // A tie keeps the cube colour. With n = 6 and 24 greys, mid-grey 131 is 22 a channel from cube
    // value 153 but 2 from grey 133, so the grey wins.
    if (grey_d < cube_d) f.cells_[static_cast<size_t>(i)] = greys[static_cast<size_t>(grey)];
  }
  return f;
}

Pel_format Pel_format::greys(const std::vector<uint32_t>& cells) {
  // Luminance by the weights of ITU-R BT.601, in 256ths (77 + 150 + 29),
  // rounded: 0 to 255, the index of a table of the ramp's nearest grey.
  Pel_format f;
  for (uint32_t c = 0; c < 256; ++c) {
    // The rounding half sits in one table only, as the sum takes one entry from each. White gives
    // 65408, which shifts to 255, the last cell.
    f.red_[c] = 77 * c + 128;
    f.green_[c] = 150 * c;
    f.blue_[c] = 29 * c;
  }
  f.shift_ = 8;
  const int n = static_cast<int>(cells.size());
  f.cells_.resize(256);
  for (int l = 0; l < 256; ++l) {
    const size_t i = n < 2 ? 0 : static_cast<size_t>(nearest_level(l, n));
    f.cells_[static_cast<size_t>(l)] = n ? cells[i] : 0;
  }
  return f;
}

}  // namespace pm
