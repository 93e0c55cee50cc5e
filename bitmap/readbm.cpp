// The bitmap file reader: one file read whole into one buffer, the
// platform's bitmap made from the headers and pixel data in place, and for
// 1 to 8 bits per pel a palette from the colour table.
//
// The buffer holds the file, and nothing may be read past what the read
// delivered: the fields read here are checked against that length, and the
// platform is told how many bytes follow the header and the pixel offset, so
// a file that lies about its own layout is refused or shown in part, never
// read beyond its end.
#include "bitmap/readbm.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace {

// A file larger than this is not read into memory: the platform makes no
// picture of more than 128 MiB of pels (2^25 pels of 32 bits), so this
// leaves as much again for headers and a gap before the pels.
const std::streamoff max_file_length = std::streamoff{256} << 20;

const ULONG file_header_length = 14;

ULONG read16(const BYTE* p) { return ULONG(p[0]) | (ULONG(p[1]) << 8); }
ULONG read32(const BYTE* p) {
  return ULONG(p[0]) | (ULONG(p[1]) << 8) | (ULONG(p[2]) << 16) | (ULONG(p[3]) << 24);
}

// Where the fields the reader needs lie for the header form in a file.
struct Layout {
  ULONG width = 0;
  ULONG height = 0;
  ULONG bit_count = 0;
  uint64_t table = 0;        // file offset of the colour table
  ULONG entry_length = 4;    // 3 in the OS/2 1.x form, which holds no reserved byte
  uint64_t headers_end = 0;  // where the pels can start at the earliest: after the table
  // A header with no colours-used field (OS/2 1.x, short OS/2 2.x forms)
  // cannot say that its table is short; files with fewer than 2^n entries
  // exist all the same, and only the pel offset tells where their table ends.
  bool table_ends_at_pels = false;
};

// The colour table's length in entries as the header gives it: 2^n when
// the colours-used field is 0, else that field. Beyond 8 bits per pel a
// table is only a hint and may be left out, and a field of more than 2^n
// says nothing that can be relied on, so these count no entries.
uint64_t table_entries(ULONG bit_count, ULONG colours_used) {
  if (bit_count > 8) return 0;
  const uint64_t full = uint64_t{1} << bit_count;
  if (colours_used == 0) return full;
  return colours_used <= full ? colours_used : 0;
}

// A table whose length only the pel offset gives holds at least one entry,
// so the pels may start after the first.
void set_table_sized_by_pels(Layout& out) {
  out.table_ends_at_pels = out.bit_count <= 8;
  out.headers_end = out.table + (out.table_ends_at_pels ? out.entry_length : 0);
}

// False when the file is too short to hold the fields.
bool read_layout(const BYTE* file, ULONG valid, Layout& out) {
  if (valid < file_header_length + 4) return false;
  const ULONG header_length = read32(file + file_header_length);
  if (header_length == 12) {
    // OS/2 1.x: 16-bit width, height and bit count, 3-byte colour entries.
    if (valid < 26) return false;
    out.width = read16(file + 18);
    out.height = read16(file + 20);
    out.bit_count = read16(file + 24);
    out.entry_length = 3;
    out.table = 26;
    set_table_sized_by_pels(out);
    return true;
  }
  // Every longer form keeps width, height and bit count where the 40-byte
  // one has them; the colour table follows the header, and for the 40-byte
  // form with bit fields (3) or bit fields with alpha (6) the masks too.
  // With one bit per pel, 3 is Huffman 1D, which has no masks.
  if (valid < 30) return false;
  out.width = read32(file + 18);
  const LONG height = static_cast<LONG>(read32(file + 22));
  // A negative height marks rows stored top row first; the picture has as
  // many rows either way.
  out.height = height < 0 ? 0u - static_cast<ULONG>(height) : static_cast<ULONG>(height);
  out.bit_count = read16(file + 28);
  out.table = uint64_t{file_header_length} + header_length;
  if (header_length == 40 && valid >= 34) {
    const ULONG compression = read32(file + 30);
    if (compression == 3 && out.bit_count != 1) out.table += 12;
    if (compression == 6) out.table += 16;
  }
  if (header_length < 36) {
    set_table_sized_by_pels(out);
    return true;
  }
  const ULONG colours_used = valid >= 50 ? read32(file + 46) : 0;
  out.headers_end = out.table + table_entries(out.bit_count, colours_used) * 4;
  return true;
}

// The palette of a file of 1 to 8 bits per pel: 2^n entries from its colour
// table as 0x00RRGGBB (with the reserved byte on top). Entries that do not
// lie before `table_end` (the file's end, or where a short table's pels
// begin) are 0.
void select_palette(HAB hab, HPS hps, const BYTE* file, ULONG table_end, const Layout& layout) {
  ULONG entries[256] = {};
  const ULONG count = ULONG(1) << layout.bit_count;
  for (ULONG i = 0; i < count; ++i) {
    const uint64_t at = layout.table + uint64_t{i} * layout.entry_length;
    if (at + layout.entry_length > table_end) break;
    const BYTE* e = file + at;
    entries[i] = layout.entry_length == 4 ? read32(e)
                                          : ULONG(e[0]) | (ULONG(e[1]) << 8) | (ULONG(e[2]) << 16);
  }
  HPAL palette = GpiCreatePalette(hab, 0, LCOLF_CONSECRGB, count, entries);
  GpiSelectPalette(hps, palette);
}

}  // namespace

namespace {

// The one buffer a call reads its file into, from the platform's memory
// for large blocks: a fresh heap block of tens of megabytes is faulted in
// 4 KiB at a time during the read, and for the largest files those faults
// cost more than reading and decoding together.
class File_buffer {
 public:
  explicit File_buffer(size_t length) {
    if (DosAllocMem(&block_, static_cast<ULONG>(length), PAG_READ | PAG_WRITE | PAG_COMMIT) !=
        NO_ERROR)
      block_ = nullptr;
  }
  ~File_buffer() {
    if (block_) DosFreeMem(block_);
  }
  File_buffer(const File_buffer&) = delete;
  File_buffer& operator=(const File_buffer&) = delete;
  BYTE* data() const { return static_cast<BYTE*>(block_); }

 private:
  PVOID block_ = nullptr;
};

// Only a regular file is read: a named pipe or a device would hold up the
// open or the read for as long as nobody writes to it, and the clock would
// stop.
bool is_regular_file(const char* name) {
  std::error_code error;
  return std::filesystem::is_regular_file(std::filesystem::status(name, error));
}

}  // namespace

HBITMAP Read_bitmap(HAB hab, HPS hps, char* file_name, ULONG& width, ULONG& height) {
  if (!is_regular_file(file_name)) return 0;
  std::ifstream file(file_name, std::ios::binary);
  char signature[2] = {};
  if (!file.read(signature, 2) || signature[0] != 0x42 || signature[1] != 0x4D) return 0;
  file.seekg(0, std::ios::end);
  const std::streamoff length = file.tellg();
  if (length < 2 || length > max_file_length) return 0;

  const File_buffer owner(static_cast<size_t>(length));
  BYTE* buffer = owner.data();
  if (!buffer) return 0;
  // Only what the read delivered counts; a file that shrank meanwhile
  // leaves the rest of the buffer unread.
  file.seekg(0);
  file.read(reinterpret_cast<char*>(buffer), length);
  const ULONG valid = static_cast<ULONG>(file.gcount());
  file.close();

  Layout layout;
  if (!read_layout(buffer, valid, layout)) return 0;

  // The pixel data must start inside the file and after the headers and
  // colour table; an offset that points into them (0 among others) would
  // show the headers as pels. Either way there is nothing to make a bitmap
  // from, as when the platform refuses one.
  // The headers and the table end where the pels begin: a short table's
  // missing entries are black, not the first pels.
  HBITMAP bitmap = 0;
  const ULONG bits_offset = read32(buffer + 10);
  const bool bits_placed = bits_offset < valid && bits_offset >= layout.headers_end;
  if (bits_placed) {
    GpiSetBitmapDataLimit(hps, bits_offset - file_header_length, valid - bits_offset);
    const BYTE* header = buffer + file_header_length;
    bitmap = GpiCreateBitmap(hps, reinterpret_cast<const BITMAPINFOHEADER2*>(header), CBM_INIT,
                             buffer + bits_offset, reinterpret_cast<const BITMAPINFO2*>(header));
  }

  width = layout.width;
  height = layout.height;

  if (layout.bit_count >= 1 && layout.bit_count <= 8)
    select_palette(hab, hps, buffer, bits_placed && layout.table_ends_at_pels ? bits_offset : valid,
                   layout);
  return bitmap;
}
