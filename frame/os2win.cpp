// The window wrapper. Start reading at vorn.cpp, which uses it; the clock
// window (clock/) derives from OS2_window.
#include "frame/os2win.h"

HAB OS2_window::hab = 0;
HMQ OS2_window::hmq = 0;
int OS2_window::registered = 0;
const char* OS2_window::classname = "brelvanoks";

void OS2_window::init_program() {
  hab = WinInitialize(0);
  hmq = WinCreateMsgQueue(hab, 0);
}

void OS2_window::register_class() {
  // Marked first, so that a failed registration is not tried again.
  registered = 1;
  WinRegisterClass(hab, classname, wndproc, CS_SIZEREDRAW, 4);
}

OS2_window::OS2_window(ULONG parent, ULONG style, ULONG frame_flags, char* title) {
  if (!registered) register_class();
  frame =
      WinCreateStdWindow(parent, style, &frame_flags, classname, title, 0, NULLHANDLE, 0, &client);
  WinSetWindowPtr(client, 0, this);
}

// From here on the object is a plain OS2_window again, so whatever the client
// receives while it is destroyed gets default processing.
OS2_window::~OS2_window() { WinDestroyWindow(frame); }

MRESULT OS2_window::events(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

void OS2_window::process_events() {
  QMSG qmsg;
  while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) WinDispatchMsg(hab, &qmsg);
}

void OS2_window::end_program() {
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
}

MRESULT EXPENTRY wndproc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  OS2_window* p = static_cast<OS2_window*>(WinQueryWindowPtr(hwnd, 0));
  if (p) return p->events(hwnd, msg, mp1, mp2);
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}
