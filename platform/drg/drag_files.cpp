// Files and other dragged things as DRAGITEMs, the way a PM file drag looks:
// the container name is the directory and the source name the file in it,
// so a target rebuilds the path by joining the two.
#include "drg/drag_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "core/utf8.h"

namespace pm {
namespace {

constexpr const char* file_rendering = "<" DRM_OS2FILE "," DRF_UNKNOWN ">";

bool ends_in_bmp(std::string_view name) {
  if (name.size() < 4) return false;
  std::string_view ext = name.substr(name.size() - 4);
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return ext[0] == '.' && lower(ext[1]) == 'b' && lower(ext[2]) == 'm' && lower(ext[3]) == 'p';
}

SHORT clamp_short(int32_t v) { return static_cast<SHORT>(std::clamp<int32_t>(v, -32768, 32767)); }

HSTR add_name(std::string_view s) { return DrgAddStrHandle(std::string(s).c_str()); }

// What a non-file item shows of its text: what comes before a NUL byte, cut
// to max_item_text bytes between characters.
std::string_view item_text(std::string_view text) {
  return utf8::cut_within(text.substr(0, text.find('\0')), max_item_text);
}

void fill_file_item(DRAGITEM& item, const std::string& path) {
  size_t slash = path.rfind('/');
  std::string_view whole = path;
  std::string_view dir =
      slash == std::string::npos ? std::string_view{} : whole.substr(0, slash + 1);
  std::string_view name = slash == std::string::npos ? whole : whole.substr(slash + 1);
  bool bitmap = ends_in_bmp(name) || starts_with_bm(path);
  item.hstrType = DrgAddStrHandle(bitmap ? DRT_BITMAP : DRT_UNKNOWN);
  item.hstrRMF = DrgAddStrHandle(file_rendering);
  item.hstrContainerName = add_name(dir);
  item.hstrSourceName = add_name(name);
  item.hstrTargetName = add_name(name);
}

// Nothing renders these: a target sees their text and an unknown type only.
void fill_other_item(DRAGITEM& item, std::string_view text) {
  item.hstrType = DrgAddStrHandle(DRT_UNKNOWN);
  item.hstrContainerName = DrgAddStrHandle("");
  item.hstrSourceName = add_name(item_text(text));
}

}  // namespace

bool starts_with_bm(const std::string& path) {
  // Only regular files are opened: opening a device can have effects of its
  // own. O_NONBLOCK keeps a file swapped for a named pipe meanwhile from
  // stalling the drag.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  char head[2] = {};
  bool bm = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::read(fd, head, 2) == 2 &&
            head[0] == 'B' && head[1] == 'M';
  ::close(fd);
  return bm;
}

PDRAGINFO make_draginfo(const std::vector<Drag_entry>& entries, HWND source, int32_t x, int32_t y) {
  if (entries.empty() || entries.size() > 0xFFFF) return nullptr;
  PDRAGINFO info = DrgAllocDraginfo(static_cast<ULONG>(entries.size()));
  if (!info) return nullptr;
  info->hwndSource = source;
  info->xDrop = clamp_short(x);
  info->yDrop = clamp_short(y);
  info->usOperation = DO_DEFAULT;
  for (size_t i = 0; i < entries.size(); ++i) {
    const Drag_entry& e = entries[i];
    DRAGITEM& item = *DrgQueryDragitemPtr(info, static_cast<ULONG>(i));
    item.hwndItem = source;
    item.ulItemID = static_cast<ULONG>(i);
    bool file = e.is_file && !e.path.empty() && e.path.find('\0') == std::string::npos;
    if (file) fill_file_item(item, e.path);
    else fill_other_item(item, e.path);
  }
  return info;
}

}  // namespace pm
