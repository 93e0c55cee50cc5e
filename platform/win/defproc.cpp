// Default processing: what a window gets for the messages its own procedure
// does not handle.
#include "pmdrg.h"
#include "win/classes.h"
#include "win/frame.h"
#include "win/window.h"

using namespace pm;

extern "C" MRESULT APIENTRY WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Window* w = find_window(hwnd);
  switch (msg) {
    case WM_CLOSE: WinPostMsg(0, WM_QUIT, 0, 0); return MRVOID;
    case WM_PAINT:
      // Nothing to draw: the update region becomes valid all the same, or
      // the window would be asked to paint for ever.
      WinValidateRect(hwnd, nullptr, FALSE);
      return MRVOID;
    case WM_SYSCOMMAND:
    case WM_CONTEXTMENU:
    case WM_CHAR:
      // A control or client that does not want these leaves them to its owner
      // (the frame, for a client).
      if (w && w->owner && w->owner != hwnd && find_window(w->owner))
        return WinSendMsg(w->owner, msg, mp1, mp2);
      return MRVOID;
    case WM_BUTTON1DOWN:
    case WM_BUTTON2DOWN:
    case WM_BUTTON3DOWN:
      // Passed up, so that a press on a frame's border starts a resize even
      // when a control lies over part of it.
      if (w && w->parent && !is_pseudo(w->parent)) {
        Window* p = find_window(w->parent);
        if (p && is_frame(*p)) {
          POINTL pt = point_from_mp(mp1);
          pt.x += w->rect.x0;
          pt.y += w->rect.y0;
          Move_edge edge;
          if (frame_border_edge(*p, pt, edge))
            return WinSendMsg(p->hwnd, msg, MPFROM2SHORT(pt.x, pt.y), mp2);
        }
      }
      return MRVOID;
    case WM_ERASEBACKGROUND: return MRFROMLONG(FALSE);
    case DM_DRAGOVER: return MRFROM2SHORT(DOR_NEVERDROP, DO_UNKNOWN);
    default: return MRVOID;
  }
}
