/*
 * Reads an icon drawn as text into rows of colours and mask flags, throwing on malformed input.
 * The text is first cut into trimmed lines, and one cursor over them passes through the readers in
 * the file's order: size, palette, pels, mask. That order matters, since both grids need the size
 * and the pels need the palette. Layout is checked while a line is still at the cursor, so that
 * the error names that line.
 */
#include "icon_text.h"

#include <cctype>
#include <cstdlib>
#include <map>
#include <sstream>

#include "files.h"
#include "rc_error.h"

namespace rc {

// clang-format off
const Named_colour kVgaColours[16] = {
    {"black", 0x000000},  {"maroon", 0x800000}, {"green", 0x008000},   {"olive", 0x808000},
    {"navy", 0x000080},   {"purple", 0x800080}, {"teal", 0x008080},    {"silver", 0xC0C0C0},
    {"grey", 0x808080},   {"red", 0xFF0000},    {"lime", 0x00FF00},    {"yellow", 0xFFFF00},
    {"blue", 0x0000FF},   {"fuchsia", 0xFF00FF}, {"aqua", 0x00FFFF},   {"white", 0xFFFFFF},
};
// clang-format on

namespace {

constexpr int kMaxSide = 256;

// Carriage returns count as blanks here, so files with CRLF line ends read the same.
std::string trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

// The meaningful lines of the file, each with its line number.
class Lines {
 public:
  Lines(const std::string& text, std::string file) : file_(std::move(file)) {
    std::istringstream in(text);
    std::string l;
    int n = 0;
    while (std::getline(in, l)) {
      // Skipped lines are counted too, so the stored numbers match the file as an editor shows it.
      ++n;
      std::string t = trim(l);
      if (t.empty() || t.rfind("//", 0) == 0) continue;
      lines_.push_back({t, n});
      last_ = n;
    }
  }
  bool done() const { return at_ >= lines_.size(); }
  // Needs a line left: callers test done() before peek() or take().
  const std::string& peek() const { return lines_[at_].first; }
  // Past the end this gives the last kept line, or 0 when there was none, and fail_at then leaves
  // the number out.
  int line() const { return done() ? last_ : lines_[at_].second; }
  std::string take() { return lines_[at_++].first; }
  const std::string& file() const { return file_; }
  [[noreturn]] void fail(const std::string& msg) const { fail_at(file_, line(), msg); }

 private:
  std::string file_;
  std::vector<std::pair<std::string, int>> lines_;
  size_t at_ = 0;
  int last_ = 0;
};

// Sets rgb only on success. Names match in lower case only, while a hex value may use either case:
// 0x00ff00 is lime, but 0x00ff01 is refused because it is not in the table.
bool parse_colour(const std::string& word, uint32_t& rgb) {
  for (const Named_colour& c : kVgaColours)
    if (word == c.name) {
      rgb = c.rgb;
      return true;
    }
  if (word.size() == 8 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
    char* end = nullptr;
    unsigned long v = std::strtoul(word.c_str() + 2, &end, 16);
    if (*end) return false;
    for (const Named_colour& c : kVgaColours)
      if (v == c.rgb) {
        rgb = c.rgb;
        return true;
      }
  }
  return false;
}

void read_size(Lines& in, Icon& icon) {
  if (in.done()) in.fail("empty icon file: expected 'icon WIDTH HEIGHT'");
  std::istringstream s(in.peek());
  std::string kw, rest;
  int w = 0, h = 0;
  // Reading one more word must fail, which refuses anything after the height.
  if (!(s >> kw >> w >> h) || kw != "icon" || (s >> rest)) in.fail("expected 'icon WIDTH HEIGHT'");
  if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide)
    in.fail("icon size must be 1 to " + std::to_string(kMaxSide) + " pels each way");
  in.take();
  icon.width = w;
  icon.height = h;
}

std::map<char, uint32_t> read_palette(Lines& in) {
  if (in.done() || in.peek() != "palette") in.fail("expected 'palette'");
  in.take();
  std::map<char, uint32_t> palette;
  // A file that ends inside the palette leaves this loop quietly; read_pels then reports the
  // missing 'pels'.
  while (!in.done() && in.peek() != "pels") {
    std::istringstream s(in.peek());
    std::string ch, colour, rest;
    if (!(s >> ch >> colour) || (s >> rest) || ch.size() != 1)
      in.fail("expected a palette line: one character and a colour");
    // A grid row beginning with two slashes would be dropped as a comment, hence no '/'. The cast
    // matters because isprint is undefined for negative char values.
    if (ch[0] == '/' || !std::isprint(static_cast<unsigned char>(ch[0])))
      in.fail("'" + ch + "' cannot stand for a colour");
    uint32_t rgb = 0;
    if (!parse_colour(colour, rgb)) in.fail("'" + colour + "' is not one of the 16 colours");
    // emplace keeps the first entry and returns false in second for a repeated character.
    if (!palette.emplace(ch[0], rgb).second) in.fail("'" + ch + "' is in the palette twice");
    in.take();
  }
  if (palette.empty()) in.fail("the palette is empty");
  return palette;
}

struct Row {
  std::string text;
  int line;
};

std::vector<Row> read_grid(Lines& in, const Icon& icon, const char* what) {
  std::vector<Row> rows;
  for (int y = 0; y < icon.height; ++y) {
    if (in.done())
      in.fail(std::string("the ") + what + " grid has " + std::to_string(y) + " rows, not " +
              std::to_string(icon.height));
    if (static_cast<int>(in.peek().size()) != icon.width)
      in.fail(std::string(what) + " row " + std::to_string(y + 1) + " has " +
              std::to_string(in.peek().size()) + " characters, not " + std::to_string(icon.width));
    // Taking the row moves the cursor on, so its number is saved first; a bad character found
    // later is then reported on its own row.
    int line = in.line();
    rows.push_back({in.take(), line});
  }
  return rows;
}

void read_pels(Lines& in, Icon& icon, const std::map<char, uint32_t>& palette) {
  if (in.done() || in.peek() != "pels") in.fail("expected 'pels'");
  in.take();
  for (const Row& row : read_grid(in, icon, "pels")) {
    for (int x = 0; x < icon.width; ++x) {
      auto it = palette.find(row.text[x]);
      if (it == palette.end())
        fail_at(in.file(), row.line,
                std::string("'") + row.text[x] + "' at column " + std::to_string(x + 1) +
                    " is not in the palette");
      icon.pels.push_back(it->second);
    }
  }
}

void read_mask(Lines& in, Icon& icon) {
  if (!in.done() && in.peek() == "mask opaque") {
    in.take();
    // Sized from the pels, so read_pels must have run before this.
    icon.mask.assign(icon.pels.size(), 1);
    return;
  }
  if (in.done() || in.peek() != "mask") in.fail("expected 'mask' or 'mask opaque'");
  in.take();
  for (const Row& row : read_grid(in, icon, "mask"))
    for (int x = 0; x < icon.width; ++x) {
      char c = row.text[x];
      if (c != '#' && c != '.')
        fail_at(in.file(), row.line,
                std::string("mask character '") + c + "' at column " + std::to_string(x + 1) +
                    " is neither '#' nor '.'");
      // Stores 1 for '#' and 0 for '.', in the same order as the pels, so one index serves both
      // arrays.
      icon.mask.push_back(c == '#');
    }
}

}  // namespace

// On return both arrays hold width * height entries.
Icon read_icon_text(const std::string& path) {
  auto text = read_text(path);
  if (!text) fail_at(path, 0, "cannot read this icon file");
  Lines in(*text, path);
  Icon icon;
  read_size(in, icon);
  auto palette = read_palette(in);
  read_pels(in, icon, palette);
  read_mask(in, icon);
  if (!in.done()) in.fail("unexpected '" + in.peek() + "' after the mask");
  return icon;
}

}  // namespace rc
