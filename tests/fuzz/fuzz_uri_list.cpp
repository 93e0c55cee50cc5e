// libFuzzer entry for drag data from foreign sources: any bytes a drag source
// sends go through the uri-list reader and become drag information, which is
// read back the way a drop target reads it and freed. Not part of the normal
// build; compile by hand, for example:
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined
//       -Iplatform/include -Iplatform tests/fuzz/fuzz_uri_list.cpp
//       platform/drg/*.cpp -o fuzz_uri_list
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "drg/drag_files.h"
#include "drg/string_handles.h"
#include "drg/uri_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  size_t handles_before = pm::live_string_handle_count();
  auto entries = pm::parse_uri_list(text);
  for (const auto& e : entries)
    if (e.is_file && (e.path.empty() || e.path[0] != '/' || e.path.find('\0') != std::string::npos))
      std::abort();  // a file entry must be an absolute path a file can have

  PDRAGINFO info = pm::make_draginfo(entries, 1, 0, 0);
  if (entries.empty() != (info == nullptr)) std::abort();
  if (info) {
    if (DrgQueryDragitemCount(info) != entries.size()) std::abort();
    for (ULONG i = 0; i < DrgQueryDragitemCount(info); ++i) {
      PDRAGITEM item = DrgQueryDragitemPtr(info, i);
      char path[CCHMAXPATH];
      ULONG n = DrgQueryStrName(item->hstrContainerName, sizeof path, path);
      DrgQueryStrName(item->hstrSourceName, sizeof path - n, path + n);
      DrgVerifyType(item, DRT_BITMAP);
    }
    if (!DrgFreeDraginfo(info)) std::abort();
  }
  if (pm::live_string_handle_count() != handles_before) std::abort();  // names leaked
  return 0;
}
