// Breaking text into lines for the platform's own windows (message boxes).
// Text is UTF-8 as far as it is well formed; a byte that is not is kept as a
// unit of its own, so no line ever splits a character.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace pm {

// Width of a piece of text, in pels.
using Text_measure = std::function<int(const std::string&)>;

// Lines no wider than `max_width`: broken at spaces, a word wider than a
// line broken between characters, and every '\n' (or "\r\n") a break of its
// own. Each line holds at least one character (a letter with its marks),
// however narrow the limit.
std::vector<std::string> wrap_text(const std::string& text, int max_width,
                                   const Text_measure& measure);

// The length of the character (or lone invalid byte) starting at s[i].
size_t utf8_unit_length(const std::string& s, size_t i);

// At most `max_bytes` of `text`, cut where a character a reader sees
// begins, with an ellipsis appended when anything was cut.
std::string cut_with_ellipsis(const std::string& text, size_t max_bytes);

}  // namespace pm
