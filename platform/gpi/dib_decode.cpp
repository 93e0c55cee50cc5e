// Device-independent bitmap decoding. The header is read into one neutral
// description (sizes, coding, where the colour table is), then one routine
// per coding turns the pixel data into pels. Every read goes through a bounds
// check against the byte counts the caller gave, and every loop advances
// through the data or the picture, so no input can make it read astray or
// spin.
#include "gpi/dib_decode.h"

#include "core/pel_bands.h"
#include "gpi/dib_huffman.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <new>

namespace pm {

namespace {

uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t u32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

enum class Coding { none, rle8, rle4, rle24, huffman, bitfields };

struct Header {
  int64_t width = 0;
  int64_t height = 0;  // rows, always positive here
  bool top_down = false;
  unsigned planes = 0;
  unsigned bit_count = 0;
  Coding coding = Coding::none;
  size_t table_offset = 0;  // from the start of the header
  size_t entry_size = 4;    // 3 in the OS/2 1.x form
  uint64_t colours_used = 0;
  std::array<uint32_t, 3> masks{};  // red, green, blue
};

bool windows_form(uint32_t cb) {
  return cb == 40 || cb == 52 || cb == 56 || cb == 108 || cb == 124;
}

// Fields that an OS/2 2.x header leaves out by being short count as 0.
uint32_t field32(const uint8_t* info, uint32_t cb, uint32_t off) {
  return off + 4 <= cb ? u32(info + off) : 0;
}
uint16_t field16(const uint8_t* info, uint32_t cb, uint32_t off) {
  return off + 2 <= cb ? u16(info + off) : 0;
}

bool parse_header(const uint8_t* info, size_t info_size, Header& h) {
  if (!info || info_size < 4) return false;
  const uint32_t cb = u32(info);
  if (cb < 12 || cb > info_size) return false;
  h.table_offset = cb;
  if (cb == 12) {
    // OS/2 1.x: unsigned 16-bit sizes, 3-byte colour entries, no compression.
    h.width = u16(info + 4);
    h.height = u16(info + 6);
    h.planes = u16(info + 8);
    h.bit_count = u16(info + 10);
    h.entry_size = 3;
    h.coding = Coding::none;
  } else if (windows_form(cb) || (cb >= 16 && cb <= 64)) {
    const auto width = static_cast<int32_t>(field32(info, cb, 4));
    const auto height = static_cast<int32_t>(field32(info, cb, 8));
    h.width = width;
    h.top_down = height < 0;
    h.height = h.top_down ? -int64_t{height} : int64_t{height};
    h.planes = field16(info, cb, 12);
    h.bit_count = field16(info, cb, 14);
    h.colours_used = field32(info, cb, 32);
    const uint32_t compression = field32(info, cb, 16);
    if (windows_form(cb)) {
      switch (compression) {
        case 0: h.coding = Coding::none; break;
        case 1: h.coding = Coding::rle8; break;
        case 2: h.coding = Coding::rle4; break;
        case 3:  // BITFIELDS
          // Bit fields need 16 or 32 bits per pel; OS/2 2.x writes the
          // 40-byte form too, and there 3 with one bit per pel is Huffman 1D.
          if (cb == 40 && h.bit_count == 1) {
            h.coding = Coding::huffman;
            break;
          }
          [[fallthrough]];
        case 6:  // the same with an alpha mask, which a window has no use for
          h.coding = Coding::bitfields;
          if (cb == 40) {
            // The masks follow a 40-byte header, before the colour table.
            const size_t masks = compression == 6 ? 16 : 12;
            if (info_size < 40 + masks) return false;
            h.table_offset = 40 + masks;
          }
          for (int i = 0; i < 3; ++i) h.masks[i] = u32(info + 40 + 4 * i);
          break;
        default: return false;  // embedded JPEG or PNG, or unknown
      }
    } else {
      switch (compression) {
        case 0: h.coding = Coding::none; break;
        case 1: h.coding = Coding::rle8; break;
        case 2: h.coding = Coding::rle4; break;
        case 3: h.coding = Coding::huffman; break;
        case 4: h.coding = Coding::rle24; break;
        default: return false;
      }
    }
  } else {
    return false;
  }

  if (h.planes != 1) return false;
  switch (h.bit_count) {
    case 1:
    case 2:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32: break;
    default: return false;
  }
  if (h.width <= 0 || h.height <= 0) return false;
  if (static_cast<uint64_t>(h.width) * static_cast<uint64_t>(h.height) > kMaxPels) return false;

  // Each coding belongs to one pel size; run-length pictures are stored
  // bottom-up only.
  switch (h.coding) {
    case Coding::none: return true;
    case Coding::rle8: return h.bit_count == 8 && !h.top_down;
    case Coding::rle4: return h.bit_count == 4 && !h.top_down;
    case Coding::rle24: return h.bit_count == 24 && !h.top_down;
    case Coding::huffman: return h.bit_count == 1 && !h.top_down;
    case Coding::bitfields: return h.bit_count == 16 || h.bit_count == 32;
  }
  return false;
}

// The colour table as 0x00RRGGBB, always 2^n entries for n up to 8 so that
// any index can be looked up; entries the file does not hold are black.
std::vector<uint32_t> read_colour_table(const uint8_t* info, size_t info_size, const Header& h) {
  if (h.bit_count > 8) return {};
  const size_t full = size_t{1} << h.bit_count;
  std::vector<uint32_t> table(full, 0);
  uint64_t count = h.colours_used && h.entry_size == 4 ? h.colours_used : full;
  count = std::min<uint64_t>(count, full);
  if (h.table_offset <= info_size)
    count = std::min<uint64_t>(count, (info_size - h.table_offset) / h.entry_size);
  else count = 0;
  const uint8_t* p = info + h.table_offset;
  for (size_t i = 0; i < count; ++i, p += h.entry_size)
    table[i] = (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
  return table;
}

// One channel of a bit-field pel: its mask's bits, scaled to 0..255 as
// round(v * 255 / max), through a table when the channel is narrow.
class Channel {
 public:
  explicit Channel(uint32_t mask) : mask_(mask) {
    if (mask == 0) return;
    while (!((mask >> shift_) & 1)) ++shift_;
    max_ = mask >> shift_;
    if (max_ <= 0xffff) {
      lut_.resize(size_t{max_} + 1);
      for (uint32_t v = 0; v <= max_; ++v) lut_[v] = scale(v);
    }
  }
  uint32_t operator()(uint32_t pel) const {
    if (max_ == 0) return 0;
    const uint32_t v = (pel & mask_) >> shift_;
    return lut_.empty() ? scale(v) : lut_[v];
  }

 private:
  // max is odd, so v * 255 / max is never exactly half-way: no tie to break.
  uint8_t scale(uint32_t v) const {
    return static_cast<uint8_t>((uint64_t{v} * 255 + max_ / 2) / max_);
  }
  uint32_t mask_ = 0;
  unsigned shift_ = 0;
  uint32_t max_ = 0;
  std::vector<uint8_t> lut_;
};

// 24-bit rows: four pels of twelve bytes at a time with one byte shuffle,
// where the processor has one (SSSE3); the caller finishes the row. Each
// step reads sixteen bytes, so it stops while that many remain in the row.
#if defined(__x86_64__)
__attribute__((target("ssse3"))) size_t rgb24_rows_ssse3(const uint8_t* src, uint32_t* dst,
                                                         size_t w) {
  const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  size_t x = 0;
  for (; 3 * x + 16 <= 3 * w; x += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 3 * x));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), _mm_shuffle_epi8(v, spread));
  }
  return x;
}

size_t rgb24_fast(const uint8_t* src, uint32_t* dst, size_t w) {
  static const bool usable = __builtin_cpu_supports("ssse3");
  return usable ? rgb24_rows_ssse3(src, dst, w) : 0;
}
#else
size_t rgb24_fast(const uint8_t*, uint32_t*, size_t) { return 0; }
#endif

// True for 32-bit pels whose fields are the plain bytes blue, green, red
// and a fourth (unused, or alpha, which an opaque dial does not show), the
// form nearly every 32-bit file has: each pel is then its little-endian
// word without the top byte.
bool plain_bgrx(const Header& h) {
  if (h.bit_count != 32) return false;
  return h.coding == Coding::none ||
         (h.coding == Coding::bitfields &&
          h.masks == std::array<uint32_t, 3>{0xff0000, 0x00ff00, 0x0000ff});
}

uint32_t bgrx_pel(const uint8_t* p) { return u32(p) & 0x00ffffff; }

// A row of such pels, a loop the compiler turns into vector instructions.
void bgrx32_row(const uint8_t* src, uint32_t* dst, size_t w) {
  for (size_t x = 0; x < w; ++x) dst[x] = bgrx_pel(src + 4 * x);
}

// The pels of a bottom-up picture of such pels, read in file order as an
// iterator over the data. Rows of 32-bit pels have no padding, so a
// bottom-up picture's data are its pels in the device's order, and a
// vector can be made from them in one pass, without being filled first.
class Bgrx_pels {
 public:
  using iterator_category = std::random_access_iterator_tag;
  using value_type = uint32_t;
  using difference_type = std::ptrdiff_t;
  using pointer = const uint32_t*;
  using reference = uint32_t;

  explicit Bgrx_pels(const uint8_t* p) : p_(p) {}
  uint32_t operator*() const { return bgrx_pel(p_); }
  uint32_t operator[](difference_type n) const { return bgrx_pel(p_ + 4 * n); }
  Bgrx_pels& operator++() {
    p_ += 4;
    return *this;
  }
  Bgrx_pels operator++(int) {
    Bgrx_pels old = *this;
    p_ += 4;
    return old;
  }
  Bgrx_pels& operator--() {
    p_ -= 4;
    return *this;
  }
  Bgrx_pels& operator+=(difference_type n) {
    p_ += 4 * n;
    return *this;
  }
  Bgrx_pels operator+(difference_type n) const { return Bgrx_pels(p_ + 4 * n); }
  difference_type operator-(const Bgrx_pels& o) const { return (p_ - o.p_) / 4; }
  bool operator==(const Bgrx_pels& o) const { return p_ == o.p_; }
  bool operator<(const Bgrx_pels& o) const { return p_ < o.p_; }

 private:
  const uint8_t* p_;
};

uint32_t* image_row(Image& img, int64_t file_row, bool top_down) {
  const int64_t y = top_down ? img.height - 1 - file_row : file_row;
  return img.pels.data() + static_cast<size_t>(y) * static_cast<size_t>(img.width);
}

// One row of an uncompressed picture: w pels from the row's data at src.
void decode_row(const Header& h, const std::vector<uint32_t>& table, const Channel& red,
                const Channel& green, const Channel& blue, bool bgrx, const uint8_t* src,
                uint32_t* dst) {
  const auto w = static_cast<size_t>(h.width);
  switch (h.bit_count) {
    case 8:
      // One byte per pel is the common paletted case; it needs no bit arithmetic.
      for (size_t x = 0; x < w; ++x) dst[x] = table[src[x]];
      break;
    case 1:
    case 2:
    case 4: {
      const unsigned n = h.bit_count, per_byte = 8 / n, lowmask = (1u << n) - 1;
      for (size_t x = 0; x < w; ++x) {
        const unsigned shift = 8 - n * (x % per_byte + 1);
        dst[x] = table[(src[x / per_byte] >> shift) & lowmask];
      }
      break;
    }
    case 24: {
      // Four bytes at a time for all pels but the last of the row, whose
      // fourth byte may lie past the data; the byte order is little-endian.
      size_t x = rgb24_fast(src, dst, w);
      src += 3 * x;
      for (; x + 1 < w; ++x, src += 3) dst[x] = u32(src) & 0x00ffffff;
      dst[x] = (uint32_t{src[2]} << 16) | (uint32_t{src[1]} << 8) | src[0];
      break;
    }
    case 16:
    case 32: {
      if (bgrx) {
        bgrx32_row(src, dst, w);
        break;
      }
      const size_t bytes = h.bit_count / 8;
      for (size_t x = 0; x < w; ++x, src += bytes) {
        const uint32_t v = bytes == 2 ? u16(src) : u32(src);
        dst[x] = (red(v) << 16) | (green(v) << 8) | blue(v);
      }
      break;
    }
  }
}

bool decode_uncompressed(const Header& h, const std::vector<uint32_t>& table, const uint8_t* bits,
                         size_t bits_size, Image& img) {
  const uint64_t row_bits = static_cast<uint64_t>(h.width) * h.bit_count;
  const uint64_t stride = (row_bits + 31) / 32 * 4;
  // The last row need not be padded out: some writers stop at its last pel.
  const uint64_t needed = stride * static_cast<uint64_t>(h.height - 1) + (row_bits + 7) / 8;
  if (!bits || bits_size < needed) return false;

  std::array<uint32_t, 3> masks = h.masks;
  if (h.coding != Coding::bitfields) {
    if (h.bit_count == 16) masks = {0x7c00, 0x03e0, 0x001f};
    if (h.bit_count == 32) masks = {0xff0000, 0x00ff00, 0x0000ff};
  }
  const Channel red(masks[0]), green(masks[1]), blue(masks[2]);
  const bool bgrx = plain_bgrx(h);
  const auto w = static_cast<size_t>(h.width);
  // Rows are independent: a large picture's are decoded in bands at once.
  for_bands(h.height, w, [&](int64_t first, int64_t end) {
    for (int64_t r = first; r < end; ++r)
      decode_row(h, table, red, green, blue, bgrx, bits + static_cast<size_t>(r) * stride,
                 image_row(img, r, h.top_down));
  });
  return true;
}

// RLE8, RLE4 and RLE24: pairs of bytes, either a run (count, value) or an
// escape (0, code). The position only moves forwards and each step consumes
// data, so the loop ends; pels off the picture are dropped.
void decode_run_length(const Header& h, const std::vector<uint32_t>& table, const uint8_t* bits,
                       size_t bits_size, Image& img) {
  const int64_t w = h.width, hgt = h.height;
  int64_t x = 0, y = 0;
  size_t i = 0;
  auto put = [&](uint32_t colour) {
    if (x < w && y < hgt) img.pels[static_cast<size_t>(y * w + x)] = colour;
    ++x;
  };
  auto rgb_at = [&](size_t at) {
    return (uint32_t{bits[at + 2]} << 16) | (uint32_t{bits[at + 1]} << 8) | bits[at];
  };
  const size_t pel_bytes = h.coding == Coding::rle24 ? 3 : 1;
  while (bits && y < hgt && i + 2 <= bits_size) {
    const unsigned count = bits[i], code = bits[i + 1];
    if (count > 0) {
      // A run: RLE24 carries a whole pel after the count, the others one byte.
      if (h.coding == Coding::rle24) {
        if (i + 4 > bits_size) return;
        const uint32_t c = rgb_at(i + 1);
        i += 4;
        for (unsigned k = 0; k < count; ++k) put(c);
      } else if (h.coding == Coding::rle8) {
        i += 2;
        for (unsigned k = 0; k < count; ++k) put(table[code]);
      } else {
        i += 2;
        for (unsigned k = 0; k < count; ++k) put(table[k % 2 ? code & 0x0f : code >> 4]);
      }
      continue;
    }
    i += 2;
    if (code == 0) {  // end of line
      x = 0;
      ++y;
    } else if (code == 1) {  // end of bitmap
      return;
    } else if (code == 2) {  // delta: move right and up
      if (i + 2 > bits_size) return;
      x += bits[i];
      y += bits[i + 1];
      i += 2;
    } else {  // absolute: `code` pels as they are, padded to a 16-bit boundary
      size_t bytes = h.coding == Coding::rle4 ? (code + 1) / 2 : code * pel_bytes;
      const size_t padded = bytes + (bytes & 1);
      for (unsigned k = 0; k < code; ++k) {
        if (h.coding == Coding::rle4) {
          if (i + k / 2 >= bits_size) return;
          const uint8_t b = bits[i + k / 2];
          put(table[k % 2 ? b & 0x0f : b >> 4]);
        } else if (h.coding == Coding::rle8) {
          if (i + k >= bits_size) return;
          put(table[bits[i + k]]);
        } else {
          if (i + 3 * k + 3 > bits_size) return;
          put(rgb_at(i + 3 * k));
        }
      }
      i += padded;
    }
  }
}

// decode_dib, short of what running out of memory does.
bool decode_checked(const uint8_t* info, size_t info_size, const uint8_t* bits, size_t bits_size,
                    Image& out) {
  Header h;
  if (!parse_header(info, info_size, h)) return false;
  const std::vector<uint32_t> table = read_colour_table(info, info_size, h);

  Image img;
  img.width = static_cast<int32_t>(h.width);
  img.height = static_cast<int32_t>(h.height);
  const size_t count = static_cast<size_t>(h.width) * static_cast<size_t>(h.height);
  if (plain_bgrx(h) && !h.top_down && bits && bits_size / 4 >= count) {
    img.pels.assign(Bgrx_pels(bits), Bgrx_pels(bits + 4 * count));
    out = std::move(img);
    return true;
  }
  if (h.coding == Coding::none || h.coding == Coding::bitfields) {
    // Every row is there or nothing is made, and each is written whole.
    img.pels.resize(count);
    if (!decode_uncompressed(h, table, bits, bits_size, img)) return false;
  } else {
    // Pels that run-length data skip take colour table entry 0.
    img.pels.assign(count, table.empty() ? 0 : table[0]);
    if (h.coding == Coding::huffman) decode_huffman_1d(bits, bits_size, table[0], table[1], img);
    else decode_run_length(h, table, bits, bits_size, img);
  }
  out = std::move(img);
  return true;
}

}  // namespace

bool decode_dib(const uint8_t* info, size_t info_size, const uint8_t* bits, size_t bits_size,
                Image& out) {
  // Memory for a picture within the limit can still run out; that refuses
  // the picture like any other that cannot be made.
  try {
    return decode_checked(info, info_size, bits, bits_size, out);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool dib_claimed_sizes(const uint8_t* info, size_t& info_size, size_t& bits_size) {
  if (!info) return false;
  const uint32_t cb = u32(info);
  Header h;
  // Parsing with the header's own length first tells where the colour table
  // is; the masks after a 40-byte header count as part of what it claims.
  size_t claimed = cb;
  if (cb == 40 && (u32(info + 16) == 3 || u32(info + 16) == 6))
    claimed += u32(info + 16) == 6 ? 16 : 12;
  if (!parse_header(info, claimed, h)) return false;
  uint64_t entries = 0;
  if (h.bit_count <= 8) {
    const uint64_t full = uint64_t{1} << h.bit_count;
    entries = h.colours_used && h.entry_size == 4 ? std::min(h.colours_used, full) : full;
  }
  info_size = h.table_offset + static_cast<size_t>(entries) * h.entry_size;
  const uint64_t stride = (static_cast<uint64_t>(h.width) * h.bit_count + 31) / 32 * 4;
  const uint64_t plain = stride * static_cast<uint64_t>(h.height);
  const uint32_t cb_image = h.entry_size == 4 ? field32(info, cb, 20) : 0;
  if (h.coding == Coding::none || h.coding == Coding::bitfields)
    bits_size = static_cast<size_t>(plain);
  else
    // Compressed data end with their own end code; the stated size bounds
    // them, or failing that the most a valid encoding of the picture takes.
    bits_size = static_cast<size_t>(cb_image ? uint64_t{cb_image} : plain * 2 + 2 * h.height + 2);
  return true;
}

}  // namespace pm
