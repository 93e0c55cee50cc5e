// DosAllocMem and DosFreeMem (pmmem.h): a program's blocks come from the pel
// memory, the platform's allocator of large buffers, as brief blocks (a
// file read whole and decoded); it needs a block's length to free it, so
// the lengths are kept here by address.
#include <map>
#include <new>

#include "core/pel_memory.h"
#include "pmmem.h"

namespace {

std::map<void*, size_t>& blocks() {
  static std::map<void*, size_t> b;
  return b;
}

}  // namespace

extern "C" {

APIRET APIENTRY DosAllocMem(PVOID* ppb, ULONG cb, ULONG flag) {
  const ULONG allowed = PAG_READ | PAG_WRITE | PAG_COMMIT;
  if (!ppb || cb == 0 || (flag & ~allowed) != 0 || !(flag & PAG_COMMIT))
    return ERROR_INVALID_PARAMETER;
  try {
    void* p = pm::pel_memory_allocate(cb, pm::Pel_use::brief);
    try {
      blocks()[p] = cb;
    } catch (const std::bad_alloc&) {
      pm::pel_memory_free(p, cb, pm::Pel_use::brief);
      throw;
    }
    *ppb = p;
    return NO_ERROR;
  } catch (const std::bad_alloc&) {
    return ERROR_NOT_ENOUGH_MEMORY;
  }
}

APIRET APIENTRY DosFreeMem(PVOID pb) {
  auto it = blocks().find(pb);
  if (it == blocks().end()) return ERROR_INVALID_ADDRESS;
  pm::pel_memory_free(it->first, it->second, pm::Pel_use::brief);
  blocks().erase(it);
  return NO_ERROR;
}

}  // extern "C"
