// One end-to-end session: an Xvfb of the test's own, optionally a window manager on it, a profile
// file and a scratch folder of the test's own, and the real vorn program
// started on that display. The session looks at the screen through an Xlib
// connection of its own (screenshots, the window tree) and drives the
// program with xdotool, as a user would.
//
// Everything the session starts it ends by process id when it goes.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <X11/Xlib.h>

#include "xvfb_server.h"

namespace vorn_e2e {

// The window managers the clock is tried under (each a Debian package),
// and none at all. awesome_tiled is awesome in its tile layout.
enum class Wm {
  none,
  openbox,
  fluxbox,
  icewm,
  xfwm4,
  metacity,
  mutter,
  twm,
  awesome,
  fvwm,
  jwm,
  i3,
  bspwm,
  herbstluftwm,
  awesome_tiled
};
std::string wm_name(Wm wm);
// Every manager of the full table (each case that depends on the manager
// runs under all of them), and every one of it but none
// (INSTANTIATE_TEST_SUITE_P(..., ::testing::ValuesIn(all_managers()), wm_test_name)).
const std::vector<Wm>& all_managers();
const std::vector<Wm>& real_managers();
// The lean table: managers that run only the core cases (a stored place
// comes back, closing stores it, a drop) and those of their own: managers
// that float the clock, and tiling managers in their default configurations,
// which keep it in a tile.
const std::vector<Wm>& lean_managers();
const std::vector<Wm>& tiling_managers();
// What a manager does that a case may depend on.
struct Wm_traits {
  bool ewmh = true;        // names itself on the root, _NET_WM_STATE, _NET_WORKAREA
  bool decorates = false;  // adds its own title bar despite _MOTIF_WM_HINTS
  bool tiles = false;      // keeps the clock in a tile, at a size of its own
};
Wm_traits wm_traits(Wm wm);

// A rectangle of the screen in X coordinates: origin top-left, y down.
struct Box {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Box&) const = default;
};
std::string describe(const Box& b);

// Pels of a part of the screen, 0xRRGGBB.
struct Shot {
  Box box;
  std::vector<uint32_t> pels;
  uint32_t at(int x, int y) const {  // screen coordinates
    return pels[static_cast<size_t>(y - box.y) * box.w + (x - box.x)];
  }
  bool operator==(const Shot&) const = default;
};

// The colours, 0xRRGGBB, that `map` gives pixel values (one request).
std::vector<uint32_t> colours_of_pixels(Display* d, Colormap map,
                                        const std::vector<unsigned long>& pixels);

// Polls `done` every 50 ms until it holds or `limit` has passed.
bool poll_until(const std::function<bool()>& done,
                std::chrono::milliseconds limit = std::chrono::seconds(10));

class Session {
 public:
  Session() = default;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ~Session();

  // Why this machine cannot run the tests at all (no Xvfb, no xdotool, no
  // program of the manager asked for), or "".
  static std::string missing_tools(Wm wm);
  // Starts the server (of `visual`) and the window manager; false with the
  // reason.
  bool start(Wm wm, std::string& why, const vorn_test::Screen_visual& visual = {});

  const std::string& folder() const { return folder_; }
  const std::string& profile_path() const { return profile_; }
  std::string display() const { return server_.name(); }
  int screen_width() const { return screen_w_; }
  int screen_height() const { return screen_h_; }
  // Keeps the scratch folder (screenshots, the program's output) for a look.
  void keep_folder() { keep_ = true; }

  // The client rectangle of PM coordinates (origin bottom-left, y up) as a
  // screen box.
  Box pm_box(int x, int y, int w, int h) const { return {x, screen_h_ - y - h, w, h}; }

  // Starts vorn on a bitmap file; its output goes to files in the folder.
  // The descriptors in `closed` (of 0, 1, 2) are closed in it instead.
  bool start_vorn(const std::string& bitmap, const std::vector<int>& closed = {});
  // What the next starts of vorn have in their environment besides the
  // session's own, and the folder they start in ("": the test's own).
  void set_vorn_start(std::vector<std::pair<std::string, std::string>> env,
                      const std::string& folder) {
    vorn_env_ = std::move(env);
    vorn_folder_ = folder;
  }
  bool vorn_running() const { return vorn_ > 0; }
  pid_t vorn_pid() const { return vorn_; }
  // Waits for the program to end; its exit status (-1 for a signal).
  std::optional<int> wait_vorn_exit(std::chrono::milliseconds limit);
  std::string vorn_stderr() const;

  // Runs a tool on the display to its end (at most 20 s); its exit status,
  // and its standard output in `out` when asked for.
  int run(const std::vector<std::string>& argv, std::string* out = nullptr);
  int xdotool(const std::vector<std::string>& args) { return run(with_tool("xdotool", args)); }
  // Starts a program on the display, with extra environment variables, and
  // leaves it running until it ends or the session does; its output goes to
  // <log_name>.out and .err in the folder.
  pid_t start_program(const std::vector<std::string>& argv, const std::string& log_name,
                      const std::vector<std::pair<std::string, std::string>>& env = {});
  // Waits for a program started so to end; its exit status.
  std::optional<int> wait_program(pid_t pid, std::chrono::milliseconds limit);

  // The colours the screen shows: pixels read through the default colormap
  // (on a 24-bit TrueColor screen, the pixels themselves).
  Shot grab(const Box& b);
  bool pixels_are_colours() const { return pixels_are_colours_; }
  Shot grab_screen() { return grab({0, 0, screen_w_, screen_h_}); }
  // Writes a shot into the folder as PNG, for the person looking at a failure.
  std::string save(const Shot& s, const std::string& name);

  // The viewable windows whose WM_NAME is `name`, and override-redirect
  // windows (popup menus), wherever they are in the tree, as screen boxes.
  std::vector<Box> windows_named(const std::string& name);
  std::vector<Box> viewable_popups();
  // The X window named `name` (the first found), or 0.
  unsigned long window_named(const std::string& name);
  // The atoms of a window's _NET_WM_STATE, by name.
  std::vector<std::string> net_wm_state(unsigned long window);
  // Whether some client holds the keyboard grabbed (found by trying to
  // grab it, and letting go at once).
  bool keyboard_grabbed();
  // The manager's work area (_NET_WORKAREA), else the whole screen.
  Box work_area();

  // The settings record stored for `key` under the clock's application
  // name, or nothing.
  std::optional<std::string> stored_record(const std::string& key);
  bool store_record(const std::string& key, const std::string& record);

  // Ends the X server under the running program, as a crash would; the
  // session's own connection is closed first.
  void kill_display();
  // Shrinks the screen under the running program, as xrandr does; the
  // server keeps the size while the session's connection is open.
  bool resize_screen(int width, int height, std::string& why);

 private:
  static std::vector<std::string> with_tool(const std::string& tool,
                                            const std::vector<std::string>& args);
  bool start_manager(Wm wm, std::string& why);
  bool wait_for_manager(Wm wm, std::string& why);
  pid_t spawn(const std::vector<std::string>& argv, const std::string& out, const std::string& err,
              const std::vector<std::pair<std::string, std::string>>& env = {}, bool group = false,
              const std::vector<int>& closed = {}, const std::string& cwd = "");

  vorn_test::Xvfb_server server_;
  Display* peer_ = nullptr;
  int screen_w_ = 0, screen_h_ = 0;
  bool pixels_are_colours_ = true;
  std::string folder_, profile_;
  bool keep_ = false;
  pid_t vorn_ = -1, manager_ = -1;
  std::vector<pid_t> others_;
  std::set<unsigned long> managers_own_;  // override-redirect windows up before the program
  int vorn_runs_ = 0;
  std::vector<std::pair<std::string, std::string>> vorn_env_;
  std::string vorn_folder_;
};

}  // namespace vorn_e2e
