// Anchor block, message queue, window classes, and the life of a window:
// creation, destruction, window words, parent, owner and text.
#include <cstring>

#include "core/display_give_up.h"
#include "core/local_zone.h"
#include "core/standard_streams.h"
#include "gpi/ps.h"
#include "win/classes.h"
#include "win/close_signals.h"
#include "win/frame.h"
#include "win/input.h"
#include "win/paint.h"
#include "win/queue.h"
#include "win/screen_bounds.h"
#include "win/timers.h"
#include "win/top_level.h"
#include "win/win_state.h"
#include "win/window.h"
#include "win/window_ps.h"

namespace pm {

// Built at the first call, so static objects elsewhere may use it whatever the order they are set
// up in.
Win_state& state() {
  static Win_state s;
  return s;
}

// The map owns each window through a unique_ptr, so the pointer stays good while other windows
// come and go, and dangles once this one is erased. After anything that runs a window procedure,
// look the handle up again.
Window* find_window(HWND hwnd) {
  if (hwnd == 0 || is_pseudo(hwnd)) return nullptr;
  auto& ws = state().windows;
  auto it = ws.find(hwnd);
  return it == ws.end() ? nullptr : it->second.get();
}

bool is_top_level(const Window& w) { return w.parent == HWND_DESKTOP; }

// The climb ends in nullptr below HWND_OBJECT because find_window has no window for a pseudo
// handle.
Window* top_level_of(Window* w) {
  while (w && !is_top_level(*w)) w = find_window(w->parent);
  return w;
}

bool is_showing(const Window& w) {
  const Window* p = &w;
  while (p) {
    if (!(p->style & WS_VISIBLE)) return false;
    if (is_top_level(*p)) return true;
    p = find_window(p->parent);
  }
  return false;
}

// The two pseudo parents have no Window, so their lists live in the state. The result points at
// the live list: destroying a child changes it under a loop, so such loops run over a copy.
static std::vector<HWND>* children_of(HWND parent) {
  if (parent == HWND_DESKTOP) return &state().desktop_children;
  if (parent == HWND_OBJECT) return &state().object_children;
  Window* p = find_window(parent);
  return p ? &p->children : nullptr;
}

void unlink_child(Window& w) {
  if (auto* list = children_of(w.parent)) std::erase(*list, w.hwnd);
}

// Does not take the window out of its former list. Call unlink_child first, while w.parent still
// names the old parent, or the handle stands in two lists.
void link_child(Window& w, HWND parent, bool on_top) {
  w.parent = parent;
  if (auto* list = children_of(parent)) {
    if (on_top) list->push_back(w.hwnd);
    else list->insert(list->begin(), w.hwnd);
  }
}

bool begin_anchor_block() {
  Win_state& s = state();
  if (s.hab != 0) return false;
  // The streams come before the display: a new descriptor takes the lowest free number, so a
  // connection opened while 0, 1 or 2 is free could land on a standard stream.
  open_missing_standard_streams();
  open_display();
  serve_window_draw_targets();
  s.hab = 1;
  return true;
}

}  // namespace pm

using namespace pm;

extern "C" {

BOOL APIENTRY WinTerminate(HAB hab) {
  Win_state& s = state();
  if (hab == 0 || hab != s.hab) return FALSE;
  s.hab = 0;
  return TRUE;
}

HMQ APIENTRY WinCreateMsgQueue(HAB hab, LONG) {
  Win_state& s = state();
  // There is one queue at a time: a second call gets 0 until WinDestroyMsgQueue has cleared hmq.
  if (hab == 0 || hab != s.hab || s.hmq != 0) return 0;
  s.hmq = 1;
  s.queue.clear();
  display_found();
  catch_close_signals();
  // Left named after the queue: a close may be stuck in a write to the
  // display until the driver closes it at the end of the process.
  set_display_to_give_up(driver().connection_fd());
  follow_local_zone();
  return s.hmq;
}

BOOL APIENTRY WinDestroyMsgQueue(HMQ hmq) {
  Win_state& s = state();
  if (hmq == 0 || hmq != s.hmq) return FALSE;
  // Windows still alive die with their queue.
  std::vector<HWND> top(s.desktop_children.begin(), s.desktop_children.end());
  top.insert(top.end(), s.object_children.begin(), s.object_children.end());
  // A window in this copied list may already have gone with its owner; WinDestroyWindow then finds
  // no such handle and returns FALSE.
  for (HWND h : top) WinDestroyWindow(h);
  // Cleared after the windows, so that whatever their WM_DESTROY handling posted goes too.
  s.queue.clear();
  s.hmq = 0;
  release_close_signals();
  release_local_zone();
  return TRUE;
}

ERRORID APIENTRY WinGetLastError(HAB) { return state().last_error; }

BOOL APIENTRY WinRegisterClass(HAB hab, PCSZ name, PFNWP proc, ULONG style, ULONG cb) {
  Win_state& s = state();
  if (hab == 0 || hab != s.hab || name == nullptr || proc == nullptr) return FALSE;
  // Tested before the name is read as a string: a value such as 0xffff0003, which gives 0xffff
  // when shifted, is a number and not an address.
  if (reinterpret_cast<uintptr_t>(name) >> 16 == 0xffff) return FALSE;  // WC_* are ours
  // Registering a name again changes the same Window_class in place, so the cls pointers of living
  // windows stay valid. Those windows keep the procedure and the number of words they were created
  // with.
  auto& c = s.classes[name];
  if (!c) c = std::make_unique<Window_class>();
  c->name = name;
  c->proc = proc;
  c->style = style;
  c->window_words = cb;
  return TRUE;
}

HWND APIENTRY WinCreateWindow(HWND parent, PCSZ cls_name, PCSZ text, ULONG style, LONG x, LONG y,
                              LONG cx, LONG cy, HWND owner, HWND behind, ULONG id, PVOID ctl,
                              PVOID pres) {
  Win_state& s = state();
  if (s.hmq == 0 || cls_name == nullptr) return 0;
  if (!is_pseudo(parent) && !find_window(parent)) return 0;
  const Window_class* cls = builtin_class(cls_name);
  if (!cls) {
    auto it = s.classes.find(cls_name);
    if (it == s.classes.end()) return 0;
    cls = it->second.get();
  }
  auto w = std::make_unique<Window>();
  w->hwnd = s.next_hwnd++;
  w->cls = cls;
  w->proc = cls->proc;
  w->owner = owner;
  w->id = id;
  // The class's clip styles become the window's; visibility comes last,
  // once the window has been created.
  w->style = (style & ~WS_VISIBLE) | (cls->style & (CS_CLIPCHILDREN | CS_CLIPSIBLINGS));
  w->rect = saturated_rect(x, y, cx, cy);
  w->text = text ? text : "";
  // Bytes are rounded up to whole 4-byte indices: 10 bytes give (10 + 3) / 4 = 3 cells, reached at
  // indices 0, 4 and 8.
  w->words.assign((cls->window_words + 3) / 4, 0);
  Window* raw = w.get();
  HWND hwnd = w->hwnd;
  // Entered in the map and linked to its parent before WM_CREATE, so that the procedure can
  // already use the handle and create children under it.
  s.windows[hwnd] = std::move(w);
  link_child(*raw, parent, behind != HWND_BOTTOM);
  if (is_top_level(*raw)) {
    // Bounded before the surface is made, since the surface takes its size from this rectangle. On
    // a desktop 1920 pels wide, a cx of 100000 becomes 4096 here, before the driver's placeable()
    // has its say.
    raw->rect = bound_top_level(*raw, raw->rect);
    raw->surface = std::make_unique<Surface>(raw->rect.width(), raw->rect.height());
  }

  // Carries the caller's own numbers and style, not the bounded rectangle or the masked style kept
  // in the window.
  CREATESTRUCT cs{pres, ctl, id, behind, owner, cy, cx, y, x, style, text, cls_name, parent};
  if (send_message(hwnd, WM_CREATE, MPFROMP(ctl), MPFROMP(&cs)) != MRVOID) {
    WinDestroyWindow(hwnd);
    return 0;
  }
  // The procedure may have destroyed the window during WM_CREATE, which would leave raw dangling.
  raw = find_window(hwnd);
  if (!raw) return 0;
  if (style & WS_VISIBLE) WinShowWindow(hwnd, TRUE);
  return hwnd;
}

BOOL APIENTRY WinDestroyWindow(HWND hwnd) {
  Window* w = find_window(hwnd);
  if (!w || w->destroying) return FALSE;
  // Set before any message goes out: a WinDestroyWindow on the same handle from within the
  // WM_DESTROY handling returns FALSE instead of starting over, and WinIsWindow already denies the
  // window.
  w->destroying = true;
  if (w->style & WS_VISIBLE) {
    w->style &= ~WS_VISIBLE;
    if (is_top_level(*w)) top_level_shown(*w, false);
  }
  // The window hears of it first, while its children still exist; then the
  // children go, and the windows it owns (menus, dialogs). Each keeps its
  // words until it is gone itself.
  send_message(hwnd, WM_DESTROY, 0, 0);
  w = find_window(hwnd);
  if (!w) return TRUE;
  // A copy, because each child unlinks itself from the real list as it dies. They go from the top
  // of the z-order down.
  std::vector<HWND> kids = w->children;
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) WinDestroyWindow(*it);
  // Collected first, since destroying a window erases it from the map being walked.
  std::vector<HWND> owned;
  for (auto& [h, o] : state().windows)
    if (o->owner == hwnd && !o->destroying) owned.push_back(h);
  for (HWND h : owned) WinDestroyWindow(h);
  w = find_window(hwnd);
  if (!w) return TRUE;
  forget_timers(hwnd);
  forget_input_window(hwnd);
  ps_forget_window(hwnd);
  if (is_top_level(*w)) top_level_destroyed(*w);
  unlink_child(*w);
  // An owned window that was already being destroyed was passed over above and may still be in the
  // map; it must not keep the handle of an owner that is gone.
  for (auto& [h, o] : state().windows)
    if (o->owner == hwnd) o->owner = 0;
  // Frees the Window and its surface, so it comes after every step that reads w.
  state().windows.erase(hwnd);
  return TRUE;
}

BOOL APIENTRY WinIsWindow(HAB, HWND hwnd) {
  Window* w = find_window(hwnd);
  return w && !w->destroying;
}

BOOL APIENTRY WinIsWindowVisible(HWND hwnd) {
  Window* w = find_window(hwnd);
  return w && is_showing(*w);
}

BOOL APIENTRY WinEnableWindow(HWND hwnd, BOOL on) {
  Window* w = find_window(hwnd);
  if (!w) return FALSE;
  // The flag and the WS_DISABLED bit change together, and before WM_ENABLE, so the procedure sees
  // the new state.
  w->enabled = on != FALSE;
  if (on) w->style &= ~WS_DISABLED;
  else w->style |= WS_DISABLED;
  send_message(hwnd, WM_ENABLE, MPFROMSHORT(on ? TRUE : FALSE), 0);
  return TRUE;
}

// The index counts bytes: 8 is the third cell, while 6, a negative index or one past the last cell
// gives nullptr. Callers therefore answer the named indices that are not cells before they come
// here.
static uintptr_t* word_cell(HWND hwnd, LONG index) {
  Window* w = find_window(hwnd);
  if (!w || index < 0 || index % 4 != 0) return nullptr;
  size_t cell = static_cast<size_t>(index) / 4;
  return cell < w->words.size() ? &w->words[cell] : nullptr;
}

BOOL APIENTRY WinSetWindowPtr(HWND hwnd, LONG index, PVOID p) {
  if (index == QWP_PFNWP) return WinSubclassWindow(hwnd, reinterpret_cast<PFNWP>(p)) != nullptr;
  uintptr_t* c = word_cell(hwnd, index);
  if (!c) return FALSE;
  *c = reinterpret_cast<uintptr_t>(p);
  return TRUE;
}

PVOID APIENTRY WinQueryWindowPtr(HWND hwnd, LONG index) {
  if (index == QWP_PFNWP) {
    Window* w = find_window(hwnd);
    return w ? reinterpret_cast<PVOID>(w->proc) : nullptr;
  }
  uintptr_t* c = word_cell(hwnd, index);
  return c ? reinterpret_cast<PVOID>(*c) : nullptr;
}

BOOL APIENTRY WinSetWindowULong(HWND hwnd, LONG index, ULONG ul) {
  Window* w = find_window(hwnd);
  if (!w) return FALSE;
  if (index == QWL_STYLE) {
    // Only stores the bits: nothing is shown, hidden or repainted by it.
    w->style = ul;
    return TRUE;
  }
  uintptr_t* c = word_cell(hwnd, index);
  if (!c) return FALSE;
  *c = ul;
  return TRUE;
}

ULONG APIENTRY WinQueryWindowULong(HWND hwnd, LONG index) {
  Window* w = find_window(hwnd);
  if (!w) return 0;
  if (index == QWL_STYLE) return w->style;
  if (index == QWS_ID) return w->id;
  uintptr_t* c = word_cell(hwnd, index);
  // A cell can hold a whole pointer, which this may cut; WinQueryWindowPtr reads it back in full.
  return c ? static_cast<ULONG>(*c) : 0;
}

USHORT APIENTRY WinQueryWindowUShort(HWND hwnd, LONG index) {
  Window* w = find_window(hwnd);
  if (!w) return 0;
  if (index == QWS_ID) return static_cast<USHORT>(w->id);
  // The restore words are numbered downwards from QWS_XRESTORE to QWS_CYRESTORE, and the frame
  // code answers for them.
  if (index <= QWS_XRESTORE && index >= QWS_CYRESTORE) return frame_restore_word(*w, index);
  return static_cast<USHORT>(WinQueryWindowULong(hwnd, index));
}

// Changes this window alone, not its class. The old procedure is returned so that the new one can
// pass messages on to it.
PFNWP APIENTRY WinSubclassWindow(HWND hwnd, PFNWP proc) {
  Window* w = find_window(hwnd);
  if (!w || !proc) return nullptr;
  PFNWP old = w->proc;
  w->proc = proc;
  return old;
}

// Looks at direct children only, from the bottom up, so of two with the same id the lower one is
// found.
HWND APIENTRY WinWindowFromID(HWND parent, ULONG id) {
  auto* list = children_of(parent);
  if (!list) return 0;
  for (HWND h : *list) {
    Window* w = find_window(h);
    if (w && w->id == id && !w->destroying) return h;
  }
  return 0;
}

HWND APIENTRY WinQueryWindow(HWND hwnd, LONG cmd) {
  Window* w = find_window(hwnd);
  if (!w) return 0;
  auto* sibs = children_of(w->parent);
  switch (cmd) {
    case QW_PARENT: return w->parent;
    case QW_OWNER: return w->owner;
    case QW_TOP: return w->children.empty() ? 0 : w->children.back();
    case QW_BOTTOM: return w->children.empty() ? 0 : w->children.front();
    case QW_NEXT:
    case QW_PREV: {
      if (!sibs) return 0;
      auto it = std::find(sibs->begin(), sibs->end(), hwnd);
      if (it == sibs->end()) return 0;
      // "Next" is the next lower window in the z-order.
      if (cmd == QW_NEXT) return it == sibs->begin() ? 0 : *(it - 1);
      // With siblings A, B, C stored bottom first, QW_NEXT from B gives A and QW_PREV gives C;
      // from C, QW_PREV gives 0.
      return it + 1 == sibs->end() ? 0 : *(it + 1);
    }
    case QW_FRAMEOWNER: return w->owner;
    default: return 0;
  }
}

HWND APIENTRY WinSetParent(HWND hwnd, HWND parent, BOOL redraw) {
  Window* w = find_window(hwnd);
  if (!w) return 0;
  if (!is_pseudo(parent) && !find_window(parent)) return 0;
  // A loop in the parent chain would keep top_level_of climbing without end.
  for (Window* p = find_window(parent); p; p = find_window(p->parent))
    if (p == w) return 0;  // a window cannot go below itself
  if (w->parent == parent) return parent;
  HWND old = w->parent;
  Window* old_parent = find_window(old);
  bool was_top = is_top_level(*w);
  // Hidden while it still counts as top-level. Its WS_VISIBLE bit stays set, which is how the code
  // below knows to show it again.
  if (was_top && (w->style & WS_VISIBLE)) top_level_shown(*w, false);
  // What the window covered in its old parent must be drawn again.
  if (old_parent && redraw) invalidate(*old_parent, Region(w->rect), true);
  else if (old_parent) invalidate(*old_parent, Region(w->rect), false);
  unlink_child(*w);
  link_child(*w, parent, true);
  if (was_top && !is_top_level(*w)) {
    // Also zeroes w->native, so a later return to the desktop creates a new native window.
    top_level_destroyed(*w);
    w->surface.reset();
  }
  if (is_top_level(*w)) {
    // The surface comes before the showing, as top_level_shown marks it damaged for present_all to
    // send.
    if (!w->surface) w->surface = std::make_unique<Surface>(w->rect.width(), w->rect.height());
    if (w->style & WS_VISIBLE) top_level_shown(*w, true);
  }
  if (redraw) invalidate(*w, Region(Rect{0, 0, w->rect.width(), w->rect.height()}), true);
  return old;
}

// 0 means either a stale handle or that there was no owner before.
HWND APIENTRY WinSetOwner(HWND hwnd, HWND owner) {
  Window* w = find_window(hwnd);
  if (!w) return 0;
  HWND old = w->owner;
  w->owner = owner;
  return old;
}

BOOL APIENTRY WinSetWindowText(HWND hwnd, PCSZ text) {
  Window* w = find_window(hwnd);
  if (!w) return FALSE;
  w->text = text ? text : "";
  if (is_top_level(*w)) top_level_retitle(*w);
  // A frame shows its text in its title bar.
  if (is_frame(*w))
    if (HWND tb = WinWindowFromID(hwnd, FID_TITLEBAR)) WinSetWindowText(tb, text);
  invalidate(*w, Region(Rect{0, 0, w->rect.width(), w->rect.height()}), false);
  return TRUE;
}

LONG APIENTRY WinQueryWindowText(HWND hwnd, LONG cch, PCH buf) {
  Window* w = find_window(hwnd);
  if (!buf || cch <= 0) return 0;
  // Ended before the window is checked, so a stale handle still leaves an empty string in the
  // buffer.
  buf[0] = 0;
  if (!w) return 0;
  // Leaves room for the final zero: with cch 5, "Editor" is copied as "Edit" and 4 is returned.
  size_t n = std::min(w->text.size(), static_cast<size_t>(cch - 1));
  std::memcpy(buf, w->text.data(), n);
  buf[n] = 0;
  return static_cast<LONG>(n);
}

// The final zero is not counted, so a buffer for WinQueryWindowText needs one more.
LONG APIENTRY WinQueryWindowTextLength(HWND hwnd) {
  Window* w = find_window(hwnd);
  return w ? static_cast<LONG>(w->text.size()) : 0;
}

}  // extern "C"
