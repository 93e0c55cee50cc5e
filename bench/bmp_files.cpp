/*
 * Builds one synthetic picture in five BMP encodings and keeps each both in memory and on disk.
 * index_at gives a palette index for each pel and palette_entry turns it into a colour; the
 * paletted kinds store the index with the table, the others store the colour itself, so the
 * formats agree pel for pel. Bmp_files encodes and writes all of them in its constructor, so that
 * later calls to path() and bytes() do no work.
 */
#include "bmp_files.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "bmp_bytes.h"

namespace bench {

namespace {

// The palette index of pel (x, y): rings about the centre and bands across
// them give runs of a few to a few hundred pels; the top-right quarter is
// noise, which a run-length encoder can only store literally.
uint8_t index_at(int x, int y, int side) {
  if (x >= side / 2 && y >= side / 2) {
    uint32_t h = static_cast<uint32_t>(x) * 2654435761u ^ static_cast<uint32_t>(y) * 40503u;
    h ^= h >> 15;
    return static_cast<uint8_t>(h);
  }
  const int dx = x - side / 2, dy = y - side / 2;
  const int64_t r2 = int64_t{dx} * dx + int64_t{dy} * dy;
  // The squared radius is divided, so rings get thinner outwards: with side 4096 the divisor is
  // 24576, and ring 1 starts near radius 157.
  const int ring = static_cast<int>(r2 / (side * 6)) % 64;
  // Bands are side / 16 rows high, so side must be at least 16 or this divides by zero. The
  // largest index is 63 * 4 + 3 = 255.
  const int band = (y / (side / 16)) % 4;
  return static_cast<uint8_t>(ring * 4 + band);
}

// No entry is black or white, which first_face requires of a dial: green is 0 only at i = 255,
// where red is 249, and 255 only at i = 0, where red is 0.
uint32_t palette_entry(int i) {
  const uint32_t r = static_cast<uint32_t>(i * 7) & 0xff;
  const uint32_t g = static_cast<uint32_t>(255 - i);
  const uint32_t b = static_cast<uint32_t>(i * 3 + 40) & 0xff;
  return r << 16 | g << 8 | b;
}

// One row in RLE8: runs of three or more as encoded runs, the rest in
// absolute mode (at least three pels, padded to a word), then end of line.
void encode_rle8_row(const std::vector<uint8_t>& row, std::vector<uint8_t>& out) {
  const size_t n = row.size();
  size_t i = 0;
  while (i < n) {
    // The count has to fit in one byte, so 600 equal pels become runs of 255, 255 and 90.
    size_t run = 1;
    while (i + run < n && run < 255 && row[i + run] == row[i]) ++run;
    if (run >= 3) {
      out.push_back(static_cast<uint8_t>(run));
      out.push_back(row[i]);
      i += run;
      continue;
    }
    // Literals up to the next run of three.
    size_t j = i;
    while (j < n && j - i < 255) {
      // Never true on the first pass, because a run of three at i was taken above; j therefore
      // moves at least once and the outer loop always advances.
      if (j + 2 < n && row[j] == row[j + 1] && row[j] == row[j + 2]) break;
      ++j;
    }
    const size_t lit = j - i;
    // After a zero byte, counts 0, 1 and 2 mean end of line, end of bitmap and delta, so one or
    // two literals go out as runs of one. The row 7 7 7 7 1 2 becomes 4 7, 1 1, 1 2, then 0 0.
    if (lit < 3) {
      for (size_t k = 0; k < lit; ++k) {
        out.push_back(1);
        out.push_back(row[i + k]);
      }
    } else {
      out.push_back(0);
      out.push_back(static_cast<uint8_t>(lit));
      out.insert(out.end(), row.begin() + static_cast<long>(i), row.begin() + static_cast<long>(j));
      if (lit & 1) out.push_back(0);
    }
    i = j;
  }
  out.push_back(0);
  out.push_back(0);
}

}  // namespace

const char* kind_name(Bmp_kind k) {
  switch (k) {
    case Bmp_kind::rgb24: return "rgb24";
    case Bmp_kind::pal8: return "pal8";
    case Bmp_kind::rle8: return "rle8";
    case Bmp_kind::rgb32: return "rgb32";
    case Bmp_kind::rgba32: return "rgba32";
  }
  return "?";
}

std::vector<uint8_t> make_bmp(Bmp_kind kind, int side) {
  auto colour_of = [side](int x, int y) { return palette_entry(index_at(x, y, side)); };
  std::string f;
  switch (kind) {
    case Bmp_kind::rgb24: f = test::bmp_bytes(side, side, colour_of, {.sizes = true}); break;
    case Bmp_kind::rgb32:
      f = test::bmp_bytes(side, side, colour_of, {.bits = 32, .sizes = true});
      break;
    case Bmp_kind::rgba32: {
      // An alpha that varies across and up.
      auto with_alpha = [&](int x, int y) {
        // palette_entry leaves the top byte clear, so the alpha, (x + y) modulo 256, can be ORed
        // in.
        return colour_of(x, y) | static_cast<uint32_t>(static_cast<uint8_t>(x + y)) << 24;
      };
      f = test::bmp_bytes(side, side, with_alpha, {.bits = 32, .alpha_masks = true, .sizes = true});
      break;
    }
    case Bmp_kind::pal8:
    case Bmp_kind::rle8: {
      const size_t stride = (static_cast<size_t>(side) + 3) & ~size_t{3};
      std::vector<uint8_t> row(static_cast<size_t>(side)), data;
      if (kind == Bmp_kind::pal8) data.reserve(stride * side);
      for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) row[x] = index_at(x, y, side);
        if (kind == Bmp_kind::rle8) {
          encode_rle8_row(row, data);
        } else {
          data.insert(data.end(), row.begin(), row.end());
          // Pads the row with zeros to a multiple of four bytes, as BMP requires: a side of 18
          // gives a stride of 20.
          data.resize(static_cast<size_t>(y + 1) * stride, 0);
        }
      }
      if (kind == Bmp_kind::rle8) {
        data.push_back(0);
        data.push_back(1);  // end of bitmap
      }
      std::vector<uint32_t> table(256);
      for (int i = 0; i < 256; ++i) table[i] = palette_entry(i);
      test::Bmp_header h;
      h.width = h.height = side;
      h.bits = 8;
      h.compression = kind == Bmp_kind::rle8 ? 1 : 0;
      h.image_size = static_cast<uint32_t>(data.size());
      h.pels_per_metre = 2835;
      h.colours_used = 256;
      f = test::encoded_bmp_bytes(h, table, std::string(data.begin(), data.end()));
      break;
    }
  }
  return {f.begin(), f.end()};
}

Bmp_files::Bmp_files(int side) : side_(side) {
  const char* tmp = std::getenv("TMPDIR");
  std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/vorn-bench-XXXXXX";
  if (!mkdtemp(templ.data())) throw std::runtime_error("cannot make a temporary folder");
  // mkdtemp has replaced the X's in templ in place, so the real name is known only now.
  dir_ = templ;
  for (int i = 0; i < kBmp_kinds; ++i) {
    const auto k = static_cast<Bmp_kind>(i);
    bytes_[i] = make_bmp(k, side);
    paths_[i] = dir_ + "/" + kind_name(k) + ".bmp";
    FILE* out = std::fopen(paths_[i].c_str(), "wb");
    if (!out || std::fwrite(bytes_[i].data(), 1, bytes_[i].size(), out) != bytes_[i].size())
      throw std::runtime_error("cannot write " + paths_[i]);
    std::fclose(out);
  }
}

Bmp_files::~Bmp_files() {
  for (const std::string& p : paths_)
    if (!p.empty()) std::remove(p.c_str());
  // rmdir removes only an empty folder, so the files have to go first.
  if (!dir_.empty()) rmdir(dir_.c_str());
}

}  // namespace bench
