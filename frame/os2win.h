// The window wrapper: one object per frame window, whose client window's
// messages reach the object's virtual `events`. The static members connect
// the program's thread to PM and run its message loop.
#ifndef VORN_OS2WIN_H
#define VORN_OS2WIN_H

#define INCL_WIN
#include <os2.h>

class OS2_window {
 public:
  HWND frame;
  HWND client;

  static HAB hab;
  static HMQ hmq;
  static int registered;
  static const char* classname;

  static void init_program();
  static void register_class();
  static void process_events();
  static void end_program();

  OS2_window(ULONG parent, ULONG style, ULONG frame_flags, char* title);
  virtual ~OS2_window();
  virtual MRESULT events(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
};

MRESULT EXPENTRY wndproc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

#endif
