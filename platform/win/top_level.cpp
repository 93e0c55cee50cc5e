// Top-level windows and their native counterparts. A top-level window gets
// its native window the first time it is shown and keeps it until it is
// destroyed or re-parented; its surface is presented after each round of
// message processing, only where it changed.
#include "win/win_state.h"
#include "win/window.h"

namespace pm {

void top_level_shown(Window& w, bool visible) {
  Display_driver& d = driver();
  if (visible && w.native == 0) {
    Native_params params;
    params.kind = w.native_kind;
    params.rect = w.rect;
    params.title = w.text;
    params.task_list = w.task_list;
    if (Window* t = find_window(w.transient_for)) params.transient_for = t->native;
    w.native = d.create(params);
  }
  if (w.native == 0) return;
  if (visible && w.surface) w.surface->damage_all();
  if (visible) present_all();
  d.show(w.native, visible);
}

void top_level_placed(Window& w) {
  if (w.native) driver().place(w.native, w.rect);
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
    if (!w || !w->native || !w->surface || !w->surface->damaged()) continue;
    if (!(w->style & WS_VISIBLE)) continue;
    // Exclusive-or runs alone go to the driver as they are (xor_damage).
    std::vector<Rect> damage = w->surface->take_damage(true);
    d.present(w->native, *w->surface, damage);
    w->surface->forget_xor_damage();
  }
}

void raise_top_level(Window& w) {
  auto& list = state().desktop_children;
  std::erase(list, w.hwnd);
  list.push_back(w.hwnd);
  if (w.native) driver().raise(w.native);
}

}  // namespace pm
