// The program's icon for the desktop. A frame created without FCF_ICON has
// no icon of its own; the desktop then shows the program's, as a shell shows
// a program's first icon resource.
#include "win/program_icon.h"

#include "win/resource.h"

namespace pm {

namespace {

uint32_t read_u16(const unsigned char* p) { return p[0] | p[1] << 8; }
uint32_t read_u32(const unsigned char* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

bool icon_image_from_resource(const unsigned char* data, size_t size, int32_t side,
                              Icon_image& out) {
  if (!data || size < 4 || side <= 0) return false;
  const uint32_t w = read_u16(data), h = read_u16(data + 2);
  const size_t pels = static_cast<size_t>(w) * h;
  if (w == 0 || h == 0 || size < 4 + pels * 5) return false;
  const unsigned char* colours = data + 4;
  const unsigned char* mask = colours + pels * 4;
  out.width = out.height = side;
  out.argb.assign(static_cast<size_t>(side) * side, 0);
  for (int32_t y = 0; y < side; ++y) {
    // The resource keeps rows from the bottom up; the image from the top.
    const uint32_t sy = h - 1 - static_cast<uint32_t>(static_cast<uint64_t>(y) * h / side);
    for (int32_t x = 0; x < side; ++x) {
      const uint32_t sx = static_cast<uint32_t>(static_cast<uint64_t>(x) * w / side);
      const size_t i = static_cast<size_t>(sy) * w + sx;
      const uint32_t rgb = read_u32(colours + 4 * i) & 0xFFFFFF;
      out.argb[static_cast<size_t>(y) * side + x] = mask[i] ? 0xFF000000u | rgb : 0;
    }
  }
  return true;
}

std::vector<Icon_image> program_icon_images() {
  std::vector<Icon_image> out;
  const Pm_resource* icon = find_first_resource(RT_POINTER);
  if (!icon) return out;
  for (int side : kProgramIconSizes) {
    Icon_image image;
    if (!icon_image_from_resource(icon->data, icon->size, side, image)) return {};
    out.push_back(std::move(image));
  }
  return out;
}

}  // namespace pm
