/*
 * Turns a script into events on the driver's schedule, and builds a driver from environment
 * variables. The whole text is parsed before the program runs, so a bad command shows up at the
 * start. The closures play later, from the driver's wait, and look at windows and pels as they are
 * then. Those that use the driver hold a reference to it, which is sound because the driver itself
 * stores them.
 */
#include "drivers/headless/headless_script.h"

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "drivers/headless/headless_driver.h"
#include "pmdrg.h"
#include "pmwin.h"

namespace pm {

namespace {

// Names must match exactly, case included. The result is a key press; the caller makes the release
// from it.
bool key_by_name(const std::string& name, Key_event& k) {
  struct Named {
    const char* name;
    uint16_t vkey;
    uint32_t chr;
    uint16_t mods;
  };
  // clang-format off
  static const Named keys[] = {
      {"Return", VK_NEWLINE, '\r', 0}, {"Escape", VK_ESC, 0x1b, 0},  {"space", VK_SPACE, ' ', 0},
      {"Down", VK_DOWN, 0, 0},          {"Up", VK_UP, 0, 0},          {"F10", VK_F10, 0, 0},
      {"shift+F10", VK_F10, 0, KC_SHIFT}, {"menu", VK_CONTEXTMENU, 0, 0},
      {"alt+F4", VK_F4, 0, KC_ALT},
  };
  // clang-format on
  for (const Named& n : keys)
    if (name == n.name) {
      k = {true, n.vkey, n.chr, n.mods};
      return true;
    }
  return false;
}

// 0 stands for an unknown name, as no signal has that number.
int signal_by_name(const std::string& name) {
  if (name == "TERM") return SIGTERM;
  if (name == "HUP") return SIGHUP;
  if (name == "INT") return SIGINT;
  return 0;
}

}  // namespace

bool load_headless_script(Headless_driver& d, const std::string& script, std::string& error) {
  std::string text = script;
  // Applies to the whole text, so a file name cannot contain a semicolon.
  for (char& c : text)
    if (c == ';') c = '\n';
  std::istringstream lines(text);
  std::string line;
  // Running total of the waits: in "wait 100; click 5 6; wait 50; close" the click is due at 100
  // and the close at 150. Events due at the same time keep their script order, because a multimap
  // keeps equal keys as inserted.
  int64_t at = 0;
  while (std::getline(lines, line)) {
    std::istringstream in(line);
    std::string cmd;
    if (!(in >> cmd)) continue;
    if (cmd == "wait") {
      int64_t ms = 0;
      // The comma expression sets the message and returns false. Events from earlier lines stay
      // scheduled.
      if (!(in >> ms) || ms < 0) return error = "bad wait: " + line, false;
      at += ms;
    } else if (cmd == "move" || cmd == "click") {
      // b keeps its 1 when the line ends after Y.
      int32_t x, y, b = 1;
      if (!(in >> x >> y)) return error = "bad " + cmd + ": " + line, false;
      in >> b;
      d.schedule(at, [=](Input_sink& s) { s.pointer_motion(x, y); });
      if (cmd == "click") {
        d.schedule(at, [=](Input_sink& s) { s.pointer_button(x, y, b, true); });
        d.schedule(at, [=](Input_sink& s) { s.pointer_button(x, y, b, false); });
      }
    } else if (cmd == "key") {
      std::string name;
      Key_event k;
      if (!(in >> name) || !key_by_name(name, k)) return error = "bad key: " + line, false;
      d.schedule(at, [=](Input_sink& s) { s.key(k); });
      Key_event up = k;
      up.down = false;
      d.schedule(at, [=](Input_sink& s) { s.key(up); });
    } else if (cmd == "close") {
      d.schedule(at, [&d](Input_sink& s) {
        // Looked up when the event runs, in order of handle, so the oldest frame still there is
        // asked. It returns at once because the request may destroy the window and upset the loop.
        for (auto& [n, w] : d.natives())
          if (w.params.kind == Native_kind::frame) {
            s.close_request(n);
            return;
          }
      });
    } else if (cmd == "signal") {
      std::string name;
      const int number = in >> name ? signal_by_name(name) : 0;
      if (!number) return error = "bad signal: " + line, false;
      d.schedule(at, [number](Input_sink&) { raise(number); });
    } else if (cmd == "drop") {
      int32_t x, y;
      if (!(in >> x >> y)) return error = "bad drop: " + line, false;
      std::vector<Drag_entry> entries;
      std::string path;
      while (in >> path) entries.push_back({true, path});
      // Calls the sink directly, so the driver's record of the last drag and drop is not updated.
      d.schedule(at, [=, &d](Input_sink& s) {
        uint16_t answer = s.drag_over(x, y, entries);
        if (answer == DOR_DROP) s.drop(x, y, entries);
        else s.drag_leave();
        (void)d;
      });
    } else if (cmd == "snapshot") {
      std::string file;
      if (!(in >> file)) return error = "bad snapshot: " + line, false;
      d.schedule(at, [file, &d](Input_sink&) {
        // A failed write is reported, but the run goes on.
        if (!d.snapshot(file)) std::fprintf(stderr, "headless: cannot write '%s'\n", file.c_str());
      });
    } else {
      return error = "unknown command: " + line, false;
    }
  }
  // A program still running ten virtual minutes after the script is over
  // would run for ever: end it.
  d.give_up_at(at + 600000);
  return true;
}

std::unique_ptr<Display_driver> make_scripted_headless_driver() {
  int32_t w = 1920, h = 1080;
  if (const char* size = std::getenv("VORN_HEADLESS_SIZE")) {
    int a = 0, b = 0;
    // Both numbers must be from 1 to 16384; otherwise the default size stays whole.
    if (std::sscanf(size, "%dx%d", &a, &b) == 2 && a > 0 && b > 0 && a <= 16384 && b <= 16384) {
      w = a;
      h = b;
    }
  }
  int64_t epoch = -1;
  // Seconds become milliseconds, so 100 gives 100000. A negative value makes the driver start at
  // the current time.
  if (const char* t = std::getenv("VORN_HEADLESS_TIME")) epoch = std::atoll(t) * 1000;
  auto d = std::make_unique<Headless_driver>(w, h, epoch);
  if (const char* script = std::getenv("VORN_HEADLESS_SCRIPT")) {
    std::string error;
    if (!load_headless_script(*d, script, error)) {
      std::fprintf(stderr, "headless: %s\n", error.c_str());
      std::exit(2);
    }
    // Set just for scripted runs; without a script the driver aborts when it starves.
    d->on_starved([] {
      std::fprintf(stderr, "headless: the script is over and the program waits for input\n");
      std::exit(3);
    });
  }
  return d;
}

}  // namespace pm
