// The layer's one UTF-8 decoder: every well-formed sequence, and each way a
// byte can fail to start one (then it alone is skipped).
#include "core/utf8.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using pm::utf8::kInvalid;

// Runs the decoder, the cutter and the encoder of pm::utf8 over literal bytes and compares the
// results with tables. decode walks a whole string with next, which takes the index by reference
// and moves it on itself, so the loop has no step of its own and ends only if each call advances.
// A rejected byte shows up as one kInvalid, so a three-byte surrogate must give three.
std::vector<int32_t> decode(const std::string& s) {
  std::vector<int32_t> out;
  for (size_t i = 0; i < s.size();) out.push_back(pm::utf8::next(s, i));
  return out;
}

TEST(Utf8, DecodesWellFormedAndSkipsEachBadByteAlone) {
  const struct {
    const char* what;
    std::string bytes;
    std::vector<int32_t> code_points;
  } cases[] = {
      {"ascii", "Az", {'A', 'z'}},
      {"two bytes", "\xc3\xa4", {0xE4}},
      {"three bytes", "\xe2\x82\xac", {0x20AC}},
      {"four bytes", "\xf0\x9f\x95\x90", {0x1F550}},
      {"cut short", "\xe2\x82", {kInvalid, kInvalid}},
      {"lone continuation",
       "\x80"
       "a",
       {kInvalid, 'a'}},
      {"overlong slash", "\xc0\xaf", {kInvalid, kInvalid}},
      {"surrogate", "\xed\xa0\x80", {kInvalid, kInvalid, kInvalid}},
      {"past U+10FFFF", "\xf4\x90\x80\x80", {kInvalid, kInvalid, kInvalid, kInvalid}},
      {"not a lead byte",
       "\xff"
       "b",
       {kInvalid, 'b'}},
      {"bad continuation",
       "\xc3"
       "a",
       {kInvalid, 'a'}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(decode(c.bytes), c.code_points);
  }
}

// The limit counts bytes, and a character that would cross it is dropped whole: of two four-byte
// characters, a limit of 7 keeps the first 4 bytes.
TEST(Utf8, CutsBetweenCharactersAndRejectedBytes) {
  const struct {
    const char* what;
    std::string bytes;
    size_t limit;
    std::string kept;
  } cases[] = {
      {"short enough", "abc", 3, "abc"},
      {"ascii", "abcdef", 4, "abcd"},
      {"nothing", "abc", 0, ""},
      {"inside two bytes", "a\xc3\xa4", 2, "a"},
      {"after two bytes", "a\xc3\xa4z", 3, "a\xc3\xa4"},
      {"inside four bytes", "\xf0\x9f\x95\x90\xf0\x9f\x95\x90", 7, "\xf0\x9f\x95\x90"},
      {"first character too long", "\xe2\x82\xac", 2, ""},
      // Bytes that start no sequence are units of their own, cut anywhere.
      {"lone continuations", "\x80\x80\x80\x80", 2, "\x80\x80"},
      {"cut-short lead", "ab\xe2\x82", 3, "ab\xe2"},
      {"overlong", "\xc0\xafz", 1, "\xc0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(pm::utf8::cut_within(c.bytes, c.limit), c.kept);
  }
}

TEST(Utf8, AppendingWhatWasDecodedGivesTheBytesBack) {
  // Values on both sides of each change in encoded length: 0x7F takes one byte and 0x80 two,
  // 0xFFFF three and 0x10000 four.
  for (uint32_t cp : {0x41u, 0x7Fu, 0x80u, 0x7FFu, 0x800u, 0xFFFFu, 0x10000u, 0x10FFFFu}) {
    std::string bytes;
    pm::utf8::append(bytes, cp);
    size_t i = 0;
    EXPECT_EQ(pm::utf8::next(bytes, i), static_cast<int32_t>(cp)) << std::hex << cp;
    // The index must also end behind the last byte that append wrote.
    EXPECT_EQ(i, bytes.size());
  }
}

}  // namespace
