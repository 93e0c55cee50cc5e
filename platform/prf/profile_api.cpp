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
//   tells the length needed.
// - Every FALSE leaves the caller's outputs as they were.
#include <cstring>

#include "pmshl.h"
#include "prf/profile_store.h"

namespace {

bool is_served(HINI hini) { return hini == HINI_USERPROFILE; }

bool is_name(PCSZ name) { return name && *name; }

}  // namespace

extern "C" {

BOOL APIENTRY PrfQueryProfileData(HINI hini, PCSZ pszApp, PCSZ pszKey, PVOID pBuffer,
                                  PULONG pulBufferMax) {
  if (!is_served(hini) || !is_name(pszApp) || !is_name(pszKey) || !pulBufferMax) return FALSE;
  ULONG room = *pulBufferMax;
  if (room && !pBuffer) return FALSE;
  auto value = pm::user_profile_store().read(pszApp, pszKey);
  if (!value || value->size() > room) return FALSE;
  if (!value->empty()) std::memcpy(pBuffer, value->data(), value->size());
  *pulBufferMax = ULONG(value->size());
  return TRUE;
}

BOOL APIENTRY PrfQueryProfileSize(HINI hini, PCSZ pszApp, PCSZ pszKey, PULONG pulReqLen) {
  if (!is_served(hini) || !is_name(pszApp) || !is_name(pszKey) || !pulReqLen) return FALSE;
  auto value = pm::user_profile_store().read(pszApp, pszKey);
  if (!value) return FALSE;
  *pulReqLen = ULONG(value->size());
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
