// Huffman 1D bitmaps: the kept fixture files and the suite's attempt at
// such a file decode pel for pel, the code tables are sound, and data that
// break the rules are cut off or resumed as documented, within the picture.
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "core/png.h"
#include "dib_fixture.h"
#include "fax_encoder.h"
#include "gpi/dib_decode.h"
#include "gpi/dib_huffman.h"
#include "huffman_fixtures.h"

using namespace bitmap_test;
namespace fs = std::filesystem;

namespace {

const fs::path kData = fs::path(VORN_TEST_DATA);
constexpr uint32_t kWhite = 0xffffff, kBlack = 0;

// The bytes after the 14-byte file header go in twice: once from the info header onward, once from
// the pel data onward, each with the length left to the end of the file. An offset at or past the
// end is refused here, so the pel data passed on hold at least one byte.
bool decode_file(const Bytes& f, pm::Image& img) {
  if (f.size() < 14) return false;
  // The offset is little-endian. The top byte is widened before the shift because, as an int, a
  // value of 0x80 or more would run into the sign bit.
  const size_t off = f[10] | (f[11] << 8) | (f[12] << 16) | (size_t{f[13]} << 24);
  if (off >= f.size()) return false;
  return pm::decode_dib(f.data() + 14, f.size() - 14, f.data() + off, f.size() - off, img);
}

// The rows of `img` as '0' (white) and '1' (black), bottom first; '?' for
// any other colour.
test::Fax_picture rows_of(const pm::Image& img) {
  test::Fax_picture out;
  for (int32_t y = 0; y < img.height; ++y) {
    std::string row;
    for (int32_t x = 0; x < img.width; ++x)
      row += img.pel(x, y) == kWhite ? '0' : img.pel(x, y) == kBlack ? '1' : '?';
    out.push_back(row);
  }
  return out;
}

test::Fax_picture decode_data(int32_t w, int32_t h, const std::vector<uint8_t>& data) {
  pm::Image img;
  // A refused file becomes a one-row picture that no real decode can give, so a comparison with
  // the wanted rows fails and shows the reason.
  if (!decode_file(test::huffman_bmp(w, h, data), img)) return {"refused"};
  return rows_of(img);
}

}  // namespace

TEST(Huffman_fixtures, kept_files_decode_pel_for_pel_and_are_the_encoders_output) {
  // VORN_WRITE_FIXTURES=1 writes the files again after a change to the encoder.
  const bool rewrite = std::getenv("VORN_WRITE_FIXTURES") != nullptr;
  for (const auto& f : test::huffman_fixtures()) {
    SCOPED_TRACE(f.name);
    const std::string path = (kData / "huffman" / f.name).string();
    // Writing comes before reading, so a rewriting run compares the files it has just written.
    if (rewrite) write_file(path, f.file);
    const Bytes kept = read_file(path);
    EXPECT_EQ(kept, f.file) << "the kept file differs from the encoder's output";
    pm::Image img;
    ASSERT_TRUE(decode_file(kept, img));
    EXPECT_EQ(rows_of(img), f.shown);
    // A fixture may leave its source picture empty; then only the rows it should show are checked.
    if (!f.picture.empty()) {
      EXPECT_EQ(f.picture, f.shown);
    }
  }
}

TEST(Huffman_suite, the_questionable_file_is_the_suites_one_bit_picture) {
  pm::Image img;
  ASSERT_TRUE(decode_file(read_file((kData / "bmpsuite" / "q" / "pal1huffmsb.bmp").string()), img));
  pm::Surface ref;
  ASSERT_TRUE(pm::read_png((kData / "bmpsuite" / "ref" / "pal1.png").string(), ref));
  // Both sizes are asserted first, because the loops below take their bounds from one image and
  // read the other at the same places.
  ASSERT_EQ(img.width, ref.width());
  ASSERT_EQ(img.height, ref.height());
  // Counting the differing pels gives one failure with a total instead of one for each pel.
  int wrong = 0;
  for (int32_t y = 0; y < img.height; ++y)
    for (int32_t x = 0; x < img.width; ++x) wrong += img.pel(x, y) != ref.pel(x, y);
  EXPECT_EQ(wrong, 0);
}

// Each code is compared with the leading bits of every other code at least as long. With lengths 4
// and 7, the longer one is shifted right by 3 and its first 4 bits must differ from the shorter.
// Equal lengths shift by 0, so duplicates are caught too.
TEST(Huffman_codes, each_colour_is_a_prefix_code_with_room_for_the_end_of_line) {
  for (bool black : {false, true}) {
    SCOPED_TRACE(black ? "black" : "white");
    std::map<unsigned, pm::Fax_code> codes;
    for (unsigned run = 0; run < 64; ++run) codes[run] = pm::fax_code(black, run);
    for (unsigned run = 64; run <= 2560; run += 64) codes[run] = pm::fax_code(black, run);
    // The key is one that no run length uses, so the end-of-line code joins the comparison without
    // replacing a run's code.
    codes[99999] = pm::kFaxEndOfLine;
    for (const auto& [run, c] : codes) {
      // A length of 0 is how fax_code reports a run it does not hold, so a gap in the table stops
      // the test here.
      ASSERT_GT(c.length, 0) << run;
      ASSERT_LE(c.length, 13) << run;
      for (const auto& [other_run, o] : codes) {
        // A shorter code is skipped because the shift count would be negative; that pair is
        // compared when the two change places.
        if (other_run == run || o.length < c.length) continue;
        EXPECT_NE(o.bits >> (o.length - c.length), c.bits)
            << run << " is a prefix of " << other_run;
      }
    }
  }
  // Runs the tables do not hold.
  EXPECT_EQ(pm::fax_code(false, 65).length, 0);
  // 2624 is one step of 64 past the longest run, 2560.
  EXPECT_EQ(pm::fax_code(true, 2624).length, 0);
}

TEST(Huffman_rows, encodings_of_one_picture_decode_alike) {
  // At 70 pels a one-colour row needs a make-up code for 64 and a terminating code for 6. The rows
  // that begin with black need a white run of 0 in front, since a row starts with white.
  const test::Fax_picture p = {std::string(70, '0'), std::string(70, '1'),
                               std::string(5, '1') + std::string(65, '0'),
                               std::string(69, '0') + "1"};
  // clang-format off
  const test::Fax_options options[] = {
      {true, true, false, 0},  {false, false, false, 0}, {true, false, false, 0},
      {false, true, true, 0},  {true, true, true, 6},
  };
  // clang-format on
  for (const auto& o : options) {
    SCOPED_TRACE(testing::Message()
                 << o.end_of_line_first << o.end_of_line_after << o.byte_aligned << o.end_codes);
    EXPECT_EQ(decode_data(70, 4, test::encode_fax(p, o)), p);
  }
}

TEST(Huffman_rows, data_that_break_the_rules) {
  struct Case {
    const char* what;
    int32_t width, height;
    std::vector<uint8_t> data;
    test::Fax_picture want;
  };
  std::vector<Case> cases;
  // Each case gets a writer of its own, so no leftover bits pass from one case to the next. The
  // first row written is the first one in the wanted picture.
  auto add = [&](const char* what, int32_t w, int32_t h, auto write, test::Fax_picture want) {
    test::Fax_writer fw;
    write(fw);
    cases.push_back({what, w, h, fw.bytes(), std::move(want)});
  };
  add("an end-of-line code ends a row early", 6, 2,
      [](test::Fax_writer& w) {
        // The first row holds 1 + 2 = 3 of its 6 pels when the code comes; the other 3 stay white
        // and the next row begins afresh.
        w.run(false, 1), w.run(true, 2), w.end_of_line(), w.run(false, 0), w.run(true, 6);
      },
      {"011000", "111111"});
  // Runs completed before the end are kept; the rest of that row and the row never reached are
  // white.
  add("data end in the middle of a row", 6, 2,
      [](test::Fax_writer& w) { w.run(false, 2), w.run(true, 1); }, {"001000", "000000"});
  add("data end inside a code", 6, 1, [](test::Fax_writer& w) { w.run(false, 2), w.bits("00"); },
      {"000000"});
  // The 64 black pels are drawn even though nothing completes the run: 2 white, 64 black and 34
  // left white make up the 100.
  add("a make-up code with no terminating code", 100, 1,
      [](test::Fax_writer& w) { w.run(false, 2), w.bits(pm::fax_code(true, 64).bits, 10); },
      {std::string(2, '0') + std::string(64, '1') + std::string(34, '0')});
  add("make-up codes running past the width end the row", 3000, 2,
      [](test::Fax_writer& w) {
        // Two of these codes already give 5120 pels for a row of 3000, so the run must be cut at
        // the width.
        const pm::Fax_code c = pm::fax_code(false, 2560);
        for (int i = 0; i < 5; ++i) w.bits(c.bits, c.length);
      },
      {std::string(3000, '0'), std::string(3000, '0')});
  add("a broken row with no end-of-line after it ends the picture", 4, 2,
      [](test::Fax_writer& w) {
        // The bad bits come after one white pel. With no end-of-line code to resume at, the valid
        // black run behind them must not be drawn.
        w.run(false, 1), w.bits("000000001"), w.run(true, 3), w.run(false, 4);
      },
      {"0000", "0000"});
  add("a kilobyte of fill before an end-of-line code", 4, 2,
      [](test::Fax_writer& w) {
        w.run(false, 0), w.run(true, 4);
        // 8000 zero bits are 1000 bytes, and the row before them is already full.
        for (int i = 0; i < 8000; ++i) w.bits(0, 1);
        w.end_of_line();
        w.run(false, 2), w.run(true, 2);
      },
      {"1111", "0011"});
  add("end-of-line codes alone are not rows", 2, 2,
      [](test::Fax_writer& w) {
        // If these codes counted as rows, the two rows of the picture would be used up as white
        // before the first run was read.
        for (int i = 0; i < 4; ++i) w.end_of_line();
        w.run(false, 1), w.run(true, 1), w.end_of_line(), w.end_of_line(), w.run(false, 2);
      },
      {"01", "00"});
  add("nothing but fill", 3, 1, [](test::Fax_writer& w) { w.bits(0, 8); }, {"000"});
  for (const auto& c : cases) EXPECT_EQ(decode_data(c.width, c.height, c.data), c.want) << c.what;
}

TEST(Huffman_headers, which_files_are_huffman) {
  const test::Fax_picture p = {"0110"};
  const auto data = test::encode_fax(p);
  pm::Image img;
  // The OS/2 2.x forms, the 40-byte one included, with one bit per pel.
  for (uint32_t size : {20u, 40u, 64u}) {
    Bytes f = test::huffman_bmp(4, 1, data, size);
    ASSERT_TRUE(decode_file(f, img)) << size;
    EXPECT_EQ(rows_of(img), p) << size;
  }
  // Rows stored top first, and other pel sizes, are not Huffman files.
  Bytes top_down = test::huffman_bmp(4, -1, data);
  EXPECT_FALSE(decode_file(top_down, img));
  Bytes four_bits = test::huffman_bmp(4, 1, data);
  // Offset 28 is the bits-per-pel field: 14 bytes of file header, then 14 bytes into the info
  // header.
  put16(four_bits, 28, 4);
  EXPECT_FALSE(decode_file(four_bits, img));
  // In the 40-byte header the same compression number also stands for bit fields, so the pel size
  // decides which is meant.
  Bytes eight_bits_40 = test::huffman_bmp(4, 1, data, 40);
  put16(eight_bits_40, 28, 8);
  EXPECT_FALSE(decode_file(eight_bits_40, img));  // bit fields of 8 bits
}
