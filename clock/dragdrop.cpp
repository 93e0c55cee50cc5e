// Dropping a bitmap file on the dial: a single item of type "Bitmap" is
// accepted; when it is dropped and can be read, it becomes the dial for the
// rest of the run. The drag source is told at once whether the drop worked.
#include <cstring>

#include "bitmap/readbm.h"
#include "clock/clock_window.h"

MRESULT Clock_window::dragover(PDRAGINFO info) {
  DrgAccessDraginfo(info);
  PDRAGITEM item = DrgQueryDragitemPtr(info, 0);
  // A block the drag layer does not know has no items to look at.
  if (!item || info->cditem > 1) return MRFROM2SHORT(DOR_NEVERDROP, DO_UNKNOWN);
  if (!DrgVerifyType(item, DRT_BITMAP)) return MRFROM2SHORT(DOR_NEVERDROP, DO_UNKNOWN);
  return MRFROM2SHORT(DOR_DROP, DO_UNKNOWN);
}

void Clock_window::drop(PDRAGINFO info) {
  DrgAccessDraginfo(info);
  PDRAGITEM item = DrgQueryDragitemPtr(info, 0);
  if (!item) return;
  char path[CCHMAXPATH];
  DrgQueryStrName(item->hstrContainerName, sizeof path, path);
  size_t n = std::strlen(path);
  DrgQueryStrName(item->hstrSourceName, static_cast<ULONG>(sizeof path - n), path + n);

  HBITMAP fresh = Read_bitmap(hab, hps, path, bitmap_width, bitmap_height);
  // The source hears how the drop ended now, not once the box below is
  // dismissed.
  DrgSendTransferMsg(item->hwndItem, DM_ENDCONVERSATION, MPFROMLONG(item->ulItemID),
                     MPFROMLONG(fresh ? DMFL_TARGETSUCCESSFUL : DMFL_TARGETFAIL));
  if (!fresh) {
    WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, form("Can't open '%s'.", path), "Vorn.exe", 0,
                  MB_OK | MB_ERROR | MB_MOVEABLE);
    return;
  }
  if (bitmap) GpiDeleteBitmap(bitmap);
  bitmap = fresh;
  WinInvalidateRect(client, NULL, FALSE);
}
