// Shared by the profile tests: every test gets its own folder and its own
// USER_INI inside it, and the store forgets what it located before.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pmshl.h"
#include "prf/profile_busy.h"
#include "prf/profile_store.h"

namespace prf_test {

using Bytes = std::vector<unsigned char>;

inline Bytes bytes_of(const std::string& text) { return Bytes(text.begin(), text.end()); }

inline std::optional<Bytes> file_contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void write_file(const std::string& path, const Bytes& contents) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(contents.data()), std::streamsize(contents.size()));
}

// The names in a folder, to see that a call left no file behind.
inline std::vector<std::string> folder_listing(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Stores a value under HINI_USERPROFILE.
inline bool put(const std::string& app, const std::string& key, const Bytes& value) {
  static const unsigned char nothing = 0;
  return PrfWriteProfileData(HINI_USERPROFILE, app.c_str(), key.c_str(),
                             value.empty() ? &nothing : value.data(), ULONG(value.size())) == TRUE;
}

// Reads a whole value the way a careful PM program does: size, then data.
inline std::optional<Bytes> get(const std::string& app, const std::string& key) {
  ULONG size = 0;
  if (!PrfQueryProfileSize(HINI_USERPROFILE, app.c_str(), key.c_str(), &size)) return std::nullopt;
  Bytes value(size + 1, 0xEE);
  ULONG room = ULONG(value.size());
  if (!PrfQueryProfileData(HINI_USERPROFILE, app.c_str(), key.c_str(), value.data(), &room))
    return std::nullopt;
  if (room != size) ADD_FAILURE() << "size said " << size << ", data placed " << room;
  value.resize(room);
  return value;
}

class Profile_test : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "vorn-prf-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    folder = name.data();
    path = folder + "/user.ini.db";
    use_profile(path);
  }

  void TearDown() override {
    unsetenv("USER_INI");
    pm::profile_reset_for_tests();
    std::error_code ignored;
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(folder, ignored);
  }

  // Points the store at another file, as a fresh process would see it.
  void use_profile(const std::string& where) {
    setenv("USER_INI", where.c_str(), 1);
    pm::profile_reset_for_tests();
  }

  std::string folder;
  std::string path;
};

}  // namespace prf_test
