/*
 * Decodes and encodes UTF-8 one code point at a time. next() moves i at least one byte whatever it
 * meets, so a loop over malformed text still ends, and cut_within() steps with it to find the same
 * boundaries.
 */
#include "core/utf8.h"

namespace pm::utf8 {

// i must be below s.size(): the lead byte is read before any length check.
int32_t next(std::string_view s, size_t& i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b = byte(i);
  const int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
  if (extra == 0) {
    ++i;
    return b;
  }
  if (extra < 0 || s.size() - i <= static_cast<size_t>(extra)) {  // fewer bytes follow
    ++i;
    return kInvalid;
  }
  // For E2 82 AC extra is 2, so 0xE2 & 0x0F leaves 2, and the loop makes 0x82, then 0x20AC.
  int32_t cp = b & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) {
      ++i;
      return kInvalid;
    }
    cp = cp << 6 | (byte(i + k) & 0x3F);
  }
  static const int32_t least[] = {0, 0x80, 0x800, 0x10000};  // shorter forms are overlong
  if (cp < least[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return kInvalid;
  }
  i += static_cast<size_t>(extra) + 1;
  return cp;
}

std::string_view cut_within(std::string_view s, size_t limit) {
  if (s.size() <= limit) return s;
  size_t end = 0;
  for (size_t i = 0; i < s.size();) {
    next(s, i);
    // end still holds the last boundary that fits: two three-byte characters with a limit of 4 are
    // cut to 3 bytes.
    if (i > limit) break;
    end = i;
  }
  return s.substr(0, end);
}

void append(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | cp >> 6);
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | cp >> 12);
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | cp >> 18);
    out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace pm::utf8
