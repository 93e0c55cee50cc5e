// The X11 display driver: one X window per native window, presented straight
// from the core's surfaces (only their damage), input translated to
// PM's terms, and XDND drops turned into the core's drags.
//
// Map of drivers/x11/ (start with x11_driver.cpp):
//   x11_driver.cpp   connection, the wait loop and its event switch
//   x11_window.cpp   native windows: create, destroy, place, show; their properties and hints
//   x11_input.cpp    pointer, keyboard, focus and configure events to Input_sink calls
//   x11_keys.cpp     keysyms to PM virtual keys and characters
//   x11_present.cpp  images over the surfaces and presenting, repaint on Expose
//   x11_xor_runs.cpp a second hand's exclusive-or runs as the fewest bytes of polygons,
//                    rectangles and points
//   x11_shm.cpp      large images through shared memory (MIT-SHM) to a local server
//   x11_visual.cpp   the visual and colormap chosen at the start, colours allocated
//   x11_pel_format.cpp  the surface's pels converted to the visual's pixels
//   x11_move.cpp     user moves and resizes: the window manager's, or our own
//   x11_grab.cpp     a menu's grab, taken again once another client's ends
//   x11_screen.cpp   the root's size as it changes, the monitors, X's 16-bit numbers
//   x11_randr.cpp    RandR's monitors, through libXrandr
//   x11_wm_state.cpp work area, maximised, minimised and held states shared with the manager
//   x11_answer.cpp   the places we ask for and the manager's answers: tiles, a first place moved
//   x11_dnd.cpp      the XDND target protocol
//   x11_uri_list.cpp the text/uri-list a drag source hands over, read into drag entries
//   x11_properties.cpp  names, machine, ping, user time, Xft.dpi: the desktop's conventions
//   x11_icon.cpp     the program's icon on its windows (_NET_WM_ICON, WM_HINTS)
//   x11_session.cpp  the desktop session (XSMP): saving, ending, the restart command
//   x11_state.h      the state these files share; the header with Xlib in it
//
// This header stays free of Xlib so that the driver chooser can include it.
#pragma once

#include <memory>
#include <string>

#include "drivers/driver.h"

namespace pm {

struct X11_state;

class X11_driver : public Display_driver {
 public:
  // Connects to $DISPLAY; nullptr with a message naming the display in
  // `error` when that fails or the display has no visual we can draw on.
  static std::unique_ptr<X11_driver> open(std::string& error);
  explicit X11_driver(std::unique_ptr<X11_state> state);
  ~X11_driver() override;

  Rect desktop() override;
  int dots_per_inch() override;
  std::vector<Rect> monitors() override;
  Rect placeable(const Rect& r) override;
  Native create(const Native_params& params) override;
  void destroy(Native native) override;
  void place(Native native, const Rect& rect) override;
  void show(Native native, bool visible) override;
  void set_min_size(Native native, int32_t width, int32_t height) override;
  void set_title(Native native, const std::string& title) override;
  void raise(Native native) override;
  void present(Native native, const Surface& surface, const std::vector<Rect>& damage) override;
  void wait(Input_sink& sink, int64_t timeout_ms, std::span<Watched> watched) override;
  int connection_fd() override;
  void grab(Native native, bool on) override;
  void begin_move(Native native, Move_edge edge, int32_t x, int32_t y) override;
  void minimize(Native native) override;
  void drop_finished(bool taken) override;
  Rect work_area(const Rect& monitor) override;
  void set_maximized(Native native, bool on) override;
  int64_t monotonic_ms() override;
  int64_t realtime_ms() override;

  // The X window of a native window (0 for none), for tests and tools.
  unsigned long x_window(Native native) const;
  // The pixel value a surface colour (0x00RRGGBB) is sent as, for tests
  // and tools.
  unsigned long pixel_of(uint32_t colour) const;
  // The pels sent to a native window as images so far, for tests and tools.
  uint64_t pels_sent(Native native) const;
  // Those of them that went through shared memory (MIT-SHM).
  uint64_t pels_sent_shared(Native native) const;
  // Whether the connection was found lost; nothing is sent to X after that.
  bool lost() const;
  // Waits until the server has carried out every request so far, so that
  // another client (a test reading pels back) sees their effect.
  void sync();

 private:
  std::unique_ptr<X11_state> s_;
};

std::unique_ptr<Display_driver> make_x11_driver(std::string& error);

}  // namespace pm
