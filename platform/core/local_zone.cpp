#include "core/local_zone.h"

#include <limits.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace pm {

namespace {

// What a zone file's folder reports when the file is written, replaced
// (timedatectl renames a new link over it) or removed.
constexpr uint32_t kEvents = IN_CLOSE_WRITE | IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE;

struct Watch {
  int wd = -1;
  std::string name;  // the file's name within the watched folder
};

bool started = false;
bool set_tz = false;  // TZ is ours, to be taken back
int fd = -1;
std::string zone;
Watch file_watch, target_watch;  // the file; the file a link names

// Two watches on one folder share a descriptor: only the last one removes it.
void forget(Watch& w) {
  const Watch& other = &w == &file_watch ? target_watch : file_watch;
  if (w.wd >= 0 && w.wd != other.wd) inotify_rm_watch(fd, w.wd);
  w = Watch{};
}

void watch(Watch& w, const std::string& path) {
  forget(w);
  const size_t slash = path.rfind('/');
  const std::string folder = slash == 0                   ? "/"
                             : slash == std::string::npos ? "."
                                                          : path.substr(0, slash);
  w.name = slash == std::string::npos ? path : path.substr(slash + 1);
  w.wd = inotify_add_watch(fd, folder.c_str(), kEvents | IN_ONLYDIR);
}

// A link (/etc/localtime is one on Debian) is followed to the zone it
// names, whose file a tzdata update replaces.
void watch_target() {
  char resolved[PATH_MAX];
  if (realpath(zone.c_str(), resolved) && zone != resolved) {
    watch(target_watch, resolved);
  } else {
    forget(target_watch);
  }
}

// glibc reads a zone file again only when TZ says something other than
// what it said at the last read: say something else for a moment.
void read_zone_again() {
  setenv("TZ", "UTC0", 1);
  tzset();
  setenv("TZ", (":" + zone).c_str(), 1);
  tzset();
}

bool concerns(const inotify_event& e, const Watch& w) {
  return e.wd == w.wd && w.wd >= 0 && e.len > 0 && w.name == e.name;
}

}  // namespace

void follow_local_zone(const char* zone_file) {
  if (started) return;
  started = true;
  if (std::getenv("TZ")) return;
  zone = zone_file;
  set_tz = setenv("TZ", (":" + zone).c_str(), 1) == 0;
  if (!set_tz) return;
  tzset();
  fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) return;  // read once, then, and not followed
  watch(file_watch, zone);
  watch_target();
}

void release_local_zone() {
  if (!started) return;
  started = false;
  if (fd >= 0) close(fd);
  fd = -1;
  file_watch = target_watch = Watch{};
  if (set_tz) {
    unsetenv("TZ");
    tzset();
  }
  set_tz = false;
}

int local_zone_fd() { return fd; }

bool take_local_zone_change() {
  if (fd < 0) return false;
  bool changed = false;
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    for (ssize_t at = 0; at < n;) {
      const auto& e = *reinterpret_cast<const inotify_event*>(buffer + at);
      // Events lost to a full queue may have been the file's.
      if ((e.mask & IN_Q_OVERFLOW) || concerns(e, file_watch) || concerns(e, target_watch))
        changed = true;
      at += static_cast<ssize_t>(sizeof(inotify_event) + e.len);
    }
  }
  if (!changed) return false;
  watch_target();  // a new link may name another zone
  read_zone_again();
  return true;
}

}  // namespace pm
