// Popup menus. WinPopupMenu lifts a menu from HWND_OBJECT onto the desktop as
// a popup, takes the pointer (capture and a driver grab) and the keyboard,
// and returns at once; the menu then follows the pointer and the keys until
// an item is chosen or the menu is dismissed, and goes back below
// HWND_OBJECT, hidden, keeping its items and check marks for the next time.
#include "controls/menu_popup.h"

#include "controls/menu.h"
#include "controls/menu_items.h"
#include "win/placement.h"
#include "win/top_level.h"
#include "win/window.h"

namespace pm {

namespace {

HWND g_up = 0;  // the menu that is up, if any

// Buttons that choose an item: those the caller named, else button 1.
bool button_chooses(ULONG fs, int button) {
  ULONG named = fs & (PU_MOUSEBUTTON1 | PU_MOUSEBUTTON2 | PU_MOUSEBUTTON3);
  if (named == 0) named = PU_MOUSEBUTTON1;
  static const ULONG bit[] = {PU_MOUSEBUTTON1, PU_MOUSEBUTTON2, PU_MOUSEBUTTON3};
  return (named & bit[button - 1]) != 0;
}

// Places the popup across: near the desktop's right edge it flips to the
// left of the point (unless it must stay on an item), then it is kept on
// the desktop.
void constrain_across(int32_t& x0, int32_t width, int32_t point, const Rect& d, bool flip) {
  if (flip && x0 + width > d.x1) x0 = point - width;
  if (x0 + width > d.x1) x0 = d.x1 - width;
  if (x0 < d.x0) x0 = d.x0;
}

Rect place_popup(Menu_data& m, POINTL pt, int on_item, ULONG fs) {
  const Menu_layout& l = menu_layout(m);
  Rect d = desktop_rect();
  // The top-left corner at the point: the menu extends down and right.
  int32_t x0 = pt.x, y0 = pt.y - l.height;
  bool flip = true;
  if (on_item >= 0) {
    // The point lands inside the item, a little into its text.
    const Rect& it = l.items[on_item];
    x0 = pt.x - it.x0 - 10;
    y0 = pt.y - (it.y0 + it.height() / 2);
    flip = false;
  }
  if (fs & PU_HCONSTRAIN) constrain_across(x0, l.width, pt.x, d, flip);
  if (fs & PU_VCONSTRAIN) {
    // Near the bottom the menu flips above the point; a menu taller than
    // the desktop shows its top part.
    if (flip && y0 < d.y0) y0 = pt.y;
    if (y0 + l.height > d.y1) y0 = d.y1 - l.height;
    if (y0 < d.y0) y0 = std::min(d.y0, d.y1 - l.height);
  }
  return {x0, y0, x0 + l.width, y0 + l.height};
}

void post_choice(HWND menu, Menu_data& m, const Menu_item& it, bool by_pointer) {
  Window* w = find_window(menu);
  HWND owner = w ? w->owner : 0;
  if (!find_window(owner)) return;
  if (m.system_for)
    WinPostMsg(owner, WM_SYSCOMMAND, MPFROMSHORT(it.id), MPFROM2SHORT(CMDSRC_MENU, TRUE));
  else
    WinPostMsg(owner, WM_COMMAND, MPFROMSHORT(it.id),
               MPFROM2SHORT(CMDSRC_MENU, by_pointer ? TRUE : FALSE));
}

// The next choosable item from `from` in direction `step`, wrapping, or -1.
int next_choosable(const Menu_data& m, int from, int step) {
  int n = static_cast<int>(m.items.size());
  if (n == 0) return -1;
  int p = from;
  for (int k = 0; k < n; ++k) {
    p = p < 0 ? (step > 0 ? 0 : n - 1) : (p + step + n) % n;
    if (item_choosable(m.items[p])) return p;
  }
  return -1;
}

MRESULT on_key(HWND menu, Menu_data& m, MPARAM mp1, MPARAM mp2) {
  USHORT fs = SHORT1FROMMP(mp1);
  if ((fs & KC_KEYUP) || !(fs & KC_VIRTUALKEY)) return MRFROMLONG(TRUE);
  USHORT vk = SHORT2FROMMP(mp2);
  // Escape always takes a menu down: nothing else may leave the user stuck.
  if (vk == VK_ESC) {
    dismiss_menu(menu, -1, false);
    return MRFROMLONG(TRUE);
  }
  if (!(m.popup_flags & PU_KEYBOARD)) return MRFROMLONG(TRUE);
  int cur = hilited_position(m);
  switch (vk) {
    case VK_DOWN: set_hilite(menu, m, next_choosable(m, cur, 1)); break;
    case VK_UP: set_hilite(menu, m, next_choosable(m, cur, -1)); break;
    case VK_HOME: set_hilite(menu, m, next_choosable(m, -1, 1)); break;
    case VK_END: set_hilite(menu, m, next_choosable(m, -1, -1)); break;
    case VK_NEWLINE:
    case VK_ENTER:
      if (cur >= 0 && item_choosable(m.items[cur])) dismiss_menu(menu, cur, false);
      break;
  }
  return MRFROMLONG(TRUE);
}

int button_of(ULONG msg) {
  switch (msg) {
    case WM_BUTTON1DOWN:
    case WM_BUTTON1UP:
    case WM_BUTTON1DBLCLK: return 1;
    case WM_BUTTON2DOWN:
    case WM_BUTTON2UP:
    case WM_BUTTON2DBLCLK: return 2;
    default: return 3;
  }
}

bool is_release(ULONG msg) {
  return msg == WM_BUTTON1UP || msg == WM_BUTTON2UP || msg == WM_BUTTON3UP;
}

}  // namespace

bool menu_is_up() {
  Menu_data* m = menu_data(g_up);
  return m && m->up;
}

MRESULT menu_input(HWND menu, Menu_data& m, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_SETFOCUS) {
    // Losing the keyboard to some other window ends the menu.
    if (m.up && SHORT1FROMMP(mp2) == FALSE) dismiss_menu(menu, -1, false);
    return MRVOID;
  }
  if (!m.up) return MRFROMLONG(TRUE);
  if (msg == WM_CHAR) return on_key(menu, m, mp1, mp2);
  POINTL pt = point_from_mp(mp1);
  int pos = item_at(m, pt);
  bool choosable = pos >= 0 && item_choosable(m.items[pos]);
  if (msg == WM_MOUSEMOVE) {
    set_hilite(menu, m, choosable ? pos : -1);
    return MRFROMLONG(TRUE);
  }
  int b = button_of(msg);
  RECTL rc;
  WinQueryWindowRect(menu, &rc);
  bool inside = pt.x >= rc.xLeft && pt.x < rc.xRight && pt.y >= rc.yBottom && pt.y < rc.yTop;
  if (!is_release(msg)) {
    if (!inside) {
      dismiss_menu(menu, -1, true);
      return MRFROMLONG(TRUE);
    }
    m.pressed[b - 1] = true;
    set_hilite(menu, m, choosable ? pos : -1);
    return MRFROMLONG(TRUE);
  }
  bool counts = m.pressed[b - 1];
  m.pressed[b - 1] = false;
  if (counts && choosable && button_chooses(m.popup_flags, b)) dismiss_menu(menu, pos, true);
  return MRFROMLONG(TRUE);
}

void dismiss_menu(HWND menu, int chosen, bool by_pointer) {
  Menu_data* m = menu_data(menu);
  Window* w = find_window(menu);
  if (!m || !w || !m->up) return;
  m->up = false;
  if (g_up == menu) g_up = 0;
  Menu_item item;
  bool have_choice = chosen >= 0 && chosen < static_cast<int>(m->items.size());
  if (have_choice) item = m->items[chosen];
  top_level_grab(*w, false);
  if (WinQueryCapture(HWND_DESKTOP) == menu) WinSetCapture(HWND_DESKTOP, 0);
  set_hilite(menu, *m, -1);
  WinShowWindow(menu, FALSE);
  WinSetParent(menu, HWND_OBJECT, FALSE);
  if (WinQueryFocus(HWND_DESKTOP) == menu)
    WinSetFocus(HWND_DESKTOP, find_window(m->focus_before) ? m->focus_before : 0);
  if ((w = find_window(menu)) && find_window(w->owner))
    WinSendMsg(w->owner, WM_MENUEND, MPFROMSHORT(w->id), MPFROMHWND(menu));
  if (have_choice && (m = menu_data(menu))) post_choice(menu, *m, item, by_pointer);
}

void menu_destroyed(HWND menu, Menu_data& m) {
  if (!m.up) return;
  m.up = false;
  if (g_up == menu) g_up = 0;
  Window* w = find_window(menu);
  if (w) top_level_grab(*w, false);
  if (WinQueryCapture(HWND_DESKTOP) == menu) WinSetCapture(HWND_DESKTOP, 0);
  if (WinQueryFocus(HWND_DESKTOP) == menu && find_window(m.focus_before))
    WinSetFocus(HWND_DESKTOP, m.focus_before);
}

}  // namespace pm

using namespace pm;

extern "C" BOOL APIENTRY WinPopupMenu(HWND parent, HWND owner, HWND menu, LONG x, LONG y,
                                      LONG id_item, ULONG fs) {
  Menu_data* m = menu_data(menu);
  Window* w = find_window(menu);
  if (!m || !w || w->destroying) return FALSE;
  if (!is_pseudo(parent) && !find_window(parent)) return FALSE;
  if (owner != 0 && !find_window(owner)) return FALSE;
  if (menu_is_up()) dismiss_menu(g_up, -1, false);
  if (!(m = menu_data(menu)) || !(w = find_window(menu))) return FALSE;

  POINTL pt{x, y};
  WinMapWindowPoints(parent, HWND_DESKTOP, &pt, 1);
  set_hilite(menu, *m, -1);
  int on_item = -1;
  if (fs & PU_POSITIONONITEM) {
    on_item = static_cast<SHORT>(
        SHORT1FROMMR(WinSendMsg(menu, MM_ITEMPOSITIONFROMID, MPFROM2SHORT(id_item, FALSE), 0)));
    if (on_item >= static_cast<int>(m->items.size())) on_item = -1;
  }
  Rect r = place_popup(*m, pt, on_item, fs);
  if (on_item >= 0 && item_choosable(m->items[on_item])) set_hilite(menu, *m, on_item);

  // Placed while still hidden below HWND_OBJECT, whose coordinates are the
  // desktop's, then lifted onto the desktop as a popup.
  WinShowWindow(menu, FALSE);
  if (w->parent != HWND_OBJECT) WinSetParent(menu, HWND_OBJECT, FALSE);
  WinSetOwner(menu, owner);
  WinSetWindowPos(menu, 0, r.x0, r.y0, r.width(), r.height(), SWP_MOVE | SWP_SIZE);
  if (!(w = find_window(menu))) return FALSE;
  w->native_kind = Native_kind::popup;
  Window* owner_top = top_level_of(find_window(owner));
  w->transient_for = owner_top ? owner_top->hwnd : 0;
  WinSetParent(menu, HWND_DESKTOP, FALSE);

  m->up = true;
  m->popup_flags = fs;
  m->focus_before = WinQueryFocus(HWND_DESKTOP);
  for (bool& p : m->pressed) p = false;
  // The caller may say a button is already down: its release then chooses.
  switch (fs & PU_MOUSEBUTTON3DOWN) {
    case PU_MOUSEBUTTON1DOWN: m->pressed[0] = true; break;
    case PU_MOUSEBUTTON2DOWN: m->pressed[1] = true; break;
    case PU_MOUSEBUTTON3DOWN: m->pressed[2] = true; break;
  }
  g_up = menu;
  WinShowWindow(menu, TRUE);
  if ((w = find_window(menu))) raise_top_level(*w);
  WinSetCapture(HWND_DESKTOP, menu);
  WinSetFocus(HWND_DESKTOP, menu);
  if ((w = find_window(menu))) top_level_grab(*w, true);
  return TRUE;
}
