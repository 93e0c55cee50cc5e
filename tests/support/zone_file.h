// Zone files for tests of following the local time zone: TZif (version 1)
// with no transitions, one fixed offset, written whole or renamed into
// place as timedatectl and tzdata updates do; and a UTC zone that counts a
// leap second, as the "right/" zones do.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace test {

// With `leap_at` >= 0, one leap second is inserted at that moment (seconds
// since the epoch, counting the leap): localtime() shows it as :60.
inline std::string tzif(int hours_east, int64_t leap_at = -1) {
  std::string s = "TZif";
  s.append(16, '\0');  // version 1, then reserved
  auto be32 = [&](uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) s.push_back(static_cast<char>(v >> shift & 0xFF));
  };
  // isutcnt, isstdcnt, leapcnt, timecnt, typecnt, charcnt
  const uint32_t leaps = leap_at >= 0 ? 1 : 0;
  for (uint32_t count : {0u, 0u, leaps, 0u, 1u, 4u}) be32(count);
  be32(static_cast<uint32_t>(hours_east * 3600));
  s.push_back('\0');  // not daylight saving
  s.push_back('\0');  // its name is at 0
  s.append("ZZZ", 4);
  if (leaps) {
    be32(static_cast<uint32_t>(leap_at));  // when, and the correction from then on
    be32(1);
  }
  return s;
}

inline void write_leap_zone(const std::filesystem::path& path, int64_t leap_at) {
  std::ofstream(path, std::ios::binary) << tzif(0, leap_at);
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
