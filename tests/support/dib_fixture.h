// Small device-independent bitmaps built byte by byte for the bitmap tests,
// so that each test shows exactly the header and data it is about.
#pragma once

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

namespace bitmap_test {

using Bytes = std::vector<uint8_t>;

inline void put16(Bytes& b, size_t at, uint32_t v) {
  if (b.size() < at + 2) b.resize(at + 2);
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void put32(Bytes& b, size_t at, uint32_t v) {
  if (b.size() < at + 4) b.resize(at + 4);
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void append(Bytes& b, std::initializer_list<uint8_t> more) {
  for (uint8_t v : more) b.push_back(v);
}
inline void append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

// A Windows 40-byte (or longer) information header.
inline Bytes info_header(int32_t w, int32_t h, uint16_t bits, uint32_t compression = 0,
                         uint32_t used = 0, uint32_t size = 40) {
  Bytes b(std::max<size_t>(size, 40), 0);
  put32(b, 0, size);
  put32(b, 4, static_cast<uint32_t>(w));
  put32(b, 8, static_cast<uint32_t>(h));
  put16(b, 12, 1);
  put16(b, 14, bits);
  put32(b, 16, compression);
  put32(b, 32, used);
  b.resize(size);  // a short OS/2 2.x form keeps only its first fields
  return b;
}

// Colour table entries as 0x00RRGGBB (or with a top byte), stored B, G, R, X.
inline Bytes colour_table(std::initializer_list<uint32_t> entries) {
  Bytes b;
  for (uint32_t e : entries)
    append(b, {uint8_t(e), uint8_t(e >> 8), uint8_t(e >> 16), uint8_t(e >> 24)});
  return b;
}

// A whole file: "BM", file header, info header, colour table, then the
// pixel data at `gap` bytes after the table.
inline Bytes bmp_file(const Bytes& info, const Bytes& table, const Bytes& pixels, size_t gap = 0) {
  Bytes f(14, 0);
  f[0] = 'B';
  f[1] = 'M';
  append(f, info);
  append(f, table);
  f.resize(f.size() + gap, 0);
  put32(f, 10, static_cast<uint32_t>(f.size()));
  append(f, pixels);
  put32(f, 2, static_cast<uint32_t>(f.size()));
  return f;
}

inline Bytes read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_file(const std::string& path, const Bytes& b) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

}  // namespace bitmap_test
