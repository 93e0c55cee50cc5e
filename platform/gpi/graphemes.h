// Where the characters a reader sees begin (extended grapheme clusters):
// a letter with its combining marks, a Hangul syllable of jamo, an emoji
// with its modifiers and joined parts, a flag of two regional indicators,
// an Indic consonant cluster joined by a virama. Text is cut only there, so
// a cut never leaves a mark without its letter or half a flag.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace pm::text {

// Byte offsets in UTF-8 text at which a cluster begins, in order; the first
// is 0 and the end of the text is not among them (empty text has none).
// A byte that starts no well-formed sequence is a cluster of its own.
std::vector<size_t> grapheme_starts(const std::string& utf8);

}  // namespace pm::text
