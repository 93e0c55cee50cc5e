// The window layer's own state: classes, windows and the one message queue.
//
// Map of platform/win/, the window manager of the layer (the controls drawn
// on its windows are in platform/controls/):
//   windows.cpp       anchor block, queue, classes, creating and destroying windows, words
//   ui_scale.cpp/.h   the metrics of frames and controls at the display's resolution
//   classes.cpp/.h    the built-in window classes (WC_*), given at WinInitialize
//   queue.cpp/.h      sending, posting, getting and dispatching messages; modal loops
//   defproc.cpp       default processing of messages
//   placement.cpp/.h  positions and sizes, coordinate mapping
//   window_ps.cpp/.h  a window's device context and presentation spaces; where it draws
//   screen_bounds.cpp how large a top-level window may be and where; the monitors
//   paint.cpp/.h      update regions and paint processing
//   timers.cpp/.h     window timers, aligned with the real-time second
//   top_level.cpp/.h  native windows and surfaces of top-level windows; the driver's one way in
//   frame.cpp/.h      the frame window: its layout, geometry, states and border
//   frame_track.cpp   Move and Size from the system menu, by keyboard and pointer
//   input.cpp/.h      input from the driver turned into messages
//   close_signals.cpp/.h  SIGTERM, SIGHUP and SIGINT as close requests, through a watched pipe
//   drag_conversation.cpp  DrgSendTransferMsg: a drop's end told to a display's source
//   resource.h, resources.cpp  the module's resources (menu templates, icons)
//   program_icon.cpp/.h  the program's icon for the desktop's task bars
//   win_state.h       the process-wide state: anchor block and queue
//   window.h          this file: a window and windows.cpp's look-ups
// The other headers each declare what their .cpp offers the rest of the layer.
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
  // Hooks by which a built-in class of the controls serves the window
  // layer, which calls no layer above it; either may be null.
  // A window marked size_pending takes its size (a menu, from its items).
  void (*take_pending_size)(HWND) = nullptr;
  // A frame pops up its system menu (SC_SYSMENU).
  void (*popup_system_menu)(HWND frame) = nullptr;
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
  // A hidden menu takes the size of its items only when it is shown, moved
  // or asked about (its class's take_pending_size): measuring them needs the fonts.
  bool size_pending = false;

  // Top-level windows (children of the desktop) draw into their own surface
  // and have a native window once they are first shown.
  Native native = 0;
  Native_kind native_kind = Native_kind::frame;
  bool task_list = false;
  HWND transient_for = 0;
  std::unique_ptr<Surface> surface;
  // Shown, but not on the display yet: the native window is shown with its
  // first complete picture, once nothing in the window waits to be painted
  // (present_all). A grab asked for meanwhile is taken then.
  bool show_pending = false;
  bool grab_pending = false;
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

// The point a mouse message carries in mp1: x and y as two signed shorts.
inline POINTL point_from_mp(MPARAM mp) {
  return {static_cast<SHORT>(SHORT1FROMMP(mp)), static_cast<SHORT>(SHORT2FROMMP(mp))};
}

}  // namespace pm
