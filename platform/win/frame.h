// The frame window: the sizing border it draws itself, and its controls
// (title bar, system-menu button, minimise and maximise buttons) laid out
// along its top, with the client filling the rest.
#pragma once

#include "win/window.h"

namespace pm {

struct Frame_metrics {
  int border = 4;         // the sizing border, on every side
  int title_height = 22;  // the row of title bar and buttons
};
const Frame_metrics& frame_metrics();

// The frame's creation flags (FCF_*), as WinCreateStdWindow was given them.
ULONG frame_flags(HWND frame);

// The smallest frame a user or another program may leave (the client stays
// large enough to see and the controls to use), unless the program made it
// smaller itself; false for a frame without controls or sizing border,
// which has none.
bool frame_min_size(HWND frame, int32_t& cx, int32_t& cy);

// Maximise, minimise or restore a frame (SWP_MAXIMIZE, SWP_MINIMIZE, SWP_RESTORE).
bool frame_change_state(Window& frame, ULONG fl);
// The window manager changed the frame's state, or moved it (from `old`).
void frame_native_state(Window& frame, bool maximized, bool minimized, bool held);
void frame_followed_native(Window& frame, const Rect& old);
// Whether the window manager holds the frame at a place of its own.
bool frame_held(const Window& frame);
// The program moves or sizes the frame to `next` (WinSetWindowPos).
void frame_asked(Window& frame, const Rect& next);
// QWS_XRESTORE to QWS_CYRESTORE: the frame's normal place, where it goes
// back to when neither maximised nor held by the window manager.
USHORT frame_restore_word(const Window& frame, LONG index);
// Starts a user move or resize of a frame from a pointer at a desktop point.
void frame_begin_track(HWND frame, Move_edge edge, POINTL desktop_pt);
// Which part of a frame's border a point (frame coordinates) lies on.
bool frame_border_edge(Window& frame, POINTL pt, Move_edge& edge);

// The frame window's procedure, for the built-in class WC_FRAME.
MRESULT EXPENTRY frame_proc(HWND, ULONG, MPARAM, MPARAM);

// Lays out a frame's controls again (WM_UPDATEFRAME).
void format_frame(HWND frame);

}  // namespace pm
