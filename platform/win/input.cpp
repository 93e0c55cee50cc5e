#include "win/input.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "drg/drag_files.h"
#include "pmdrg.h"
#include "win/classes.h"
#include "win/frame.h"
#include "win/monitor_follow.h"
#include "win/placement.h"
#include "win/queue.h"
#include "win/screen_bounds.h"
#include "win/top_level.h"
#include "win/win_state.h"
#include "win/window.h"

namespace pm {

namespace {

struct Input_state {
  POINTL pointer{0, 0};
  HWND capture = 0;
  HWND focus = 0;
  HWND active = 0;
  // Double clicks: the same button on the same window, soon and near.
  HWND last_down_window = 0;
  int last_down_button = 0;
  int64_t last_down_time = -100000;
  POINTL last_down_at{0, 0};
  HWND button2_down_window = 0;
  uint16_t modifiers = 0;
  bool lost = false;
  bool lost_ended = false;  // the quit that follows has been posted
  HWND modal = 0;
};

Input_state& in() {
  static Input_state s;
  return s;
}

// The capture holder wins wherever the pointer is, so `local` may lie outside it: with its origin
// at (100, 50), a pointer at (90, 60) gives (-10, 10). A capture handle whose window has gone is
// passed over. `local` is set only when a window is returned.
Window* pointer_target(POINTL desk, POINTL& local) {
  Window* w = nullptr;
  if (Window* c = find_window(in().capture)) {
    w = c;
  } else if (Window* top = top_level_at(desk)) {
    w = window_at(top, {desk.x - top->rect.x0, desk.y - top->rect.y0});
  }
  if (!w) return nullptr;
  POINTL o = window_origin_on_desktop(*w);
  local = {desk.x - o.x, desk.y - o.y};
  return w;
}

MPARAM mouse_mp2() { return MPFROM2SHORT(HT_NORMAL, in().modifiers); }

// Whether a modal window is up and `w` is not part of it.
bool blocked_by_modal(Window* w) {
  // A handle that no longer names a window blocks nothing. The test is on the top-level window, so
  // children of the modal window keep their input, and the modal window must itself be top-level.
  Window* modal = find_window(in().modal);
  if (!modal) return false;
  return top_level_of(w) != modal;
}

void post_mouse(Window* w, ULONG msg, POINTL local) {
  post_message(w->hwnd, msg, MPFROM2SHORT(local.x, local.y), mouse_mp2());
}

// A press on a top-level window of another kind than a frame leaves the active window as it is.
void activate_for(Window* w) {
  Window* top = top_level_of(w);
  if (!top || top->native_kind != Native_kind::frame) return;
  if (in().active != top->hwnd) WinSetActiveWindow(HWND_DESKTOP, top->hwnd);
}

// Keys go to the focus window while it exists, else to the active frame's client, else to the
// frame itself; 0 means the key is dropped.
HWND key_target() {
  if (find_window(in().focus)) return in().focus;
  if (Window* a = find_window(in().active)) {
    if (HWND c = WinWindowFromID(a->hwnd, FID_CLIENT)) return c;
    return a->hwnd;
  }
  return 0;
}

void post_context_menu_from_keyboard(HWND target) {
  Window* w = find_window(target);
  if (!w) return;
  post_message(target, WM_CONTEXTMENU, MPFROM2SHORT(w->rect.width() / 2, w->rect.height() / 2),
               MPFROM2SHORT(FALSE, 0));
}

// No window of ours is active any more; its keyboard focus stays for when
// it comes back.
void lose_activation(Window& w) {
  // The handle is copied and `active` cleared before the message goes out: the handler may destroy
  // the window, and one that asks for the active window must already get 0.
  HWND h = w.hwnd;
  in().active = 0;
  send_message(h, WM_ACTIVATE, MPFROMSHORT(FALSE), 0);
  if (HWND tb = WinWindowFromID(h, FID_TITLEBAR)) WinInvalidateRect(tb, nullptr, FALSE);
}

// The desktop asks a top-level window to close: a frame as its close
// button would, anything else with WM_CLOSE.
void close_request_of(HWND hwnd) {
  Window* w = find_window(hwnd);
  if (w && is_frame(*w))
    post_message(hwnd, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
  else if (w) post_message(hwnd, WM_CLOSE, 0, 0);
}

class Core_input : public Input_sink {
 public:
  void pointer_motion(int32_t x, int32_t y) override {
    in().pointer = {x, y};
    POINTL local;
    Window* w = pointer_target(in().pointer, local);
    if (w && !blocked_by_modal(w)) post_mouse(w, WM_MOUSEMOVE, local);
  }

  void pointer_button(int32_t x, int32_t y, int button, bool down) override {
    // The tables below are indexed by button - 1, so other numbers must stop here.
    if (button < 1 || button > 3) return;
    in().pointer = {x, y};
    POINTL local;
    Window* w = pointer_target(in().pointer, local);
    if (!w) return;
    if (blocked_by_modal(w)) {
      // A press elsewhere brings the modal window back to the front.
      if (down)
        if (Window* modal = find_window(in().modal)) raise_top_level(*modal);
      return;
    }
    static const ULONG downs[] = {WM_BUTTON1DOWN, WM_BUTTON2DOWN, WM_BUTTON3DOWN};
    static const ULONG ups[] = {WM_BUTTON1UP, WM_BUTTON2UP, WM_BUTTON3UP};
    static const ULONG dbls[] = {WM_BUTTON1DBLCLK, WM_BUTTON2DBLCLK, WM_BUTTON3DBLCLK};
    Input_state& s = in();
    if (down) {
      // While a window holds the capture, presses belong to it and do not change which frame is
      // active.
      if (!s.capture) activate_for(w);
      int64_t t = now_ms();
      bool dbl = s.last_down_window == w->hwnd && s.last_down_button == button &&
                 t - s.last_down_time <= 500 && std::abs(x - s.last_down_at.x) <= 4 &&
                 std::abs(y - s.last_down_at.y) <= 4;
      post_mouse(w, dbl ? dbls[button - 1] : downs[button - 1], local);
      s.last_down_window = w->hwnd;
      s.last_down_button = button;
      // A double click uses up the pair. Presses at 1000, 1300 and 1500 ms give down, double,
      // down: the third is measured against -100000, not 1300.
      s.last_down_time = dbl ? -100000 : t;
      s.last_down_at = {x, y};
      if (button == 2) s.button2_down_window = w->hwnd;
    } else {
      post_mouse(w, ups[button - 1], local);
      // A button-2 click (press and release on one window) asks for its
      // context menu.
      if (button == 2 && s.button2_down_window == w->hwnd && !s.capture)
        post_message(w->hwnd, WM_CONTEXTMENU, MPFROM2SHORT(local.x, local.y),
                     MPFROM2SHORT(TRUE, 0));
      // Cleared on every button-2 release that gets this far, so a press on one window cannot pair
      // with a later release.
      if (button == 2) s.button2_down_window = 0;
    }
  }

  void key(const Key_event& k) override {
    Input_state& s = in();
    s.modifiers = k.modifiers;
    HWND target = key_target();
    if (!target) return;
    USHORT fs = k.modifiers;
    if (!k.down) fs |= KC_KEYUP;
    if (k.vkey) fs |= KC_VIRTUALKEY;
    if (k.chr) fs |= KC_CHAR;
    post_message(target, WM_CHAR, MPFROMSH2CH(fs, 1, 0), MPFROM2SHORT(k.chr, k.vkey));
    if (!k.down) return;
    const bool shift = (k.modifiers & KC_SHIFT) != 0, alt = (k.modifiers & KC_ALT) != 0;
    const bool plain = !(k.modifiers & (KC_SHIFT | KC_ALT | KC_CTRL));
    if (k.vkey == VK_CONTEXTMENU || (shift && k.vkey == VK_F10))
      post_context_menu_from_keyboard(target);
    // The system keys of a frame: Alt+F4 closes it, Alt+Space opens its
    // system menu, F10 its action bar or, with none, its system menu.
    if (alt && k.vkey == VK_F4) post_frame_command(target, SC_CLOSE);
    if (alt && k.vkey == VK_SPACE) post_frame_command(target, SC_SYSMENU);
    if (plain && k.vkey == VK_F10) post_frame_command(target, SC_APPMENU);
  }

  // A system command from the keyboard for the frame that has the focus.
  static void post_frame_command(HWND target, USHORT command) {
    if (Window* top = top_level_of(find_window(target)); top && is_frame(*top))
      post_message(top->hwnd, WM_SYSCOMMAND, MPFROMSHORT(command),
                   MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
  }

  void focus(Native native, bool got) override {
    Window* w = top_level_for_native(native);
    if (!w || w->native_kind != Native_kind::frame) return;
    // The keyboard went to another program: the title bar says so.
    if (!got) {
      // A loss reported for a window that is no longer the active one is ignored, so it cannot
      // undo an activation of another of our frames.
      if (in().active == w->hwnd) lose_activation(*w);
      return;
    }
    if (blocked_by_modal(w)) return;  // the keyboard stays with the modal window
    if (got && in().active != w->hwnd) WinSetActiveWindow(HWND_DESKTOP, w->hwnd);
  }

  void close_request(Native native) override {
    if (Window* w = top_level_for_native(native)) close_request_of(w->hwnd);
  }

  // Each frame's client hears WM_SAVEAPPLICATION, as at a PM shutdown,
  // before the driver tells the session that the program has saved.
  void save_requested() override {
    std::vector<HWND> frames;
    for (HWND h : state().desktop_children)
      if (Window* w = find_window(h); w && is_frame(*w)) frames.push_back(h);
    for (HWND h : frames)
      if (HWND client = WinWindowFromID(h, FID_CLIENT))
        WinSendMsg(client, WM_SAVEAPPLICATION, 0, 0);
  }

  // Every frame and message box, a box being all there is of a program
  // whose start failed; a menu goes with its frame. In the order they were
  // made, the frame before the box it shows.
  void close_all_requested() override {
    std::vector<std::pair<Native, HWND>> tops;
    for (HWND h : state().desktop_children)
      if (Window* w = find_window(h); w && w->native && w->native_kind != Native_kind::popup)
        tops.push_back({w->native, h});
    std::sort(tops.begin(), tops.end());
    for (const auto& [native, h] : tops) close_request_of(h);
  }

  void configured(Native native, const Rect& rect) override {
    Window* w = top_level_for_native(native);
    if (!w || w->rect == rect) return;
    frame_followed_native(*w, w->rect);
    // Another program may make a frame smaller than its minimum or larger
    // than memory allows: the window goes to the nearest size it may have,
    // and the display is told so. A size it may have is followed without
    // being sent back.
    Rect allowed = bound_top_level(*w, rect, true);
    if (allowed == rect) top_level_follow_native(*w, rect);
    else if (w->rect == allowed) top_level_placed(*w);
    else move_window(*w, allowed);
  }

  void monitors_changed() override { bring_frames_onto_monitors(); }

  void state_changed(Native native, bool maximized, bool minimized, bool held) override {
    if (Window* w = top_level_for_native(native))
      frame_native_state(*w, maximized, minimized, held);
  }

  uint16_t drag_over(int32_t x, int32_t y, const std::vector<Drag_entry>& entries) override {
    forget_drag_over();
    HWND target = drop_target(x, y);
    if (!target || blocked_by_modal(find_window(target))) return DOR_NEVERDROP;
    PDRAGINFO info = make_draginfo(entries, 0, x, y);
    if (!info) return DOR_NEVERDROP;
    MRESULT r = WinSendMsg(target, DM_DRAGOVER, MPFROMP(info), MPFROM2SHORT(x, y));
    last_over_ = {info, target, x, y, entries, SHORT1FROMMR(r)};
    return last_over_.answer;
  }

  void drag_leave() override { forget_drag_over(); }

  bool drop(int32_t x, int32_t y, const std::vector<Drag_entry>& entries) override {
    HWND target = drop_target(x, y);
    if (!target || blocked_by_modal(find_window(target))) {
      forget_drag_over();
      return false;
    }
    // A drop where the last drag-over was has its answer, and its drag
    // information, unless the target let go of that.
    PDRAGINFO info = nullptr;
    uint16_t answer = DOR_NEVERDROP;
    if (last_over_.is(target, x, y, entries) && DrgAccessDraginfo(last_over_.info)) {
      info = last_over_.info;
      answer = last_over_.answer;
      last_over_ = {};
    } else {
      forget_drag_over();
      info = make_draginfo(entries, 0, x, y);
      if (!info) return false;
      answer = SHORT1FROMMR(WinSendMsg(target, DM_DRAGOVER, MPFROMP(info), MPFROM2SHORT(x, y)));
    }
    // Only a target that would take the drag gets the drop.
    const bool ok = answer == DOR_DROP;
    if (ok) WinSendMsg(target, DM_DROP, MPFROMP(info), 0);
    // Freeing twice is harmless: the target may have freed it already.
    DrgFreeDraginfo(info);
    return ok;
  }

  // Nothing more will come from the display, the user's close among it:
  // every frame is closed as at a close request, so that what it keeps is
  // stored by its own rules, and the queue ends the program once they are
  // done (display_gone_and_idle).
  void display_lost() override {
    if (in().lost) return;
    in().lost = true;
    std::vector<HWND> frames;
    for (HWND h : state().desktop_children)
      if (Window* w = find_window(h); w && is_frame(*w)) frames.push_back(h);
    for (HWND h : frames) close_request_of(h);
  }

 private:
  static HWND drop_target(int32_t x, int32_t y) {
    Window* top = top_level_at({x, y});
    if (!top) return 0;
    // window_at falls back to the window it was given, so there is a result to dereference even
    // where no child lies under the point. The capture plays no part in drags.
    return window_at(top, {x - top->rect.x0, y - top->rect.y0})->hwnd;
  }

  // The last drag-over: what it sent and what the target answered.
  struct Drag_over {
    PDRAGINFO info = nullptr;
    HWND target = 0;
    int32_t x = 0, y = 0;
    std::vector<Drag_entry> entries;
    uint16_t answer = DOR_NEVERDROP;
    bool is(HWND t, int32_t at_x, int32_t at_y, const std::vector<Drag_entry>& e) const {
      return info && target == t && x == at_x && y == at_y &&
             std::equal(entries.begin(), entries.end(), e.begin(), e.end(),
                        [](const Drag_entry& a, const Drag_entry& b) {
                          return a.is_file == b.is_file && a.path == b.path;
                        });
    }
  };
  void forget_drag_over() {
    if (last_over_.info) DrgFreeDraginfo(last_over_.info);  // harmless if the target freed it
    last_over_ = {};
  }
  Drag_over last_over_;
};

}  // namespace

Input_sink& input_sink() {
  static Core_input sink;
  return sink;
}

bool display_lost() { return in().lost; }

bool display_gone_and_idle() {
  Input_state& s = in();
  if (!s.lost || s.lost_ended) return false;
  s.lost_ended = true;
  return true;
}

void display_found() { in().lost = in().lost_ended = false; }

// Nested boxes work by handing the returned handle back when the inner one closes; 0 ends the
// modal state.
HWND set_modal_window(HWND hwnd) {
  HWND old = in().modal;
  in().modal = hwnd;
  return old;
}

// Clears handles only and sends no WM_SETFOCUS or WM_ACTIVATE. Until something is activated or
// focused again, key_target finds another window or none.
void forget_input_window(HWND hwnd) {
  Input_state& s = in();
  if (s.capture == hwnd) {
    s.capture = 0;
  }
  if (s.focus == hwnd) s.focus = 0;
  if (s.active == hwnd) s.active = 0;
  if (s.modal == hwnd) s.modal = 0;
  if (s.last_down_window == hwnd) s.last_down_window = 0;
  if (s.button2_down_window == hwnd) s.button2_down_window = 0;
}

}  // namespace pm

using namespace pm;

extern "C" {

BOOL APIENTRY WinSetCapture(HWND, HWND hwnd) {
  // 0 releases the capture; a handle without a window is refused and the current holder stays.
  if (hwnd != 0 && !find_window(hwnd)) return FALSE;
  in().capture = hwnd;
  return TRUE;
}

HWND APIENTRY WinQueryCapture(HWND) { return in().capture; }

BOOL APIENTRY WinSetFocus(HWND, HWND hwnd) {
  Input_state& s = in();
  if (hwnd != 0 && !find_window(hwnd)) return FALSE;
  if (s.focus == hwnd) return TRUE;
  HWND old = s.focus;
  // Recorded before the messages, so a handler that asks for the focus gets the new window. The
  // loser is told first, and each window is looked up just before its message because the earlier
  // handler may have destroyed it.
  s.focus = hwnd;
  if (find_window(old)) send_message(old, WM_SETFOCUS, MPFROMHWND(hwnd), MPFROMSHORT(FALSE));
  if (find_window(hwnd)) send_message(hwnd, WM_SETFOCUS, MPFROMHWND(old), MPFROMSHORT(TRUE));
  return TRUE;
}

HWND APIENTRY WinQueryFocus(HWND) { return in().focus; }

BOOL APIENTRY WinSetActiveWindow(HWND, HWND hwnd) {
  Input_state& s = in();
  Window* w = find_window(hwnd);
  if (!w) return FALSE;
  Window* top = top_level_of(w);
  if (!top) return FALSE;
  HWND old = s.active;
  if (old != top->hwnd) {
    s.active = top->hwnd;
    if (Window* o = find_window(old)) {
      send_message(old, WM_ACTIVATE, MPFROMSHORT(FALSE), MPFROMHWND(top->hwnd));
      if (HWND tb = WinWindowFromID(o->hwnd, FID_TITLEBAR)) WinInvalidateRect(tb, nullptr, FALSE);
    }
    send_message(top->hwnd, WM_ACTIVATE, MPFROMSHORT(TRUE), MPFROMHWND(old));
    if (HWND tb = WinWindowFromID(top->hwnd, FID_TITLEBAR)) WinInvalidateRect(tb, nullptr, FALSE);
  }
  // Looked up from `active` again, since the WM_ACTIVATE handlers may have destroyed the window or
  // activated another. This also runs when the window was active already, so the call still raises
  // it and gives its client the focus.
  if ((top = find_window(s.active))) {
    raise_top_level(*top);
    HWND client = WinWindowFromID(top->hwnd, FID_CLIENT);
    WinSetFocus(HWND_DESKTOP, client ? client : top->hwnd);
  }
  return TRUE;
}

HWND APIENTRY WinQueryActiveWindow(HWND) { return in().active; }

// Gives the newest reported position, which may be ahead of the WM_MOUSEMOVE being handled, as
// those wait in the queue.
BOOL APIENTRY WinQueryPointerPos(HWND, PPOINTL pt) {
  if (!pt) return FALSE;
  *pt = in().pointer;
  return TRUE;
}

}  // extern "C"
