// Icons drawn as text. The format, line by line (blank lines and lines that
// begin with // are skipped):
//
//   icon W H             size in pels, 1 to 256 each
//   palette              then one line per colour: a character and a colour,
//   o olive              the colour being one of the 16 classic VGA colours by
//   t 0x008080           name or as its 0xRRGGBB value
//   pels                 then H rows of W palette characters, top row first
//   mask opaque          every pel opaque; or "mask" and H rows of W
//                        characters, '#' opaque and '.' transparent
//
// Any printable character but space and '/' may stand for a colour.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rc {

struct Icon {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pels;  // 0x00RRGGBB, top row first
  std::vector<uint8_t> mask;   // 1 = opaque, top row first
};

// The 16 classic colours: name, 0xRRGGBB.
struct Named_colour {
  const char* name;
  uint32_t rgb;
};
extern const Named_colour kVgaColours[16];

// Refuses anything malformed with the file and line (Rc_error).
Icon read_icon_text(const std::string& path);

}  // namespace rc
