// PM's Huffman 1D bitmap coding (one bit per pel): each row is the
// one-dimensional modified Huffman code of Group 3 fax, a run of white and
// then runs of black and white by turns, each run a chain of make-up codes
// ending in one terminating code. Part of dib_decode.cpp's work, in a file
// of its own because of its code tables.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gpi/dib_decode.h"

namespace pm {

// One code of the modified Huffman tables: `length` bits, the first of
// them the highest of `bits`, standing for a run of `run` pels.
struct Fax_code {
  uint16_t run;
  uint8_t length;
  uint16_t bits;
};

// The code for a terminating run (0 to 63) or a make-up run (a multiple of
// 64 up to 2560) of white (`black` false) or black pels; length 0 for any
// other run.
Fax_code fax_code(bool black, unsigned run);

// The end-of-line code: eleven 0 bits and a 1. Any number of 0 bits (fill)
// may come before it.
constexpr Fax_code kFaxEndOfLine{0, 12, 1};

// Decodes `bits_size` bytes of Huffman 1D data, bits taken from the highest
// of each byte first, into `img` (already `width` x `height`, every pel
// `white`): rows bottom first, white runs in `white`, black runs in `black`.
// End-of-line codes may come before any row and after it. A row that holds
// a code of neither table, or whose runs add up past the width, is kept as
// far as it goes and decoding goes on after the next end-of-line code, as a
// fax receiver does; a row that an end-of-line code ends early keeps white
// for the rest; data that end leave the rows not reached white.
void decode_huffman_1d(const uint8_t* bits, size_t bits_size, uint32_t white, uint32_t black,
                       Image& img);

}  // namespace pm
