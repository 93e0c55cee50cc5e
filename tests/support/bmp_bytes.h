// The bytes of bitmap files, and of bitmaps as GpiCreateBitmap takes them,
// for the tests and the benchmarks: the one place that writes their headers.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace test {

// An information header; fields not named here are 0. A header of `size`
// bytes keeps only the fields that fit: 40 for the common form, 108 for one
// with bit-field masks and a colour space, 16 to 64 for the OS/2 2.x forms.
struct Bmp_header {
  int32_t width = 0, height = 0;  // a negative height stores the top row first
  uint16_t bits = 24;
  uint32_t compression = 0;
  uint32_t size = 40;
  uint32_t image_size = 0;      // bytes of pel data
  uint32_t pels_per_metre = 0;  // across and up alike
  uint32_t colours_used = 0;
  std::array<uint32_t, 4> masks{};  // red, green, blue, alpha
  uint32_t colour_space = 0;
};

// A whole file around pel data encoded elsewhere: the 14-byte file header,
// `header`, the colour table (0xRRGGBB entries, stored B, G, R, 0) and `data`.
std::string encoded_bmp_bytes(const Bmp_header& header, const std::vector<uint32_t>& table,
                              const std::string& data);

// The colour of pel (x, y), y upwards from the bottom row, as 0xRRGGBB; at 32
// bits per pel the top byte is the pel's fourth byte.
using Pel_colour = std::function<uint32_t(int x, int y)>;

struct Pel_format {
  uint16_t bits = 24;        // 24 (B, G, R) or 32 (B, G, R, top byte)
  bool alpha_masks = false;  // at 32 bits: a 108-byte header with B-G-R-A bit fields, sRGB
  bool sizes = false;        // the image size and 72 dots per inch, as paint programs write them
};

// An uncompressed file, rows from the bottom up, each padded to 4 bytes.
std::string bmp_bytes(int width, int height, const Pel_colour& colour_of,
                      const Pel_format& format = {});
// The same without the file header: the information header with the pels
// right after it, as GpiCreateBitmap takes them.
std::string dib_bytes(int width, int height, const Pel_colour& colour_of,
                      const Pel_format& format = {});
// A 24-bit file of one colour.
std::string solid_bmp_bytes(int width, int height, uint32_t rgb);

// A pattern in which neighbouring pels differ: red from x, green from y,
// blue from both.
uint32_t pattern_colour(int x, int y);

}  // namespace test
