/*
 * Scales an icon into an RGBA buffer, then has libpng encode it through a write callback that
 * appends to a string.
 */
#include "png_write.h"

#include <csetjmp>
#include <vector>

#include <png.h>

namespace rc {

namespace {

void append(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))
      ->append(reinterpret_cast<const char*>(data), length);
}

// Memory needs no flushing, but with a null callback libpng would fall back to its own, which
// expects a stdio file.
void no_flush(png_structp) {}

}  // namespace

std::string icon_png(const Icon& icon, int size) {
  std::vector<png_byte> rows(static_cast<size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y) {
    // Rounds down, so the index stays below the height: from 32 rows to 48, rows 0, 1, 2 read 0,
    // 0, 1 and row 47 reads 31.
    const int sy = y * icon.height / size;
    for (int x = 0; x < size; ++x) {
      const int sx = x * icon.width / size;
      const size_t i = static_cast<size_t>(sy) * icon.width + sx;
      const uint32_t p = icon.pels[i];
      png_byte* out = rows.data() + (static_cast<size_t>(y) * size + x) * 4;
      out[0] = static_cast<png_byte>(p >> 16);
      out[1] = static_cast<png_byte>(p >> 8);
      out[2] = static_cast<png_byte>(p);
      out[3] = icon.mask[i] ? 0xFF : 0;
    }
  }
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng errors jump back here, and the result is then an empty string. Testing info first keeps
  // png_jmpbuf from a null png.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, append, no_flush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(size), static_cast<png_uint_32>(size), 8,
               PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < size; ++y)
    png_write_row(png, rows.data() + static_cast<size_t>(y) * size * 4);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace rc
