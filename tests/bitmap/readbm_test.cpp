// The program's bitmap file reader over files written by each test: the
// signature checks, where the palette comes from, what the outputs say, and
// files that lie about their own layout. A presentation space of no window
// is enough: bitmaps and palettes belong to it all the same.
#include "bitmap/readbm.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <vector>

#include <gtest/gtest.h>

#include "bmp_bytes.h"
#include "core/png.h"
#include "dib_fixture.h"
#include "fax_encoder.h"
#include "gpi/bitmap.h"
#include "pm_fixture.h"

using namespace bitmap_test;
namespace fs = std::filesystem;

namespace {

class Reader : public ::testing::Test {
 protected:
  void SetUp() override {
    hps = GpiCreatePS(0, 0, nullptr, PU_PELS | GPIT_MICRO | GPIA_NOASSOC);
    const ULONG one[] = {0x00abcdef};
    earlier = GpiCreatePalette(0, 0, LCOLF_CONSECRGB, 1, one);
    GpiSelectPalette(hps, earlier);
  }
  void TearDown() override { GpiDestroyPS(hps); }

  HBITMAP read(const Bytes& file) {
    const std::string path = dir.file("t.bmp");
    write_file(path, file);
    return read_path(path);
  }
  HBITMAP read_path(std::string path) { return Read_bitmap(0, hps, path.data(), width, height); }

  std::vector<ULONG> palette() {
    const LONG n = GpiQueryPaletteInfo(0, hps, 0, 0, 0, nullptr);
    if (n <= 0) return {};
    std::vector<ULONG> out(static_cast<size_t>(n));
    GpiQueryPaletteInfo(0, hps, 0, 0, static_cast<ULONG>(n), out.data());
    return out;
  }

  test::Temp_dir dir;
  HPS hps = 0;
  HPAL earlier = 0;
  ULONG width = 77, height = 88;
};

// An 8-bit w x h file with a 256-entry table of entry(i) and pels of value
// pel(x, y) (rows bottom first).
template <class Entry, class Pel>
Bytes eight_bit(int32_t w, int32_t h, Entry entry, Pel pel, size_t gap = 0) {
  Bytes table;
  for (uint32_t i = 0; i < 256; ++i) append(table, colour_table({entry(i)}));
  const size_t stride = (static_cast<size_t>(w) + 3) / 4 * 4;
  Bytes pels(stride * static_cast<size_t>(h), 0);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) pels[y * stride + x] = static_cast<uint8_t>(pel(x, y));
  return bmp_file(info_header(w, h, 8), table, pels, gap);
}

uint32_t grey(uint32_t i) { return i * 0x010101u; }

}  // namespace

TEST_F(Reader, signature_refusals_touch_nothing) {
  const Bytes good = eight_bit(2, 2, grey, [](int, int) { return 1; });
  Bytes bitmap_array = good;
  bitmap_array[1] = 'A';
  struct Case {
    const char* what;
    Bytes file;
  };
  const Case cases[] = {
      {"empty file", {}},
      {"single B", {0x42}},
      {"bitmap array", bitmap_array},
      {"lower case", Bytes{'b', 'm', 0, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read(c.file), 0u) << c.what;
    EXPECT_EQ(width, 77u) << c.what;
    EXPECT_EQ(height, 88u) << c.what;
    EXPECT_EQ(GpiQueryPalette(hps), earlier) << c.what;
  }
  EXPECT_EQ(read_path(dir.file("missing.bmp")), 0u);
  EXPECT_EQ(width, 77u);
  EXPECT_EQ(GpiQueryPalette(hps), earlier);
  EXPECT_EQ(read_path(dir.path()), 0u);  // a folder
}

// Named pipes (with and without a writer that never writes), a device, a
// socket and a folder are refused at once, touching nothing. A reader that
// blocks is found by a deadline; a byte written into the pipe then lets it
// go, so the test ends either way.
TEST_F(Reader, special_files_are_refused_without_waiting) {
  const std::string fifo = dir.file("pipe.bmp");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string held = dir.file("held.bmp");
  ASSERT_EQ(mkfifo(held.c_str(), 0600), 0);
  // A writer that holds the pipe open but never writes: a reader of it
  // would wait in read() instead of open().
  const int held_reader = ::open(held.c_str(), O_RDONLY | O_NONBLOCK);
  const int held_writer = ::open(held.c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(held_writer, 0);
  const std::string socket_path = dir.file("socket.bmp");
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket_path.c_str());
  const bool have_socket = socket_path.size() < sizeof address.sun_path &&
                           ::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;

  // clang-format off
  std::vector<std::pair<const char*, std::string>> cases = {
      {"named pipe", fifo}, {"named pipe with a silent writer", held},
      {"device", "/dev/zero"}, {"folder", dir.path()}};
  // clang-format on
  if (have_socket) cases.push_back({"socket", socket_path});
  for (const auto& [what, path] : cases) {
    auto reading = std::async(std::launch::async, [&, p = path] { return read_path(p); });
    if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      // A byte that is not "B" ends its read, whether it waits to open or to read.
      const int unblock = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
      ADD_FAILURE() << what << ": the reader waits on it";
      if (unblock >= 0) {
        EXPECT_EQ(::write(unblock, "x", 1), 1);
        ::close(unblock);
      }
      reading.wait();
      continue;
    }
    EXPECT_EQ(reading.get(), 0u) << what;
    EXPECT_EQ(width, 77u) << what;
    EXPECT_EQ(GpiQueryPalette(hps), earlier) << what;
  }
  ::close(held_writer);
  if (held_reader >= 0) ::close(held_reader);
  ::close(sock);
}

TEST_F(Reader, palettes_of_two_sixteen_and_256_entries_from_offset_54) {
  for (uint16_t bits : {1, 4, 8}) {
    SCOPED_TRACE(bits);
    const uint32_t n = 1u << bits;
    Bytes table;
    std::vector<ULONG> want;
    for (uint32_t i = 0; i < n; ++i) {
      want.push_back(0x00010203u * (i + 1));
      append(table, colour_table({want.back()}));
    }
    HBITMAP bm = read(bmp_file(info_header(5, 3, bits), table, Bytes(24, 0)));
    EXPECT_NE(bm, 0u);
    EXPECT_EQ(width, 5u);
    EXPECT_EQ(height, 3u);
    EXPECT_NE(GpiQueryPalette(hps), earlier);
    EXPECT_EQ(palette(), want);
    GpiDeleteBitmap(bm);
  }
}

TEST_F(Reader, true_colour_file_leaves_the_earlier_palette) {
  HBITMAP bm = read(bmp_file(info_header(1, 1, 24), {}, Bytes{1, 2, 3, 0}));
  ASSERT_NE(bm, 0u);
  EXPECT_EQ(GpiQueryPalette(hps), earlier);
  EXPECT_EQ(pm::bitmap_pixels(bm)->pel(0, 0), 0x030201u);
}

TEST_F(Reader, palette_ignores_colours_used_and_keeps_the_top_byte) {
  // Sixteen entries declared, the first with a non-zero fourth byte; the
  // pixel data follow at once, so entries 16 to 255 are made of their bytes.
  Bytes table = colour_table({0xab112233});
  for (uint32_t i = 1; i < 16; ++i) append(table, colour_table({grey(i)}));
  Bytes pels(32 * 32);
  for (size_t i = 0; i < pels.size(); ++i) pels[i] = static_cast<uint8_t>(i * 7 + 3);
  const Bytes file = bmp_file(info_header(32, 32, 8, 0, 16), table, pels);
  ASSERT_NE(read(file), 0u);
  const std::vector<ULONG> pal = palette();
  ASSERT_EQ(pal.size(), 256u);
  EXPECT_EQ(pal[0], 0xab112233u);
  for (size_t i = 16; i < 256; ++i) {
    const size_t at = 54 + 4 * i;
    EXPECT_EQ(pal[i], ULONG(file[at] | file[at + 1] << 8 | file[at + 2] << 16 |
                            uint32_t{file[at + 3]} << 24))
        << i;
  }
}

TEST_F(Reader, file_size_field_and_gap_before_the_pixels_change_nothing) {
  auto diagonal = [](int x, int y) { return x == y ? 200 : 10; };
  const Bytes plain = eight_bit(3, 3, grey, diagonal);
  Bytes wrong_size = plain;
  put32(wrong_size, 2, 5);
  const Bytes gap = eight_bit(3, 3, grey, diagonal, 100);
  for (const Bytes* f : std::vector<const Bytes*>{&plain, &wrong_size, &gap}) {
    HBITMAP bm = read(*f);
    ASSERT_NE(bm, 0u);
    const pm::Image& img = *pm::bitmap_pixels(bm);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 3; ++x) EXPECT_EQ(img.pel(x, y), grey(diagonal(x, y)));
    EXPECT_EQ(palette().size(), 256u);
    GpiDeleteBitmap(bm);
  }
}

TEST_F(Reader, refused_bitmap_still_reports_size_and_palette) {
  Bytes file = eight_bit(
      6, 4, [](uint32_t i) { return 255 - i; }, [](int, int) { return 0; });
  put32(file, 30, 7);  // no such compression
  EXPECT_EQ(read(file), 0u);
  EXPECT_EQ(width, 6u);
  EXPECT_EQ(height, 4u);
  const std::vector<ULONG> pal = palette();
  ASSERT_EQ(pal.size(), 256u);
  EXPECT_EQ(pal[0], 255u);
  EXPECT_EQ(pal[255], 0u);
}

TEST_F(Reader, every_byte_value_reaches_its_place) {
  // Pel values 0..255 through an identity grey table: each pel shows the
  // byte at its own offset, and the table itself holds every byte value too.
  HBITMAP bm = read(eight_bit(16, 16, grey, [](int x, int y) { return y * 16 + x; }));
  ASSERT_NE(bm, 0u);
  const pm::Image& img = *pm::bitmap_pixels(bm);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(img.pel(i % 16, i / 16), grey(i));
  const std::vector<ULONG> pal = palette();
  for (uint32_t i = 0; i < 256; ++i) EXPECT_EQ(pal[i], grey(i));
}

// A file of tens of megabytes is read into a buffer of a mapping of its own
// (with huge pages): every pel still comes from its own place, the last
// row included, and one cut short still ends the read at the file's end.
TEST_F(Reader, large_files_read_whole_and_cut_ones_end_at_their_end) {
  const int w = 2048, h = 1536;  // 9 MiB of 24-bit pels, 12 MiB decoded
  const std::string path = dir.file("large.bmp");
  const std::string file = test::bmp_bytes(w, h, test::pattern_colour);
  ASSERT_GT(file.size(), size_t{8} << 20);
  test::write_file(path, file);
  HBITMAP bm = read_path(path);
  ASSERT_NE(bm, 0u);
  EXPECT_EQ(width, ULONG(w));
  EXPECT_EQ(height, ULONG(h));
  const pm::Image& img = *pm::bitmap_pixels(bm);
  int wrong = 0;
  for (int y = 0; y < h; y += 7)
    for (int x = 0; x < w; x += 5) wrong += img.pel(x, y) != test::pattern_colour(x, y);
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(img.pel(w - 1, h - 1), test::pattern_colour(w - 1, h - 1));
  GpiDeleteBitmap(bm);

  test::write_file(path, file.substr(0, file.size() - 1));
  EXPECT_EQ(read_path(path), 0u);  // a pel short: the platform makes no picture
}

TEST_F(Reader, top_down_file_reports_its_rows_and_stands_upright) {
  HBITMAP bm = read(bmp_file(info_header(1, -2, 24), {}, Bytes{9, 9, 9, 0, 1, 1, 1, 0}));
  ASSERT_NE(bm, 0u);
  EXPECT_EQ(height, 2u);
  EXPECT_EQ(pm::bitmap_pixels(bm)->pel(0, 1), 0x090909u);  // stored first, shown on top
}

TEST_F(Reader, os2_1x_file_by_its_own_layout) {
  Bytes info{12, 0, 0, 0, 3, 0, 2, 0, 1, 0, 1, 0};
  const Bytes table{0x10, 0x20, 0x30, 0x40, 0x50, 0x60};  // two 3-byte entries
  HBITMAP bm = read(bmp_file(info, table, Bytes{0b10100000, 0, 0, 0, 0b01000000, 0, 0, 0}));
  ASSERT_NE(bm, 0u);
  EXPECT_EQ(width, 3u);
  EXPECT_EQ(height, 2u);
  EXPECT_EQ(palette(), (std::vector<ULONG>{0x302010, 0x605040}));
  EXPECT_EQ(pm::bitmap_pixels(bm)->pel(0, 0), 0x605040u);
}

TEST_F(Reader, bit_field_masks_come_before_the_colour_table) {
  // A 40-byte header with compression 3 in an 8-bit file: the platform
  // refuses it, but the palette is read after the 12 bytes of masks.
  Bytes info = info_header(1, 1, 8, 3);
  Bytes masks_and_table(12, 0xee);
  for (uint32_t i = 0; i < 256; ++i) append(masks_and_table, colour_table({grey(i)}));
  read(bmp_file(info, masks_and_table, Bytes(4, 0)));
  const std::vector<ULONG> pal = palette();
  ASSERT_EQ(pal.size(), 256u);
  EXPECT_EQ(pal[1], grey(1));
}

TEST_F(Reader, files_that_end_too_soon) {
  const Bytes full = eight_bit(4, 4, grey, [](int x, int) { return x; });
  const std::string path = dir.file("cut.bmp");
  // Cut before the fields the reader needs: refused, nothing touched.
  for (size_t n : {2, 3, 13, 17, 18, 29}) {
    write_file(path, Bytes(full.begin(), full.begin() + n));
    EXPECT_EQ(read_path(path), 0u) << n;
    EXPECT_EQ(width, 77u) << n;
    EXPECT_EQ(GpiQueryPalette(hps), earlier) << n;
  }
  // Cut inside the colour table: the entries that are there, zeros after.
  write_file(path, Bytes(full.begin(), full.begin() + 54 + 4 * 10 + 2));
  EXPECT_EQ(read_path(path), 0u);  // the pixel offset now lies past the end
  EXPECT_EQ(width, 4u);
  std::vector<ULONG> pal = palette();
  ASSERT_EQ(pal.size(), 256u);
  EXPECT_EQ(pal[9], grey(9));
  EXPECT_EQ(pal[10], 0u);
  EXPECT_EQ(pal[255], 0u);
  // Cut inside the pixel data: no bitmap, but no read beyond the file.
  for (size_t n : {full.size() - 1, full.size() - 16, size_t{54 + 1024}}) {
    write_file(path, Bytes(full.begin(), full.begin() + n));
    EXPECT_EQ(read_path(path), 0u) << n;
  }
  // Header length, pixel offset and table position far beyond the file.
  Bytes liar = full;
  put32(liar, 14, 0xfffffff0);
  EXPECT_EQ(read(liar), 0u);
  EXPECT_EQ(palette(), std::vector<ULONG>(256, 0));
  liar = full;
  put32(liar, 10, 0xffffffff);
  EXPECT_EQ(read(liar), 0u);
  EXPECT_EQ(width, 4u);
}

TEST_F(Reader, suite_files_come_out_at_their_reference_size) {
  const fs::path suite = fs::path(VORN_TEST_DATA) / "bmpsuite";
  for (const auto& e : fs::directory_iterator(suite / "good")) {
    SCOPED_TRACE(e.path().filename().string());
    width = height = 0;
    HBITMAP bm = read_path(e.path().string());
    ASSERT_NE(bm, 0u);
    pm::Surface ref;
    ASSERT_TRUE(pm::read_png((suite / "ref" / e.path().stem()).string() + ".png", ref));
    EXPECT_EQ(width, ULONG(ref.width()));
    EXPECT_EQ(height, ULONG(ref.height()));
    pm::Pels bottom_up;  // the bitmap's row order
    for (int32_t y = 0; y < ref.height(); ++y)
      bottom_up.insert(bottom_up.end(), ref.row(y), ref.row(y) + ref.width());
    EXPECT_EQ(pm::bitmap_pixels(bm)->pels, bottom_up);
    GpiDeleteBitmap(bm);
  }
  for (const auto& e : fs::directory_iterator(suite / "bad")) {
    SCOPED_TRACE(e.path().filename().string());
    HBITMAP bm = read_path(e.path().string());
    if (bm) {
      const pm::Image* img = pm::bitmap_pixels(bm);
      ASSERT_NE(img, nullptr);
      EXPECT_EQ(img->pels.size(), size_t(img->width) * size_t(img->height));
      GpiDeleteBitmap(bm);
    }
  }
}

TEST_F(Reader, pixel_offset_into_the_headers_or_table_is_refused) {
  // An 8-bit 2 x 1 file whose colour table is 256 entries (colours used 0)
  // or 16 (colours used 16); the pels lie right after the table.
  auto file_with = [](uint32_t used, uint32_t offset) {
    Bytes table;
    for (uint32_t i = 0; i < (used ? used : 256); ++i) append(table, colour_table({grey(i)}));
    Bytes f = bmp_file(info_header(2, 1, 8, 0, used), table, Bytes{7, 9, 0, 0});
    if (offset != UINT32_MAX) put32(f, 10, offset);
    return f;
  };
  struct Case {
    const char* what;
    uint32_t used, offset;
    bool made;
  };
  const Case cases[] = {
      {"offset 0", 0, 0, false},
      {"into the file header", 0, 10, false},
      {"at the information header", 0, 14, false},
      {"into the information header", 0, 40, false},
      {"at the colour table", 0, 54, false},
      {"at the table's last entry", 0, 54 + 255 * 4, false},
      {"right after the table", 0, UINT32_MAX, true},
      {"into a 16-entry table", 16, 54 + 15 * 4, false},
      {"right after a 16-entry table", 16, UINT32_MAX, true},
  };
  for (const auto& c : cases) {
    width = height = 0;
    HBITMAP bm = read(file_with(c.used, c.offset));
    EXPECT_EQ(bm != 0, c.made) << c.what;
    // Refused like a file the platform cannot make: the sizes and the
    // palette are the file's all the same.
    EXPECT_EQ(width, 2u) << c.what;
    EXPECT_EQ(palette().size(), 256u) << c.what;
    if (bm) {
      EXPECT_EQ(pm::bitmap_pixels(bm)->pel(0, 0), grey(7)) << c.what;
      GpiDeleteBitmap(bm);
    }
  }
  // Beyond 8 bits per pel only the header counts: a 24-bit file may start
  // its pels right after it.
  Bytes rgb = bmp_file(info_header(1, 1, 24, 0, 256), {}, Bytes{1, 2, 3, 0});
  EXPECT_NE(read(rgb), 0u);
  put32(rgb, 10, 53);
  EXPECT_EQ(read(rgb), 0u);
}

TEST_F(Reader, pictures_over_the_pel_limit_are_refused_however_small_the_file) {
  struct Case {
    const char* what;
    int32_t w, h;
    bool made;
  };
  const Case cases[] = {
      {"1 x 67 million", 1, 1 << 26, false},
      {"8192 x 4097", 8192, 4097, false},
      {"65536 x 65536", 65536, 65536, false},
      {"1 x 2^25, at the limit", 1, 1 << 25, true},
  };
  for (const auto& c : cases) {
    // RLE8 data that end the picture at once: a file of 60 bytes.
    const Bytes file =
        bmp_file(info_header(c.w, c.h, 8, 1, 1), colour_table({0x123456}), Bytes{0, 1});
    HBITMAP bm = read(file);
    EXPECT_EQ(bm != 0, c.made) << c.what;
    EXPECT_EQ(height, ULONG(c.h)) << c.what;
    if (bm) {
      EXPECT_EQ(pm::bitmap_pixels(bm)->pel(0, c.h - 1), 0x123456u) << c.what;
      GpiDeleteBitmap(bm);
    }
  }
}

TEST_F(Reader, huffman_file_with_the_40_byte_header_has_its_palette_after_the_header) {
  const test::Fax_picture p = {"0011", "1100"};
  Bytes file = test::huffman_bmp(4, 2, test::encode_fax(p), 40);
  HBITMAP bm = read(file);
  ASSERT_NE(bm, 0u);
  EXPECT_EQ(palette(), (std::vector<ULONG>{0xffffff, 0}));
  const pm::Image& img = *pm::bitmap_pixels(bm);
  EXPECT_EQ(img.pels, (pm::Pels{0xffffff, 0xffffff, 0, 0, 0, 0, 0xffffff, 0xffffff}));
  GpiDeleteBitmap(bm);
}

// An OS/2 1.x header cannot say that its colour table is short, and files
// with fewer than 2^n entries exist: the pel offset tells where such a table
// ends. The suite's file decodes to its picture; entries that would lie
// among the pels are black in the picture and the palette alike.
TEST_F(Reader, short_table_of_a_form_without_colours_used_ends_where_the_pels_begin) {
  const fs::path suite = fs::path(VORN_TEST_DATA) / "bmpsuite";
  HBITMAP bm = read_path((suite / "q" / "pal8os2sp.bmp").string());
  ASSERT_NE(bm, 0u);
  pm::Surface ref;
  ASSERT_TRUE(pm::read_png((suite / "ref" / "pal8os2.png").string(), ref));
  ASSERT_EQ(width, ULONG(ref.width()));
  ASSERT_EQ(height, ULONG(ref.height()));
  pm::Pels bottom_up;
  for (int32_t y = 0; y < ref.height(); ++y)
    bottom_up.insert(bottom_up.end(), ref.row(y), ref.row(y) + ref.width());
  EXPECT_EQ(pm::bitmap_pixels(bm)->pels, bottom_up);
  const std::vector<ULONG> pal = palette();
  ASSERT_EQ(pal.size(), 256u);
  EXPECT_EQ(pal[251], 0xffffffu);
  EXPECT_EQ(pal[252], 0u);  // the first pels' bytes are not colours
  GpiDeleteBitmap(bm);

  // A 4-bit 2 x 1 picture of pels 4 and 9 with `entries` of its 16 table
  // entries (colour 0x111111 * (i + 1)), in the OS/2 1.x form or the 16-byte
  // OS/2 2.x one; the offset moved where asked.
  auto file_with = [](bool os2_1x, int entries, int64_t offset) {
    Bytes info =
        os2_1x ? Bytes{12, 0, 0, 0, 2, 0, 1, 0, 1, 0, 4, 0} : info_header(2, 1, 4, 0, 0, 16);
    Bytes table;
    for (int i = 0; i < entries; ++i) {
      const uint8_t v = static_cast<uint8_t>(0x11 * (i + 1));
      append(table, os2_1x ? Bytes{v, v, v} : Bytes{v, v, v, 0});
    }
    Bytes f = bmp_file(info, table, Bytes{0x49, 0xee, 0xee, 0xee});
    if (offset >= 0) put32(f, 10, static_cast<uint32_t>(offset));
    return f;
  };
  struct Case {
    const char* what;
    bool os2_1x;
    int entries;
    int64_t offset;  // -1: right after the table
    bool made;
    uint32_t first, second;  // the colours of pels 4 and 9 when made
  };
  const Case cases[] = {
      {"1.x, the full table", true, 16, -1, true, 0x555555, 0xaaaaaa},
      {"1.x, five entries", true, 5, -1, true, 0x555555, 0},
      {"1.x, one entry", true, 1, -1, true, 0, 0},
      {"1.x, pels at the header's end", true, 0, -1, false, 0, 0},
      {"1.x, pels inside the header", true, 5, 20, false, 0, 0},
      {"1.x, offset 0", true, 5, 0, false, 0, 0},
      {"2.x 16-byte header, five entries", false, 5, -1, true, 0x555555, 0},
      {"2.x 16-byte header, pels at the header's end", false, 0, -1, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    width = 0;
    bm = read(file_with(c.os2_1x, c.entries, c.offset));
    EXPECT_EQ(bm != 0, c.made);
    EXPECT_EQ(width, 2u);
    if (!bm) continue;
    EXPECT_EQ(pm::bitmap_pixels(bm)->pel(0, 0), c.first);
    EXPECT_EQ(pm::bitmap_pixels(bm)->pel(1, 0), c.second);
    EXPECT_EQ(palette().at(4), c.first);
    EXPECT_EQ(palette().at(9), c.second);
    GpiDeleteBitmap(bm);
  }
}
