// PNG files of surfaces, through libpng: snapshots for tests and tools, and
// reference images to compare with.
//
// A surface keeps its rows bottom first (row 0 is the bottom of the picture)
// and a PNG top first, so both directions turn the rows over.
//
// libpng reports errors by longjmp to the setjmp of the caller. Each setjmp
// below sits in a small function whose own locals do not change after it, and
// every buffer is made before it, so nothing is left half-built by a jump.
#include "core/png.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <png.h>

namespace pm {

namespace {

// The largest picture read, per side; far beyond any dial or snapshot.
constexpr png_uint_32 kMaxSide = 1u << 15;

// A bad file is the caller's to report: libpng says nothing on stderr, and
// its message goes to the string given as the error pointer, if any.
void quiet_error(png_structp png, png_const_charp message) {
  if (auto* why = static_cast<std::string*>(png_get_error_ptr(png))) *why = message;
  png_longjmp(png, 1);
}
void quiet_warning(png_structp, png_const_charp) {}

bool write_rows(png_structp png, png_infop info, FILE* f, png_uint_32 w, png_uint_32 h,
                png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, f);
  // libpng's own limit of a million rows and columns is for reading; a
  // PNG holds up to 2^31 - 1 of each, and every picture a bitmap can make
  // fits in that.
  png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, info);
  return true;
}

// Reads the header and sets the transformations that turn every kind of PNG
// into 8-bit RGBA rows.
bool read_header(png_structp png, png_infop info, FILE* f, png_uint_32* w, png_uint_32* h) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, f);
  png_set_user_limits(png, kMaxSide, kMaxSide);
  png_read_info(png, info);
  int color_type = png_get_color_type(png, info);
  png_set_expand(png);  // palette to RGB, grey below 8 bits to 8, tRNS to alpha
  png_set_scale_16(png);
  if (color_type == PNG_COLOR_TYPE_GRAY || color_type == PNG_COLOR_TYPE_GRAY_ALPHA)
    png_set_gray_to_rgb(png);
  png_set_filler(png, 0xff, PNG_FILLER_AFTER);  // RGB gets an opaque alpha
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  *w = png_get_image_width(png, info);
  *h = png_get_image_height(png, info);
  return png_get_rowbytes(png, info) == static_cast<size_t>(*w) * 4;
}

bool read_rows(png_structp png, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  png_read_end(png, nullptr);
  return true;
}

}  // namespace

bool write_png(const std::string& path, const Surface& s, const Rect& r0, std::string* why) {
  std::string reason;
  Rect r = r0.intersect(s.bounds());
  if (r.empty()) {
    if (why) *why = "nothing to write";
    return false;
  }
  const png_uint_32 w = static_cast<png_uint_32>(r.width()),
                    h = static_cast<png_uint_32>(r.height());
  std::vector<png_byte> pixels(static_cast<size_t>(w) * h * 4);
  std::vector<png_bytep> rows(h);
  for (png_uint_32 i = 0; i < h; ++i) {
    png_bytep out = pixels.data() + static_cast<size_t>(i) * w * 4;
    rows[i] = out;
    const uint32_t* in = s.row(r.y1 - 1 - static_cast<int32_t>(i)) + r.x0;  // top row first
    for (png_uint_32 x = 0; x < w; ++x) {
      out[4 * x + 0] = static_cast<png_byte>(in[x] >> 16);
      out[4 * x + 1] = static_cast<png_byte>(in[x] >> 8);
      out[4 * x + 2] = static_cast<png_byte>(in[x]);
      out[4 * x + 3] = 0xff;
    }
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    if (why) *why = std::strerror(errno);
    return false;
  }
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &reason, quiet_error, quiet_warning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) reason = "out of memory";
  bool ok = info && write_rows(png, info, f, w, h, rows.data());
  png_destroy_write_struct(&png, info ? &info : nullptr);
  if (std::fclose(f) != 0 && ok) {
    reason = std::strerror(errno);
    ok = false;
  }
  if (!ok) std::remove(path.c_str());
  if (!ok && why) *why = reason;
  return ok;
}

bool read_png(const std::string& path, Surface& out) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, quiet_error, quiet_warning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  png_uint_32 w = 0, h = 0;
  bool ok =
      info && read_header(png, info, f, &w, &h) && w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide;
  std::vector<png_byte> pixels;
  std::vector<png_bytep> rows;
  if (ok) {
    pixels.resize(static_cast<size_t>(w) * h * 4);
    rows.resize(h);
    for (png_uint_32 i = 0; i < h; ++i) rows[i] = pixels.data() + static_cast<size_t>(i) * w * 4;
    ok = read_rows(png, rows.data());
  }
  png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  std::fclose(f);
  if (!ok) return false;
  out.resize(static_cast<int32_t>(w), static_cast<int32_t>(h));
  for (png_uint_32 i = 0; i < h; ++i) {
    const png_byte* in = rows[i];
    uint32_t* dst =
        out.row(static_cast<int32_t>(h - 1 - i));  // the PNG's top row is the surface's last
    for (png_uint_32 x = 0; x < w; ++x)
      dst[x] = uint32_t{in[4 * x]} << 16 | uint32_t{in[4 * x + 1]} << 8 | in[4 * x + 2];
  }
  out.damage_all();
  return true;
}

}  // namespace pm
