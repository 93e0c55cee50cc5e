// text/uri-list from drag sources: local files come out decoded, everything
// else stays as text, and nothing a source sends can make it crash or cut a
// list short without saying so.
#include "drivers/x11/x11_uri_list.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using pm::Drag_entry;

// Expected entries for local files, with each path already decoded. The paths come in as C strings
// and end at the first NUL, so the case with a NUL inside its data spells its entries out instead.
std::vector<Drag_entry> files(std::initializer_list<const char*> paths) {
  std::vector<Drag_entry> v;
  for (const char* p : paths) v.push_back({true, p});
  return v;
}

// Expected entries for lines that are not taken as local files: the line as sent, escapes still in
// it, without its line end.
std::vector<Drag_entry> texts(std::initializer_list<const char*> lines) {
  std::vector<Drag_entry> v;
  for (const char* l : lines) v.push_back({false, l});
  return v;
}

// Flattens a list to one line per entry, so that a single string comparison checks kind, path,
// order and count, and a failure prints both lists readably.
std::string describe(const std::vector<Drag_entry>& v) {
  std::string s;
  for (const auto& e : v) s += (e.is_file ? "file " : "text ") + e.path + "\n";
  return s;
}

// A refusal is one text entry in place of the whole list. An ordinary line of text parses to the
// same shape, so this tells something only for input made of file URIs.
bool is_refusal(const std::vector<Drag_entry>& v) { return v.size() == 1 && !v[0].is_file; }

TEST(Uri_list, parses_what_sources_send) {
  struct Case {
    const char* name;
    // A std::string with an explicit length where the data holds a NUL: 15 characters of URI, CR,
    // LF and the NUL make the 18 of "trailing nul".
    std::string data;
    std::vector<Drag_entry> want;
  } cases[] = {
      {"crlf", "file:///a/b.bmp\r\n", files({"/a/b.bmp"})},
      {"lf", "file:///a/b.bmp\n", files({"/a/b.bmp"})},
      {"no final newline", "file:///a/b.bmp", files({"/a/b.bmp"})},
      {"trailing nul", std::string("file:///a/b.bmp\r\n\0", 18), files({"/a/b.bmp"})},
      {"two files", "file:///a/b.bmp\r\nfile:///c/d.txt\r\n", files({"/a/b.bmp", "/c/d.txt"})},
      {"comments and blank lines", "# dragged\r\n\r\n  \r\nfile:///x.bmp\r\n#file:///y.bmp\r\n",
       files({"/x.bmp"})},
      {"localhost", "file://localhost/a/b.bmp\r\n", files({"/a/b.bmp"})},
      {"localhost any case", "FILE://LocalHost/a/b.bmp\r\n", files({"/a/b.bmp"})},
      {"short form", "file:/a/b.bmp\r\n", files({"/a/b.bmp"})},
      {"space", "file:///my%20dials/a%20b.bmp\r\n", files({"/my dials/a b.bmp"})},
      {"percent sign", "file:///100%25.bmp\r\n", files({"/100%.bmp"})},
      {"utf-8 bytes", "file:///%C3%BCber/%e2%82%ac.bmp\r\n",
       files({"/\xC3\xBC"
              "ber/\xE2\x82\xAC.bmp"})},
      {"encoded slash and hash", "file:///a%2Fb%23c.bmp", files({"/a/b#c.bmp"})},
      {"root", "file:///", files({"/"})},
      {"empty", "", {}},
      {"only comments", "# nothing\r\n", {}},
      {"other host", "file://otherhost/a/b.bmp\r\n", texts({"file://otherhost/a/b.bmp"})},
      {"host with port", "file://localhost:80/a.bmp", texts({"file://localhost:80/a.bmp"})},
      {"no path", "file://localhost", texts({"file://localhost"})},
      {"relative", "file:a.bmp", texts({"file:a.bmp"})},
      {"http", "http://example.org/a.bmp\r\n", texts({"http://example.org/a.bmp"})},
      {"plain text", "hello world\n", texts({"hello world"})},
      {"plain path", "/a/b.bmp\n", texts({"/a/b.bmp"})},
      {"bad hex", "file:///a%zz.bmp\r\n", texts({"file:///a%zz.bmp"})},
      {"half hex", "file:///a%2g.bmp", texts({"file:///a%2g.bmp"})},
      {"trailing percent", "file:///a.bmp%", texts({"file:///a.bmp%"})},
      {"percent and one digit", "file:///a.bmp%2", texts({"file:///a.bmp%2"})},
      {"encoded nul", "file:///a%00.bmp", texts({"file:///a%00.bmp"})},
      {"raw nul",
       std::string("file:///a\0b.bmp\r\nfile:///c.bmp", 30),
       {{false, std::string("file:///a\0b.bmp", 15)}, {true, "/c.bmp"}}},
      {"fragment", "file:///a.bmp#x", texts({"file:///a.bmp#x"})},
      {"mixed", "http://x/\r\nfile:///y.bmp\r\n", {{false, "http://x/"}, {true, "/y.bmp"}}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(describe(pm::parse_uri_list(c.data)), describe(c.want)) << c.name;
}

// Data ending in an escape cut short, in a buffer of exactly its size: a
// decoder that reads past the '%' reads past the buffer (the sanitizer build
// reports it).
TEST(Uri_list, escape_at_the_very_end_of_the_data) {
  for (std::string_view text : {"file:///a.bmp%", "file:///a.bmp%2", "file:///%"}) {
    // Exactly the text's bytes, with no terminator after them. In the literal itself a NUL follows
    // the last character, and a read one past the end would go unnoticed.
    std::unique_ptr<char[]> exact(new char[text.size()]);
    std::copy(text.begin(), text.end(), exact.get());
    auto got = pm::parse_uri_list(std::string_view(exact.get(), text.size()));
    ASSERT_EQ(got.size(), 1u) << text;
    EXPECT_FALSE(got[0].is_file) << text;
    // The whole line comes back undecoded, the cut escape included.
    EXPECT_EQ(got[0].path, text);
  }
}

TEST(Uri_list, paths_must_fit_path_max) {
  // The slash and PATH_MAX - 2 letters are PATH_MAX - 1 characters, which leaves one byte for the
  // terminator; one more letter leaves none.
  std::string fits = "/" + std::string(PATH_MAX - 2, 'p');  // with the terminator: PATH_MAX
  std::string too_long = fits + "p";
  // Both go in one list, to show that a path too long turns only its own line into text and leaves
  // its neighbour a file.
  auto got = pm::parse_uri_list("file://" + fits + "\r\nfile://" + too_long + "\r\n");
  ASSERT_EQ(got.size(), 2u);
  EXPECT_TRUE(got[0].is_file);
  EXPECT_EQ(got[0].path, fits);
  EXPECT_FALSE(got[1].is_file);
  // Escapes count as the bytes they decode to.
  std::string escaped = "/" + std::string(PATH_MAX - 3, 'p') + "%20";
  // Undecoded this path has PATH_MAX + 1 characters, decoded PATH_MAX - 1, so it passes only if
  // the length is measured after decoding.
  got = pm::parse_uri_list("file://" + escaped);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_TRUE(got[0].is_file);
}

TEST(Uri_list, too_much_data_is_refused_whole) {
  std::string line = "file:///dials/a.bmp\r\n";
  std::string two_mib;
  while (two_mib.size() < (size_t{2} << 20)) two_mib += line;
  EXPECT_TRUE(is_refusal(pm::parse_uri_list(two_mib)));

  // A single line, so the number of entries plays no part here.
  std::string one_long_line = "file:///" + std::string((size_t{2} << 20), 'a') + ".bmp";
  EXPECT_TRUE(is_refusal(pm::parse_uri_list(one_long_line)));

  std::string ten_thousand;
  // About 189,000 bytes in all, far below the two MiB above, so it is the default entry limit that
  // refuses this list.
  for (int i = 0; i < 10000; ++i) ten_thousand += "file:///d/" + std::to_string(i) + ".bmp\n";
  EXPECT_TRUE(is_refusal(pm::parse_uri_list(ten_thousand)));
  // The limit is inclusive: exactly 10000 entries pass when 10000 are allowed, and the last path
  // shows that the end was not cut off.
  auto all = pm::parse_uri_list(ten_thousand, 10000);
  ASSERT_EQ(all.size(), 10000u);
  EXPECT_EQ(all.back().path, "/d/9999.bmp");
}

TEST(Uri_list, entry_limit_counts_entries_not_lines) {
  std::string data;
  // Each round adds three lines but one entry: nine lines, three files.
  for (int i = 0; i < 3; ++i) data += "# comment\r\n\r\nfile:///f" + std::to_string(i) + "\r\n";
  EXPECT_EQ(pm::parse_uri_list(data, 3).size(), 3u);
  // One entry over the limit gives the refusal, not the first two files.
  EXPECT_TRUE(is_refusal(pm::parse_uri_list(data, 2)));
}

}  // namespace
