// The one way the resource compiler refuses its input: an error that names
// the file and line, printed by main before it exits with status 1.
#pragma once

#include <stdexcept>
#include <string>

namespace rc {

struct Rc_error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// "file:line: message"; line 0 leaves the line out (a file that cannot be read).
[[noreturn]] inline void fail_at(const std::string& file, int line, const std::string& message) {
  std::string where = file;
  if (line > 0) where += ":" + std::to_string(line);
  throw Rc_error(where + ": " + message);
}

}  // namespace rc
