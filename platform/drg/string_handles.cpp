// String handles: the drag layer's names (types, rendering mechanisms,
// container and file names) travel as 32-bit handles to copies of the
// strings. Every DrgAddStrHandle makes a new handle, even for a string seen
// before, so deleting one never takes a name away from another holder.
// Handle numbers count upwards and are not reused until the 32-bit counter
// wraps, so a stale handle finds nothing instead of somebody else's string.
#include "drg/string_handles.h"

#include <cstring>
#include <unordered_map>

#include "pmdrg.h"

namespace pm {
namespace {

// A program that forgets to delete its handles is refused new ones at this
// point rather than growing without bound.
constexpr size_t max_live_handles = size_t{1} << 20;

struct String_table {
  std::unordered_map<HSTR, std::string> strings;
  HSTR last = 0;

  HSTR next_free() {
    do {
      ++last;
    } while (last == NULLHANDLE || strings.count(last));
    return last;
  }
};

String_table& table() {
  static String_table t;
  return t;
}

}  // namespace

const std::string* find_string_handle(HSTR hstr) {
  if (hstr == NULLHANDLE) return nullptr;
  auto& strings = table().strings;
  auto it = strings.find(hstr);
  return it == strings.end() ? nullptr : &it->second;
}

size_t live_string_handle_count() { return table().strings.size(); }

}  // namespace pm

using pm::find_string_handle;
using pm::table;

extern "C" {

HSTR APIENTRY DrgAddStrHandle(PCSZ psz) {
  if (!psz) return NULLHANDLE;
  auto& t = table();
  if (t.strings.size() >= pm::max_live_handles) return NULLHANDLE;
  HSTR h = t.next_free();
  t.strings.emplace(h, std::string(psz));
  return h;
}

BOOL APIENTRY DrgDeleteStrHandle(HSTR hstr) {
  if (hstr == NULLHANDLE) return FALSE;
  return table().strings.erase(hstr) ? TRUE : FALSE;
}

// Copies at most cbBuffer - 1 bytes and a terminating zero; returns the bytes
// copied without the zero. A bad handle leaves an empty string.
ULONG APIENTRY DrgQueryStrName(HSTR hstr, ULONG cbBuffer, PSZ pBuffer) {
  if (cbBuffer == 0 || !pBuffer) return 0;
  const std::string* s = find_string_handle(hstr);
  if (!s) {
    pBuffer[0] = '\0';
    return 0;
  }
  size_t n = s->size() < cbBuffer - 1 ? s->size() : cbBuffer - 1;
  std::memcpy(pBuffer, s->data(), n);
  pBuffer[n] = '\0';
  return static_cast<ULONG>(n);
}

ULONG APIENTRY DrgQueryStrNameLen(HSTR hstr) {
  const std::string* s = find_string_handle(hstr);
  return s ? static_cast<ULONG>(s->size()) : 0;
}

}  // extern "C"
