// The clock window: a frame whose client shows the dial bitmap stretched to
// the client and, from the dial's centre, the hour and minute hands (thick,
// black) and a second hand (thin, white, drawn in exclusive-or mix so that
// drawing it again erases it).
//
// Where things are: geometry.cpp (dial centre, hand directions and ends,
// placing the frame around the client), on_screen.cpp (keeping the frame on
// a monitor), painting.cpp (the face and the
// per-second update), clock_window.cpp (construction and messages),
// settings.cpp (the record kept in the user profile per dial name),
// dragdrop.cpp (dropping another bitmap on the dial).
#ifndef VORN_CLOCK_WINDOW_H
#define VORN_CLOCK_WINDOW_H

#include <ctime>

#include "frame/os2win.h"
#include "resources/vorn_res.h"

#define ID_CLOCK_TIMER 101

class Clock_window : public OS2_window {
 public:
  HDC hdc;
  HPS hps;
  HWND titlebar;
  HWND sysmenu;
  HWND minmax;
  HWND menu;
  char* bitmap_file;
  HBITMAP bitmap;
  ULONG bitmap_width;
  ULONG bitmap_height;
  ULONG center_x;
  ULONG center_y;
  LONG second_hand_length;
  LONG minute_hand_length;
  LONG hour_hand_length;
  unsigned char show_seconds;
  unsigned char show_titlebar;
  int last_minute;
  int last_second;
  int last_hour;
  // The profile could not be read at start-up (another program held it
  // locked, say): the client rectangle the window started with, so that a
  // close without any change stores nothing over the unseen record.
  unsigned char record_unread;
  RECTL start_client;

  // sin(6k degrees) * 10000 for k = 0..15; entry 15 - k is the cosine.
  static const LONG tick_cos[16];
  // Where paint reads the calendar time; the standard library's time() unless
  // a test puts a clock of its own here.
  static time_t (*read_clock)(time_t*);

  Clock_window(ULONG parent, ULONG style, ULONG frame_flags, char* bitmap_file);
  ~Clock_window() override;
  MRESULT events(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) override;

  // Geometry.
  void resized(unsigned long cx, unsigned long cy);
  static void time_coords(int position, long& x, long& y);
  POINTL hand_end(int position, LONG length) const;
  static int hour_position(const tm& local);
  static int second_position(const tm& local);
  void get_client_rect(RECTL& rect);
  void fit_frame_to_client(RECTL& rect);
  void resize_to_bitmap();
  // A client rectangle in 64-bit numbers, which any record or bitmap size fits.
  struct Wide_rect {
    long long x0, y0, x1, y1;
  };
  // Places the frame around `wanted` when it lies wholly on a monitor, else
  // brings it onto the nearest one (on_screen.cpp), there with the bitmap
  // at `scale` times its size if that fits.
  void place_on_screen(const Wide_rect& wanted, int with_titlebar, long long scale = 1);

  // Painting.
  void paint(int full);
  void draw_hands(int full, tm* local);
  void draw_second_hand(int position);

  // Menu and frame controls.
  void popup_menu(HWND hwnd, int x, int y);
  void check_menu_item(int id, int checked);
  void hide_or_show_controls(int show);

  // The settings record.
  void save_ini();

  // Drag and drop.
  MRESULT dragover(PDRAGINFO info);
  void drop(PDRAGINFO info);

 protected:
  // The window with every field at its default, its presentation space made
  // and nothing read or placed yet: the real constructor starts with it, and
  // tests use it to try geometry and painting on their own.
  struct Bare {};
  Clock_window(ULONG parent, ULONG style, ULONG frame_flags, char* bitmap_file, Bare);
  void set_defaults(char* file);
};

// Formats into one static buffer of 256 bytes; a longer text is cut there.
char* form(const char* format, ...);

#endif
