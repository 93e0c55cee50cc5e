// The profile on SQLite. Choices and their reasons:
// - Rollback journal with synchronous=FULL: a transaction is all or nothing
//   even when the process dies in the middle, and the profile stays a single
//   file between uses (no -wal/-shm companions that need a writable folder).
// - Writes take the write lock up front (BEGIN IMMEDIATE), so clocks closing
//   at once queue for it instead of deadlocking on a lock upgrade; the wait
//   lasts while the queue moves and is bounded, so a stuck profile cannot
//   hang the program (profile_busy.h).
// - Before SQLite touches a file we look at it ourselves: only an empty file
//   or one with the SQLite header is opened, so nothing else is ever
//   written, journalled or "repaired". Nothing is opened in a way that can
//   wait (a named pipe in place of the file or of its journal is refused),
//   and a file that does not exist yet is made here, so that a folder that
//   cannot be written is reported with its real reason.
// - A look-up reads a value's length before its bytes: a value too long for
//   the caller's room is never loaded.
#include "prf/profile_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include <sqlite3.h>

#include "prf/profile_api.h"
#include "prf/profile_busy.h"

namespace pm {
namespace {

std::atomic<bool> warned{false};

// One line per process: a clock that cannot use its profile says so once,
// not on every call.
void complain(const std::string& path, const std::string& reason) {
  if (warned.exchange(true)) return;
  std::string line = path.empty() ? "vorn: cannot use profile: " + reason + "\n"
                                  : "vorn: cannot use profile '" + path + "': " + reason + "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

struct Db_closer {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Db = std::unique_ptr<sqlite3, Db_closer>;

struct Statement_finalizer {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Statement_finalizer>;

std::string describe(sqlite3* db) {
  std::string reason = db ? sqlite3_errmsg(db) : "out of memory";
  int os_error = db ? sqlite3_system_errno(db) : 0;
  if (os_error) reason += std::string(" (") + std::strerror(os_error) + ")";
  return reason;
}

enum class File_state { absent, usable, unusable };

// What is at the path, without letting SQLite near anything that is not
// already one of its databases. An empty file counts as usable: SQLite
// treats it as an empty database.
File_state inspect(const std::string& path, std::string& reason) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) return File_state::absent;
    reason = std::strerror(errno);
    return File_state::unusable;
  }
  if (S_ISDIR(info.st_mode)) {
    reason = "it is a folder";
    return File_state::unusable;
  }
  if (!S_ISREG(info.st_mode)) {
    reason = "not a regular file";
    return File_state::unusable;
  }
  // O_NONBLOCK: a named pipe put there since the stat must not hold us.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    reason = std::strerror(errno);
    return File_state::unusable;
  }
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    reason = "not a regular file";
    return File_state::unusable;
  }
  static constexpr char magic[16] = "SQLite format 3";  // with its terminating zero
  char header[sizeof magic] = {};
  ssize_t got = ::read(fd, header, sizeof header);
  int read_error = errno;
  ::close(fd);
  if (got < 0) {
    reason = std::strerror(read_error);
    return File_state::unusable;
  }
  if (got == 0) return File_state::usable;
  if (got != ssize_t(sizeof magic) || std::memcmp(header, magic, sizeof magic) != 0) {
    reason = "not an SQLite database";
    return File_state::unusable;
  }
  return File_state::usable;
}

// SQLite opens the rollback journal beside the file itself, and a named
// pipe or device there would hold it in open() or read(): only a regular
// journal, or none, is let through.
bool journal_usable(const std::string& path, std::string& reason) {
  const std::string journal = path + "-journal";
  struct stat info {};
  if (::stat(journal.c_str(), &info) != 0 || S_ISREG(info.st_mode)) return true;
  reason = "its journal '" + journal + "' is not a regular file";
  return false;
}

// Makes the empty file SQLite would make, so that a failure says why: SQLite
// itself, refused the file, retries read-only and reports that attempt's
// "No such file or directory".
bool make_empty_file(const std::string& path, std::string& reason) {
  int fd =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
  if (fd >= 0) {
    ::close(fd);
    return true;
  }
  if (errno == EEXIST) return true;  // another clock made it meanwhile
  reason = std::strerror(errno);
  return false;
}

bool bind_name(sqlite3_stmt* statement, int index, std::string_view name) {
  return sqlite3_bind_text64(statement, index, name.data(), name.size(), SQLITE_TRANSIENT,
                             SQLITE_UTF8) == SQLITE_OK;
}

// One open database for the length of one profile call.
class Session {
 public:
  enum class Purpose { read, write, remove };

  Session(const Profile_location& where, Purpose purpose) : where_(where), purpose_(purpose) {
    if (where.path.empty()) {
      complain("", where.problem);
      return;
    }
    std::string reason;
    File_state state = inspect(where.path, reason);
    if (state == File_state::unusable) {
      complain(where.path, reason);
      return;
    }
    if (state == File_state::absent) {
      // Nothing to read or remove: that is an empty profile, not an error.
      if (purpose != Purpose::write) {
        absent_ = true;
        return;
      }
      if (!make_profile_folders(where, reason) || !make_empty_file(where.path, reason)) {
        complain(where.path, reason);
        return;
      }
    }
    if (!journal_usable(where.path, reason)) {
      complain(where.path, reason);
      return;
    }
    // Read-write even for reads: a transaction left half-done by a killed
    // writer is rolled back by the next connection that can write.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (purpose == Purpose::write) flags |= SQLITE_OPEN_CREATE;
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(where.path.c_str(), &raw, flags, nullptr);
    db_.reset(raw);
    if (rc != SQLITE_OK) {
      complain(where.path, describe(raw));
      db_.reset();
      return;
    }
    busy_ = std::make_unique<Busy_wait>(db_.get(), where.path);
    if (!exec("PRAGMA synchronous=FULL")) db_.reset();
  }

  sqlite3* db() const { return db_.get(); }

  bool exec(const char* sql) {
    if (sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    fail();
    return false;
  }

  Statement prepare(const char* sql) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db_.get(), sql, -1, &raw, nullptr) != SQLITE_OK) fail();
    return Statement(raw);
  }

  // Runs a statement that returns no rows.
  bool run(sqlite3_stmt* statement) {
    if (sqlite3_step(statement) == SQLITE_DONE) return true;
    fail();
    return false;
  }

  // What a read or a removal finds: no file, or a database without the
  // table yet (fresh or empty), holds no values; reading the schema is also
  // where a damaged file shows itself.
  enum class Contents { none, values, failed };
  Contents contents() {
    if (absent_) return Contents::none;
    if (!db_) return Contents::failed;
    Statement query =
        prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'profile'");
    if (!query) return Contents::failed;
    int rc = sqlite3_step(query.get());
    if (rc == SQLITE_ROW) return Contents::values;
    if (rc == SQLITE_DONE) return Contents::none;
    fail();
    return Contents::failed;
  }

  // Runs body inside one write transaction; commits only if it succeeded.
  template <typename Body>
  bool transaction(Body&& body) {
    if (!exec("BEGIN IMMEDIATE")) return false;
    if (body() && exec("COMMIT")) return true;
    sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  }

  void fail() {
    // A value too big for SQLite is the caller's mistake, not the file's.
    const int code = sqlite3_errcode(db_.get());
    if (code == SQLITE_TOOBIG) return;
    // A wait for another program that gave up loses what this call was
    // for: said every time, not only the first.
    if ((code & 0xff) == SQLITE_BUSY && busy_ && !busy_->gave_up().empty()) {
      static const char* const lost[] = {"nothing was read", "the value was not stored",
                                         "nothing was removed"};
      std::string line = "vorn: cannot use profile '" + where_.path + "': database is locked (" +
                         busy_->gave_up() + "); " + lost[static_cast<int>(purpose_)] + "\n";
      std::fputs(line.c_str(), stderr);
      std::fflush(stderr);
      return;
    }
    complain(where_.path, describe(db_.get()));
  }

 private:
  const Profile_location& where_;
  Purpose purpose_;
  std::unique_ptr<Busy_wait> busy_;  // outlives db_, which calls it
  Db db_;
  bool absent_ = false;
};

// Runs a removal's statement in a write transaction; a profile that holds no
// values has nothing to remove, which is success.
template <typename Body>
bool remove_rows(const Profile_location& where, Body&& body) {
  Session session(where, Session::Purpose::remove);
  switch (session.contents()) {
    case Session::Contents::none: return true;
    case Session::Contents::failed: return false;
    case Session::Contents::values: break;
  }
  return session.transaction([&] { return body(session); });
}

constexpr const char* create_table_sql =
    "CREATE TABLE IF NOT EXISTS profile("
    "app TEXT NOT NULL, key TEXT NOT NULL, value BLOB NOT NULL, PRIMARY KEY(app, key))";

}  // namespace

Profile_store::Profile_store(Profile_location where) : where_(std::move(where)) {}

Stored_value Profile_store::look_up(std::string_view app, std::string_view key, size_t room) {
  Stored_value out;
  Session session(where_, Session::Purpose::read);
  switch (session.contents()) {
    case Session::Contents::none: return out;
    case Session::Contents::failed: out.status = Lookup::failed; return out;
    case Session::Contents::values: break;
  }
  out.status = Lookup::failed;
  // length() of a blob column is read from the record's header, without
  // loading the blob; the bytes come only when they fit.
  Statement query = session.prepare(
      "SELECT length(value), CASE WHEN length(value) <= ?3 THEN value END FROM profile "
      "WHERE app = ?1 AND key = ?2");
  const auto limit = static_cast<sqlite3_int64>(std::min<size_t>(room, INT64_MAX));
  if (!query || !bind_name(query.get(), 1, app) || !bind_name(query.get(), 2, key) ||
      sqlite3_bind_int64(query.get(), 3, limit) != SQLITE_OK)
    return out;
  int rc = sqlite3_step(query.get());
  if (rc == SQLITE_DONE) {
    out.status = Lookup::absent;
    return out;
  }
  if (rc != SQLITE_ROW) {
    session.fail();
    return out;
  }
  out.status = Lookup::found;
  out.length = static_cast<size_t>(sqlite3_column_int64(query.get(), 0));
  if (out.length > room) return out;
  auto bytes = static_cast<const unsigned char*>(sqlite3_column_blob(query.get(), 1));
  int length = sqlite3_column_bytes(query.get(), 1);
  if (bytes && length > 0) out.bytes.assign(bytes, bytes + length);
  return out;
}

std::optional<std::vector<unsigned char>> Profile_store::read(std::string_view app,
                                                              std::string_view key) {
  Stored_value v = look_up(app, key, SIZE_MAX);
  if (v.status != Lookup::found) return std::nullopt;
  return std::move(v.bytes);
}

bool Profile_store::write(std::string_view app, std::string_view key, const void* data,
                          size_t size) {
  Session session(where_, Session::Purpose::write);
  if (!session.db()) return false;
  return session.transaction([&] {
    if (!session.exec(create_table_sql)) return false;
    Statement insert =
        session.prepare("INSERT OR REPLACE INTO profile(app, key, value) VALUES(?1, ?2, ?3)");
    if (!insert || !bind_name(insert.get(), 1, app) || !bind_name(insert.get(), 2, key))
      return false;
    // A zero-length blob needs a non-null pointer, or SQLite stores NULL.
    static const unsigned char nothing = 0;
    if (sqlite3_bind_blob64(insert.get(), 3, size ? data : &nothing, size, SQLITE_STATIC) !=
        SQLITE_OK)
      return false;
    return session.run(insert.get());
  });
}

bool Profile_store::remove_key(std::string_view app, std::string_view key) {
  return remove_rows(where_, [&](Session& session) {
    Statement remove = session.prepare("DELETE FROM profile WHERE app = ?1 AND key = ?2");
    return remove && bind_name(remove.get(), 1, app) && bind_name(remove.get(), 2, key) &&
           session.run(remove.get());
  });
}

bool Profile_store::remove_app(std::string_view app) {
  return remove_rows(where_, [&](Session& session) {
    Statement remove = session.prepare("DELETE FROM profile WHERE app = ?1");
    return remove && bind_name(remove.get(), 1, app) && session.run(remove.get());
  });
}

namespace {
std::unique_ptr<Profile_store>& the_store() {
  static std::unique_ptr<Profile_store> store;
  return store;
}
}  // namespace

Profile_store& user_profile_store() {
  auto& store = the_store();
  if (!store) store = std::make_unique<Profile_store>(user_profile_location());
  return *store;
}

void profile_reset_for_tests() {
  the_store().reset();
  warned = false;
  profile_forget_cached_reading();
}

}  // namespace pm
