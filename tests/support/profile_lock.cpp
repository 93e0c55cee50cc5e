/*
 * Forks a child that opens the database, begins an exclusive transaction and reports it with one
 * byte on a pipe, then blocks on a second pipe until the parent closes its end. Releasing closes
 * that end and reaps the child, so the transaction is over when it returns. Separately, SQLite's
 * integrity check can be run on a file.
 */
#include "profile_lock.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sqlite3.h>

namespace test {

Lock_holder::Lock_holder(const std::string& ini) {
  int ready[2], release[2];
  if (pipe(ready) != 0 || pipe(release) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    close(ready[0]);
    // The child's own copy of the write end has to go, or its read below would never see end of
    // file.
    close(release[1]);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(ini.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK)
      _exit(1);
    char c = 'L';
    if (write(ready[1], &c, 1) != 1) _exit(1);
    ssize_t got = read(release[0], &c, 1);  // until the parent says so, or is gone
    (void)got;
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    _exit(0);
  }
  // With this copy closed, a child that exits early leaves the pipe at end of file: the read gives
  // 0 and locked_ stays false without waiting out the 20 s.
  close(ready[1]);
  close(release[0]);
  release_ = release[1];
  pollfd p{ready[0], POLLIN, 0};
  char c = 0;
  locked_ = poll(&p, 1, 20000) == 1 && read(ready[0], &c, 1) == 1 && c == 'L';
  close(ready[0]);
}

void Lock_holder::release() {
  if (release_ >= 0) {
    close(release_);
    release_ = -1;
  }
  if (pid_ > 0) {
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }
}

std::string profile_integrity(const std::string& path) {
  sqlite3* db = nullptr;
  std::string result = "cannot open";
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* check = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK &&
        sqlite3_step(check) == SQLITE_ROW)
      result = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
    else result = sqlite3_errmsg(db);
    sqlite3_finalize(check);
  }
  sqlite3_close_v2(db);
  return result;
}

}  // namespace test
