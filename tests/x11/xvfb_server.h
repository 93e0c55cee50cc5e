// An Xvfb of a test's own: the server picks a free display number itself
// (-displayfd), so tests never collide with each other or with any other X
// server on the machine. Ended by its process id.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <X11/Xlib.h>

namespace vorn_test {

// A screen an Xvfb can be started with: its depth and the class of its
// default visual (X's numbers, StaticGray 0 to DirectColor 5; -1 leaves it
// to Xvfb, TrueColor from 15 bits up, PseudoColor at 8).
struct Screen_visual {
  const char* name = "TrueColor24";  // for test names
  int depth = 24;
  int visual_class = -1;
  // Without RENDER, which otherwise fills part of an 8-bit default
  // colormap with colours of its own.
  bool without_render = false;
};
// Test names and messages show a screen by its name.
inline void PrintTo(const Screen_visual& v, std::ostream* os) { *os << v.name; }
// Every depth and default visual class an Xvfb of Debian 12 offers a
// screen in (depth 24 first), for tables over visuals.
const std::vector<Screen_visual>& every_visual();

class Xvfb_server {
 public:
  Xvfb_server() = default;
  Xvfb_server(const Xvfb_server&) = delete;
  Xvfb_server& operator=(const Xvfb_server&) = delete;
  ~Xvfb_server() { stop(); }

  // Whether an Xvfb program is on the PATH at all.
  static bool installed();
  // Starts a server of the given screen size and visual and waits until it
  // takes clients; false, with the reason in `why`, when none could be
  // started.
  bool start(std::string& why, int width = 1280, int height = 800,
             const Screen_visual& visual = {});
  void stop();
  // Ends the server at once, as a crash or a closed session would.
  void kill_now();
  // Stops the server (SIGSTOP), as a hung one: it reads and answers
  // nothing until thawed (SIGCONT). Ending it thaws it first.
  void freeze();
  void thaw();
  bool running() const { return pid_ > 0; }
  std::string name() const { return std::string(":").append(std::to_string(number_)); }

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

namespace vorn_test {

// Polls `done` every 20 ms until it holds or `limit` has passed; whether it
// held.
bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit);

// Looks at a display through a short connection of its own: the number of
// viewable override-redirect windows (popup menus) among the root's
// children, and a digest of the pels of a screen rectangle (X coordinates),
// or 0 when it cannot be read.
int viewable_popups(const std::string& display);

// Where window `w` stands as the server has it after a round trip: its
// root position and size.
XRectangle root_geometry(Display* d, Window w);

// Whether window `w` has `property` of `type`.
bool has_property(Display* d, Window w, Atom property, Atom type);

// Waits (at most 20 s) until a window manager runs on the display of `d`:
// it names itself on the root (_NET_SUPPORTING_WM_CHECK; only when
// `names_itself`: twm does not) and takes in a probe window of ours
// (WM_STATE on it), for a manager names itself before it is done starting
// and may lose a window mapped meanwhile. False, with why, when it does not.
bool wait_for_window_manager(Display* d, bool names_itself, std::string& why);
uint64_t screen_digest(const std::string& display, int x, int y, int w, int h);

}  // namespace vorn_test
