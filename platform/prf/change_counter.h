// SQLite's file change counter: the 4 bytes at offset 24 of the database
// header, big-endian, which every commit moves while the file keeps a
// rollback journal (as the store's does).
#pragma once

#include <unistd.h>

#include <cstdint>
#include <optional>

namespace pm {

inline std::optional<uint32_t> change_counter(int fd) {
  unsigned char b[4] = {};
  if (::pread(fd, b, sizeof b, 24) != ssize_t(sizeof b)) return std::nullopt;
  return uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3];
}

}  // namespace pm
