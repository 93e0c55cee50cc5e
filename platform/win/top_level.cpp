// Top-level windows and their native counterparts. A top-level window gets
// its native window the first time it is shown and keeps it until it is
// destroyed or re-parented; its surface is presented after each round of
// message processing, only where it changed. A native window is shown only
// with its first complete picture: the display then never shows (nor is
// sent) the pels of a surface its windows have not painted yet.
#include "win/top_level.h"

#include "core/fewer_rects.h"
#include "win/frame.h"
#include "win/placement.h"
#include "win/program_icon.h"
#include "win/screen_bounds.h"
#include "win/win_state.h"
#include "win/window.h"

namespace pm {

void top_level_shown(Window& w, bool visible) {
  Display_driver& d = driver();
  // A window that has never had a size gets no native window yet: the
  // desktop would show (and list in its task bar) a speck for it.
  if (visible && w.native == 0 && !w.rect.empty()) {
    Native_params params;
    params.kind = w.native_kind;
    params.rect = w.rect;
    params.title = w.text;
    params.task_list = w.task_list;
    if (Window* t = find_window(w.transient_for)) params.transient_for = t->native;
    if (w.native_kind != Native_kind::popup) params.icons = program_icon_images();
    w.native = d.create(params);
    tell_min_size(w);
  }
  if (w.native == 0) return;
  if (visible) {
    // Shown at the next present_all, which comes once the paints are done.
    if (w.surface) w.surface->damage_all();
    w.show_pending = true;
    return;
  }
  const bool shown = !w.show_pending;
  w.show_pending = w.grab_pending = false;
  if (shown) d.show(w.native, false);
}

namespace {
// The window the driver reported moved, and where to: the core follows the
// report without sending the same place back, which a manager would take
// for a new request of ours (twm moves a window by its own title bar's
// height for each one).
const Window* following = nullptr;
Rect followed;
}  // namespace

void top_level_placed(Window& w) {
  if (&w == following && w.rect == followed) return;
  if (w.native) {
    tell_min_size(w);  // hiding or showing the controls changes it
    driver().place(w.native, w.rect);
  } else if (w.style & WS_VISIBLE) {
    top_level_shown(w, true);
  }
}

void top_level_follow_native(Window& w, const Rect& rect) {
  const Window* outer = following;
  Rect outer_rect = followed;
  following = &w;
  followed = rect;
  move_window(w, rect);
  following = outer;
  followed = outer_rect;
}

void top_level_destroyed(Window& w) {
  if (w.native) driver().destroy(w.native);
  w.native = 0;
}

void top_level_retitle(Window& w) {
  if (w.native) driver().set_title(w.native, w.text);
}

Window* top_level_for_native(Native n) {
  if (n == 0) return nullptr;
  for (HWND h : state().desktop_children) {
    Window* w = find_window(h);
    if (w && w->native == n) return w;
  }
  return nullptr;
}

void present_all() {
  if (!have_driver()) return;
  Display_driver& d = driver();
  for (HWND h : state().desktop_children) {
    Window* w = find_window(h);
    if (!w || !w->native || !(w->style & WS_VISIBLE)) continue;
    if (w->surface && w->surface->damaged()) {
      // The damage goes grouped into requests, once for every driver;
      // exclusive-or runs alone go to the driver as they are (xor_damage).
      const std::vector<Rect> damage = fewer_rects(w->surface->take_damage(true), kRequestPels);
      d.present(w->native, *w->surface, damage);
      w->surface->forget_xor_damage();
    }
    // Its pels went first, so that the window never appears without them.
    if (w->show_pending) {
      w->show_pending = false;
      d.show(w->native, true);
      if (w->grab_pending) {
        w->grab_pending = false;
        d.grab(w->native, true);
      }
    }
  }
}

void raise_top_level(Window& w) {
  auto& list = state().desktop_children;
  std::erase(list, w.hwnd);
  list.push_back(w.hwnd);
  if (w.native) driver().raise(w.native);
}

void top_level_begin_move(Window& w, Move_edge edge, POINTL pt) {
  if (w.native) driver().begin_move(w.native, edge, pt.x, pt.y);
}

void top_level_minimize(Window& w) {
  if (w.native) driver().minimize(w.native);
}

void top_level_set_maximized(Window& w, bool on) {
  if (w.native) driver().set_maximized(w.native, on);
}

void top_level_grab(Window& w, bool on) {
  if (!w.native) return;
  if (w.show_pending) w.grab_pending = on;  // a grab needs the window on the display
  else driver().grab(w.native, on);
}

}  // namespace pm
