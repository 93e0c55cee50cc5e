// Finding the user profile file: an explicit USER_INI, else the user's
// configuration folder as the XDG base-directory rules place it.
#include "prf/profile_location.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace pm {
namespace {

bool is_absolute(const char* path) { return path && path[0] == '/'; }

std::string home_folder() {
  const char* home = std::getenv("HOME");
  if (is_absolute(home)) return home;
  // No usable HOME (started by a service, say): the password entry knows.
  long room = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(room > 0 ? size_t(room) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      is_absolute(found->pw_dir))
    return found->pw_dir;
  return {};
}

// mkdir for one folder; an existing folder is fine, an existing file is not.
bool make_folder(const std::string& path, std::string& reason) {
  if (::mkdir(path.c_str(), 0700) == 0) return true;
  int error = errno;
  struct stat info {};
  if (error == EEXIST && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return true;
  reason = "cannot make folder '" + path + "': " + std::strerror(error);
  return false;
}

}  // namespace

Profile_location user_profile_location() {
  Profile_location where;
  const char* explicit_path = std::getenv("USER_INI");
  if (explicit_path && *explicit_path) {
    where.path = explicit_path;
    return where;
  }
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (is_absolute(xdg)) {
    where.config_home = xdg;
  } else {
    std::string home = home_folder();
    if (home.empty()) {
      where.problem = "no home folder and no USER_INI or XDG_CONFIG_HOME";
      return where;
    }
    where.config_home = home + "/.config";
  }
  while (where.config_home.size() > 1 && where.config_home.back() == '/')
    where.config_home.pop_back();
  where.own_folder = where.config_home + "/vorn";
  where.path = where.own_folder + "/user.ini.db";
  return where;
}

bool make_profile_folders(const Profile_location& where, std::string& reason) {
  if (where.own_folder.empty()) return true;
  // The configuration home may itself be missing on a fresh account; make
  // each missing level of it, then our own folder.
  const std::string& home = where.config_home;
  for (size_t slash = home.find('/', 1); slash != std::string::npos;
       slash = home.find('/', slash + 1)) {
    std::string level = home.substr(0, slash);
    struct stat info {};
    if (::stat(level.c_str(), &info) == 0) continue;
    if (!make_folder(level, reason)) return false;
  }
  return make_folder(home, reason) && make_folder(where.own_folder, reason);
}

}  // namespace pm
