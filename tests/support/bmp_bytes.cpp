#include "bmp_bytes.h"

namespace test {

std::string solid_bmp_bytes(int w, int h, uint32_t rgb) {
  size_t stride = (static_cast<size_t>(w) * 3 + 3) & ~size_t{3};
  std::string f(54 + stride * h, '\0');
  auto put = [&](size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) f[at + i] = static_cast<char>(v >> (8 * i));
  };
  f[0] = 'B';
  f[1] = 'M';
  put(2, static_cast<uint32_t>(f.size()), 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, static_cast<uint32_t>(w), 4);
  put(22, static_cast<uint32_t>(h), 4);
  put(26, 1, 2);
  put(28, 24, 2);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) put(54 + y * stride + x * 3, rgb, 3);
  return f;
}

}  // namespace test
