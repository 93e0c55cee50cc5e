/*
 * Runs private Xvfb processes and test programs, and asks X displays about their windows and pels.
 * A server is forked with the write end of a pipe and sends its display number back through it;
 * only then is its process id kept, which stopping, freezing and killing go by. A spawned program
 * is followed by repeated calls that gather its output until it has ended. Waits poll against the
 * steady clock, so a change of the wall time does not move their deadlines.
 */
#include "xvfb_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace vorn_test {

namespace {

std::string lock_file(int number) { return "/tmp/.X" + std::to_string(number) + "-lock"; }
std::string socket_file(int number) { return "/tmp/.X11-unix/X" + std::to_string(number); }

void quiet_output() {
  int null = open("/dev/null", O_WRONLY);
  if (null >= 0) {
    dup2(null, 1);
    dup2(null, 2);
    close(null);
  }
}

// Reads the display number Xvfb writes to its -displayfd pipe once it takes
// clients; -1 when the server ends first or nothing comes by the deadline.
int read_display_number(int fd, pid_t pid, std::chrono::steady_clock::time_point deadline) {
  std::string text;
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    // Short waits of 50 ms let the loop look at the deadline and at the process even when the pipe
    // stays silent.
    if (poll(&p, 1, 50) > 0) {
      char buf[32];
      ssize_t n = read(fd, buf, sizeof buf);
      if (n > 0) {
        text.append(buf, static_cast<size_t>(n));
        // The number counts only once its newline is there: "10" and then "7\n" may come in two
        // reads, and display 10 would be the wrong one.
        if (text.find('\n') != std::string::npos) return std::atoi(text.c_str());
        continue;
      }
      if (n == 0) return -1;  // the server closed its end: it has ended
    }
    int status;
    if (waitpid(pid, &status, WNOHANG) == pid) return -1;
  }
  return -1;
}

}  // namespace

std::string find_program(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  // With "/usr/bin:/bin" the pieces start at 0 and 9; the next start, 14, is past the size of 13
  // and ends the loop.
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string candidate = dirs.substr(start, end - start) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return "";
}

const std::vector<Screen_visual>& every_visual() {
  // clang-format off
  static const std::vector<Screen_visual> table = {
      {"TrueColor24", 24, TrueColor},   {"TrueColor30", 30, TrueColor},
      {"TrueColor16", 16, TrueColor},   {"TrueColor15", 15, TrueColor},
      {"TrueColor8", 8, TrueColor},     {"DirectColor24", 24, DirectColor},
      {"DirectColor16", 16, DirectColor}, {"DirectColor8", 8, DirectColor},
      {"PseudoColor8", 8, PseudoColor}, {"StaticColor8", 8, StaticColor},
      {"GrayScale8", 8, GrayScale},     {"StaticGray8", 8, StaticGray},
  };
  // clang-format on
  return table;
}

bool Xvfb_server::installed() { return !find_program("Xvfb").empty(); }

bool Xvfb_server::start(std::string& why, int width, int height, const Screen_visual& visual) {
  int fds[2];
  if (pipe(fds) != 0) {
    why = "cannot make a pipe";
    return false;
  }
  const std::string screen =
      std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(visual.depth);
  // The child inherits this descriptor under the same number, and it stays open across exec
  // because pipe() sets no close-on-exec flag.
  const std::string displayfd = std::to_string(fds[1]);
  std::vector<std::string> args = {"Xvfb", "-displayfd", displayfd, "-screen", "0",
                                   screen, "-nolisten",  "tcp",     "-noreset"};
  // 0 is a real class (StaticGray), so only a negative value means that none was asked for.
  if (visual.visual_class >= 0) {
    args.push_back("-cc");
    args.push_back(std::to_string(visual.visual_class));
  }
  if (visual.without_render) {
    args.push_back("-extension");
    args.push_back("RENDER");
  }
  // These pointers lead into the strings of `args`, which must stay alive and unchanged until the
  // exec.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    why = "cannot fork";
    return false;
  }
  if (pid == 0) {
    close(fds[0]);
    quiet_output();
    // -noreset: a server resets when its last client leaves, and a test
    // connecting right after another client left would be refused.
    execvp("Xvfb", argv.data());
    // Reached only when the exec failed. _exit runs none of the exit handlers copied from the test
    // process, and the pipe closing with the child ends the parent's wait early.
    _exit(127);
  }
  // The parent has to give up its own write end, or the read would never see end of file when the
  // server dies.
  close(fds[1]);
  const int number =
      read_display_number(fds[0], pid, std::chrono::steady_clock::now() + std::chrono::seconds(20));
  close(fds[0]);
  if (number < 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    why = "Xvfb did not report a display within 20 s (screen " + screen + ")";
    return false;
  }
  // Set only on success, so after a failed first start running() is false and stop() does nothing.
  pid_ = pid;
  number_ = number;
  return true;
}

void Xvfb_server::freeze() {
  if (pid_ > 0) kill(pid_, SIGSTOP);
}

void Xvfb_server::thaw() {
  if (pid_ > 0) kill(pid_, SIGCONT);
}

void Xvfb_server::stop() {
  if (pid_ <= 0) return;
  thaw();  // a stopped server would hold its SIGTERM
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
  // Makes a later stop(), such as the destructor's, do nothing instead of signalling an id the
  // system may have given to another process.
  pid_ = -1;
}

// SIGKILL also ends a frozen server, so no thaw is needed here.
void Xvfb_server::kill_now() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  // A killed server leaves its lock and socket behind; once it is gone
  // another server may already have taken the number over, and its files
  // are not ours to remove.
  std::ifstream lock(lock_file(number_));
  long owner = 0;
  // The lock file holds its owner's process id as text. When it is missing or names another
  // process, both files stay.
  if (lock >> owner && owner == pid_) {
    // The socket goes first, while the lock still claims the number; in the other order a new
    // server could take the number and then lose its fresh socket.
    unlink(socket_file(number_).c_str());
    unlink(lock_file(number_).c_str());
  }
  pid_ = -1;
}

// execv does not search the PATH, so argv[0] must be a path, such as find_program() returns.
// DISPLAY is changed in the child alone.
Child spawn(const std::string& display, const std::vector<std::string>& argv) {
  Child c;
  int fds[2];
  if (pipe(fds) != 0) return c;
  c.pid = fork();
  if (c.pid == 0) {
    dup2(fds[1], 1);
    close(fds[0]);
    close(fds[1]);
    setenv("DISPLAY", display.c_str(), 1);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  close(fds[1]);
  c.out = fds[0];
  // Lets child_done() empty the pipe without waiting for a program that is still running.
  fcntl(c.out, F_SETFL, O_NONBLOCK);
  return c;
}

// Call it repeatedly with the same `output`: each call empties the pipe, so a talkative child does
// not block on a full one. Once it has returned true the child is reaped and the pipe closed, and
// it must not be called for that child again.
bool child_done(Child& c, int& status, std::string& output) {
  char buf[256];
  ssize_t n;
  while ((n = read(c.out, buf, sizeof buf)) > 0) output.append(buf, static_cast<size_t>(n));
  int raw;
  // The child may have written between the read above and its end, so the pipe is read once more
  // after it is reaped.
  if (waitpid(c.pid, &raw, WNOHANG) != c.pid) return false;
  while ((n = read(c.out, buf, sizeof buf)) > 0) output.append(buf, static_cast<size_t>(n));
  close(c.out);
  // -1 stands for a child ended by a signal, which has no exit status.
  status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return true;
}

bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // Tested before the clock, so the condition is tried at least once even with a limit of zero.
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

int viewable_popups(const std::string& display) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return 0;
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  int popups = 0;
  if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes a;
      // Windows only one pel wide or high are left out: 200x1 does not count, 2x2 does.
      if (XGetWindowAttributes(d, children[i], &a) && a.override_redirect &&
          a.map_state == IsViewable && a.width > 1 && a.height > 1)
        ++popups;
    }
    XFree(children);
  }
  XCloseDisplay(d);
  return popups;
}

uint64_t screen_digest(const std::string& display, int x, int y, int w, int h) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return 0;
  uint64_t digest = 0;
  // The rectangle must lie within the root window; otherwise XGetImage raises BadMatch, and Xlib's
  // default error handler ends the process.
  if (XImage* img = XGetImage(d, DefaultRootWindow(d), x, y, static_cast<unsigned>(w),
                              static_cast<unsigned>(h), AllPlanes, ZPixmap)) {
    digest = 1469598103934665603ull;  // FNV-1a over the pel values
    for (int row = 0; row < h; ++row)
      for (int col = 0; col < w; ++col) {
        digest ^= XGetPixel(img, col, row) & 0xffffff;
        digest *= 1099511628211ull;
      }
    XDestroyImage(img);
  }
  XCloseDisplay(d);
  return digest;
}

XRectangle root_geometry(Display* d, Window w) {
  XSync(d, False);
  Window child;
  int x = 0, y = 0;
  // A window manager may have put the window into a frame, and its attributes give x and y
  // relative to that parent; translating its corner gives the place on the root.
  XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child);
  XWindowAttributes a{};
  XGetWindowAttributes(d, w, &a);
  return {static_cast<short>(x), static_cast<short>(y), static_cast<unsigned short>(a.width),
          static_cast<unsigned short>(a.height)};
}

bool has_property(Display* d, Window w, Atom property, Atom type) {
  Atom got;
  int format;
  unsigned long count = 0, after;
  unsigned char* data = nullptr;
  // When the property is absent or has another type, the server returns no items, so the count
  // alone answers both questions.
  XGetWindowProperty(d, w, property, 0, 2, False, type, &got, &format, &count, &after, &data);
  if (data) XFree(data);
  return count > 0;
}

bool wait_for_window_manager(Display* d, bool names_itself, std::string& why) {
  const Window root = DefaultRootWindow(d);
  const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
  if (names_itself && !wait_until([&] { return has_property(d, root, check, XA_WINDOW); },
                                  std::chrono::seconds(20))) {
    why = "the window manager did not start";
    return false;
  }
  const Atom wm_state = XInternAtom(d, "WM_STATE", False);
  Window probe = XCreateSimpleWindow(d, root, 0, 0, 10, 10, 0, 0, 0);
  XSizeHints placed{};
  placed.flags = USPosition;  // twm would otherwise wait for the user to place it
  XSetWMNormalHints(d, probe, &placed);
  bool ready = false;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Mapping a window that is already mapped does nothing, so each round unmaps the probe first to
  // make a new map request, in case the manager was not yet listening for the last one.
  while (!ready && std::chrono::steady_clock::now() < deadline) {
    XUnmapWindow(d, probe);
    XMapWindow(d, probe);
    XSync(d, False);
    // The WM_STATE property has a type of the same name, hence the atom twice.
    ready = wait_until([&] { return has_property(d, probe, wm_state, wm_state); },
                       std::chrono::milliseconds(100));
  }
  XDestroyWindow(d, probe);
  XSync(d, False);
  if (!ready) why = "the window manager does not manage windows";
  return ready;
}

}  // namespace vorn_test
