// The boundary between the PM core and a display. The core draws every pel of
// every top-level window into a Surface and keeps the windows' places in PM
// desktop coordinates (origin bottom-left, y up); a driver only makes native
// windows, places them, presents the changed parts of their surfaces, waits
// for input and hands it to the core through Input_sink, and starts the
// moves and resizes that a window manager does better than we can.
//
// Two drivers exist: drivers/x11 for a desktop and drivers/headless for tests
// (an in-memory desktop with injected input and a virtual clock).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/rect.h"
#include "core/surface.h"

namespace pm {

using Native = uint32_t;  // a driver's name for one native window; 0 is none

enum class Native_kind {
  frame,   // a PM frame window: undecorated, movable by the user, maybe in a task bar
  popup,   // a menu: above everything, no window manager involvement
  dialog,  // a message box: transient for its owner, centred and raised
};

struct Native_params {
  Native_kind kind = Native_kind::frame;
  Rect rect;               // desktop coordinates
  std::string title;
  bool task_list = false;  // show in the desktop's task bar
  Native transient_for = 0;
};

// Which part of a frame a user move or resize started from.
enum class Move_edge { move, left, right, bottom, top, bottom_left, bottom_right, top_left, top_right };

// Keyboard input, already translated to PM's terms.
struct Key_event {
  bool down = true;
  uint16_t vkey = 0;       // VK_* or 0
  uint32_t chr = 0;        // Unicode character, or 0
  uint16_t modifiers = 0;  // KC_SHIFT, KC_CTRL, KC_ALT
};

// One entry of a drag that hovers over or drops on a window: a local file,
// or something else the source offers (a URL, text), which is not a file.
struct Drag_entry {
  bool is_file = false;
  std::string path;  // absolute path of the file, or the item's text
};

// What the core offers a driver. Coordinates are PM desktop coordinates.
class Input_sink {
 public:
  virtual ~Input_sink() = default;
  virtual void pointer_motion(int32_t x, int32_t y) = 0;
  virtual void pointer_button(int32_t x, int32_t y, int button, bool down) = 0;
  virtual void key(const Key_event& key) = 0;
  virtual void focus(Native native, bool in) = 0;
  // The desktop asks the window to close (a window manager's close button).
  virtual void close_request(Native native) = 0;
  // The window manager moved or resized a native window.
  virtual void configured(Native native, const Rect& rect) = 0;
  // The native window's pels were lost; the driver repaints from the surface
  // itself, so this is only a notice.
  virtual void exposed(Native native) {}
  // A drag hovers at (x, y): returns the drop indicator (DOR_*) of the window
  // under the pointer.
  virtual uint16_t drag_over(int32_t x, int32_t y, const std::vector<Drag_entry>& entries) = 0;
  virtual void drag_leave() = 0;
  // The drag was dropped at (x, y); returns whether the target took it.
  virtual bool drop(int32_t x, int32_t y, const std::vector<Drag_entry>& entries) = 0;
  // The display went away; the core ends the program cleanly.
  virtual void display_lost() = 0;
};

class Display_driver {
 public:
  virtual ~Display_driver() = default;

  virtual const char* name() const = 0;
  // The desktop's size; its origin is (0, 0).
  virtual Rect desktop() = 0;

  virtual Native create(const Native_params& params) = 0;
  virtual void destroy(Native native) = 0;
  // Moves and sizes a native window to `rect` (desktop coordinates).
  virtual void place(Native native, const Rect& rect) = 0;
  virtual void show(Native native, bool visible) = 0;
  virtual void set_title(Native native, const std::string& title) {}
  // Brings a window to the top and gives it the keyboard.
  virtual void raise(Native native) {}

  // Copies the `damage` rectangles (surface coordinates) of `surface` to the
  // native window. The surface stays alive until destroy(), so a driver may
  // repaint from it whenever the display loses pels. Besides `damage`, the
  // surface's xor_damage() lists runs to apply as exclusive-or with its
  // xor_value(), which the pels shown so far then take to the surface's.
  virtual void present(Native native, const Surface& surface, const std::vector<Rect>& damage) = 0;

  // Waits at most timeout_ms (-1: without limit) for input and hands what
  // arrives to `sink`; returns as soon as anything was handed over.
  virtual void wait(Input_sink& sink, int64_t timeout_ms) = 0;

  // Pointer grabs for menus: input goes to the core wherever the pointer is.
  virtual void grab(Native native, bool on) {}

  // A move or resize by the user, started with the pointer at (x, y).
  virtual void begin_move(Native native, Move_edge edge, int32_t x, int32_t y) {}
  virtual void minimize(Native native) {}

  // Clocks: a monotonic one for timer periods and the wall clock (ms since
  // the epoch) for aligning whole-second timers with the real-time second.
  virtual int64_t monotonic_ms() = 0;
  virtual int64_t realtime_ms() = 0;
};

// The driver in use; chosen at first use (drivers/select.cpp).
Display_driver& driver();
// Replaces the driver, for tests; the core must hold no native windows then.
void set_driver(std::unique_ptr<Display_driver> d);
bool have_driver();

}  // namespace pm
