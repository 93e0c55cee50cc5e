/*
 * Builds BMP files in memory, byte by byte. bmp_bytes lays out the pel rows and fills in a header
 * to match, then encoded_bmp_bytes joins file header, info header, colour table and data;
 * dib_bytes is the same without the file header. Numbers are written low byte first over bytes
 * that already exist, so each string is sized before it is filled.
 */
#include "bmp_bytes.h"

namespace test {

namespace {

// Overwrites and never extends: `out` must already hold at + bytes bytes.
void put(std::string& out, size_t at, uint32_t v, uint32_t bytes) {
  for (uint32_t i = 0; i < bytes; ++i) out[at + i] = static_cast<char>(v >> (8 * i));
}

std::string info_bytes(const Bmp_header& h) {
  struct Field {
    uint32_t at, value, bytes;
  };
  const Field fields[] = {
      {0, h.size, 4},
      {4, static_cast<uint32_t>(h.width), 4},
      {8, static_cast<uint32_t>(h.height), 4},
      {12, 1, 2},  // planes
      {14, h.bits, 2},
      {16, h.compression, 4},
      {20, h.image_size, 4},
      {24, h.pels_per_metre, 4},
      {28, h.pels_per_metre, 4},
      {32, h.colours_used, 4},
      {40, h.masks[0], 4},
      {44, h.masks[1], 4},
      {48, h.masks[2], 4},
      {52, h.masks[3], 4},
      {56, h.colour_space, 4},
  };
  std::string info(h.size, '\0');
  for (const Field& f : fields)
    if (f.at + f.bytes <= h.size) put(info, f.at, f.value, f.bytes);
  return info;
}

}  // namespace

std::string encoded_bmp_bytes(const Bmp_header& header, const std::vector<uint32_t>& table,
                              const std::string& data) {
  std::string f(14, '\0');
  f[0] = 'B';
  f[1] = 'M';
  f += info_bytes(header);
  for (uint32_t entry : table) {
    f.resize(f.size() + 4);
    put(f, f.size() - 4, entry, 4);
  }
  // Must precede the data, since the length so far is where the data starts: 54 with a 40-byte
  // header and no table. The total at offset 2 must follow it.
  put(f, 10, static_cast<uint32_t>(f.size()), 4);
  f += data;
  put(f, 2, static_cast<uint32_t>(f.size()), 4);
  return f;
}

std::string bmp_bytes(int width, int height, const Pel_colour& colour_of,
                      const Pel_format& format) {
  const size_t pel = format.bits / 8;
  // Rows are padded to a multiple of four bytes: 3 pels of 24 bits take 9 bytes, stored as 12.
  const size_t stride = (static_cast<size_t>(width) * pel + 3) & ~size_t{3};
  std::string data(stride * static_cast<size_t>(height), '\0');
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      put(data, y * stride + x * pel, colour_of(x, y), static_cast<uint32_t>(pel));
  Bmp_header h;
  h.width = width;
  h.height = height;
  h.bits = format.bits;
  if (format.sizes) {
    h.image_size = static_cast<uint32_t>(data.size());
    h.pels_per_metre = 2835;
  }
  if (format.alpha_masks) {
    // The longer header has room for the four masks, which compression 3 (bit fields) calls for.
    h.size = 108;
    h.compression = 3;
    h.masks = {0x00ff0000, 0x0000ff00, 0x000000ff, 0xff000000};
    h.colour_space = 0x73524742;  // 'sRGB'
  }
  return encoded_bmp_bytes(h, {}, data);
}

std::string dib_bytes(int width, int height, const Pel_colour& colour_of,
                      const Pel_format& format) {
  return bmp_bytes(width, height, colour_of, format).substr(14);
}

std::string solid_bmp_bytes(int width, int height, uint32_t rgb) {
  return bmp_bytes(width, height, [rgb](int, int) { return rgb; });
}

// Red follows x and green follows y, so swapped or flipped axes show: (3, 2) gives 0x150A05.
uint32_t pattern_colour(int x, int y) {
  return static_cast<uint32_t>(((x * 7) & 0xff) << 16 | ((y * 5) & 0xff) << 8 | ((x + y) & 0xff));
}

}  // namespace test
