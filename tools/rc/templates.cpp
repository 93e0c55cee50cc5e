/*
 * Packs parsed menus and icons into flat byte arrays. Values go through put16 and put32, low byte
 * first, so the result does not depend on the host's byte order.
 */
#include "templates.h"

namespace rc {

namespace {

// Keeps the low 16 bits only; callers must stay in range.
void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

}  // namespace

std::vector<uint8_t> menu_template(const Menu& menu) {
  std::vector<uint8_t> out;
  put16(out, static_cast<uint32_t>(menu.items.size()));
  for (const Menu_item& it : menu.items) {
    put16(out, it.style);
    put16(out, it.attribute);
    put16(out, it.id);
    // The text has no terminator, so this length is what delimits it.
    put16(out, static_cast<uint32_t>(it.text.size()));
    out.insert(out.end(), it.text.begin(), it.text.end());
  }
  return out;
}

// A 32 x 32 icon takes 4 + 4 * 1024 + 1024 = 5124 bytes.
std::vector<uint8_t> pointer_data(const Icon& icon) {
  std::vector<uint8_t> out;
  put16(out, static_cast<uint32_t>(icon.width));
  put16(out, static_cast<uint32_t>(icon.height));
  // The text has its top row first; PM's pels start at the bottom.
  for (int y = icon.height - 1; y >= 0; --y)
    for (int x = 0; x < icon.width; ++x) put32(out, icon.pels[y * icon.width + x]);
  for (int y = icon.height - 1; y >= 0; --y)
    for (int x = 0; x < icon.width; ++x) out.push_back(icon.mask[y * icon.width + x]);
  return out;
}

}  // namespace rc
