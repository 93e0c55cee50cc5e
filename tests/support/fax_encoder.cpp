/*
 * Turns pictures into modified Huffman data: encode_fax cuts each row into runs of alternating
 * colour, Fax_writer packs their codes, and huffman_bmp puts a file around the bytes. Codes follow
 * one another without regard to byte boundaries, so the writer carries its bit position from call
 * to call.
 */
#include "fax_encoder.h"

#include "bmp_bytes.h"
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
  // A run of 5200 becomes 2560 twice, then 64 from the remaining 80, then the terminating code for
  // 16.
  while (length >= 2560) {
    put(2560);
    length -= 2560;
  }
  if (length >= 64) put(length / 64 * 64);
  // Written even for 0, since a make-up code does not end a run: 64 pels are the codes for 64 and
  // 0.
  put(length % 64);
}

void Fax_writer::end_of_line(bool byte_aligned) {
  // The fill goes in before the code, so that the code's last bit is the last of a byte.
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
      // For "110" the first pass finds end equal to x and writes a white run of 0; flipping the
      // colour then lets the next pass take the two black pels.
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
  Bmp_header h;
  h.width = width;
  h.height = height;
  h.bits = 1;
  h.compression = 3;
  h.size = header_size;  // a short form holds only the fields that fit
  h.image_size = static_cast<uint32_t>(data.size());
  h.colours_used = 2;
  // White, then black.
  std::string f = encoded_bmp_bytes(h, {0xffffff, 0}, std::string(data.begin(), data.end()));
  return {f.begin(), f.end()};
}

}  // namespace test
