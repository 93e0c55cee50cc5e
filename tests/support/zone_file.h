// Zone files for tests of following the local time zone: TZif (version 1)
// with no transitions, one fixed offset, written whole or renamed into
// place as timedatectl and tzdata updates do.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace test {

inline std::string tzif(int hours_east) {
  std::string s = "TZif";
  s.append(16, '\0');  // version 1, then reserved
  auto be32 = [&](uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) s.push_back(static_cast<char>(v >> shift & 0xFF));
  };
  // isutcnt, isstdcnt, leapcnt, timecnt, typecnt, charcnt
  for (uint32_t count : {0u, 0u, 0u, 0u, 1u, 4u}) be32(count);
  be32(static_cast<uint32_t>(hours_east * 3600));
  s.push_back('\0');  // not daylight saving
  s.push_back('\0');  // its name is at 0
  s.append("ZZZ", 4);
  return s;
}

inline void write_zone(const std::filesystem::path& path, int hours_east) {
  std::ofstream(path, std::ios::binary) << tzif(hours_east);
}

inline void replace_zone(const std::filesystem::path& path, int hours_east) {
  std::filesystem::path fresh = path;
  fresh += ".new";
  write_zone(fresh, hours_east);
  std::filesystem::rename(fresh, path);
}

}  // namespace test
