// libFuzzer entry for drag data from foreign sources: any bytes a drag source
// sends go through the uri-list reader and become drag information, which is
// read back the way a drop target reads it, then offered to a clock window
// and dropped on it, and freed. The drop forms container + source name in
// its 260-byte path buffer; when the file cannot be read, the message box
// must show exactly that path as far as the 256-byte text buffer holds it.
//
// Build and run with tests/fuzz/run.sh uri SECONDS [CORPUS...].
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "clock/clock_window.h"
#include "drg/drag_files.h"
#include "drg/string_handles.h"
#include "drivers/headless/headless_driver.h"
#include "drivers/x11/x11_uri_list.h"
#include "win/queue.h"
#include "win/win_state.h"

namespace {

void fail(const char* what) {
  std::fprintf(stderr, "fuzz_uri_list: %s\n", what);
  std::abort();
}

// A clock window with nothing read and no timer, as a drop target.
struct Drop_target : Clock_window {
  Drop_target()
      : Clock_window(HWND_DESKTOP, WS_VISIBLE, FCF_TITLEBAR | FCF_SIZEBORDER,
                     const_cast<char*>("fuzz.bmp"), Bare{}) {}
};

Drop_target* target = nullptr;
pm::Headless_driver* display = nullptr;

std::string string_of(HSTR h) {
  std::string s(DrgQueryStrNameLen(h), '\0');
  if (!s.empty()) DrgQueryStrName(h, static_cast<ULONG>(s.size() + 1), s.data());
  return s;
}

// What the drop's path buffer must hold: the container name as far as the
// buffer takes it, then as much of the source name as still fits, the whole
// up to its first NUL (the buffer is a C string).
std::string expected_path(PDRAGITEM item) {
  std::string container = string_of(item->hstrContainerName).substr(0, CCHMAXPATH - 1);
  container = container.substr(0, container.find('\0'));
  std::string source = string_of(item->hstrSourceName);
  std::string path = container + source.substr(0, CCHMAXPATH - 1 - container.size());
  return path.substr(0, path.find('\0'));
}

// The box wraps its text to lines, at blanks and inside long words, and
// drops the blanks it breaks at; without any blank or line end, the text
// shown must be the text formed.
std::string without_blanks(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') out += c;
  return out;
}

std::string box_texts() {
  std::string all;
  for (HWND h : pm::state().desktop_children) {
    pm::Window* w = pm::find_window(h);
    if (!w || w->cls->name != "#msgbox" || !(w->style & WS_VISIBLE)) continue;
    all += w->text;
    for (HWND c : w->children)
      if (pm::Window* cw = pm::find_window(c)) all += "\n" + cw->text;
  }
  return all;
}

void drop_on_clock(PDRAGINFO info) {
  PDRAGITEM item = DrgQueryDragitemPtr(info, 0);
  MRESULT answer = target->dragover(info);
  bool single_bitmap = info->cditem == 1 && DrgVerifyType(item, DRT_BITMAP);
  if (answer != MRFROM2SHORT(single_bitmap ? DOR_DROP : DOR_NEVERDROP, DO_UNKNOWN))
    fail("dragover answered wrongly");

  // A failed read shows a modal box; the display looks at it, then OK ends
  // it. The desktop is tall enough for a box of 255 one-character lines.
  std::string seen;
  bool looked = false;
  display->inject([&](pm::Input_sink&) {
    seen = box_texts();
    looked = true;
  });
  display->inject_key(VK_NEWLINE, '\r');
  HBITMAP before = target->bitmap;
  target->drop(info);
  pm::pump_until(pm::now_ms());  // input that no box took goes now
  if (!looked) fail("the drop ate the display's input");
  if (target->bitmap != before) return;  // the name was a readable bitmap

  std::string text = "Can't open '" + expected_path(item) + "'.";
  text = text.substr(0, 255);
  if (without_blanks(seen).find(without_blanks(text)) == std::string::npos) {
    std::fprintf(stderr, "expected \"%s\"\nin \"%s\"\n", text.c_str(), seen.c_str());
    fail("the box does not show the formed path");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  auto d = std::make_unique<pm::Headless_driver>(1024, 8192, 0);
  display = d.get();
  display->on_starved([] { fail("the drop waits for input that never comes"); });
  pm::set_driver(std::move(d));
  OS2_window::init_program();
  target = new Drop_target;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  size_t handles_before = pm::live_string_handle_count();
  auto entries = pm::parse_uri_list(text);
  for (const auto& e : entries)
    if (e.is_file && (e.path.empty() || e.path[0] != '/' || e.path.find('\0') != std::string::npos))
      fail("a file entry that is no absolute path");

  PDRAGINFO info = pm::make_draginfo(entries, 1, 0, 0);
  if (entries.empty() != (info == nullptr)) fail("drag information for nothing, or none");
  if (info) {
    if (DrgQueryDragitemCount(info) != entries.size()) fail("item count");
    for (ULONG i = 0; i < DrgQueryDragitemCount(info); ++i) {
      PDRAGITEM item = DrgQueryDragitemPtr(info, i);
      char path[CCHMAXPATH];
      ULONG n = DrgQueryStrName(item->hstrContainerName, sizeof path, path);
      if (n >= sizeof path || path[n] != '\0') fail("container name not terminated in the buffer");
      ULONG m = DrgQueryStrName(item->hstrSourceName, sizeof path - n, path + n);
      if (n + m >= sizeof path || path[n + m] != '\0') fail("path not terminated in the buffer");
      DrgVerifyType(item, DRT_BITMAP);
    }
    drop_on_clock(info);
    if (!DrgFreeDraginfo(info)) fail("the drag information could not be freed");
  }
  if (pm::live_string_handle_count() != handles_before) fail("item names leaked");
  return 0;
}
