// Writes one of the load benchmark's pictures as a bitmap file, for dials of
// a chosen size (vs-peer gives the clock a dial as large as the window it
// compares with).
//
//   bench_write_bmp rgb24|pal8|rle8 SIDE OUT.bmp
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bmp_files.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: bench_write_bmp rgb24|pal8|rle8 SIDE OUT.bmp\n");
    return 1;
  }
  bench::Bmp_kind kind = bench::Bmp_kind::rgb24;
  if (std::strcmp(argv[1], "pal8") == 0) kind = bench::Bmp_kind::pal8;
  else if (std::strcmp(argv[1], "rle8") == 0) kind = bench::Bmp_kind::rle8;
  else if (std::strcmp(argv[1], "rgb24") != 0) {
    std::fprintf(stderr, "bench_write_bmp: unknown kind %s\n", argv[1]);
    return 1;
  }
  const int side = std::atoi(argv[2]);
  if (side < 16 || side > 16384) {
    std::fprintf(stderr, "bench_write_bmp: side must be 16 to 16384\n");
    return 1;
  }
  const auto bytes = bench::make_bmp(kind, side);
  FILE* out = std::fopen(argv[3], "wb");
  if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) {
    std::fprintf(stderr, "bench_write_bmp: cannot write %s\n", argv[3]);
    return 1;
  }
  return std::fclose(out) == 0 ? 0 : 1;
}
