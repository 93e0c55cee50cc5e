#include "prf/profile_busy.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <random>

#include "prf/change_counter.h"
#include "prf/profile_store.h"

namespace pm {

namespace {

int quiet_limit_ms = 5000;
int whole_limit_ms = 60000;

int64_t monotonic_ms() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t{t.tv_sec} * 1000 + t.tv_nsec / 1000000;
}

std::string seconds(int ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%g s", ms / 1000.0);
  return text;
}

// A few milliseconds, different in each process: the lock is taken by
// whoever asks first after a commit, and short naps keep the queue moving
// where SQLite's own naps grow to a tenth of a second each.
void nap() {
  static std::minstd_rand random(static_cast<unsigned>(getpid()) * 2654435761u);
  timespec t{0, static_cast<long>(1 + random() % 8) * 1000000L};
  nanosleep(&t, nullptr);
}

}  // namespace

Busy_wait::Busy_wait(sqlite3* db, const std::string& path) : path_(path) {
  sqlite3_busy_handler(db, on_busy, this);
}

Busy_wait::~Busy_wait() {
  if (fd_ >= 0) ::close(fd_);
}

int Busy_wait::on_busy(void* self, int calls) {
  auto* wait = static_cast<Busy_wait*>(self);
  // Each new wait in the same call starts its quiet spell afresh.
  if (calls == 0) wait->changed_ms_ = -1;
  return wait->wait_longer() ? 1 : 0;
}

// A commit moves the file's change counter, so a new value means the queue
// moved.
uint32_t Busy_wait::change_counter() {
  if (fd_ < 0) fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  return fd_ < 0 ? 0 : pm::change_counter(fd_).value_or(0);
}

bool Busy_wait::wait_longer() {
  const int64_t now = monotonic_ms();
  const uint32_t counter = change_counter();
  if (started_ms_ < 0) started_ms_ = now;
  if (changed_ms_ < 0 || counter != counter_) {
    counter_ = counter;
    changed_ms_ = now;
  }
  if (now - changed_ms_ >= quiet_limit_ms) {
    gave_up_ = "nothing changed in it for " + seconds(quiet_limit_ms);
    return false;
  }
  if (now - started_ms_ >= whole_limit_ms) {
    gave_up_ = "still busy after " + seconds(whole_limit_ms);
    return false;
  }
  gave_up_.clear();
  nap();
  return true;
}

void profile_busy_limits_for_tests(int quiet_ms, int whole_ms) {
  quiet_limit_ms = quiet_ms;
  whole_limit_ms = whole_ms;
}

}  // namespace pm
