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
#include <span>
#include <string>
#include <vector>

#include "core/drag_entry.h"
#include "core/rect.h"
#include "core/surface.h"

namespace pm {

using Native = uint32_t;  // a driver's name for one native window; 0 is none

enum class Native_kind {
  frame,   // a PM frame window: undecorated, movable by the user, maybe in a task bar
  popup,   // a menu: above everything, no window manager involvement
  dialog,  // a message box: transient for its owner, centred and raised
};

// A picture of the program for the desktop (task bar, window switcher):
// 0xAARRGGBB pels, not premultiplied, the top row first.
struct Icon_image {
  int32_t width = 0, height = 0;
  std::vector<uint32_t> argb;
};

struct Native_params {
  Native_kind kind = Native_kind::frame;
  Rect rect;  // desktop coordinates
  std::string title;
  bool task_list = false;  // show in the desktop's task bar
  Native transient_for = 0;
  std::vector<Icon_image> icons;  // the program's icon at the sizes desktops use
};

// Which part of a frame a user move or resize started from.
enum class Move_edge {
  move,
  left,
  right,
  bottom,
  top,
  bottom_left,
  bottom_right,
  top_left,
  top_right
};

// Keyboard input, already translated to PM's terms.
struct Key_event {
  bool down = true;
  uint16_t vkey = 0;       // VK_* or 0
  uint32_t chr = 0;        // Unicode character, or 0
  uint16_t modifiers = 0;  // KC_SHIFT, KC_CTRL, KC_ALT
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
  // The desktop session is being saved (a logout may follow): each program
  // stores now what it would store on closing.
  virtual void save_requested() {}
  // The desktop session ends: every frame and message box is asked to
  // close, as close_request() asks one (the window layer asks the same at
  // a close signal).
  virtual void close_all_requested() {}
  // The window manager moved or resized a native window.
  virtual void configured(Native native, const Rect& rect) = 0;
  // The window manager maximised, minimised or restored a native window
  // itself (its keys, a task bar, a pager), or holds it at a place of its
  // own that is no place of the user's (`held`: full screen, maximised one
  // way only, a tile it keeps the window in).
  virtual void state_changed(Native native, bool maximized, bool minimized, bool held = false) {}
  // The monitors may have changed (one added or removed, the screen
  // resized): the core brings a window they no longer show back onto one.
  virtual void monitors_changed() {}
  // The native window's pels were lost; the driver repaints from the surface
  // itself, so this is only a notice.
  virtual void exposed(Native native) {}
  // A drag hovers at (x, y): returns the drop indicator (DOR_*) of the window
  // under the pointer.
  virtual uint16_t drag_over(int32_t x, int32_t y, const std::vector<Drag_entry>& entries) = 0;
  virtual void drag_leave() = 0;
  // The drag was dropped at (x, y); returns whether the target took it.
  virtual bool drop(int32_t x, int32_t y, const std::vector<Drag_entry>& entries) = 0;
  // The display went away: the core closes every frame as at a close
  // request (what a window keeps is stored without the display) and then
  // ends the program.
  virtual void display_lost() = 0;
};

// A descriptor for a driver's wait to watch beside its display: `ready` is
// set when it became readable (a negative fd is passed over).
struct Watched {
  int fd = -1;
  bool ready = false;
};

// Marks those of `watched` that are readable now, without waiting; true
// when any is (for a driver that never blocks).
bool mark_ready_now(std::span<Watched> watched);

// The operations a driver offers the core, under six headings. The ones
// every driver must do are pure; the others have defaults for a display
// that has no such thing, each saying why doing nothing is right there
// (tests/support/minimal_driver.h runs windows on the defaults alone).
class Display_driver {
 public:
  virtual ~Display_driver() = default;

  // --- Native windows ---
  // Makes a native window, hidden, of `params.kind` at `params.rect`; returns
  // its name, or 0 when the display cannot make one (it is gone).
  virtual Native create(const Native_params& params) = 0;
  // Ends a native window; its name and its surface are not used again.
  virtual void destroy(Native native) = 0;
  // Moves and sizes a native window to `rect` (desktop coordinates).
  virtual void place(Native native, const Rect& rect) = 0;
  // Shows or hides a native window. The core presents its pels before it
  // shows it, so a window never appears without them.
  virtual void show(Native native, bool visible) = 0;
  // A display that shows no titles has nothing to do.
  virtual void set_title(Native native, const std::string& title) {}

  // --- Presenting ---
  // Copies the `damage` rectangles (surface coordinates) of `surface` to the
  // native window, each as one request: the window layer has grouped them
  // (core/fewer_rects.h). The surface stays alive until destroy(), so a
  // driver may repaint from it whenever the display loses pels. Besides
  // `damage`, the surface's xor_damage() lists runs to apply as
  // exclusive-or with its xor_value(), which the pels shown so far then
  // take to the surface's.
  virtual void present(Native native, const Surface& surface, const std::vector<Rect>& damage) = 0;

  // --- Input and waiting ---
  // Waits at most timeout_ms (-1: without limit) for input and hands what
  // arrives to `sink`; with 0 it only hands over what has already arrived.
  // Besides its display (and the desktop session's connection, where it
  // has one: its own business), it watches each of `watched`, descriptors
  // of the window layer's (a close signal's pipe, the time zone's watch),
  // and marks those that became readable; what they mean is the window
  // layer's to handle, and it reads them before it waits again. It returns
  // as soon as anything was handed over or marked, a mark first: input that
  // came with it is handed over at the next call. A driver that never
  // blocks looks at them without waiting.
  virtual void wait(Input_sink& sink, int64_t timeout_ms, std::span<Watched> watched) = 0;
  // The display connection's descriptor, which the window layer shuts when
  // a close is not done with in time (core/display_give_up.h); -1 for a
  // display without one.
  virtual int connection_fd() { return -1; }
  // Pointer grabs for menus: input goes to the core wherever the pointer is.
  // Without other programs' windows to take input, there is nothing to grab.
  virtual void grab(Native native, bool on) {}
  // The target of the drop in hand (Input_sink::drop has not returned yet)
  // says how it ended, before it goes on to other work such as a message
  // box: tell the drag source now. What drop() then returns for the same
  // drop is not sent again. The base has no drag sources to tell.
  virtual void drop_finished(bool taken) {}

  // --- Window-manager requests ---
  // The smallest size a user may give a frame (0 for none): told to the
  // window manager and kept by the driver's own resizing. Default: the core
  // alone keeps it, by placing a frame made smaller back at this size.
  virtual void set_min_size(Native native, int32_t width, int32_t height) {}
  // Brings a window to the top and gives it the keyboard; a display that
  // keeps no stacking order or focus of its own has nothing to do.
  virtual void raise(Native native) {}
  // A move or resize by the user, started with the pointer at (x, y). A
  // display without a window manager or a user may leave the window as it is.
  virtual void begin_move(Native native, Move_edge edge, int32_t x, int32_t y) {}
  // Iconifies a window; where there is nowhere to iconify to, it stays as it is.
  virtual void minimize(Native native) {}
  // Tells the window manager that the core maximises the window (or
  // restores it), before it places the window; a manager that keeps states
  // then sizes it itself and knows it for a maximised one. Without a
  // manager there is nobody to tell.
  virtual void set_maximized(Native native, bool on) {}

  // --- Desktop facts ---
  // The desktop's size; its origin is (0, 0).
  virtual Rect desktop() = 0;
  // The resolution the user set for text and controls (96 is the classic
  // one, at which every platform metric is as drawn); the core scales by it.
  virtual int dots_per_inch() { return 96; }
  // The connected monitors, in desktop coordinates, the first being the
  // primary one. Default: the desktop is one monitor.
  virtual std::vector<Rect> monitors() { return {desktop()}; }
  // The nearest rectangle to `r` at which this display can hold a native
  // window (a protocol may have no room for larger numbers). The core keeps
  // every top-level window within it, so its numbers are what is on screen.
  // Default: any rectangle.
  virtual Rect placeable(const Rect& r) { return r; }
  // The part of `monitor` that a maximised window fills: without the
  // panels and task bars that the window manager or docks keep clear.
  // Default: no panels, all of it.
  virtual Rect work_area(const Rect& monitor) { return monitor; }

  // --- Clocks ---
  // A monotonic one for timer periods and the wall clock (ms since the
  // epoch) for aligning whole-second timers with the real-time second.
  virtual int64_t monotonic_ms() = 0;
  virtual int64_t realtime_ms() = 0;
};

// Connects to the display (WinInitialize does, as a PM program connects
// there): the headless driver when VORN_DRIVER=headless, else X11 on
// $DISPLAY. When there is none it says why on standard error and ends the
// process with status 1 (drivers/select.cpp).
void open_display();
// The driver in use, opened by open_display (or set by a test) before any
// call asks for it: asking without one is a programmer's error.
Display_driver& driver();
// Replaces the driver, for tests; the core must hold no native windows then.
void set_driver(std::unique_ptr<Display_driver> d);
bool have_driver();

}  // namespace pm
