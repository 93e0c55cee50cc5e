#include "huffman_fixtures.h"

#include <algorithm>

namespace test {

namespace {

// A row of runs, white first, filled out to `width` with the colour that
// comes next (and cut there).
std::string row_of(size_t width, const std::vector<unsigned>& runs) {
  std::string row;
  char colour = '0';
  for (unsigned r : runs) {
    row.append(r, colour);
    colour = colour == '0' ? '1' : '0';
  }
  row.resize(std::min(row.size(), width));
  row.append(width - row.size(), colour);
  return row;
}

Huffman_fixture plain(const std::string& name, const Fax_picture& p, const Fax_options& o,
                      uint32_t header_size = 64) {
  const auto w = static_cast<int32_t>(p.front().size()), h = static_cast<int32_t>(p.size());
  return {name, p, p, huffman_bmp(w, h, encode_fax(p, o), header_size)};
}

// Every terminating code of both colours, and make-up codes of both
// colours up to and past 2560, in rows with no end-of-line codes at all.
Fax_picture every_code() {
  const size_t w = 4100;
  std::vector<unsigned> up, down;
  for (unsigned r = 1; r < 64; ++r) up.push_back(r);
  for (unsigned r = 63; r > 0; --r) down.push_back(r);
  // White takes the even lengths going up and the odd ones coming down,
  // black the others; the second row swaps them.
  std::vector<unsigned> a = {0}, b;
  a.insert(a.end(), up.begin(), up.end());
  a.insert(a.end(), down.begin(), down.end());
  b.insert(b.end(), up.begin(), up.end());
  b.insert(b.end(), down.begin(), down.end());
  Fax_picture p = {row_of(w, a), row_of(w, b)};
  for (unsigned k = 1; k <= 41; ++k) {
    const unsigned run = 64 * k + k % 64, other = 64 * ((k + 7) % 41 + 1);
    p.push_back(row_of(w, {run, other}));
    p.push_back(row_of(w, {0, run, other}));
  }
  return p;
}

// A dial-like disk with two hands, 61 pels across.
Fax_picture dial() {
  Fax_picture p;
  for (int y = 0; y < 61; ++y) {
    std::string row;
    for (int x = 0; x < 61; ++x) {
      const int dx = x - 30, dy = y - 30, d = dx * dx + dy * dy;
      const bool ring = d >= 26 * 26 && d <= 29 * 29;
      const bool hand = (dx == 0 && dy >= 0 && dy < 24) || (dy == 0 && dx >= 0 && dx < 16);
      row += ring || hand ? '1' : '0';
    }
    p.push_back(row);
  }
  return p;
}

}  // namespace

std::vector<Huffman_fixture> huffman_fixtures() {
  std::vector<Huffman_fixture> out;
  out.push_back(plain(
      "white-black.bmp",
      {std::string(100, '0'), std::string(100, '1'), std::string(64, '0') + std::string(36, '1'),
       std::string(64, '1') + std::string(36, '0'), row_of(100, {0, 1, 1, 1, 1, 1}),
       row_of(100, {63, 1, 64, 1})},
      {}));
  out.push_back(
      plain("long-runs.bmp",
            {std::string(3000, '0'), std::string(3000, '1'), row_of(3000, {2600, 400}),
             row_of(3000, {0, 1792}), row_of(3000, {2560, 439}), row_of(3000, {64, 1728, 1, 1})},
            {true, true, true, 6}));
  out.push_back(plain("every-code.bmp", every_code(), {false, false, false, 0}));
  out.push_back(plain("dial-40-byte-header.bmp", dial(), {}, 40));

  // A row whose runs add up past the width: it is cut at the edge, and
  // decoding goes on after the end-of-line code.
  {
    Fax_writer w;
    w.end_of_line();
    w.run(false, 6);
    w.run(true, 6);
    w.end_of_line();
    w.run(false, 5);
    w.run(true, 5);
    w.end_of_line();
    out.push_back(
        {"row-too-long.bmp", {}, {"0000001111", "0000011111"}, huffman_bmp(10, 2, w.bytes())});
  }
  // A code in neither table (eight 0 bits and a 1) in the first row, which
  // stays white from there; the second row follows the next end-of-line.
  {
    Fax_writer w;
    w.run(false, 3);
    w.run(true, 2);
    w.bits("0000000011");
    w.run(true, 3);
    w.end_of_line();
    w.run(false, 1);
    w.run(true, 7);
    w.end_of_line();
    out.push_back({"bad-code.bmp", {}, {"00011000", "01111111"}, huffman_bmp(8, 2, w.bytes())});
  }
  return out;
}

}  // namespace test
