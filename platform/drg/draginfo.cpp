// Drag information: one block holding a DRAGINFO and its DRAGITEMs behind it,
// as PM lays it out. The layer remembers every block it handed out with the
// number of items it was made for, so a pointer it did not allocate is told
// apart without reading it, and a program that raises cditem cannot walk past
// the block.
//
// Ownership: the string handles in a block's items belong to the block from
// the moment they are put there; DrgFreeDraginfo deletes them with it.
// DrgSetDragitem does not delete the handles of the item it overwrites: they
// still belong to whoever put them there.
//
// Map of platform/drg/ (start here):
//   draginfo.cpp            this file: the Drg* calls on drag information
//   string_handles.cpp/.h   the string handles of DrgAddStrHandle
//   drag_files.cpp/.h       a display's drag entries turned into drag information
// The window layer makes the drag information for DM_DRAGOVER and DM_DROP
// with drag_files.h from the entries a display's drag hands over.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "drg/string_handles.h"
#include "pmdrg.h"

namespace pm {
namespace {

struct Block {
  ULONG items;  // as allocated; cditem in the block may be changed by its user
};

std::unordered_map<const DRAGINFO*, Block>& live_blocks() {
  static std::unordered_map<const DRAGINFO*, Block> blocks;
  return blocks;
}

const Block* find_block(const DRAGINFO* p) {
  auto& blocks = live_blocks();
  auto it = blocks.find(p);
  return it == blocks.end() ? nullptr : &it->second;
}

DRAGITEM* items_of(DRAGINFO* p) {
  return reinterpret_cast<DRAGITEM*>(reinterpret_cast<std::byte*>(p) + sizeof(DRAGINFO));
}

// The items a caller may reach: those the block was made for, and no more
// than its cditem says.
ULONG usable_items(DRAGINFO* p, const Block& b) { return std::min<ULONG>(p->cditem, b.items); }

bool is_space(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace
}  // namespace pm

static_assert(sizeof(DRAGINFO) % alignof(DRAGITEM) == 0, "items follow the header unpadded");

extern "C" {

// A drag has at least one item, and cditem is 16 bits: other counts are refused.
PDRAGINFO APIENTRY DrgAllocDraginfo(ULONG cditem) {
  if (cditem == 0 || cditem > 0xFFFF) return nullptr;
  size_t size = sizeof(DRAGINFO) + size_t{cditem} * sizeof(DRAGITEM);
  void* mem = ::operator new(size, std::nothrow);
  if (!mem) return nullptr;
  std::memset(mem, 0, size);
  auto* info = new (mem) DRAGINFO{};
  DRAGITEM* items = pm::items_of(info);
  for (ULONG i = 0; i < cditem; ++i) new (&items[i]) DRAGITEM{};
  info->cbDraginfo = static_cast<ULONG>(size);
  info->cbDragitem = sizeof(DRAGITEM);
  info->usOperation = DO_DEFAULT;
  info->cditem = static_cast<USHORT>(cditem);
  pm::live_blocks().emplace(info, pm::Block{cditem});
  return info;
}

// Frees the block and deletes the string handles held by its items; a handle
// that appears in several items is deleted once.
BOOL APIENTRY DrgFreeDraginfo(PDRAGINFO pdinfo) {
  const pm::Block* b = pm::find_block(pdinfo);
  if (!b) return FALSE;
  std::unordered_set<HSTR> names;
  DRAGITEM* items = pm::items_of(pdinfo);
  for (ULONG i = 0; i < b->items; ++i) {
    const DRAGITEM& it = items[i];
    for (HSTR h :
         {it.hstrType, it.hstrRMF, it.hstrContainerName, it.hstrSourceName, it.hstrTargetName})
      if (h != NULLHANDLE) names.insert(h);
  }
  for (HSTR h : names) DrgDeleteStrHandle(h);
  pm::live_blocks().erase(pdinfo);
  ::operator delete(pdinfo);
  return TRUE;
}

BOOL APIENTRY DrgAccessDraginfo(PDRAGINFO pdinfo) { return pm::find_block(pdinfo) ? TRUE : FALSE; }

PDRAGITEM APIENTRY DrgQueryDragitemPtr(PDRAGINFO pdinfo, ULONG ulIndex) {
  const pm::Block* b = pm::find_block(pdinfo);
  if (!b || ulIndex >= pm::usable_items(pdinfo, *b)) return nullptr;
  return &pm::items_of(pdinfo)[ulIndex];
}

ULONG APIENTRY DrgQueryDragitemCount(PDRAGINFO pdinfo) {
  const pm::Block* b = pm::find_block(pdinfo);
  return b ? pm::usable_items(pdinfo, *b) : 0;
}

// Copies *pditem into item iItem; cbBuffer is the size of the caller's item
// and must hold a whole DRAGITEM.
BOOL APIENTRY DrgSetDragitem(PDRAGINFO pdinfo, PDRAGITEM pditem, ULONG cbBuffer, ULONG iItem) {
  const pm::Block* b = pm::find_block(pdinfo);
  if (!b || !pditem || cbBuffer < sizeof(DRAGITEM) || iItem >= pm::usable_items(pdinfo, *b))
    return FALSE;
  DRAGITEM* target = &pm::items_of(pdinfo)[iItem];
  if (target != pditem) std::memmove(target, pditem, sizeof(DRAGITEM));
  return TRUE;
}

// The item's type is a list such as "Bitmap,Unknown" (PM's own lists may put
// a space behind each comma); `pszType` must equal one entry exactly, case
// and all, once blanks around entries are ignored.
BOOL APIENTRY DrgVerifyType(const DRAGITEM* pditem, PCSZ pszType) {
  if (!pditem || !pszType) return FALSE;
  std::string_view wanted = pm::trimmed(pszType);
  if (wanted.empty()) return FALSE;
  const std::string* list = pm::find_string_handle(pditem->hstrType);
  if (!list) return FALSE;
  std::string_view rest = *list;
  for (;;) {
    size_t comma = rest.find(',');
    if (pm::trimmed(rest.substr(0, comma)) == wanted) return TRUE;
    if (comma == std::string_view::npos) return FALSE;
    rest.remove_prefix(comma + 1);
  }
}

}  // extern "C"
