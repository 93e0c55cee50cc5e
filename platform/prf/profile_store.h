// The user profile's storage: values by (application, key) in an SQLite
// database file. Start reading at profile_api.cpp for the PM calls; this is
// what they stand on.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "prf/profile_location.h"

namespace pm {

// Names are arbitrary bytes (quotes, '%', bytes above 0x7F); they only ever
// reach SQLite as bound parameters. Every call opens the file, does its work
// in one transaction and closes it again, so no file stays open between the
// clock's start and its close, and a forked child shares nothing with its
// parent.
//
// A file that is not a usable database (not SQLite, a folder, unreadable) is
// never written to: reads find nothing, writes fail, and the first such
// failure in the process says on stderr which file could not be used.
// What a look-up found: the value, no value, or nothing it could tell
// (the file is unusable, or another program held it locked for longer than
// the busy timeout).
enum class Lookup { absent, found, failed };

struct Stored_value {
  Lookup status = Lookup::absent;
  size_t length = 0;                 // when found
  std::vector<unsigned char> bytes;  // when found and at most `room` long
};

class Profile_store {
 public:
  explicit Profile_store(Profile_location where);

  // A value's length, and its bytes only when they fit in `room`: a longer
  // value is never loaded.
  Stored_value look_up(std::string_view app, std::string_view key, size_t room);
  // The stored value, or nothing when there is none or the file is unusable.
  std::optional<std::vector<unsigned char>> read(std::string_view app, std::string_view key);
  // Stores or replaces the value atomically; a process killed part-way
  // leaves the previous value. An empty value is a value.
  bool write(std::string_view app, std::string_view key, const void* data, size_t size);
  // Removes one key, or every key of an application. Removing what is not
  // there succeeds and creates no file.
  bool remove_key(std::string_view app, std::string_view key);
  bool remove_app(std::string_view app);

  const std::string& path() const { return where_.path; }

 private:
  Profile_location where_;
};

// The process's user profile, located from the environment at first use.
Profile_store& user_profile_store();

// Forgets the located profile and the "already warned" state, so that a
// test can point USER_INI somewhere new and see the warning again.
void profile_reset_for_tests();

}  // namespace pm
