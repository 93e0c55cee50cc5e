// What the files of the X11 driver share: the connection, the atoms, one
// record per native window and the state of a drag or a move in progress.
// Each file adds its own part of the work as free functions on X11_state.
#pragma once

#include <poll.h>

#include <map>
#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "drivers/driver.h"
#include "drivers/x11/x11_pel_format.h"

namespace pm {

// The image that a native window's pels are sent from: a header over the
// surface's own memory, or (when pels need converting) memory of our own.
struct X11_image {
  XImage* image = nullptr;
  bool own = false;                  // data is ours, in the server's layout
  const uint32_t* source = nullptr;  // the surface memory it was made for
  int32_t width = 0, height = 0;
};

// A segment of shared memory that a native window's large images go
// through (x11_shm.cpp), of the surface's size.
struct X11_shared {
  uint32_t segment = 0;  // the server's name for it
  char* memory = nullptr;
  XImage* image = nullptr;  // a header over `memory`, for converting into it
  int32_t width = 0, height = 0;
  bool unread = false;  // the server may not have read the last image put from it
  // The size whose first large image went through the socket (no segment
  // is made for a size before its second).
  int32_t socket_width = 0, socket_height = 0;
};

struct X11_native {
  Native id = 0;
  ::Window xid = 0;
  Native_kind kind = Native_kind::frame;
  Rect rect;                                  // where the core wants it, desktop coordinates
  bool want_visible = false;                  // shown by the core
  bool mapped = false;                        // mapped by us (a zero-size window never is)
  bool map_pending = false;                   // the map request waits for the next wait()
  bool maximized = false, minimized = false;  // as the core and the manager last agreed
  bool manager_maximizes = false;             // the manager sizes it while maximised
  // Held by the manager at a place of its own: full screen or maximised one
  // way (its _NET_WM_STATE), or a tile (it answered our sizes with its own);
  // `held` is what the core was last told of these.
  bool fullscreen = false, one_way = false, tiled = false, held = false;
  bool viewable = false;  // MapNotify seen
  // The first Expose since the map has come: the pels go with it, from the
  // surface; presents before it would only send them twice.
  bool exposed = false;
  bool gone = false;  // destroyed by another client; the core closes it
  bool pointer_held = false, keyboard_held = false;  // for a menu
  int64_t grab_retry_at = -1;   // another client held a grab: when to try again
  XIC input_context = nullptr;  // for the characters keys type, when there is an input method
  Pixmap icon_pixmap = 0, icon_mask = 0;  // the icon in WM_HINTS
  std::vector<Icon_image> icon_to_give;   // the icon, given once the map is on its way
  const Surface* surface = nullptr;       // the core's, alive until destroy()
  X11_image pels;
  X11_shared shared;
  uint64_t pels_sent = 0;          // as images, for tests and tools
  uint64_t pels_shared = 0;        // of them through shared memory
  ::Window parent = 0;             // changes under a reparenting window manager
  unsigned long place_serial = 0;  // request serial of our last move or resize
  // Places we asked for that the window manager has not confirmed yet,
  // oldest first: its answers to earlier requests can arrive after a later
  // request of ours and must not be taken for moves of its own.
  std::vector<Rect> placing;
  Rect asked;                             // the latest of them, or the place it was mapped at
  int64_t asked_at = 0;                   // when: an answer comes at once or not at all
  bool awaiting = false;                  // the manager has not answered it yet
  bool map_answer_due = false;            // nor the map, which it answers with its own place if any
  bool corrected = false;                 // a first place the manager moved was asked for again
  bool user_moved = false;                // a move or resize by the user began
  int32_t min_width = 0, min_height = 0;  // the core's minimum for a frame
  int32_t x_width = 0, x_height = 0;      // the size the server last reported
  int64_t resend_at = -1;                 // when all of it goes out again after a size change
};

struct X11_atoms {
  Atom wm_protocols, wm_delete_window, wm_state, utf8_string;
  Atom net_wm_name, net_wm_pid, net_wm_window_type, net_wm_window_type_normal,
      net_wm_window_type_dialog, net_wm_state, net_wm_state_skip_taskbar, net_supported,
      net_supporting_wm_check, net_wm_moveresize, motif_wm_hints;
  Atom xdnd_aware, xdnd_enter, xdnd_position, xdnd_status, xdnd_leave, xdnd_drop, xdnd_finished,
      xdnd_selection, xdnd_type_list, xdnd_action_copy, text_uri_list, incr, vorn_drop_data;
  Atom net_wm_ping, net_wm_icon, net_wm_user_time, net_active_window;
};

// An XDND drag over one of our windows, from XdndEnter to XdndLeave or XdndDrop.
struct X11_drag {
  bool active = false;
  ::Window source = 0;
  ::Window target = 0;  // our X window the messages came to
  std::vector<Atom> types;
  bool have_entries = false;
  bool data_refused = false;  // unreadable, too large or late: every answer is no
  bool converting = false;    // XConvertSelection sent, SelectionNotify awaited
  int64_t convert_deadline = 0;
  bool answer_pending = false;  // a position waits for the data before its status
  std::vector<Drag_entry> entries;
  int32_t x = 0, y = 0;   // the last position, desktop coordinates
  bool accepted = false;  // the last status said yes
};

// A drop the core is handling: whom to tell how it ended.
struct X11_dropping {
  ::Window source = 0;  // 0: none, or already told
  ::Window target = 0;
};

// A move or resize we follow ourselves when no window manager does it.
struct X11_move {
  bool active = false;
  Native native = 0;
  Move_edge edge = Move_edge::move;
  int32_t start_x = 0, start_y = 0;  // pointer, X root coordinates
  Rect start_rect;                   // desktop coordinates
  int32_t min_width = 16, min_height = 16;
};

struct X11_session;  // x11_session.cpp

struct X11_state {
  Display* dpy = nullptr;
  std::string display_name;
  int screen = 0;
  ::Window root = 0;
  Visual* visual = nullptr;
  int depth = 24;
  int visual_class = TrueColor;
  Colormap colormap = 0;
  bool own_colormap = false;
  int map_size = 0;                         // cells of the visual's colormaps
  std::vector<unsigned long> shared_cells;  // ours, read-only, in the default map
  // The visual's pixels for the surface's pels (x11_visual.cpp), and whether
  // they are the surface's pels themselves (no conversion needed).
  Pel_format format;
  bool native_layout = true;
  bool copy_forced = false;  // VORN_X11_COPY: convert even the native layout
  // Bytes to the server cost more than its work: a display reached over the
  // network (ssh -X comes in through TCP too), or VORN_X11_FEWEST_BYTES.
  bool bytes_dear = false;
  // Large images through shared memory: 1 yes, 0 never (see x11_shm.cpp),
  // -1 not asked yet; VORN_X11_NO_SHM switches it off.
  int shm = -1;
  bool shm_off = false;
  // The input method turns keys into characters (without one, x11_keys
  // does); opened at the first key press.
  XIM input_method = nullptr;
  bool input_method_tried = false;
  GC gc = nullptr;
  GC xor_gc = nullptr;  // exclusive-or runs; made at the first
  unsigned long xor_pixel = 0;
  // Whether the server's exclusive-or of pixels is the surface's of colours
  // for the last value asked about (x11_present.cpp).
  uint32_t xor_checked_value = 0;
  bool xor_checked = false, xor_in_server = false;
  int32_t width = 0, height = 0;  // the root window
  int dpi = 96;                   // Xft.dpi, read at the start
  Time user_time = 0;             // of the user's last press or drop on our windows
  X11_atoms atoms{};
  std::map<Native, X11_native> natives;
  std::map<::Window, Native> by_xid;
  Native next_native = 1;
  Native focused = 0;
  X11_drag drag;
  X11_dropping dropping;
  X11_move move;
  bool lost = false;
  int randr_monitors = -1;         // 1 with RandR 1.5 (monitors), 0 without, -1 not yet asked
  X11_session* session = nullptr;  // the desktop session we joined, if any
  std::vector<pollfd> polled;      // what a wait polls, kept from one to the next

  X11_native* find(Native n) {
    auto it = natives.find(n);
    return it == natives.end() ? nullptr : &it->second;
  }
  X11_native* find_xid(::Window w) {
    auto it = by_xid.find(w);
    return it == by_xid.end() ? nullptr : find(it->second);
  }
  // Conversions between PM's desktop (y up) and X's root (y down).
  int32_t x_y_of_rect(const Rect& r) const { return height - r.y1; }
  Rect rect_from_x(int x, int y, int w, int h) const {
    return {x, height - y - h, x + w, height - y};
  }
  int32_t pm_y_of_point(int y) const { return height - 1 - y; }
  int32_t x_y_of_point(int32_t y) const { return height - 1 - y; }
};

int64_t monotonic_now_ms();
// Whether the connection `fd` is a socket of this machine's own (AF_UNIX).
bool local_socket(int fd);

// x11_driver.cpp: errors of the last trapped requests (BadAccess, BadMatch...).
void trap_x_errors();
int untrap_x_errors(Display* dpy);  // syncs; the first error code, or 0

// x11_visual.cpp: the visual, its colormap and s.format, at the start;
// false when the display has none that vorn can draw on. free_colours gives
// back the colours and the colormap.
bool choose_visual(X11_state& s);
void free_colours(X11_state& s);

// x11_present.cpp
void present_pels(X11_state& s, X11_native& n, const Surface& surface,
                  const std::vector<Rect>& damage);
void repaint_exposed(X11_state& s, X11_native& n, int x, int y, int w, int h);
void free_pels(X11_state& s, X11_native& n);
// After the server reports a new size, all of the window is sent again a
// while later (see x11_present.cpp); resend_due sends what is due and
// gives the next time one is, or -1.
void note_x_size(X11_native& n, int width, int height);
int64_t resend_due(X11_state& s);

// x11_shm.cpp: the window's shared image for surface rectangle r, at the
// surface's size, ready to be written into (the server has read what was
// put from it before); nullptr when r goes through the socket. put_shared
// puts the X rectangle (x, y, w, h) of it; free_shared detaches it.
XImage* shared_image_for(X11_state& s, X11_native& n, const Surface& surface, const Rect& r);
void put_shared(X11_state& s, X11_native& n, int x, int y, int w, int h);
void free_shared(X11_state& s, X11_native& n);

// x11_input.cpp: events turned into calls of the sink.
void pointer_event(X11_state& s, const XEvent& ev, Input_sink& sink);
void key_event(X11_state& s, XEvent& ev, Input_sink& sink);
void focus_event(X11_state& s, const XEvent& ev, Input_sink& sink);
void configure_event(X11_state& s, const XConfigureEvent& ev, Input_sink& sink);

// x11_grab.cpp: a menu's grab, tried again while another client holds one;
// retry_grabs tries what is due and gives the next time one is, or -1.
void grab_for_menu(X11_state& s, X11_native& n);
void release_grab(X11_state& s, X11_native& n);
int64_t retry_grabs(X11_state& s);

// x11_move.cpp
bool window_manager_supports(X11_state& s, Atom feature);
void start_move(X11_state& s, X11_native& n, Move_edge edge, int32_t x, int32_t y);
// Pointer events while we follow a move ourselves; true when consumed.
bool follow_move(X11_state& s, const XEvent& ev, Input_sink& sink);

// x11_properties.cpp: names in UTF-8 and in WM_NAME's own encoding, the
// machine, and the answer to _NET_WM_PING (true when the message was one).
void set_window_names(X11_state& s, ::Window w, const std::string& title);
void set_client_machine(X11_state& s, ::Window w);
bool answer_ping(X11_state& s, const XClientMessageEvent& ev);
// The time of the user's last action (a press, a drop), kept from each
// event, and put on a new window, so that a manager that guards the focus
// knows the window comes of what the user just did.
void note_user_time(X11_state& s, const XEvent& ev);
void set_user_time(X11_state& s, ::Window w);
// Asks the manager to give a window the keyboard, as the program's answer
// to the user's last action (_NET_ACTIVE_WINDOW from an application), and
// takes it itself when the manager says no client has it.
void ask_for_activation(X11_state& s, ::Window w);

// x11_icon.cpp: _NET_WM_ICON, and the pixmaps for WM_HINTS (icon_pixmap,
// icon_mask), from the program's icon.
void set_window_icon(X11_state& s, X11_native& n, const std::vector<Icon_image>& icons);
void free_window_icon(X11_state& s, X11_native& n);
// x11_randr.cpp: the monitors RandR 1.5 reports, in X's coordinates; false
// when the server has no RandR 1.5 (or did not answer).
struct X11_monitor {
  int x, y, width, height;
  bool primary;
};
bool x11_randr_monitors(X11_state& s, std::vector<X11_monitor>& out);

// x11_screen.cpp: what X can hold, the monitors, and a root that changes size.
Rect x11_placeable(const X11_state& s, const Rect& r);
std::vector<Rect> x11_monitors(X11_state& s);
void follow_root_size(X11_state& s, int width, int height, Input_sink& sink);
// x11_wm_state.cpp: maximising through the manager, and its own state changes.
Rect work_area(X11_state& s, const Rect& monitor);
void set_maximized(X11_state& s, X11_native& n, bool on);
void state_property_event(X11_state& s, const XPropertyEvent& ev, Input_sink& sink);
// The manager answered a size we asked for with one of its own: it holds
// the window maximised (it ignored a restore), or in a tile.
void manager_holds(X11_state& s, X11_native& n, Input_sink& sink);
// Tells the core the states when they differ from what it was last told.
void tell_state(X11_state& s, X11_native& n, Input_sink& sink, bool maximized, bool minimized);
// x11_answer.cpp: the places we ask for and the manager's answers to them.
// A request of ours for `r`; `listed` among those answered by the place
// (a move or resize), or not (the map, which a manager may not answer).
void note_asked(X11_state& s, X11_native& n, const Rect& r, bool listed);
// A configure of `n` to `r`: true when the core is to follow it.
bool take_answer(X11_state& s, X11_native& n, const Rect& r, Input_sink& sink);

// x11_window.cpp: maps or unmaps a window as the core wants it (a frame's
// map waits for map_pending_windows, at the next wait or sync), and gives a
// viewable window the keyboard.
void update_mapping(X11_state& s, X11_native& n);
void map_pending_windows(X11_state& s);
void focus_window(X11_state& s, X11_native& n);

// x11_session.cpp: the desktop session (XSMP), joined when the environment
// names a session manager; its connection's descriptor (-1 for none), for
// wait() to wake on; the messages that came on it; leaving it.
void open_session(X11_state& s);
int session_fd(const X11_state& s);
void session_messages(X11_state& s, Input_sink& sink);
void close_session(X11_state& s);

// x11_dnd.cpp
void make_drop_target(X11_state& s, X11_native& n);
void xdnd_client_message(X11_state& s, const XClientMessageEvent& ev, Input_sink& sink);
void xdnd_selection_notify(X11_state& s, const XSelectionEvent& ev, Input_sink& sink);
// Refuses a drag whose data did not come in time; the deadline, or -1.
void xdnd_check_deadline(X11_state& s, Input_sink& sink);
// Tells the source of the drop in hand how it ended (XdndFinished), once.
void xdnd_finish_drop(X11_state& s, bool taken);
int64_t xdnd_deadline(const X11_state& s);

}  // namespace pm
