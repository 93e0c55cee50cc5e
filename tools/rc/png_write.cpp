/*
 * Builds a PNG file in memory. icon_png samples the icon into raw rows, wraps them in a zlib
 * stream and appends the signature and the chunks in file order, each chunk with its own length
 * and checksum. PNG's own integers are big-endian, but the block lengths inside the stream are
 * little-endian.
 */
#include "png_write.h"

#include <algorithm>

namespace rc {

namespace {

// Starting at `from` lets chunk() checksum the tail of the output without copying it.
uint32_t crc32(const std::string& bytes, size_t from) {
  static uint32_t table[256];
  static bool ready = false;
  if (!ready) {
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[n] = c;
    }
    ready = true;
  }
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = from; i < bytes.size(); ++i)
    c = table[(c ^ static_cast<uint8_t>(bytes[i])) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

void put32be(std::string& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out += static_cast<char>((v >> s) & 0xFF);
}

void chunk(std::string& out, const char* type, const std::string& data) {
  put32be(out, static_cast<uint32_t>(data.size()));
  // Taken after the length is written, because the CRC covers type and data only.
  size_t from = out.size();
  out += type;
  out += data;
  put32be(out, crc32(out, from));
}

// A zlib stream of stored blocks, at most 65535 bytes each.
std::string zlib_stored(const std::string& raw) {
  std::string z = "\x78\x01";
  size_t at = 0;
  // Runs at least once, so empty input still gets its final block. 70000 bytes become blocks of
  // 65535 and 4465, the second marked last.
  do {
    size_t n = std::min<size_t>(raw.size() - at, 65535);
    bool last = at + n == raw.size();
    z += static_cast<char>(last ? 1 : 0);
    z += static_cast<char>(n & 0xFF);
    z += static_cast<char>(n >> 8);
    z += static_cast<char>(~n & 0xFF);
    z += static_cast<char>((~n >> 8) & 0xFF);
    z.append(raw, at, n);
    at += n;
  } while (at < raw.size());
  uint32_t a = 1, b = 0;
  for (unsigned char c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  put32be(z, (b << 16) | a);
  return z;
}

}  // namespace

std::string icon_png(const Icon& icon, int size) {
  std::string raw;
  for (int y = 0; y < size; ++y) {
    raw += '\0';  // filter type: none
    // Rounds down, so sy stays below the height: from 32 rows to 48, y = 47 gives 31.
    int sy = y * icon.height / size;
    for (int x = 0; x < size; ++x) {
      int sx = x * icon.width / size;
      size_t i = static_cast<size_t>(sy) * icon.width + sx;
      uint32_t p = icon.pels[i];
      raw += static_cast<char>((p >> 16) & 0xFF);
      raw += static_cast<char>((p >> 8) & 0xFF);
      raw += static_cast<char>(p & 0xFF);
      raw += static_cast<char>(icon.mask[i] ? 0xFF : 0);
    }
  }
  std::string ihdr;
  put32be(ihdr, static_cast<uint32_t>(size));
  put32be(ihdr, static_cast<uint32_t>(size));
  ihdr += "\x08\x06";      // 8 bits, RGBA
  // Built by count, as appending a literal would stop at its first zero byte.
  ihdr += std::string(3, '\0');  // deflate, adaptive filters, no interlace
  std::string out = "\x89PNG\r\n\x1a\n";
  chunk(out, "IHDR", ihdr);
  chunk(out, "IDAT", zlib_stored(raw));
  chunk(out, "IEND", "");
  return out;
}

}  // namespace rc
