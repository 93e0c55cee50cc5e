// An encoder for PM's Huffman 1D bitmap coding, for tests and their seed
// files: pictures of one bit per pel become rows of modified Huffman codes,
// with or without end-of-line codes, and whole bitmap files around them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test {

// A picture of one bit per pel, rows bottom first, each row a string of
// '0' (white) and '1' (black) of the same length.
using Fax_picture = std::vector<std::string>;

struct Fax_options {
  bool end_of_line_first = true;  // one before the first row
  bool end_of_line_after = true;  // one after every row
  bool byte_aligned = false;      // fill bits so that every end-of-line code ends a byte
  int end_codes = 0;              // end-of-line codes after the last row (6 end a fax page)
};

// Bits written one code at a time, highest bit of each byte first.
class Fax_writer {
 public:
  void bits(uint32_t value, unsigned count);
  void bits(const std::string& ones_and_zeros);
  // A run as make-up codes (2560 as often as needed, then one more) and a
  // terminating code.
  void run(bool black, unsigned length);
  void end_of_line(bool byte_aligned = false);
  // The bytes so far, the last one filled out with 0 bits.
  std::vector<uint8_t> bytes() const;

 private:
  std::vector<uint8_t> out_;
  unsigned used_ = 0;  // bits used in the last byte, 0 when it is full or absent
};

std::vector<uint8_t> encode_fax(const Fax_picture& picture, const Fax_options& options = {});

// A whole file: 14-byte file header, an OS/2 2.x information header of
// `header_size` bytes (20 to 64) with compression 3 and one bit per pel,
// two colour entries (white, then black) and the data.
std::vector<uint8_t> huffman_bmp(int32_t width, int32_t height, const std::vector<uint8_t>& data,
                                 uint32_t header_size = 64);

}  // namespace test
