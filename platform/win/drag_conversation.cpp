// The drag conversation after a drop: the target tells the source how the
// drop ended (DM_ENDCONVERSATION). For a drag that came from another
// program the source is the display's, so the driver passes the answer on
// at once, before the target goes on to anything else (a message box).
// It is the window layer's, not drg/'s, because the window layer is the one
// way to the driver.
#include "drivers/driver.h"
#include "pmdrg.h"
#include "pmwin.h"

extern "C" {

MRESULT APIENTRY DrgSendTransferMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (hwnd != NULLHANDLE) return WinSendMsg(hwnd, msg, mp1, mp2);
  if (msg != DM_ENDCONVERSATION || !pm::have_driver()) return 0;
  pm::driver().drop_finished((LONGFROMMP(mp2) & DMFL_TARGETSUCCESSFUL) != 0);
  return MRFROMLONG(1);
}

}  // extern "C"
