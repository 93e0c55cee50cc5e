// The bytes of a plain bitmap file for tests: 14-byte file header, 40-byte
// information header, 24 bits per pel, bottom-up rows padded to 4 bytes,
// every pel `rgb`.
#pragma once

#include <cstdint>
#include <string>

namespace test {

std::string solid_bmp_bytes(int width, int height, uint32_t rgb);

}  // namespace test
