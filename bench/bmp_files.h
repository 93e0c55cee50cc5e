// Bitmap files for the load benchmark, written into a temporary folder: one
// picture (a dial-like pattern of rings and bands, with a noisy corner) as a
// 24-bit file, an 8-bit paletted one, an RLE8 one and two 32-bit ones (B-G-R-x
// with no compression, and B-G-R-A in bit fields of a 108-byte header with an
// alpha that varies), so that each format holds the same pels and the
// run-length file compresses as a real picture with flat areas and detail
// does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

enum class Bmp_kind { rgb24, pal8, rle8, rgb32, rgba32 };
constexpr int kBmp_kinds = 5;
const char* kind_name(Bmp_kind k);

// The encoded file for a side x side picture.
std::vector<uint8_t> make_bmp(Bmp_kind kind, int side);

// A temporary folder holding one file per kind, removed with the object.
class Bmp_files {
 public:
  explicit Bmp_files(int side);
  ~Bmp_files();
  Bmp_files(const Bmp_files&) = delete;
  Bmp_files& operator=(const Bmp_files&) = delete;

  int side() const { return side_; }
  const std::string& path(Bmp_kind k) const { return paths_[static_cast<int>(k)]; }
  const std::vector<uint8_t>& bytes(Bmp_kind k) const { return bytes_[static_cast<int>(k)]; }

 private:
  int side_;
  std::string dir_;
  std::string paths_[kBmp_kinds];
  std::vector<uint8_t> bytes_[kBmp_kinds];
};

}  // namespace bench
