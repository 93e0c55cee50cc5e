// UTF-8 as the whole layer reads it (text drawing, text wrapping, key input,
// window titles): strictly, so that every part agrees on where a character
// ends and on what is no character at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pm::utf8 {

constexpr int32_t kInvalid = -1;

// The code point of the sequence at s[i], advancing i past it; kInvalid,
// advancing one byte, for a byte that starts no well-formed sequence (cut
// short, overlong, a surrogate, or beyond U+10FFFF).
int32_t next(std::string_view s, size_t& i);

// The longest start of s at most `limit` bytes long that splits no
// sequence next() reads (a byte it rejects is a unit of its own).
std::string_view cut_within(std::string_view s, size_t limit);

// Appends the encoding of a code point (at most U+10FFFF).
void append(std::string& out, uint32_t cp);

}  // namespace pm::utf8
