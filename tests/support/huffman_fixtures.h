// The Huffman 1D files kept in tests/data/huffman/ (the fuzzer's seeds as
// well): each one's picture and how it was encoded, so that a test can
// decode the file and compare it pel for pel, and write it again when the
// encoder changes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fax_encoder.h"

namespace test {

struct Huffman_fixture {
  std::string name;           // file name in tests/data/huffman/
  Fax_picture picture;        // what the file holds, rows bottom first
  Fax_picture shown;          // what a decoder shows for it
  std::vector<uint8_t> file;  // the file's bytes as the encoder makes them now
};

std::vector<Huffman_fixture> huffman_fixtures();

}  // namespace test
