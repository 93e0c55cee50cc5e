// The PM profile calls on top of Profile_store. Folder map: profile_api.cpp
// (this file: argument checks and the PM calling conventions),
// profile_store.cpp (SQLite, transactions, unusable files),
// profile_location.cpp (which file).
//
// Conventions kept here:
// - Only HINI_USERPROFILE is served; there is no system profile, and other
//   handles (opened profiles) do not exist, so they fail with FALSE.
// - The application name must be given and not empty. A query needs a key;
//   listing names with a null key is not offered.
// - PrfQueryProfileData succeeds only when the whole value fits: it copies
//   the value and reports its true length, which may be less than the room.
//   A value longer than the room fails with FALSE, leaving buffer and size
//   untouched, so a caller that asks for an exact record size can never
//   mistake the start of a longer value for a record. PrfQueryProfileSize
//   tells the length needed. Neither loads a value longer than the room.
// - A query that fails tells WinGetLastError why: PMERR_PRF_NO_VALUE when
//   there is no such value, PMERR_PRF_UNAVAILABLE when the profile could
//   not be read (locked by another program past the busy timeout, or not
//   usable), so a caller can tell "never stored" from "not known now".
// - Every FALSE leaves the caller's outputs as they were.
#include <cstring>

#include "pmshl.h"
#include "prf/profile_store.h"
#include "win/win_state.h"

namespace {

bool is_served(HINI hini) { return hini == HINI_USERPROFILE; }

bool is_name(PCSZ name) { return name && *name; }

BOOL fail(ERRORID why) {
  pm::state().last_error = why;
  return FALSE;
}

// Whether the look-up found the value; otherwise WinGetLastError says
// whether there is none or the profile could not tell.
bool found(const pm::Stored_value& value) {
  if (value.status == pm::Lookup::found) return true;
  fail(value.status == pm::Lookup::absent ? PMERR_PRF_NO_VALUE : PMERR_PRF_UNAVAILABLE);
  return false;
}

}  // namespace

extern "C" {

BOOL APIENTRY PrfQueryProfileData(HINI hini, PCSZ pszApp, PCSZ pszKey, PVOID pBuffer,
                                  PULONG pulBufferMax) {
  if (!is_served(hini) || !is_name(pszApp) || !is_name(pszKey) || !pulBufferMax) return FALSE;
  ULONG room = *pulBufferMax;
  if (room && !pBuffer) return FALSE;
  pm::Stored_value value = pm::user_profile_store().look_up(pszApp, pszKey, room);
  if (!found(value)) return FALSE;
  if (value.length > room) return fail(PMERR_PRF_BUFFER_TOO_SMALL);
  if (!value.bytes.empty()) std::memcpy(pBuffer, value.bytes.data(), value.bytes.size());
  *pulBufferMax = ULONG(value.bytes.size());
  return TRUE;
}

BOOL APIENTRY PrfQueryProfileSize(HINI hini, PCSZ pszApp, PCSZ pszKey, PULONG pulReqLen) {
  if (!is_served(hini) || !is_name(pszApp) || !is_name(pszKey) || !pulReqLen) return FALSE;
  pm::Stored_value value = pm::user_profile_store().look_up(pszApp, pszKey, 0);
  if (!found(value)) return FALSE;
  if (value.length > ULONG(-1)) return fail(PMERR_PRF_BUFFER_TOO_SMALL);
  *pulReqLen = ULONG(value.length);
  return TRUE;
}

BOOL APIENTRY PrfWriteProfileData(HINI hini, PCSZ pszApp, PCSZ pszKey, const void* pData,
                                  ULONG cchBufferMax) {
  if (!is_served(hini) || !is_name(pszApp)) return FALSE;
  pm::Profile_store& store = pm::user_profile_store();
  if (!pszKey) return store.remove_app(pszApp) ? TRUE : FALSE;
  if (!*pszKey) return FALSE;
  if (!pData) return store.remove_key(pszApp, pszKey) ? TRUE : FALSE;
  return store.write(pszApp, pszKey, pData, cchBufferMax) ? TRUE : FALSE;
}

}  // extern "C"
