// An Xvfb of a test's own, on a display number of its own (:71 to :79
// unless the caller names another range), ended by its process id.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace vorn_test {

class Xvfb_server {
 public:
  Xvfb_server() = default;
  Xvfb_server(const Xvfb_server&) = delete;
  Xvfb_server& operator=(const Xvfb_server&) = delete;
  ~Xvfb_server() { stop(); }

  // Whether an Xvfb program is on the PATH at all.
  static bool installed();
  // Starts a 1280x800 depth-24 server and waits until it takes clients;
  // false, with the reason in `why`, when none could be started.
  bool start(std::string& why, int first_number = 71, int last_number = 79);
  void stop();
  // Ends the server at once, as a crash or a closed session would.
  void kill_now();
  bool running() const { return pid_ > 0; }
  std::string name() const { return ":" + std::to_string(number_); }

 private:
  pid_t pid_ = -1;
  int number_ = 0;
};

// The full path of a program on the PATH, or "" when there is none.
std::string find_program(const std::string& name);

// Starts a program with DISPLAY set; its standard output goes to a pipe.
struct Child {
  pid_t pid = -1;
  int out = -1;
};
Child spawn(const std::string& display, const std::vector<std::string>& argv);
// Whether the child has ended; its exit status and output then.
bool child_done(Child& c, int& status, std::string& output);

}  // namespace vorn_test
