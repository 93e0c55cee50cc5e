// Decoding of device-independent bitmaps (the pixel formats of bitmap files
// and of GpiCreateBitmap's initial data) into 32-bit device pels. Pure code:
// no handles, no files, so it can be fed any bytes at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/pel_memory.h"

namespace pm {

// A decoded picture: 0x00RRGGBB pels, rows bottom first like Surface.
struct Image {
  int32_t width = 0;
  int32_t height = 0;
  Pels pels;

  uint32_t pel(int32_t x, int32_t y) const {
    return pels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  }
};

// A hostile header must not make the decoder allocate without bound: a
// run-length file of a few bytes can claim any size. Pictures of more than
// 2^25 pels (8192 x 4096, beyond any screen a dial is shown on) are
// refused, so a decoded picture takes at most 128 MiB.
constexpr uint64_t kMaxPels = uint64_t{1} << 25;
constexpr uint64_t kMaxDecodedBytes = kMaxPels * 4;

// Decodes the bitmap whose information header (with its colour table after
// it) starts at `info`, `info_size` bytes being readable from there, and whose
// pixel data start at `bits`, `bits_size` bytes being readable from there.
// Understood: the 12-byte OS/2 1.x header, the OS/2 2.x headers of 16 to 64
// bytes (other than 40, 52 and 56), and the Windows headers of 40, 52, 56,
// 108 and 124 bytes; 1, 2, 4, 8, 16, 24 and 32 bits per pel; uncompressed,
// RLE8, RLE4, RLE24, Huffman 1D (dib_huffman.h) and bit fields. Nothing is
// read outside the two ranges. False, with `out` unspecified, for anything it
// cannot decode; run-length and Huffman data that end early leave the pels
// not reached at colour 0.
bool decode_dib(const uint8_t* info, size_t info_size, const uint8_t* bits, size_t bits_size,
                Image& out);

// The byte counts that the header at `info` claims for itself with its
// colour table, and for its pixel data; for callers that were told no real
// counts and so must trust the header. False when the header is not one
// decode_dib understands.
bool dib_claimed_sizes(const uint8_t* info, size_t& info_size, size_t& bits_size);

}  // namespace pm
