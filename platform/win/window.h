// The window layer's own state: classes, windows and the one message queue.
//
// Map of platform/win/, the window manager of the layer (the controls drawn
// on its windows are in platform/controls/):
//   windows.cpp       anchor block, queue, classes, creating and destroying windows, words
//   classes.cpp       the built-in window classes (WC_*) and their procedures
//   queue.cpp         sending, posting, getting and dispatching messages; the loop's idle work
//   defproc.cpp       default processing of messages
//   placement.cpp     positions and sizes, coordinate mapping, where a window draws
//   screen_bounds.cpp how large a top-level window may be and where; the monitors
//   paint.cpp         update regions and paint processing
//   timers.cpp        window timers, aligned with the real-time second
//   top_level.cpp/.h  native windows and surfaces of top-level windows; the one way to the driver for them
//   frame.cpp/.h      the frame window: its layout, geometry, states and border
//   frame_track.cpp   Move and Size from the system menu, by keyboard and pointer
//   input.cpp/.h      input from the driver turned into messages
//   resource.h, resources.cpp  the module's resources (menu templates, icons)
//   program_icon.cpp/.h  the program's icon for the desktop's task bars
//   win_state.h       the process-wide state: anchor block and queue
// Everything runs on the program's one thread; nothing is locked.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/rect.h"
#include "core/surface.h"
#include "drivers/driver.h"
#include "pmwin.h"

namespace pm {

struct Window_class {
  std::string name;
  PFNWP proc = nullptr;
  ULONG style = 0;
  ULONG window_words = 0;
};

struct Window {
  HWND hwnd = 0;
  const Window_class* cls = nullptr;
  PFNWP proc = nullptr;
  HWND parent = 0;  // HWND_DESKTOP, HWND_OBJECT or a window
  HWND owner = 0;
  std::vector<HWND> children;  // bottom of the z-order first
  ULONG id = 0;
  ULONG style = 0;
  Rect rect;  // in the parent's coordinates
  std::string text;
  // Window words: one pointer-sized cell per 4-byte index, so that
  // WinSetWindowPtr can keep a whole pointer at QWL_USER.
  std::vector<uintptr_t> words;
  Region update;  // window coordinates
  bool destroying = false;
  bool enabled = true;

  // Top-level windows (children of the desktop) draw into their own surface
  // and have a native window once they are first shown.
  Native native = 0;
  Native_kind native_kind = Native_kind::frame;
  bool task_list = false;
  HWND transient_for = 0;
  std::unique_ptr<Surface> surface;
};

Window* find_window(HWND hwnd);
// The window, or nullptr for 0, HWND_DESKTOP, HWND_OBJECT and stale handles.
inline bool is_pseudo(HWND h) { return h == HWND_DESKTOP || h == HWND_OBJECT; }
bool is_top_level(const Window& w);
// The top-level window that contains `w` (itself if it is one), or nullptr
// when it hangs below HWND_OBJECT.
Window* top_level_of(Window* w);
// Visible itself and all its ancestors up to the desktop.
bool is_showing(const Window& w);
// The desktop's size, from the driver.
Rect desktop_rect();
// Position of a window's (0, 0) in desktop coordinates.
POINTL window_origin_on_desktop(const Window& w);
// The visible child at a point given in `w`'s coordinates, deepest first, or
// `w` itself.
Window* window_at(Window* w, POINTL pt);
// Top-level window at a desktop point (topmost first).
Window* top_level_at(POINTL pt);

// Queue internals used by other parts of the layer.
// The point a mouse message carries in mp1: x and y as two signed shorts.
inline POINTL point_from_mp(MPARAM mp) {
  return {static_cast<SHORT>(SHORT1FROMMP(mp)), static_cast<SHORT>(SHORT2FROMMP(mp))};
}
void post_message(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT send_message(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Runs the message loop until `done` returns true (modal loops: menus,
// message boxes); returns false if WM_QUIT was seen, which is then posted
// again for the outer loop.
bool modal_loop(bool (*done)(void*), void* ctx);
// Processes what is due without waiting, then waits for the driver at most
// until monotonic time `until_ms`; returns when `until_ms` has passed. For
// tests and modal loops driven by time.
void pump_until(int64_t until_ms);
int64_t now_ms();

// Paint internals.
void invalidate(Window& w, const Region& r, bool children);
// The first showing window with something to paint, or only `filter` when set.
Window* next_window_to_paint(HWND filter);

// Timers.
// When the next timer (of `filter` only, when set) is due: monotonic ms, or -1.
int64_t next_timer_deadline(HWND filter);
// The WM_TIMER of the timer that is due first (of `filter` only, when set);
// with `remove` the timer moves on to its next due time.
bool take_due_timer(QMSG& out, HWND filter, bool remove);
void forget_timers(HWND hwnd);

// Input state.
void forget_input_window(HWND hwnd);

// Frames (frame.cpp).
void register_frame_classes();
bool is_frame(const Window& w);
void format_frame(HWND frame);

// The class of a built-in window, given as its WC_* value or its name, for
// WinCreateWindow; nullptr for any other class.
const Window_class* builtin_class(PCSZ name);

}  // namespace pm
