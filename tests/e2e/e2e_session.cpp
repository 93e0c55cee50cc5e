#include "e2e_session.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "core/surface.h"
#include "gpi/png.h"
#include "prf/profile_store.h"
#include "test_dial.h"
#include "screen_size.h"

namespace vorn_e2e {

namespace {

using std::chrono::milliseconds;
using steady = std::chrono::steady_clock;

constexpr char kApp[] = "vornek";

// Ends a child we started, politely first, and reaps it.
void end_child(pid_t& pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  for (int i = 0; i < 100; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) {
      pid = -1;
      return;
    }
    std::this_thread::sleep_for(milliseconds(20));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  pid = -1;
}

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

std::string window_name(Display* d, Window w) {
  char* name = nullptr;
  std::string out;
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
  if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable) return std::nullopt;
  override_redirect = a.override_redirect;
  int x = 0, y = 0;
  Window child;
  XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child);
  return Box{x, y, a.width, a.height};
}

bool has_property(Display* d, Window w, Atom property, Atom type) {
  Atom actual;
  int format;
  unsigned long count = 0, after;
  unsigned char* data = nullptr;
  XGetWindowProperty(d, w, property, 0, 1, False, type, &actual, &format, &count, &after, &data);
  if (data) XFree(data);
  return count > 0;
}

// The peer outlives windows that go away under it; their errors are not ours.
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

}  // namespace

std::string wm_name(Wm wm) { return wm == Wm::openbox ? "openbox" : "no_manager"; }

std::string describe(const Box& b) {
  return std::to_string(b.w) + "x" + std::to_string(b.h) + "+" + std::to_string(b.x) + "+" +
         std::to_string(b.y);
}

bool poll_until(const std::function<bool()>& done, milliseconds limit) {
  auto until = steady::now() + limit;
  for (;;) {
    if (done()) return true;
    if (steady::now() >= until) return false;
    std::this_thread::sleep_for(milliseconds(50));
  }
}

Session::~Session() {
  end_child(vorn_);
  for (pid_t& p : others_) end_child(p);
  end_child(manager_);
  if (peer_) XCloseDisplay(peer_);
  peer_ = nullptr;
  server_.stop();
  if (!folder_.empty() && !keep_) {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
}

std::string Session::missing_tools(Wm wm) {
  if (!vorn_test::Xvfb_server::installed()) return "Xvfb is not installed";
  if (vorn_test::find_program("xdotool").empty()) return "xdotool is not installed";
  if (wm == Wm::openbox && vorn_test::find_program("openbox").empty())
    return "openbox is not installed";
  return "";
}

bool Session::start(Wm wm, std::string& why) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vorn-e2e-XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) {
    why = "cannot make a scratch folder";
    return false;
  }
  folder_ = buf.data();
  profile_ = folder_ + "/user.ini.db";

  if (!server_.start(why)) return false;
  poll_until([&] { return (peer_ = XOpenDisplay(server_.name().c_str())) != nullptr; },
             std::chrono::seconds(5));
  if (!peer_) {
    why = "cannot connect to " + server_.name();
    return false;
  }
  XSetErrorHandler(ignore_x_error);
  screen_w_ = DisplayWidth(peer_, DefaultScreen(peer_));
  screen_h_ = DisplayHeight(peer_, DefaultScreen(peer_));
  if (wm == Wm::openbox) {
    manager_ = spawn({vorn_test::find_program("openbox"), "--sm-disable"},
                     folder_ + "/openbox.out", folder_ + "/openbox.err");
    if (!wait_for_manager(why)) return false;
  }
  return true;
}

bool Session::wait_for_manager(std::string& why) {
  Window root = DefaultRootWindow(peer_);
  Atom check = XInternAtom(peer_, "_NET_SUPPORTING_WM_CHECK", False);
  if (!poll_until([&] { return has_property(peer_, root, check, XA_WINDOW); })) {
    why = "openbox did not start";
    return false;
  }
  // The manager names itself before it is done starting and may lose a
  // window mapped meanwhile; it is ready once it manages a probe of ours.
  Atom wm_state = XInternAtom(peer_, "WM_STATE", False);
  Window probe = XCreateSimpleWindow(peer_, root, 0, 0, 10, 10, 0, 0, 0);
  bool ready = false;
  for (int i = 0; i < 100 && !ready; ++i) {
    XUnmapWindow(peer_, probe);
    XMapWindow(peer_, probe);
    XSync(peer_, False);
    for (int j = 0; j < 10 && !(ready = has_property(peer_, probe, wm_state, wm_state)); ++j)
      std::this_thread::sleep_for(milliseconds(10));
  }
  XDestroyWindow(peer_, probe);
  XSync(peer_, False);
  if (!ready) why = "openbox does not manage windows";
  return ready;
}

pid_t Session::spawn(const std::vector<std::string>& argv, const std::string& out,
                     const std::string& err,
                     const std::vector<std::pair<std::string, std::string>>& env,
                     const std::vector<int>& closed) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  int in = open("/dev/null", O_RDONLY);
  if (o >= 0) dup2(o, 1);
  if (e >= 0) dup2(e, 2);
  if (in >= 0) dup2(in, 0);
  for (int fd : closed) close(fd);
  setenv("DISPLAY", server_.name().c_str(), 1);
  setenv("USER_INI", profile_.c_str(), 1);
  for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execv(args[0], args.data());
  _exit(127);
}

bool Session::start_vorn(const std::string& bitmap, const std::vector<int>& closed) {
  ++vorn_runs_;
  std::string base = folder_ + "/vorn-" + std::to_string(vorn_runs_);
  vorn_ = spawn({VORN_BINARY, bitmap}, base + ".out", base + ".err", {}, closed);
  return vorn_ > 0;
}

std::optional<int> Session::wait_vorn_exit(milliseconds limit) {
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
  others_.push_back(pid);
  return pid;
}

std::optional<int> Session::wait_program(pid_t pid, milliseconds limit) {
  for (pid_t& p : others_)
    if (p == pid) return wait_child(p, limit);  // clears the entry once reaped
  return std::nullopt;
}

Shot Session::grab(const Box& b) {
  Shot s;
  s.box = b;
  s.pels.assign(static_cast<size_t>(b.w) * b.h, 0);
  XImage* image = XGetImage(peer_, DefaultRootWindow(peer_), b.x, b.y, static_cast<unsigned>(b.w),
                            static_cast<unsigned>(b.h), AllPlanes, ZPixmap);
  if (!image) return s;
  for (int y = 0; y < b.h; ++y)
    for (int x = 0; x < b.w; ++x)
      s.pels[static_cast<size_t>(y) * b.w + x] =
          static_cast<uint32_t>(XGetPixel(image, x, y) & 0xffffff);
  XDestroyImage(image);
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
    bool override_redirect = false;
    auto b = viewable_box(peer_, w, override_redirect);
    // A window manager keeps tiny or off-screen override-redirect windows
    // of its own mapped; a menu is neither.
    if (b && override_redirect && b->w > 4 && b->h > 4 && b->x >= 0 && b->y >= 0)
      out.push_back(*b);
  }
  return out;
}

std::optional<std::string> Session::stored_record(const std::string& key) {
  pm::Profile_store store(pm::Profile_location{profile_, "", "", ""});
  auto value = store.read(kApp, key);
  if (!value) return std::nullopt;
  return std::string(value->begin(), value->end());
}

bool Session::store_record(const std::string& key, const std::string& record) {
  pm::Profile_store store(pm::Profile_location{profile_, "", "", ""});
  return store.write(kApp, key, record.data(), record.size());
}

bool Session::resize_screen(int width, int height, std::string& why) {
  if (!vorn_test::set_screen_size(peer_, width, height, why)) return false;
  screen_w_ = width;
  screen_h_ = height;
  return true;
}

void Session::kill_display() {
  if (peer_) XCloseDisplay(peer_);
  peer_ = nullptr;
  server_.kill_now();
}

}  // namespace vorn_e2e
