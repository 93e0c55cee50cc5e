/* Direct manipulation: drag information, dragged items and string handles. */
#ifndef VORN_PMDRG_H
#define VORN_PMDRG_H

#include "pmtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

#define DRT_BITMAP "Bitmap"
#define DRT_TEXT "Plain Text"
#define DRT_UNKNOWN "Unknown"

#define DRM_OS2FILE "DRM_OS2FILE"
#define DRF_UNKNOWN "DRF_UNKNOWN"

/* Drop indicators answered to DM_DRAGOVER. */
#define DOR_NODROP 0x0000
#define DOR_DROP 0x0001
#define DOR_NODROPOP 0x0002
#define DOR_NEVERDROP 0x0003
#define DOR_NODROPPERM 0x0004

/* Operations. */
#define DO_DEFAULT 0xBFFE
#define DO_UNKNOWN 0xBFFF
#define DO_COPY 0x0010
#define DO_LINK 0x0018
#define DO_MOVE 0x0020
#define DO_CREATE 0x0040

/* How a drop ended, told to the source with DM_ENDCONVERSATION. */
#define DMFL_TARGETSUCCESSFUL 0x0001
#define DMFL_TARGETFAIL 0x0002

#define DC_OPEN 0x0001
#define DC_REF 0x0002
#define DC_GROUP 0x0004
#define DC_CONTAINER 0x0008

typedef struct _DRAGITEM {
  HWND hwndItem;
  ULONG ulItemID;
  HSTR hstrType;
  HSTR hstrRMF;
  HSTR hstrContainerName;
  HSTR hstrSourceName;
  HSTR hstrTargetName;
  SHORT cxOffset;
  SHORT cyOffset;
  USHORT fsControl;
  USHORT fsSupportedOps;
} DRAGITEM, *PDRAGITEM;

/* The items follow the header in the same block. */
typedef struct _DRAGINFO {
  ULONG cbDraginfo;
  USHORT cbDragitem;
  USHORT usOperation;
  HWND hwndSource;
  SHORT xDrop;
  SHORT yDrop;
  USHORT cditem;
  USHORT usReserved;
} DRAGINFO, *PDRAGINFO;

PDRAGINFO APIENTRY DrgAllocDraginfo(ULONG cditem);
BOOL APIENTRY DrgFreeDraginfo(PDRAGINFO pdinfo);
BOOL APIENTRY DrgAccessDraginfo(PDRAGINFO pdinfo);
PDRAGITEM APIENTRY DrgQueryDragitemPtr(PDRAGINFO pdinfo, ULONG ulIndex);
ULONG APIENTRY DrgQueryDragitemCount(PDRAGINFO pdinfo);
BOOL APIENTRY DrgSetDragitem(PDRAGINFO pdinfo, PDRAGITEM pditem, ULONG cbBuffer, ULONG iItem);
BOOL APIENTRY DrgVerifyType(const DRAGITEM* pditem, PCSZ pszType);

/* Sends a message of the drag conversation to a dragged item's source
   window. For a drag from another program (hwndItem NULLHANDLE) the one
   message served is DM_ENDCONVERSATION(ulItemID, DMFL_*): the other program
   is told at once how the drop ended, also while the target goes on (a
   message box about a file it could not read); later answers for the same
   drop change nothing. */
MRESULT APIENTRY DrgSendTransferMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

HSTR APIENTRY DrgAddStrHandle(PCSZ psz);
BOOL APIENTRY DrgDeleteStrHandle(HSTR hstr);
ULONG APIENTRY DrgQueryStrName(HSTR hstr, ULONG cbBuffer, PSZ pBuffer);
ULONG APIENTRY DrgQueryStrNameLen(HSTR hstr);

#ifdef __cplusplus
}
#endif

#endif
