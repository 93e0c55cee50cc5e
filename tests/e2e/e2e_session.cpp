/*
 * Builds a throwaway desktop for one test and looks at it from outside. Session::start makes a
 * scratch folder, starts an X server, connects a peer client to it and then starts a window
 * manager; start_vorn runs the program under test there, with its profile and logs in the same
 * folder. The peer connection serves the window searches, screen grabs and property reads, so they
 * need a successful start and do not work after kill_display. Child processes are held as pids
 * that turn to -1 once reaped, and the destructor ends the rest before the server.
 */
#include "e2e_session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <unordered_map>

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include "core/png.h"
#include "core/surface.h"
#include "prf/profile_store.h"
#include "screen_size.h"
#include "test_dial.h"

namespace vorn_e2e {

// The result has one 0xRRGGBB value per pixel, in the order given, so callers match the two lists
// by index. X gives 16 bits a channel and the high byte is kept: red 0xffff, green 0x8000, blue 0
// becomes 0xff8000.
std::vector<uint32_t> colours_of_pixels(Display* d, Colormap map,
                                        const std::vector<unsigned long>& pixels) {
  std::vector<XColor> cells(pixels.size());
  for (size_t i = 0; i < pixels.size(); ++i) cells[i].pixel = pixels[i];
  if (!cells.empty()) XQueryColors(d, map, cells.data(), static_cast<int>(cells.size()));
  std::vector<uint32_t> out;
  for (const XColor& c : cells)
    out.push_back(static_cast<uint32_t>(c.red >> 8) << 16 |
                  static_cast<uint32_t>(c.green >> 8) << 8 | static_cast<uint32_t>(c.blue >> 8));
  return out;
}

namespace {

using std::chrono::milliseconds;
using steady = std::chrono::steady_clock;

// The section of the profile that stored_record and store_record both use.
constexpr char kApp[] = "vornek";

// Ends a child we started, politely first, and reaps it. A child that leads
// a process group of its own (a manager under dbus-run-session, with the bus
// beside it) is ended with its whole group.
void end_child(pid_t& pid, bool group = false) {
  // A pid of 0 or -1 must not reach kill, which would signal our own process group or every
  // process we may signal.
  if (pid <= 0) return;
  kill(group ? -pid : pid, SIGTERM);
  // A hundred waits of 20 ms give the child about two seconds before SIGKILL.
  for (int i = 0; i < 100; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) {
      pid = -1;
      return;
    }
    std::this_thread::sleep_for(milliseconds(20));
  }
  kill(group ? -pid : pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  pid = -1;
}

// Gives the exit status, -1 for a child ended by a signal, or nothing when the limit passes. In
// that last case pid is left as it was, so the caller can still end the child.
std::optional<int> wait_child(pid_t& pid, milliseconds limit) {
  auto until = steady::now() + limit;
  for (;;) {
    int raw = 0;
    if (waitpid(pid, &raw, WNOHANG) == pid) {
      pid = -1;
      return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    if (steady::now() >= until) return std::nullopt;
    std::this_thread::sleep_for(milliseconds(20));
  }
}

// The window's name in UTF-8: _NET_WM_NAME where it has one, else WM_NAME.
std::string window_name(Display* d, Window w) {
  std::string out;
  Atom type;
  int format;
  unsigned long count = 0, after;
  unsigned char* data = nullptr;
  // The length is counted in 32-bit units, so up to 4096 bytes of the name are read.
  if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), 0, 1024, False,
                         XInternAtom(d, "UTF8_STRING", False), &type, &format, &count, &after,
                         &data) == Success &&
      data && format == 8 && count > 0)
    out.assign(reinterpret_cast<char*>(data), count);
  // Xlib may hand back a buffer even for an empty property, so it is freed whatever the checks
  // above said.
  if (data) XFree(data);
  if (!out.empty()) return out;
  char* name = nullptr;
  if (XFetchName(d, w, &name) && name) out = name;
  if (name) XFree(name);
  return out;
}

// Every window under `w`, depth first.
void walk(Display* d, Window w, std::vector<Window>& out) {
  Window root, parent, *children = nullptr;
  unsigned n = 0;
  if (!XQueryTree(d, w, &root, &parent, &children, &n)) return;
  for (unsigned i = 0; i < n; ++i) {
    out.push_back(children[i]);
    walk(d, children[i], out);
  }
  if (children) XFree(children);
}

// The window's box on the screen, when it and all its ancestors are mapped.
std::optional<Box> viewable_box(Display* d, Window w, bool& override_redirect) {
  XWindowAttributes a{};
  // IsViewable already means that the window and all its ancestors are mapped. On this return
  // override_redirect is not written, so callers set it beforehand.
  if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable) return std::nullopt;
  override_redirect = a.override_redirect;
  int x = 0, y = 0;
  Window child;
  // A window's own position is relative to its parent, which may be a manager's frame, so its
  // origin is translated to root coordinates.
  XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child);
  return Box{x, y, a.width, a.height};
}

bool has_children(Display* d, Window w) {
  Window root, parent, *children = nullptr;
  unsigned n = 0;
  if (!XQueryTree(d, w, &root, &parent, &children, &n)) return false;
  if (children) XFree(children);
  return n > 0;
}

bool has_class(Display* d, Window w) {
  XClassHint hint{};
  if (!XGetClassHint(d, w, &hint)) return false;
  // XGetClassHint allocates both strings, and the caller has to free them.
  XFree(hint.res_name);
  XFree(hint.res_class);
  return true;
}

// The peer outlives windows that go away under it; their errors are not ours.
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

// How each manager is started under Xvfb, from its Debian package. Those
// that want a session bus get one of their own.
struct Manager_start {
  // Also the key for manager_start; Wm::none has no row.
  Wm wm;
  const char* name;
  std::vector<std::string> argv;  // argv[0] is looked up on the PATH
  // Start the manager under dbus-run-session.
  bool bus = false;
};

const std::vector<Manager_start>& manager_table() {
  static const std::vector<Manager_start> table{
      {Wm::openbox, "openbox", {"openbox", "--sm-disable"}},
      {Wm::fluxbox, "fluxbox", {"fluxbox"}},
      {Wm::icewm, "icewm", {"icewm"}},
      {Wm::xfwm4, "xfwm4", {"xfwm4", "--compositor=off", "--sm-client-disable"}, true},
      {Wm::metacity, "metacity", {"metacity"}, true},
      {Wm::mutter, "mutter", {"mutter", "--x11", "--replace"}, true},
      // twm's built-in grab of the server during moves can wedge a scripted
      // drag; the file is written by start_manager.
      {Wm::twm, "twm", {"twm", "-f"}},
      // The lean table. Each reads its settings from the scratch folder's
      // $HOME or $XDG_CONFIG_HOME where start_manager writes them, else
      // from its package's own defaults.
      {Wm::awesome, "awesome", {"awesome"}},
      {Wm::fvwm, "fvwm", {"fvwm"}},
      {Wm::jwm, "jwm", {"jwm"}},
      {Wm::i3, "i3", {"i3", "-c"}},
      {Wm::bspwm, "bspwm", {"bspwm"}},
      {Wm::herbstluftwm, "herbstluftwm", {"herbstluftwm"}},
      {Wm::awesome_tiled, "awesome_tiled", {"awesome"}},
  };
  return table;
}

// Rests on the order of the enumerators: a manager declared after twm does not count as part of
// the full table.
bool full_table(Wm wm) { return wm <= Wm::twm; }

const Manager_start* manager_start(Wm wm) {
  for (const Manager_start& m : manager_table())
    if (m.wm == wm) return &m;
  return nullptr;
}

// twm's own fonts default to aliases of xfonts-base; "fixed" is always there.
// RandomPlacement: without it twm waits for a click to place each window
// that names no position of its own (a file manager's, xmessage's).
// i3's defaults, less its first-start wizard: a bar along the bottom (a
// dock with a strut) showing the workspaces.
constexpr char kI3config[] = "# i3 config file (v4)\nfloating_modifier Mod1\nbar {\n}\n";
// The settings of bspwm's example bspwmrc that place windows.
constexpr char kBspwmrc[] =
    "#!/bin/sh\nbspc monitor -d I II III IV V\nbspc config border_width 2\n"
    "bspc config window_gap 12\nbspc config split_ratio 0.52\n";
// awesome's system rc.lua starts its tags in the floating layout, the first
// of its list; the second is the tile layout.
constexpr char kAwesomeFloating[] = "awful.layout.layouts[1])";
// Replaces the text above in a copy of the system's rc.lua, which start_manager writes to the
// scratch folder.
constexpr char kAwesomeTiled[] = "awful.layout.layouts[2])";

// Written to the scratch folder as twmrc and passed to twm after its -f.
constexpr char kTwmrc[] =
    "NoGrabServer\nOpaqueMove\nRandomPlacement\n"
    "TitleFont \"fixed\"\nResizeFont \"fixed\"\nMenuFont \"fixed\"\n"
    "IconFont \"fixed\"\nIconManagerFont \"fixed\"\n";

}  // namespace

// The name also ends up in test names through wm_test_name, where GoogleTest allows only letters,
// digits and underscores.
std::string wm_name(Wm wm) {
  const Manager_start* m = manager_start(wm);
  return m ? m->name : "no_manager";
}

const std::vector<Wm>& real_managers() {
  static const std::vector<Wm> list = [] {
    std::vector<Wm> out;
    for (const Manager_start& m : manager_table())
      if (full_table(m.wm)) out.push_back(m.wm);
    return out;
  }();
  return list;
}

const std::vector<Wm>& lean_managers() {
  static const std::vector<Wm> list{Wm::awesome, Wm::fvwm, Wm::jwm};
  return list;
}

const std::vector<Wm>& tiling_managers() {
  static const std::vector<Wm> list{Wm::i3, Wm::bspwm, Wm::herbstluftwm, Wm::awesome_tiled};
  return list;
}

// The managers of the full table, preceded by the case of no manager at all.
const std::vector<Wm>& all_managers() {
  static const std::vector<Wm> list = [] {
    std::vector<Wm> out{Wm::none};
    out.insert(out.end(), real_managers().begin(), real_managers().end());
    return out;
  }();
  return list;
}

// Only departures from the defaults of Wm_traits are set here. Whether a manager tiles is read
// from tiling_managers, so that list is the one place to change.
Wm_traits wm_traits(Wm wm) {
  Wm_traits t;
  if (wm == Wm::none || wm == Wm::twm) t.ewmh = false;
  if (wm == Wm::twm || wm == Wm::fvwm || wm == Wm::awesome || wm == Wm::awesome_tiled)
    t.decorates = true;
  t.tiles =
      std::find(tiling_managers().begin(), tiling_managers().end(), wm) != tiling_managers().end();
  return t;
}

// Size first, then position: a 160 by 120 box at 10, 20 gives "160x120+10+20".
std::string describe(const Box& b) {
  return std::to_string(b.w) + "x" + std::to_string(b.h) + "+" + std::to_string(b.x) + "+" +
         std::to_string(b.y);
}

bool poll_until(const std::function<bool()>& done, milliseconds limit) {
  auto until = steady::now() + limit;
  for (;;) {
    // The condition is tried before the clock is looked at, so it runs at least once even with a
    // limit of zero, and once more after the last sleep.
    if (done()) return true;
    if (steady::now() >= until) return false;
    std::this_thread::sleep_for(milliseconds(50));
  }
}

// Programs end before the manager, and the manager before the server they all draw on. The peer is
// closed while the server still runs, because Xlib by default ends the whole process when a
// connection breaks. After a start that failed halfway, the members not yet set are passed over.
Session::~Session() {
  end_child(vorn_);
  for (pid_t& p : others_) end_child(p);
  // The manager leads its own process group, so the signal reaches a session bus started with it.
  end_child(manager_, true);
  if (peer_) XCloseDisplay(peer_);
  peer_ = nullptr;
  server_.stop();
  if (!folder_.empty() && !keep_) {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
}

// An empty string means that all is there. For Wm::none there is no row in the table, and only
// Xvfb and xdotool are asked for.
std::string Session::missing_tools(Wm wm) {
  if (!vorn_test::Xvfb_server::installed()) return "Xvfb is not installed";
  if (vorn_test::find_program("xdotool").empty()) return "xdotool is not installed";
  if (const Manager_start* m = manager_start(wm)) {
    if (vorn_test::find_program(m->argv[0]).empty())
      return m->name + std::string(" is not installed");
    if (m->bus && vorn_test::find_program("dbus-run-session").empty())
      return "dbus-run-session is not installed";
  }
  return "";
}

// On failure `why` says what went wrong, and whatever had been started is left for the destructor
// to end.
bool Session::start(Wm wm, std::string& why, const vorn_test::Screen_visual& visual) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vorn-e2e-XXXXXX";
  // mkdtemp writes the final name over the X's, so it needs a writable buffer with its terminating
  // zero.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) {
    why = "cannot make a scratch folder";
    return false;
  }
  folder_ = buf.data();
  profile_ = folder_ + "/user.ini.db";

  if (!server_.start(why, 1280, 800, visual)) return false;
  // The server may not take connections at once, so connecting is tried again for up to five
  // seconds.
  poll_until([&] { return (peer_ = XOpenDisplay(server_.name().c_str())) != nullptr; },
             std::chrono::seconds(5));
  if (!peer_) {
    why = "cannot connect to " + server_.name();
    return false;
  }
  // Xlib has one error handler for the whole process, so this also covers other displays that the
  // test opens.
  XSetErrorHandler(ignore_x_error);
  const Visual* v = DefaultVisual(peer_, DefaultScreen(peer_));
  // With eight bits a channel in the order red, green, blue, a pixel value is the colour itself,
  // and grab can skip the colormap.
  pixels_are_colours_ = DefaultDepth(peer_, DefaultScreen(peer_)) == 24 &&
                        v->c_class == TrueColor && v->red_mask == 0xff0000 &&
                        v->green_mask == 0xff00 && v->blue_mask == 0xff;
  screen_w_ = DisplayWidth(peer_, DefaultScreen(peer_));
  screen_h_ = DisplayHeight(peer_, DefaultScreen(peer_));
  return wm == Wm::none || start_manager(wm, why);
}

bool Session::start_manager(Wm wm, std::string& why) {
  // The manager must have a row in the table; start does not come here for Wm::none.
  const Manager_start& m = *manager_start(wm);
  std::vector<std::string> argv = m.argv;
  // spawn uses execv, which does not search the PATH, so the full path is needed.
  argv[0] = vorn_test::find_program(argv[0]);
  if (wm == Wm::twm) {
    std::string rc = folder_ + "/twmrc";
    std::FILE* f = std::fopen(rc.c_str(), "w");
    if (!f || std::fputs(kTwmrc, f) < 0 || std::fclose(f) != 0) {
      why = "cannot write " + rc;
      return false;
    }
    argv.push_back(rc);
  }
  // Makes the parent folders, writes the text and sets `why` on failure. The result of fclose
  // counts too, since buffered text may reach the disk only then.
  auto write = [&](const std::string& path, const std::string& text, bool program = false) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::FILE* f = std::fopen(path.c_str(), "w");
    bool ok = f && std::fputs(text.c_str(), f) >= 0;
    if (f && std::fclose(f) != 0) ok = false;
    if (ok && program) std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    if (!ok) why = "cannot write " + path;
    return ok;
  };
  if (wm == Wm::i3) {
    if (!write(folder_ + "/i3config", kI3config)) return false;
    argv.push_back(folder_ + "/i3config");
  }
  // bspwm executes its bspwmrc as a program, hence the execute permission. The config folder here
  // is the one given as XDG_CONFIG_HOME below.
  if (wm == Wm::bspwm && !write(folder_ + "/config/bspwm/bspwmrc", kBspwmrc, true)) return false;
  if (wm == Wm::awesome_tiled) {
    std::string rc = read_file("/etc/xdg/awesome/rc.lua");
    size_t at = rc.find(kAwesomeFloating);
    // Without the expected text the tiled variant would quietly run with the floating layout, so
    // the start fails instead.
    if (at == std::string::npos) {
      why = "awesome's rc.lua names no first layout for its tags";
      return false;
    }
    rc.replace(at, std::strlen(kAwesomeFloating), kAwesomeTiled);
    if (!write(folder_ + "/config/awesome/rc.lua", rc)) return false;
  }
  if (wm == Wm::fluxbox) {
    // Without this the style's wallpaper setter fails and puts up a window
    // of its own that takes the focus.
    std::filesystem::create_directories(folder_ + "/.fluxbox");
    std::FILE* f = std::fopen((folder_ + "/.fluxbox/overlay").c_str(), "w");
    if (f) std::fputs("background: none\n", f), std::fclose(f);
  }
  // The command becomes, for example, dbus-run-session -- metacity. manager_ is then the pid of
  // dbus-run-session and not of the manager, which is why the group is ended as a whole.
  if (m.bus) argv.insert(argv.begin(), {vorn_test::find_program("dbus-run-session"), "--"});
  // A manager keeps its settings under $HOME: the scratch folder, not the
  // user's own.
  std::string log = folder_ + "/" + m.name;
  manager_ = spawn(argv, log + ".out", log + ".err",
                   {{"HOME", folder_}, {"XDG_CONFIG_HOME", folder_ + "/config"}}, true);
  return wait_for_manager(wm, why);
}

bool Session::wait_for_manager(Wm wm, std::string& why) {
  // The ewmh trait is handed on, as it differs between managers: it is false for twm.
  if (vorn_test::wait_for_window_manager(peer_, wm_traits(wm).ewmh, why)) return true;
  why = wm_name(wm) + ": " + why;
  return false;
}

// Returns the child's pid, or -1 when fork fails. A failure after the fork shows only as an exit
// status: 126 for the working folder, 127 for a program that could not be run.
pid_t Session::spawn(const std::vector<std::string>& argv, const std::string& out,
                     const std::string& err,
                     const std::vector<std::pair<std::string, std::string>>& env, bool group,
                     const std::vector<int>& closed, const std::string& cwd) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  if (group) setpgid(0, 0);
  // _exit skips the exit handlers and stdio buffers copied from the test process, which would
  // otherwise run or be written twice.
  if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
  int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  int in = open("/dev/null", O_RDONLY);
  if (o >= 0) dup2(o, 1);
  if (e >= 0) dup2(e, 2);
  if (in >= 0) dup2(in, 0);
  // Comes after the redirections, so that a caller can start a program with standard output or
  // standard error really closed.
  for (int fd : closed) close(fd);
  setenv("DISPLAY", server_.name().c_str(), 1);
  setenv("USER_INI", profile_.c_str(), 1);
  // The caller's variables are set last and so win over DISPLAY and USER_INI above.
  for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execv(args[0], args.data());
  _exit(127);
}

// True means only that the process was forked; a program that could not be run still gives true
// and then exits with 127. Only one pid is held, so an earlier run should have been waited for
// first.
bool Session::start_vorn(const std::string& bitmap, const std::vector<int>& closed) {
  // What is up before the program starts is the manager's (task bars,
  // toolbars), not the program's popups.
  managers_own_.clear();
  std::vector<Window> all;
  walk(peer_, DefaultRootWindow(peer_), all);
  for (Window w : all) {
    bool override_redirect = false;
    if (viewable_box(peer_, w, override_redirect) && override_redirect) managers_own_.insert(w);
  }
  // Each run has its own pair of logs, so a restart does not overwrite the output of the run
  // before; vorn_stderr reads the latest.
  ++vorn_runs_;
  std::string base = folder_ + "/vorn-" + std::to_string(vorn_runs_);
  vorn_ = spawn({VORN_BINARY, bitmap}, base + ".out", base + ".err", vorn_env_, false, closed,
                vorn_folder_);
  return vorn_ > 0;
}

std::optional<int> Session::wait_vorn_exit(milliseconds limit) {
  // Also guards waitpid, which would take -1 to mean any child. A second call after the exit was
  // collected gives nothing.
  if (vorn_ <= 0) return std::nullopt;
  return wait_child(vorn_, limit);
}

std::string Session::vorn_stderr() const {
  return read_file(folder_ + "/vorn-" + std::to_string(vorn_runs_) + ".err");
}

std::vector<std::string> Session::with_tool(const std::string& tool,
                                            const std::vector<std::string>& args) {
  std::vector<std::string> argv{vorn_test::find_program(tool)};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

// Waits up to 20 seconds and then ends the tool, giving -1, the same value as for a tool killed by
// a signal. The output files are shared and cut to zero on each run, so the output must be taken
// through `out` before the next one.
int Session::run(const std::vector<std::string>& argv, std::string* out) {
  std::string out_file = folder_ + "/tool.out";
  pid_t pid = spawn(argv, out_file, folder_ + "/tool.err");
  std::optional<int> status = wait_child(pid, std::chrono::seconds(20));
  if (!status) {
    end_child(pid);
    status = -1;
  }
  if (out) *out = read_file(out_file);
  return *status;
}

pid_t Session::start_program(const std::vector<std::string>& argv, const std::string& log_name,
                             const std::vector<std::pair<std::string, std::string>>& env) {
  pid_t pid =
      spawn(argv, folder_ + "/" + log_name + ".out", folder_ + "/" + log_name + ".err", env);
  // The session keeps the pid too and ends the program in its destructor unless wait_program has
  // reaped it.
  others_.push_back(pid);
  return pid;
}

std::optional<int> Session::wait_program(pid_t pid, milliseconds limit) {
  // The loop is by reference so that wait_child can set the stored entry to -1. An unknown pid, or
  // one already collected, gives nothing.
  for (pid_t& p : others_)
    if (p == pid) return wait_child(p, limit);  // clears the entry once reaped
  return std::nullopt;
}

Shot Session::grab(const Box& b) {
  Shot s;
  s.box = b;
  // Rows run from the top, with b.w pels each. If the image cannot be had, for instance because
  // the box reaches off the screen, the shot stays all zero and looks black.
  s.pels.assign(static_cast<size_t>(b.w) * b.h, 0);
  XImage* image = XGetImage(peer_, DefaultRootWindow(peer_), b.x, b.y, static_cast<unsigned>(b.w),
                            static_cast<unsigned>(b.h), AllPlanes, ZPixmap);
  if (!image) return s;
  for (int y = 0; y < b.h; ++y)
    for (int x = 0; x < b.w; ++x)
      s.pels[static_cast<size_t>(y) * b.w + x] = static_cast<uint32_t>(XGetPixel(image, x, y));
  XDestroyImage(image);
  if (pixels_are_colours_) {
    // Clears whatever lies above the 24 colour bits, so that pels compare equal to 0xRRGGBB
    // values.
    for (uint32_t& pel : s.pels) pel &= 0xffffff;
    return s;
  }
  // The colours of all the shot's pixels in one request.
  std::unordered_map<unsigned long, uint32_t> colours;
  // Each distinct pixel value is asked for once: a 160 by 120 shot has 19200 pels but usually few
  // values.
  for (uint32_t pel : s.pels) colours.emplace(pel, 0);
  std::vector<unsigned long> pixels;
  for (const auto& [pixel, colour] : colours) pixels.push_back(pixel);
  const std::vector<uint32_t> found =
      colours_of_pixels(peer_, DefaultColormap(peer_, DefaultScreen(peer_)), pixels);
  for (size_t i = 0; i < pixels.size(); ++i) colours[pixels[i]] = found[i];
  for (uint32_t& pel : s.pels) pel = colours[pel];
  return s;
}

std::string Session::save(const Shot& s, const std::string& name) {
  pm::Surface surface(s.box.w, s.box.h);
  for (int y = 0; y < s.box.h; ++y)  // the surface counts rows from the bottom
    for (int x = 0; x < s.box.w; ++x)
      surface.set_pel(x, s.box.h - 1 - y, s.pels[static_cast<size_t>(y) * s.box.w + x]);
  std::string path = folder_ + "/" + name + ".png";
  pm::write_png(path, surface);
  return path;
}

// Windows that are not viewable are left out, so an empty result can also mean that the window
// exists but is not mapped yet.
std::vector<Box> Session::windows_named(const std::string& name) {
  std::vector<Window> all;
  walk(peer_, DefaultRootWindow(peer_), all);
  std::vector<Box> out;
  for (Window w : all) {
    bool override_redirect = false;
    if (window_name(peer_, w) != name) continue;
    if (auto b = viewable_box(peer_, w, override_redirect)) out.push_back(*b);
  }
  return out;
}

std::vector<Box> Session::viewable_popups() {
  std::vector<Window> all;
  walk(peer_, DefaultRootWindow(peer_), all);
  std::vector<Box> out;
  for (Window w : all) {
    // Told apart by window id: a popup the manager maps after start_vorn is not in this set and
    // has to fail the tests below.
    if (managers_own_.count(w)) continue;
    bool override_redirect = false;
    auto b = viewable_box(peer_, w, override_redirect);
    // A window manager keeps tiny or off-screen override-redirect windows
    // of its own mapped, and some (icewm) make their frames around managed
    // windows override-redirect, or name them (herbstluftwm's frames); a
    // menu is none of these, has no child and no class.
    if (b && override_redirect && b->w > 4 && b->h > 4 && b->x >= 0 && b->y >= 0 &&
        !has_children(peer_, w) && !has_class(peer_, w))
      out.push_back(*b);
  }
  return out;
}

// Unlike windows_named, this also finds windows that are not mapped. The first match in the order
// of the walk is returned, so an outer window comes before one inside it; 0 means none.
unsigned long Session::window_named(const std::string& name) {
  std::vector<Window> all;
  walk(peer_, DefaultRootWindow(peer_), all);
  for (Window w : all)
    if (window_name(peer_, w) == name) return w;
  return 0;
}

std::vector<std::string> Session::net_wm_state(unsigned long window) {
  std::vector<std::string> out;
  Atom actual;
  int format;
  unsigned long count = 0, after;
  unsigned char* data = nullptr;
  Atom state = XInternAtom(peer_, "_NET_WM_STATE", False);
  if (XGetWindowProperty(peer_, window, state, 0, 64, False, XA_ATOM, &actual, &format, &count,
                         &after, &data) == Success &&
      actual == XA_ATOM && format == 32) {
    // Xlib delivers items of format 32 as longs, even where a long has 64 bits, so the data can be
    // read as an array of Atom.
    auto* atoms = reinterpret_cast<Atom*>(data);
    for (unsigned long i = 0; i < count; ++i) {
      char* n = XGetAtomName(peer_, atoms[i]);
      if (n) out.emplace_back(n);
      if (n) XFree(n);
    }
  }
  if (data) XFree(data);
  return out;
}

// X has no request that asks about a grab, so one is attempted: AlreadyGrabbed means that another
// client holds the keyboard.
bool Session::keyboard_grabbed() {
  int r = XGrabKeyboard(peer_, DefaultRootWindow(peer_), False, GrabModeAsync, GrabModeAsync,
                        CurrentTime);
  if (r == GrabSuccess) XUngrabKeyboard(peer_, CurrentTime);
  // Waits until the server has handled the release, so the probe's own grab cannot disturb keys
  // sent next.
  XSync(peer_, False);
  return r == AlreadyGrabbed;
}

// Falls back to the whole screen when the manager publishes no work area. The property holds x, y,
// width and height for each desktop, and the first four values, those of the first desktop, are
// used.
Box Session::work_area() {
  Box out{0, 0, screen_w_, screen_h_};
  Atom actual;
  int format;
  unsigned long count = 0, after;
  unsigned char* data = nullptr;
  Atom area = XInternAtom(peer_, "_NET_WORKAREA", False);
  if (XGetWindowProperty(peer_, DefaultRootWindow(peer_), area, 0, 4, False, XA_CARDINAL, &actual,
                         &format, &count, &after, &data) == Success &&
      actual == XA_CARDINAL && format == 32 && count == 4) {
    // Format 32 again arrives as longs, not as 32-bit integers.
    auto* v = reinterpret_cast<long*>(data);
    out = {static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]),
           static_cast<int>(v[3])};
  }
  if (data) XFree(data);
  return out;
}

std::optional<std::string> Session::stored_record(const std::string& key) {
  pm::Profile_store store(pm::Profile_location{profile_, "", "", ""});
  auto value = store.read(kApp, key);
  if (!value) return std::nullopt;
  // Copied by length and not as a C string, since a record may hold zero bytes: a coordinate of
  // 300 alone has two.
  return std::string(value->begin(), value->end());
}

bool Session::store_record(const std::string& key, const std::string& record) {
  pm::Profile_store store(pm::Profile_location{profile_, "", "", ""});
  return store.write(kApp, key, record.data(), record.size());
}

bool Session::resize_screen(int width, int height, std::string& why) {
  if (!vorn_test::set_screen_size(peer_, width, height, why)) return false;
  // Kept in step with the display only after success, as work_area falls back on these values.
  screen_w_ = width;
  screen_h_ = height;
  return true;
}

// The peer is closed first, since Xlib would end the test process on finding its connection
// broken. The destructor copes with the null peer left here.
void Session::kill_display() {
  if (peer_) XCloseDisplay(peer_);
  peer_ = nullptr;
  server_.kill_now();
}

}  // namespace vorn_e2e
