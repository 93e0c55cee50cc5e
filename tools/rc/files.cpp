/*
 * Moves whole files between disk and strings as unchanged bytes, and reports failure through the
 * return value, so each caller words its own error.
 */
#include "files.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace rc {

std::optional<std::string> read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  // An empty file sets the failbit of `s`, not of `in`, so it comes back as an empty string rather
  // than as a failure.
  s << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return s.str();
}

std::string relative_to(const std::string& from, const std::string& name) {
  if (!name.empty() && name[0] == '/') return name;
  size_t slash = from.find_last_of('/');
  if (slash == std::string::npos) return name;
  return from.substr(0, slash + 1) + name;
}

bool file_exists(const std::string& path) { return std::ifstream(path).good(); }

bool write_atomically(const std::string& path, const std::string& bytes) {
  std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes what is still buffered, so a failed write shows here, before the rename
    // replaces the old file.
    out.close();
    if (!out) {
      std::remove(tmp.c_str());
      return false;
    }
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

}  // namespace rc
