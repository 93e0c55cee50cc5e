// The decoder against the reference suite and against small hand-made
// bitmaps, each of which shows one rule of a format.
#include "gpi/dib_decode.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "core/pel_bands.h"
#include "core/png.h"
#include "dib_fixture.h"
#include "pel_workers.h"

using namespace bitmap_test;
namespace fs = std::filesystem;

namespace {

const fs::path kSuite = fs::path(VORN_TEST_DATA) / "bmpsuite";

uint32_t le32(const Bytes& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t{b[at + 3]} << 24);
}

// Decodes a whole file's bytes the way a reader hands them over: header at
// 14, pixel data at the offset stored at 10, each bounded by the file's end.
bool decode_file(const Bytes& f, pm::Image& img) {
  if (f.size() < 18) return false;
  const size_t off = le32(f, 10);
  if (off >= f.size()) return false;
  return pm::decode_dib(f.data() + 14, f.size() - 14, f.data() + off, f.size() - off, img);
}

// Decodes a header (with table) and separate pixel data, each exactly sized.
bool decode(const Bytes& info, const Bytes& bits, pm::Image& img) {
  return pm::decode_dib(info.data(), info.size(), bits.data(), bits.size(), img);
}

std::vector<fs::path> files_in(const fs::path& dir) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ".bmp") out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

TEST(Dib_suite, every_good_file_matches_its_reference_pel_for_pel) {
  const auto files = files_in(kSuite / "good");
  ASSERT_FALSE(files.empty());
  for (const auto& path : files) {
    SCOPED_TRACE(path.filename().string());
    pm::Image img;
    ASSERT_TRUE(decode_file(read_file(path.string()), img));
    pm::Surface ref;
    ASSERT_TRUE(pm::read_png((kSuite / "ref" / path.stem()).string() + ".png", ref));
    ASSERT_EQ(img.width, ref.width());
    ASSERT_EQ(img.height, ref.height());
    int wrong = 0;
    for (int32_t y = 0; y < img.height; ++y)
      for (int32_t x = 0; x < img.width; ++x)
        if (img.pel(x, y) != ref.pel(x, y) && wrong++ < 3)
          ADD_FAILURE() << "pel (" << x << ", " << y << "): " << std::hex << img.pel(x, y)
                        << " instead of " << ref.pel(x, y);
    EXPECT_EQ(wrong, 0);
  }
}

TEST(Dib_suite, bad_files_are_refused_or_shown_within_bounds) {
  const auto files = files_in(kSuite / "bad");
  ASSERT_FALSE(files.empty());
  for (const auto& path : files) {
    SCOPED_TRACE(path.filename().string());
    const Bytes f = read_file(path.string());
    pm::Image img;
    if (decode_file(f, img)) {
      EXPECT_GT(img.width, 0);
      EXPECT_GT(img.height, 0);
      EXPECT_EQ(img.pels.size(), size_t(img.width) * size_t(img.height));
      EXPECT_LE(img.pels.size() * 4, pm::kMaxDecodedBytes);
    }
    // Every shorter prefix of the file is handled too (the sanitizers catch
    // any read past the end of the exactly-sized copy).
    for (size_t n = 0; n < f.size(); n += 1 + n / 8) {
      Bytes part(f.begin(), f.begin() + n);
      part.shrink_to_fit();
      pm::Image p;
      if (decode_file(part, p)) {
        EXPECT_EQ(p.pels.size(), size_t(p.width) * size_t(p.height));
      }
    }
  }
}

TEST(Dib_headers, refusals) {
  struct Case {
    const char* what;
    Bytes info;
    Bytes bits;
  };
  Bytes long_header = info_header(1, 1, 24);
  put32(long_header, 0, 41);  // claims one byte more than it has
  Bytes planes = info_header(1, 1, 24);
  put16(planes, 12, 2);
  Bytes odd_size = info_header(1, 1, 24, 0, 0, 70);
  const Case cases[] = {
      {"bit count 3", info_header(1, 1, 3), Bytes(4)},
      {"bit count 0", info_header(1, 1, 0), Bytes(4)},
      {"two planes", planes, Bytes(4)},
      {"zero width", info_header(0, 1, 24), Bytes(4)},
      {"negative width", info_header(-2, 1, 24), Bytes(8)},
      {"zero height", info_header(1, 0, 24), Bytes(4)},
      {"header longer than the bytes", long_header, Bytes(4)},
      {"header of 70 bytes", odd_size, Bytes(4)},
      {"embedded JPEG", info_header(1, 1, 24, 4), Bytes(4)},
      {"RLE8 with 4 bits", info_header(2, 1, 4, 1), Bytes{0, 1}},
      {"RLE4 with 8 bits", info_header(2, 1, 8, 2), Bytes{0, 1}},
      {"top-down RLE8", info_header(2, -1, 8, 1), Bytes{0, 1}},
      {"bit fields with 24 bits", info_header(1, 1, 24, 3), Bytes(16)},
      {"bit fields without room for the masks", info_header(1, 1, 16, 3), Bytes(4)},
      {"over 256 MiB of pels", info_header(0x8000, 0x8001, 1), Bytes(4)},
      {"one pel over the pel limit", info_header(1, (1 << 25) + 1, 8, 1), Bytes{0, 1}},
      {"2^26 pels in a few bytes of run-length data", info_header(1, 1 << 26, 4, 2), Bytes{0, 1}},
      {"2^31 rows top-down", info_header(1, INT32_MIN, 1), Bytes(4)},
      {"truncated rows", info_header(2, 2, 24), Bytes(8 + 5)},
  };
  for (const auto& c : cases) {
    pm::Image img;
    EXPECT_FALSE(decode(c.info, c.bits, img)) << c.what;
  }
  pm::Image img;
  EXPECT_FALSE(pm::decode_dib(nullptr, 0, nullptr, 0, img));
  const Bytes three{40, 0, 0};
  EXPECT_FALSE(pm::decode_dib(three.data(), three.size(), nullptr, 0, img));
}

TEST(Dib_headers, a_picture_at_the_pel_limit_is_made) {
  pm::Image img;
  ASSERT_TRUE(decode(info_header(1 << 12, 1 << 13, 8, 1), Bytes{0, 1}, img));
  EXPECT_EQ(img.pels.size(), pm::kMaxPels);
}

TEST(Dib_pels, unpadded_last_row_is_accepted) {
  Bytes info = info_header(1, 2, 24);
  pm::Image img;
  ASSERT_TRUE(decode(info, Bytes{1, 2, 3, 0, 4, 5, 6}, img));
  EXPECT_EQ(img.pel(0, 0), 0x030201u);
  EXPECT_EQ(img.pel(0, 1), 0x060504u);
}

TEST(Dib_pels, two_bits_per_pel_and_short_colour_table) {
  // Three entries only: index 3 has none and shows black.
  Bytes info = info_header(4, 1, 2, 0, 3);
  append(info, colour_table({0x102030, 0x405060, 0x708090}));
  pm::Image img;
  ASSERT_TRUE(decode(info, Bytes{0b00011011, 0, 0, 0}, img));
  EXPECT_EQ(img.pels, (pm::Pels{0x102030, 0x405060, 0x708090, 0}));
}

TEST(Dib_pels, colour_table_cut_off_by_the_available_bytes) {
  Bytes info = info_header(2, 1, 1);
  append(info, colour_table({0xff0000}));  // the second entry is missing
  pm::Image img;
  ASSERT_TRUE(decode(info, Bytes{0b01000000, 0, 0, 0}, img));
  EXPECT_EQ(img.pels, (pm::Pels{0xff0000, 0}));
}

TEST(Dib_pels, bit_fields_scale_narrow_channels_by_rounding) {
  struct Case {
    uint32_t r, g, b;
    uint16_t pel;
    uint32_t want;
  };
  const Case cases[] = {
      {0xf800, 0x07e0, 0x001f, 0xffff, 0xffffff},  // 5-6-5 white
      {0xf800, 0x07e0, 0x001f, (16 << 11) | (32 << 5) | 16,
       0x848284},  // 5-bit 16 -> 132, 6-bit 32 -> 130
      {0xf800, 0x07e0, 0x001f, (1 << 11) | (1 << 5) | 1, 0x080408},  // 5-bit 1 -> 8, 6-bit 1 -> 4
      {0x000f, 0x00f0, 0x0000, 0x00a5, 0x55aa00},  // 4-bit channels, no blue at all
      {0x8000, 0x4000, 0x0001, 0xc001, 0xffffff},  // one-bit channels
  };
  for (const auto& c : cases) {
    Bytes info = info_header(1, 1, 16, 3);
    put32(info, 40, c.r);
    put32(info, 44, c.g);
    put32(info, 48, c.b);
    pm::Image img;
    ASSERT_TRUE(decode(info, Bytes{uint8_t(c.pel), uint8_t(c.pel >> 8), 0, 0}, img));
    EXPECT_EQ(img.pel(0, 0), c.want) << std::hex << c.pel;
  }
}

TEST(Dib_pels, default_formats_of_16_and_32_bits) {
  pm::Image img;
  ASSERT_TRUE(
      decode(info_header(1, 1, 16), Bytes{0x1f, 0x7c, 0, 0}, img));  // 5-5-5: red and blue full
  EXPECT_EQ(img.pel(0, 0), 0xff00ffu);
  ASSERT_TRUE(decode(info_header(1, 1, 32), Bytes{0x11, 0x22, 0x33, 0x44}, img));
  EXPECT_EQ(img.pel(0, 0), 0x332211u);  // the top byte is not a colour
}

TEST(Dib_pels, thirty_two_bits_show_the_stored_colours_without_alpha) {
  // Two rows of two pels, B-G-R and a fourth byte that is padding or alpha:
  // the plain layouts and the general bit-field path must agree, bottom-up
  // and top-down.
  const Bytes data{0x01, 0x02, 0x03, 0xff, 0x04, 0x05, 0x06, 0x80,
                   0x07, 0x08, 0x09, 0x00, 0x0a, 0x0b, 0x0c, 0x7f};
  const pm::Pels bottom_up{0x030201, 0x060504, 0x090807, 0x0c0b0a};
  struct Case {
    const char* what;
    uint32_t compression, header, r, g, b;
    pm::Pels want_bottom_up;
  };
  const Case cases[] = {
      {"no compression", 0, 40, 0, 0, 0, bottom_up},
      {"bit fields after a 40-byte header", 3, 40, 0xff0000, 0xff00, 0xff, bottom_up},
      {"bit fields with alpha after a 40-byte header", 6, 40, 0xff0000, 0xff00, 0xff, bottom_up},
      {"bit fields in a 124-byte header", 3, 124, 0xff0000, 0xff00, 0xff, bottom_up},
      {"red and blue swapped",
       3,
       40,
       0xff,
       0xff00,
       0xff0000,
       {0x010203, 0x040506, 0x070809, 0x0a0b0c}},
      {"fields in the top three bytes",
       3,
       124,
       0xff000000,
       0xff0000,
       0xff00,
       {0xff0302, 0x800605, 0x000908, 0x7f0c0b}},
  };
  for (const auto& c : cases) {
    for (bool down : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.what << (down ? ", top-down" : ""));
      Bytes info = info_header(2, down ? -2 : 2, 32, c.compression, 0, c.header);
      if (c.compression != 0) {
        put32(info, 40, c.r);
        put32(info, 44, c.g);
        put32(info, 48, c.b);
        if (c.compression == 6) put32(info, 52, 0xff000000);
      }
      pm::Image img;
      ASSERT_TRUE(decode(info, data, img));
      pm::Pels want = c.want_bottom_up;
      if (down) std::rotate(want.begin(), want.begin() + 2, want.end());
      EXPECT_EQ(img.pels, want);
    }
  }
  // One byte short of the last pel: refused on the plain path as on the others.
  pm::Image img;
  EXPECT_FALSE(decode(info_header(2, 2, 32), Bytes(data.begin(), data.end() - 1), img));
}

TEST(Dib_pels, top_down_rows_turn_over) {
  Bytes info = info_header(1, -2, 24);
  pm::Image img;
  ASSERT_TRUE(decode(info, Bytes{1, 1, 1, 0, 2, 2, 2, 0}, img));
  EXPECT_EQ(img.pel(0, 1), 0x010101u);  // first row stored is the top
  EXPECT_EQ(img.pel(0, 0), 0x020202u);
}

TEST(Dib_headers, os2_forms) {
  // 1.x: 16-bit sizes and three-byte colour entries.
  Bytes core{12, 0, 0, 0, 2, 0, 1, 0, 1, 0, 1, 0};
  append(core, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06});
  pm::Image img;
  ASSERT_TRUE(decode(core, Bytes{0b10000000, 0, 0, 0}, img));
  EXPECT_EQ(img.pels, (pm::Pels{0x060504, 0x030201}));

  // 2.x cut to 16 bytes: everything after the bit count is 0, so the table
  // has 2^n four-byte entries.
  Bytes short2 = info_header(2, 1, 1, 0, 0, 16);
  append(short2, colour_table({0x0000ff, 0x00ff00}));
  ASSERT_TRUE(decode(short2, Bytes{0b01000000, 0, 0, 0}, img));
  EXPECT_EQ(img.pels, (pm::Pels{0x0000ff, 0x00ff00}));

  // 2.x full 64 bytes, compression 4 is RLE24: a run of 1, then 3 absolute
  // pels padded to a 16-bit boundary, then the end.
  Bytes rle24 = info_header(4, 1, 24, 4, 0, 64);
  ASSERT_TRUE(decode(rle24,
                     Bytes{1, 0x30, 0x20, 0x10, 0, 3, 0xcc, 0xbb, 0xaa, 0x11, 0x22, 0x33, 0x44,
                           0x55, 0x66, 0, 0, 1},
                     img));
  EXPECT_EQ(img.pels, (pm::Pels{0x102030, 0xaabbcc, 0x332211, 0x665544}));
}

TEST(Dib_run_length, codes) {
  struct Case {
    const char* what;
    uint16_t bits;
    uint32_t compression;
    Bytes data;
    pm::Pels want;  // 4 x 2 pels, bottom row first
  };
  // Entry 0 is what skipped pels take; the table has 16 entries 0xN0N0N0.
  auto e = [](uint32_t i) { return i == 0 ? 0x0a0a0au : i * 0x101010u; };
  const uint32_t c0 = e(0);
  const Case cases[] = {
      {"RLE8 run and end of line",
       8,
       1,
       {2, 3, 0, 0, 4, 5, 0, 1},
       {e(3), e(3), c0, c0, e(5), e(5), e(5), e(5)}},
      {"RLE8 absolute, odd length padded",
       8,
       1,
       {0, 3, 1, 2, 3, 0, 0, 0, 1, 4, 0, 1},
       {e(1), e(2), e(3), c0, e(4), c0, c0, c0}},
      {"RLE8 delta skips pels", 8, 1, {0, 2, 1, 1, 1, 6, 0, 1}, {c0, c0, c0, c0, c0, e(6), c0, c0}},
      {"RLE8 run past the right edge is cut",
       8,
       1,
       {9, 7, 0, 1},
       {e(7), e(7), e(7), e(7), c0, c0, c0, c0}},
      {"RLE8 data ending without an end code",
       8,
       1,
       {1, 2, 0, 3, 4},
       {e(2), e(4), c0, c0, c0, c0, c0, c0}},
      {"RLE8 delta past the top ends it",
       8,
       1,
       {0, 2, 0, 9, 1, 1},
       {c0, c0, c0, c0, c0, c0, c0, c0}},
      {"RLE4 run alternates nibbles",
       4,
       2,
       {3, 0x12, 0, 0, 4, 0x34, 0, 1},
       {e(1), e(2), e(1), c0, e(3), e(4), e(3), e(4)}},
      {"RLE4 absolute", 4, 2, {0, 3, 0x56, 0x70, 0, 1}, {e(5), e(6), e(7), c0, c0, c0, c0, c0}},
  };
  Bytes table;
  for (uint32_t i = 0; i < 16; ++i) append(table, colour_table({e(i)}));
  for (const auto& c : cases) {
    Bytes info = info_header(4, 2, c.bits, c.compression);
    append(info, table);
    pm::Image img;
    ASSERT_TRUE(decode(info, c.data, img)) << c.what;
    EXPECT_EQ(img.pels, c.want) << c.what;
  }
}

TEST(Dib_claimed, sizes_follow_the_header) {
  size_t info = 0, bits = 0;
  Bytes h8 = info_header(3, 2, 8, 0, 16);
  ASSERT_TRUE(pm::dib_claimed_sizes(h8.data(), info, bits));
  EXPECT_EQ(info, 40u + 16 * 4);
  EXPECT_EQ(bits, 2u * 4);
  Bytes bf = info_header(3, 2, 16, 3);
  bf.resize(52);
  ASSERT_TRUE(pm::dib_claimed_sizes(bf.data(), info, bits));
  EXPECT_EQ(info, 52u);
  EXPECT_EQ(bits, 2u * 8);
  Bytes core{12, 0, 0, 0, 5, 0, 1, 0, 1, 0, 4, 0};
  ASSERT_TRUE(pm::dib_claimed_sizes(core.data(), info, bits));
  EXPECT_EQ(info, 12u + 16 * 3);
  EXPECT_EQ(bits, 4u);
  Bytes bad = info_header(3, 2, 7);
  EXPECT_FALSE(pm::dib_claimed_sizes(bad.data(), info, bits));
}

namespace {

using Workers = vorn_test::Pel_workers;

// Bytes that differ from their neighbours everywhere.
Bytes noise_bytes(size_t n, uint32_t seed) {
  Bytes b(n);
  for (uint8_t& v : b) {
    seed = seed * 1664525u + 1013904223u;
    v = static_cast<uint8_t>(seed >> 24);
  }
  return b;
}

// Large pictures of every pel size, each a header (with its table) and
// noise for pels, for the tests of decoding shared over threads.
struct Large_case {
  const char* what;
  int32_t w, h;
  uint16_t bits;
  uint32_t compression;
};
const Large_case kLarge[] = {
    {"24 bits, an odd width", 1283, 900, 24, 0},
    {"24 bits, top down", 1024, -1100, 24, 0},
    {"32 bits in 10-10-10 fields", 1001, 1100, 32, 3},
    {"16 bits", 1500, 800, 16, 0},
    {"8 bits", 1279, 1000, 8, 0},
    {"4 bits", 1277, 1000, 4, 0},
    {"1 bit", 1500, 900, 1, 0},
};

Bytes large_info(const Large_case& c) {
  Bytes info = info_header(c.w, c.h, c.bits, c.compression);
  if (c.compression == 3) {
    put32(info, 40, 0x3ff00000);
    put32(info, 44, 0x000ffc00);
    put32(info, 48, 0x000003ff);
  }
  if (c.bits <= 8) append(info, noise_bytes(size_t{4} << c.bits, 7));
  return info;
}

size_t large_stride(const Large_case& c) {
  return (static_cast<size_t>(c.w) * c.bits + 31) / 32 * 4;
}

Bytes large_bits(const Large_case& c) {
  return noise_bytes(large_stride(c) * static_cast<size_t>(std::abs(c.h)), 11);
}

}  // namespace

// A large picture's rows are decoded in bands on several threads; the pels
// are those one thread makes, for each depth and row order, with rows whose
// padding and odd widths put each band's first row at an odd byte.
TEST(Dib_pels, large_pictures_decode_alike_on_one_thread_and_on_several) {
  for (const Large_case& c : kLarge) {
    SCOPED_TRACE(c.what);
    const Bytes info = large_info(c);
    const size_t stride = large_stride(c);
    const Bytes bits = large_bits(c);
    pm::Image one, several;
    {
      const Workers w(1);
      ASSERT_TRUE(decode(info, bits, one));
    }
    {
      const Workers w(8);
      ASSERT_TRUE(decode(info, bits, several));
    }
    ASSERT_EQ(several.width, one.width);
    ASSERT_EQ(several.height, one.height);
    size_t differ = 0;
    for (size_t i = 0; i < one.pels.size(); ++i) differ += several.pels[i] != one.pels[i];
    EXPECT_EQ(differ, 0u);
    // Rows in their place: the bottom row is the file's first (its last
    // when stored top down), decoded by hand here from its bytes.
    const size_t first = c.h < 0 ? stride * static_cast<size_t>(-c.h - 1) : 0;
    if (c.bits == 24) {
      for (int32_t x = 0; x < c.w; x += 97)
        EXPECT_EQ(several.pel(x, 0), uint32_t{bits[first + 3 * x]} |
                                         uint32_t{bits[first + 3 * x + 1]} << 8 |
                                         uint32_t{bits[first + 3 * x + 2]} << 16)
            << x;
    }
  }
}

// A decode writes every pel it makes: the buffer it gets may be memory that
// held other pels (the last large block freed), and nothing of them may
// show. The marker's top byte is one no decoded pel has.
TEST(Dib_pels, reused_memory_shows_nothing_of_what_it_held) {
  constexpr uint32_t kMarker = 0xa5a5a5a5;
  for (int workers : {1, 8}) {
    for (const Large_case& c : kLarge) {
      SCOPED_TRACE(c.what);
      SCOPED_TRACE(workers);
      const Workers w(workers);
      const Bytes info = large_info(c);
      const Bytes bits = large_bits(c);
      const size_t count = static_cast<size_t>(c.w) * static_cast<size_t>(std::abs(c.h));
      const uint32_t* held = nullptr;
      {
        pm::Pels before(count, kMarker);
        held = before.data();
      }
      pm::Image img;
      ASSERT_TRUE(decode(info, bits, img));
      EXPECT_EQ(img.pels.data(), held) << "the freed block was not reused";
      size_t marked = 0;
      for (uint32_t p : img.pels) marked += (p >> 24) != 0;
      EXPECT_EQ(marked, 0u);
      pm::pel_memory_drop_spare();
    }
  }
}
