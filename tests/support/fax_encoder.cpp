#include "fax_encoder.h"

#include "gpi/dib_huffman.h"

namespace test {

void Fax_writer::bits(uint32_t value, unsigned count) {
  for (unsigned i = count; i-- > 0;) {
    if (used_ == 0) out_.push_back(0);
    if ((value >> i) & 1) out_.back() |= static_cast<uint8_t>(0x80 >> used_);
    used_ = (used_ + 1) % 8;
  }
}

void Fax_writer::bits(const std::string& ones_and_zeros) {
  for (char c : ones_and_zeros) bits(c == '1', 1);
}

void Fax_writer::run(bool black, unsigned length) {
  auto put = [&](unsigned n) {
    const pm::Fax_code c = pm::fax_code(black, n);
    bits(c.bits, c.length);
  };
  while (length >= 2560) {
    put(2560);
    length -= 2560;
  }
  if (length >= 64) put(length / 64 * 64);
  put(length % 64);
}

void Fax_writer::end_of_line(bool byte_aligned) {
  if (byte_aligned)
    while ((used_ + pm::kFaxEndOfLine.length) % 8 != 0) bits(0, 1);
  bits(pm::kFaxEndOfLine.bits, pm::kFaxEndOfLine.length);
}

std::vector<uint8_t> Fax_writer::bytes() const { return out_; }

std::vector<uint8_t> encode_fax(const Fax_picture& picture, const Fax_options& options) {
  Fax_writer w;
  if (options.end_of_line_first) w.end_of_line(options.byte_aligned);
  for (const std::string& row : picture) {
    // Every row starts with a white run, of no pels when it starts black.
    bool black = false;
    size_t x = 0;
    while (x < row.size()) {
      size_t end = x;
      while (end < row.size() && (row[end] == '1') == black) ++end;
      w.run(black, static_cast<unsigned>(end - x));
      x = end;
      black = !black;
    }
    if (options.end_of_line_after) w.end_of_line(options.byte_aligned);
  }
  for (int i = 0; i < options.end_codes; ++i) w.end_of_line(options.byte_aligned);
  return w.bytes();
}

std::vector<uint8_t> huffman_bmp(int32_t width, int32_t height, const std::vector<uint8_t>& data,
                                 uint32_t header_size) {
  std::vector<uint8_t> f(14 + header_size + 8, 0);
  auto put = [&](size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) f[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  f[0] = 'B';
  f[1] = 'M';
  put(2, static_cast<uint32_t>(f.size() + data.size()), 4);
  put(10, static_cast<uint32_t>(f.size()), 4);
  put(14, header_size, 4);
  put(18, static_cast<uint32_t>(width), 4);
  put(22, static_cast<uint32_t>(height), 4);
  put(26, 1, 2);
  put(28, 1, 2);
  // A short OS/2 2.x form holds only the fields that fit.
  if (header_size >= 20) put(30, 3, 4);
  if (header_size >= 24) put(34, static_cast<uint32_t>(data.size()), 4);
  if (header_size >= 36) put(46, 2, 4);
  put(14 + header_size, 0xffffff, 4);  // white, then black (all 0)
  f.insert(f.end(), data.begin(), data.end());
  return f;
}

}  // namespace test
