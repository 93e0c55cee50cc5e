/* Profile services: binary data kept per application and key in the user
   profile. */
#ifndef VORN_PMSHL_H
#define VORN_PMSHL_H

#include "pmtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

#define HINI_PROFILE ((HINI)0)
#define HINI_USERPROFILE ((HINI)-1L)
#define HINI_SYSTEMPROFILE ((HINI)-2L)
#define HINI_USER HINI_USERPROFILE
#define HINI_SYSTEM HINI_SYSTEMPROFILE

/* Why the last failed profile query failed, as WinGetLastError(hab) tells:
   no value under that name; the profile could not be read just now (another
   program holds it locked, or it is not usable), so whether a value exists
   is not known; the value is longer than the room given. */
#define PMERR_PRF_NO_VALUE 0x1F01UL
#define PMERR_PRF_UNAVAILABLE 0x1F02UL
#define PMERR_PRF_BUFFER_TOO_SMALL 0x1F03UL

/* Reads the value stored under (app, key) into pBuffer, which has room for
   *pulBufferMax bytes; *pulBufferMax then holds the value's length, which may
   be less than the room. A value longer than the room is not cut short: the
   call returns FALSE and leaves buffer and size alone, so a caller asking for
   an exact record size never takes the start of a longer value for a record
   (PrfQueryProfileSize gives the length needed). Only HINI_USERPROFILE is
   served; a null key (listing names) is not offered. */
BOOL APIENTRY PrfQueryProfileData(HINI hini, PCSZ pszApp, PCSZ pszKey, PVOID pBuffer,
                                  PULONG pulBufferMax);
BOOL APIENTRY PrfQueryProfileSize(HINI hini, PCSZ pszApp, PCSZ pszKey, PULONG pulReqLen);
/* Stores cchBufferMax bytes of pData under (app, key), atomically; a null
   pData deletes the key, a null key deletes the whole application. A null or
   empty application name, or an empty key, is refused with FALSE. */
BOOL APIENTRY PrfWriteProfileData(HINI hini, PCSZ pszApp, PCSZ pszKey, const void* pData,
                                  ULONG cchBufferMax);

#ifdef __cplusplus
}
#endif

#endif
