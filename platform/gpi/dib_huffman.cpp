// Huffman 1D decoding. The code tables are those of the one-dimensional
// coding of Group 3 fax, written here as the bit strings they are published
// as; at first use they become one lookup table per colour, indexed by the
// next 13 bits (the longest code), so that each code costs one look-up.
// Every read is bounded by the data's length, every step consumes at least
// one bit, and no run is placed beyond its row.
#include "gpi/dib_huffman.h"

#include <algorithm>
#include <array>
#include <vector>

namespace pm {

namespace {

struct Listed {
  uint16_t run;
  const char* bits;
};

// Terminating codes, runs 0 to 63.
// clang-format off
const Listed kWhiteTerminating[64] = {
    {0, "00110101"},  {1, "000111"},    {2, "0111"},      {3, "1000"},      {4, "1011"},
    {5, "1100"},      {6, "1110"},      {7, "1111"},      {8, "10011"},     {9, "10100"},
    {10, "00111"},    {11, "01000"},    {12, "001000"},   {13, "000011"},   {14, "110100"},
    {15, "110101"},   {16, "101010"},   {17, "101011"},   {18, "0100111"},  {19, "0001100"},
    {20, "0001000"},  {21, "0010111"},  {22, "0000011"},  {23, "0000100"},  {24, "0101000"},
    {25, "0101011"},  {26, "0010011"},  {27, "0100100"},  {28, "0011000"},  {29, "00000010"},
    {30, "00000011"}, {31, "00011010"}, {32, "00011011"}, {33, "00010010"}, {34, "00010011"},
    {35, "00010100"}, {36, "00010101"}, {37, "00010110"}, {38, "00010111"}, {39, "00101000"},
    {40, "00101001"}, {41, "00101010"}, {42, "00101011"}, {43, "00101100"}, {44, "00101101"},
    {45, "00000100"}, {46, "00000101"}, {47, "00001010"}, {48, "00001011"}, {49, "01010010"},
    {50, "01010011"}, {51, "01010100"}, {52, "01010101"}, {53, "00100100"}, {54, "00100101"},
    {55, "01011000"}, {56, "01011001"}, {57, "01011010"}, {58, "01011011"}, {59, "01001010"},
    {60, "01001011"}, {61, "00110010"}, {62, "00110011"}, {63, "00110100"},
};
// clang-format on

// clang-format off
const Listed kBlackTerminating[64] = {
    {0, "0000110111"},    {1, "010"},           {2, "11"},            {3, "10"},
    {4, "011"},           {5, "0011"},          {6, "0010"},          {7, "00011"},
    {8, "000101"},        {9, "000100"},        {10, "0000100"},      {11, "0000101"},
    {12, "0000111"},      {13, "00000100"},     {14, "00000111"},     {15, "000011000"},
    {16, "0000010111"},   {17, "0000011000"},   {18, "0000001000"},   {19, "00001100111"},
    {20, "00001101000"},  {21, "00001101100"},  {22, "00000110111"},  {23, "00000101000"},
    {24, "00000010111"},  {25, "00000011000"},  {26, "000011001010"}, {27, "000011001011"},
    {28, "000011001100"}, {29, "000011001101"}, {30, "000001101000"}, {31, "000001101001"},
    {32, "000001101010"}, {33, "000001101011"}, {34, "000011010010"}, {35, "000011010011"},
    {36, "000011010100"}, {37, "000011010101"}, {38, "000011010110"}, {39, "000011010111"},
    {40, "000001101100"}, {41, "000001101101"}, {42, "000011011010"}, {43, "000011011011"},
    {44, "000001010100"}, {45, "000001010101"}, {46, "000001010110"}, {47, "000001010111"},
    {48, "000001100100"}, {49, "000001100101"}, {50, "000001010010"}, {51, "000001010011"},
    {52, "000000100100"}, {53, "000000110111"}, {54, "000000111000"}, {55, "000000100111"},
    {56, "000000101000"}, {57, "000001011000"}, {58, "000001011001"}, {59, "000000101011"},
    {60, "000000101100"}, {61, "000001011010"}, {62, "000001100110"}, {63, "000001100111"},
};
// clang-format on

// Make-up codes, runs 64 to 1728 in steps of 64.
// clang-format off
const Listed kWhiteMakeUp[27] = {
    {64, "11011"},       {128, "10010"},      {192, "010111"},     {256, "0110111"},
    {320, "00110110"},   {384, "00110111"},   {448, "01100100"},   {512, "01100101"},
    {576, "01101000"},   {640, "01100111"},   {704, "011001100"},  {768, "011001101"},
    {832, "011010010"},  {896, "011010011"},  {960, "011010100"},  {1024, "011010101"},
    {1088, "011010110"}, {1152, "011010111"}, {1216, "011011000"}, {1280, "011011001"},
    {1344, "011011010"}, {1408, "011011011"}, {1472, "010011000"}, {1536, "010011001"},
    {1600, "010011010"}, {1664, "011000"},    {1728, "010011011"},
};
// clang-format on

// clang-format off
const Listed kBlackMakeUp[27] = {
    {64, "0000001111"},      {128, "000011001000"},   {192, "000011001001"},
    {256, "000001011011"},   {320, "000000110011"},   {384, "000000110100"},
    {448, "000000110101"},   {512, "0000001101100"},  {576, "0000001101101"},
    {640, "0000001001010"},  {704, "0000001001011"},  {768, "0000001001100"},
    {832, "0000001001101"},  {896, "0000001110010"},  {960, "0000001110011"},
    {1024, "0000001110100"}, {1088, "0000001110101"}, {1152, "0000001110110"},
    {1216, "0000001110111"}, {1280, "0000001010010"}, {1344, "0000001010011"},
    {1408, "0000001010100"}, {1472, "0000001010101"}, {1536, "0000001011010"},
    {1600, "0000001011011"}, {1664, "0000001100100"}, {1728, "0000001100101"},
};
// clang-format on

// Make-up codes for runs of 1792 to 2560, the same for both colours.
// clang-format off
const Listed kSharedMakeUp[13] = {
    {1792, "00000001000"},  {1856, "00000001100"},  {1920, "00000001101"},
    {1984, "000000010010"}, {2048, "000000010011"}, {2112, "000000010100"},
    {2176, "000000010101"}, {2240, "000000010110"}, {2304, "000000010111"},
    {2368, "000000011100"}, {2432, "000000011101"}, {2496, "000000011110"},
    {2560, "000000011111"},
};
// clang-format on

constexpr unsigned kPeekBits = 13;

Fax_code parse(const Listed& l) {
  Fax_code c{l.run, 0, 0};
  for (const char* p = l.bits; *p; ++p) {
    c.bits = static_cast<uint16_t>((c.bits << 1) | (*p == '1'));
    ++c.length;
  }
  return c;
}

// What the next 13 bits start with: a code of `length` bits for `run` pels,
// which ends the run when `terminating`; length 0 when they start with no
// code.
struct Entry {
  uint16_t run = 0;
  uint8_t length = 0;
  bool terminating = false;
};

using Lookup = std::vector<Entry>;

void enter(Lookup& t, const Listed& l, bool terminating) {
  const Fax_code c = parse(l);
  const unsigned spare = kPeekBits - c.length;
  const size_t first = size_t{c.bits} << spare, count = size_t{1} << spare;
  for (size_t i = first; i < first + count; ++i) t[i] = {c.run, c.length, terminating};
}

Lookup make_lookup(const Listed (&terminating)[64], const Listed (&make_up)[27]) {
  Lookup t(size_t{1} << kPeekBits);
  for (const Listed& l : terminating) enter(t, l, true);
  for (const Listed& l : make_up) enter(t, l, false);
  for (const Listed& l : kSharedMakeUp) enter(t, l, false);
  return t;
}

const Lookup& lookup(bool black) {
  static const Lookup white_table = make_lookup(kWhiteTerminating, kWhiteMakeUp);
  static const Lookup black_table = make_lookup(kBlackTerminating, kBlackMakeUp);
  return black ? black_table : white_table;
}

// The data as a string of bits, highest bit of each byte first; bits past
// the end read as 0 but are never consumed.
class Bit_reader {
 public:
  Bit_reader(const uint8_t* data, size_t size) : data_(data), bits_(uint64_t{size} * 8) {}

  uint64_t left() const { return bits_ - pos_; }
  bool bit(uint64_t at) const { return (data_[at >> 3] >> (7 - (at & 7))) & 1; }

  // The next n bits (n up to 17): the three bytes from the one holding the
  // position, shifted into place.
  uint32_t peek(unsigned n) const {
    const uint64_t at = pos_ >> 3, bytes = bits_ >> 3;
    uint32_t v = 0;
    for (uint64_t i = at; i < at + 3; ++i) v = (v << 8) | (i < bytes ? data_[i] : 0u);
    return ((v << (pos_ & 7)) & 0xffffff) >> (24 - n);
  }
  void skip(unsigned n) { pos_ += n; }

  // At eleven 0 bits: consumes them, any further 0 bits and the 1 of an
  // end-of-line code. False when the data end first.
  bool take_end_of_line() {
    while (pos_ < bits_ && !bit(pos_)) {
      // Whole zero bytes of fill at once.
      if ((pos_ & 7) == 0 && data_[pos_ >> 3] == 0) pos_ += 8;
      else ++pos_;
    }
    if (pos_ >= bits_) return false;
    ++pos_;
    return true;
  }

  // Skips to just after the next end-of-line code. False when there is none.
  bool find_end_of_line() {
    unsigned zeros = 0;
    while (pos_ < bits_) {
      if (bit(pos_++)) {
        if (zeros >= 11) return true;
        zeros = 0;
      } else {
        ++zeros;
      }
    }
    return false;
  }

 private:
  const uint8_t* data_;
  uint64_t bits_;
  uint64_t pos_ = 0;
};

enum class Row_end { full, early, broken, data_end };

// One row into `row` (pels not reached keep what they hold).
Row_end decode_row(Bit_reader& in, uint32_t* row, uint64_t width, uint32_t white, uint32_t black) {
  uint64_t x = 0, run = 0;
  bool is_black = false;
  for (;;) {
    if (in.left() == 0) return Row_end::data_end;
    if (in.peek(11) == 0) {
      // An end-of-line code: before the row's first code it only leads the
      // row in; after it, the row is shorter than the picture.
      if (!in.take_end_of_line()) return Row_end::data_end;
      if (x == 0 && run == 0 && !is_black) continue;
      return Row_end::early;
    }
    const Entry e = lookup(is_black)[in.peek(kPeekBits)];
    if (e.length == 0) return Row_end::broken;
    if (e.length > in.left()) return Row_end::data_end;
    in.skip(e.length);
    run += e.run;
    const uint64_t end = std::min(x + run, width);
    std::fill(row + x, row + end, is_black ? black : white);
    if (x + run > width) return Row_end::broken;
    if (!e.terminating) continue;
    x += run;
    run = 0;
    is_black = !is_black;
    if (x == width) return Row_end::full;
  }
}

}  // namespace

Fax_code fax_code(bool black, unsigned run) {
  // Through pointers: GCC's bounds sanitizer misreads an index into a
  // choice of two arrays.
  const Listed* terminating = black ? kBlackTerminating : kWhiteTerminating;
  const Listed* make_up = black ? kBlackMakeUp : kWhiteMakeUp;
  if (run < 64) return parse(terminating[run]);
  if (run % 64 != 0 || run > 2560) return {};
  if (run <= 1728) return parse(make_up[run / 64 - 1]);
  return parse(kSharedMakeUp[run / 64 - 28]);
}

void decode_huffman_1d(const uint8_t* bits, size_t bits_size, uint32_t white, uint32_t black,
                       Image& img) {
  if (!bits) return;
  Bit_reader in(bits, bits_size);
  const auto width = static_cast<uint64_t>(img.width);
  for (int32_t y = 0; y < img.height; ++y) {
    uint32_t* row = img.pels.data() + static_cast<size_t>(y) * static_cast<size_t>(img.width);
    switch (decode_row(in, row, width, white, black)) {
      case Row_end::full:
      case Row_end::early: break;
      case Row_end::broken:
        if (!in.find_end_of_line()) return;
        break;
      case Row_end::data_end: return;
    }
  }
}

}  // namespace pm
