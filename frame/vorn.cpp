// vorn: an analog desktop clock whose dial is a bitmap file.
//
// The program is a PM program: main (here) connects to PM through the window
// wrapper (os2win), creates the one clock window (clock/clock_window.h) and
// runs the message loop until the window closes. The clock reads its dial
// with bitmap/readbm. Everything below <os2.h> is the platform (platform/).
#include <iostream>

#include "clock/clock_window.h"

int main(int argc, char** argv) {
  if (argc <= 1) {
    std::cerr << "Usage:  vorn <bitmap file>\n";
    return -1;
  }
  OS2_window::init_program();
  Clock_window* window = new Clock_window(
      HWND_DESKTOP, WS_VISIBLE | WS_ANIMATE,
      FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON | FCF_TASKLIST,
      argv[1]);
  OS2_window::process_events();
  delete window;
  OS2_window::end_program();
  return 0;
}
