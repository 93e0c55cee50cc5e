// The PM profile calls on top of Profile_store. Folder map: profile_api.cpp
// (this file: argument checks and the PM calling conventions),
// profile_store.cpp (SQLite, transactions, unusable files),
// profile_location.cpp (which file).
//
// Conventions kept here:
// - Only HINI_USERPROFILE is served; there is no system profile, and other
//   handles (opened profiles) do not exist, so they fail with FALSE.
// - The application name must be given and not empty. A query needs a key;
//   listing names with a null key is not offered.
// - PrfQueryProfileData succeeds only when the whole value fits: it copies
//   the value and reports its true length, which may be less than the room.
//   A value longer than the room fails with FALSE, leaving buffer and size
//   untouched, so a caller that asks for an exact record size can never
//   mistake the start of a longer value for a record. PrfQueryProfileSize
//   tells the length needed. Neither loads a value longer than the room.
// - A query that fails tells WinGetLastError why: PMERR_PRF_NO_VALUE when
//   there is no such value, PMERR_PRF_UNAVAILABLE when the profile could
//   not be read (locked by another program past the busy timeout, or not
//   usable), so a caller can tell "never stored" from "not known now".
// - Every FALSE leaves the caller's outputs as they were.
// - A caller asks for a value's size and then for the value. The size query
//   reads a short value's bytes as well, and they answer the next query of
//   that value while the profile's file is as it was then (the same file,
//   unchanged since): one
//   opening of the profile for the pair, rather than two (each is the better
//   part of half a millisecond at start). Any other call forgets them.
#include "prf/profile_api.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "pmshl.h"
#include "prf/change_counter.h"
#include "prf/profile_store.h"
#include "win/win_state.h"

namespace {

bool is_served(HINI hini) { return hini == HINI_USERPROFILE; }

bool is_name(PCSZ name) { return name && *name; }

BOOL fail(ERRORID why) {
  pm::state().last_error = why;
  return FALSE;
}

// Whether the look-up found the value; otherwise WinGetLastError says
// whether there is none or the profile could not tell.
bool found(const pm::Stored_value& value) {
  if (value.status == pm::Lookup::found) return true;
  fail(value.status == pm::Lookup::absent ? PMERR_PRF_NO_VALUE : PMERR_PRF_UNAVAILABLE);
  return false;
}

// The profile's file as it is now: what a cached reading was read from, to
// tell whether it still says the same. The modification time alone would
// not do (it moves in steps of a few milliseconds); SQLite counts every
// change in the file's header (the 4 bytes at offset 24), as long as the
// file keeps a rollback journal, as the store's does.
struct File_state {
  bool regular = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  uint32_t changes = 0;
  bool operator==(const File_state& o) const {
    return regular == o.regular && device == o.device && inode == o.inode && size == o.size &&
           modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
           changes == o.changes;
  }
};

File_state state_of(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
  File_state s{true, info.st_dev, info.st_ino, info.st_size, info.st_mtim, 0};
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return {};
  const std::optional<uint32_t> changes = pm::change_counter(fd);
  ::close(fd);
  if (!changes) return {};
  s.changes = *changes;
  return s;
}

// The value a size query read, whole, for the data query that follows it.
constexpr size_t kCachedBytes = 4096;
struct Cached_reading {
  bool valid = false;
  std::string path, app, key;
  File_state file;
  pm::Stored_value value;
  bool answers(const std::string& at, PCSZ a, PCSZ k) const {
    return valid && file.regular && path == at && app == a && key == k && file == state_of(at);
  }
};
Cached_reading cached_reading;

}  // namespace

namespace pm {

void profile_forget_cached_reading() { cached_reading.valid = false; }

}  // namespace pm

extern "C" {

BOOL APIENTRY PrfQueryProfileData(HINI hini, PCSZ pszApp, PCSZ pszKey, PVOID pBuffer,
                                  PULONG pulBufferMax) {
  if (!is_served(hini) || !is_name(pszApp) || !is_name(pszKey) || !pulBufferMax) return FALSE;
  ULONG room = *pulBufferMax;
  if (room && !pBuffer) return FALSE;
  pm::Profile_store& store = pm::user_profile_store();
  const bool cached = cached_reading.answers(store.path(), pszApp, pszKey);
  cached_reading.valid = false;
  pm::Stored_value value =
      cached ? std::move(cached_reading.value) : store.look_up(pszApp, pszKey, room);
  if (!found(value)) return FALSE;
  if (value.length > room) return fail(PMERR_PRF_BUFFER_TOO_SMALL);
  if (!value.bytes.empty()) std::memcpy(pBuffer, value.bytes.data(), value.bytes.size());
  *pulBufferMax = ULONG(value.bytes.size());
  return TRUE;
}

BOOL APIENTRY PrfQueryProfileSize(HINI hini, PCSZ pszApp, PCSZ pszKey, PULONG pulReqLen) {
  if (!is_served(hini) || !is_name(pszApp) || !is_name(pszKey) || !pulReqLen) return FALSE;
  pm::Profile_store& store = pm::user_profile_store();
  // The file's state before the reading: a write that comes between the
  // two changes it, and the cached reading is then not used.
  const File_state file = state_of(store.path());
  pm::Stored_value value = store.look_up(pszApp, pszKey, kCachedBytes);
  cached_reading.valid = value.status == pm::Lookup::found && value.bytes.size() == value.length;
  if (cached_reading.valid) {
    cached_reading.path = store.path();
    cached_reading.file = file;
    cached_reading.app = pszApp;
    cached_reading.key = pszKey;
    cached_reading.value = value;
  }
  if (!found(value)) return FALSE;
  if (value.length > ULONG(-1)) return fail(PMERR_PRF_BUFFER_TOO_SMALL);
  *pulReqLen = ULONG(value.length);
  return TRUE;
}

BOOL APIENTRY PrfWriteProfileData(HINI hini, PCSZ pszApp, PCSZ pszKey, const void* pData,
                                  ULONG cchBufferMax) {
  if (!is_served(hini) || !is_name(pszApp)) return FALSE;
  cached_reading.valid = false;
  pm::Profile_store& store = pm::user_profile_store();
  if (!pszKey) return store.remove_app(pszApp) ? TRUE : FALSE;
  if (!*pszKey) return FALSE;
  if (!pData) return store.remove_key(pszApp, pszKey) ? TRUE : FALSE;
  return store.write(pszApp, pszKey, pData, cchBufferMax) ? TRUE : FALSE;
}

}  // extern "C"
