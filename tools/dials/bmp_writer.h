// Writing a surface as a bitmap file: the 14-byte file header, the 40-byte
// information header, rows from the bottom up (as the surface holds them),
// each padded to a multiple of 4 bytes. 24 bits per pel, or 4 bits with a
// 16-entry colour table. Header-only, for the developer tools.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "core/surface.h"

namespace dials {

namespace bmp_detail {

inline void put16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
inline void put32(std::string& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

inline std::string headers(int32_t w, int32_t h, int bits, uint32_t colours, size_t pixel_bytes) {
  const uint32_t offset = 14 + 40 + colours * 4;
  std::string out = "BM";
  put32(out, static_cast<uint32_t>(offset + pixel_bytes));
  put32(out, 0);  // reserved
  put32(out, offset);
  put32(out, 40);
  put32(out, static_cast<uint32_t>(w));
  put32(out, static_cast<uint32_t>(h));  // positive: bottom row first
  put16(out, 1);                         // planes
  put16(out, static_cast<uint32_t>(bits));
  put32(out, 0);  // uncompressed
  put32(out, static_cast<uint32_t>(pixel_bytes));
  put32(out, 2835);  // 72 dots per inch, in dots per metre
  put32(out, 2835);
  put32(out, colours);
  put32(out, 0);
  return out;
}

inline size_t row_bytes(int32_t w, int bits) {
  return (static_cast<size_t>(w) * bits + 31) / 32 * 4;
}

inline bool save(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace bmp_detail

inline bool write_bmp24(const std::string& path, const pm::Surface& s) {
  using namespace bmp_detail;
  const size_t stride = row_bytes(s.width(), 24);
  std::string out = headers(s.width(), s.height(), 24, 0, stride * s.height());
  for (int32_t y = 0; y < s.height(); ++y) {
    size_t start = out.size();
    for (int32_t x = 0; x < s.width(); ++x) {
      uint32_t p = s.pel(x, y);
      out += static_cast<char>(p & 0xFF);  // blue, green, red
      out += static_cast<char>((p >> 8) & 0xFF);
      out += static_cast<char>((p >> 16) & 0xFF);
    }
    out.append(stride - (out.size() - start), '\0');
  }
  return save(path, out);
}

// Every pel of `s` must be one of the 16 colours; false (nothing written)
// when one is not.
inline bool write_bmp4(const std::string& path, const pm::Surface& s,
                       const uint32_t (&palette)[16]) {
  using namespace bmp_detail;
  const size_t stride = row_bytes(s.width(), 4);
  std::string out = headers(s.width(), s.height(), 4, 16, stride * s.height());
  for (uint32_t c : palette) put32(out, c & 0xFFFFFF);  // blue, green, red, 0
  for (int32_t y = 0; y < s.height(); ++y) {
    std::vector<uint8_t> row(stride, 0);
    for (int32_t x = 0; x < s.width(); ++x) {
      int index = -1;
      for (int i = 0; i < 16 && index < 0; ++i)
        if (palette[i] == s.pel(x, y)) index = i;
      if (index < 0) return false;
      row[x / 2] |= static_cast<uint8_t>(x % 2 ? index : index << 4);  // left pel high
    }
    out.append(row.begin(), row.end());
  }
  return save(path, out);
}

}  // namespace dials
