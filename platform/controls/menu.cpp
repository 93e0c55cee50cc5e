// The menu window (WC_MENU): the list of items it holds and the MM_*
// messages that read and change them, menus made from a template
// (WinLoadMenu) or from a list (create_menu). Popping up is in
// menu_popup.cpp, drawing in menu_draw.cpp; menu_items.h is the map.
#include "controls/menu.h"

#include <cstring>
#include <map>

#include "controls/menu_items.h"
#include "win/resource.h"
#include "win/window.h"

namespace pm {

namespace {

// More items than any screen can show is a caller's mistake, refused.
constexpr size_t kMaxItems = 1000;

// An entry lives from WM_CREATE to WM_DESTROY. A std::map leaves its other entries in place when
// one is added or erased, so a Menu_data pointer holds while other menus come and go.
std::map<HWND, Menu_data>& menus() {
  static std::map<HWND, Menu_data> m;
  return m;
}

// An item found by id, possibly in a submenu.
struct Item_ref {
  HWND menu = 0;
  Menu_data* data = nullptr;
  int pos = -1;
  // The pointer leads into the item vector, so inserting or erasing items there invalidates it. It
  // is null when nothing was found.
  Menu_item* item() const { return data ? &data->items[pos] : nullptr; }
};

// This menu's own items are tried before its submenus, so an id at this level wins over the same
// id deeper down, and among equal ids in one menu the lowest position wins. Depths 0 to 8 are
// searched; that limit ends the search when submenus refer to each other in a ring, which the test
// against the menu itself would not catch.
Item_ref find_item(HWND menu, USHORT id, bool submenus, int depth = 0) {
  Menu_data* m = menu_data(menu);
  if (!m || depth > 8) return {};
  for (size_t i = 0; i < m->items.size(); ++i)
    if (m->items[i].id == id) return {menu, m, static_cast<int>(i)};
  if (submenus)
    for (Menu_item& it : m->items)
      if (it.submenu && it.submenu != menu)
        if (Item_ref r = find_item(it.submenu, id, true, depth + 1); r.data) return r;
  return {};
}

// Items changed: the menu takes the size of its new layout, keeping its
// top-left corner where it is; a hidden one when it is next needed, so that
// a menu loaded at start measures no text before the window is up.
void items_changed(HWND menu, Menu_data& m) {
  // The old layout must be dropped before the size is taken, or menu_layout would hand back the
  // cached one. size_pending is set first for a like reason: without it take_pending_menu_size
  // returns at once.
  m.layout_valid = false;
  if (Window* w = find_window(menu)) {
    w->size_pending = true;
    if (is_showing(*w)) take_pending_menu_size(menu);
  }
  WinInvalidateRect(menu, nullptr, FALSE);
}

MRESULT insert_item(HWND menu, Menu_data& m, const MENUITEM* mi, PCSZ text) {
  if (!mi || m.items.size() >= kMaxItems) return MRFROMSHORT(MIT_ERROR);
  Menu_item it;
  it.style = mi->afStyle;
  it.attributes = mi->afAttribute;
  it.id = mi->id;
  it.submenu = mi->hwndSubMenu;
  it.handle = mi->hItem;
  // A style naming no kind at all counts as text. Separators, bitmaps and owner-drawn items keep
  // no text unless MIS_TEXT is set as well.
  if ((it.style & MIS_TEXT) || !(it.style & (MIS_SEPARATOR | MIS_BITMAP | MIS_OWNERDRAW)))
    it.text = text ? text : "";
  // A negative position (MIT_END) appends, and one past the end is brought back to it: 7 in a menu
  // of three items becomes 3. The result is the position really used.
  size_t pos = mi->iPosition < 0
                   ? m.items.size()
                   : std::min<size_t>(static_cast<size_t>(mi->iPosition), m.items.size());
  // Only one item is highlighted at a time.
  if (it.attributes & MIA_HILITED)
    for (Menu_item& other : m.items) other.attributes &= ~MIA_HILITED;
  m.items.insert(m.items.begin() + static_cast<ptrdiff_t>(pos), std::move(it));
  items_changed(menu, m);
  return MRFROMSHORT(pos);
}

// Returns how many items are left in the menu that held the item, which may be a submenu. When the
// id isn't found it is this menu's unchanged count. MM_REMOVEITEM comes here too, but leaves the
// submenu's window alive.
MRESULT delete_item(HWND menu, USHORT id, bool submenus, bool destroy_submenu) {
  Menu_data* own = menu_data(menu);
  Item_ref r = find_item(menu, id, submenus);
  if (!r.data) return MRFROMSHORT(own ? own->items.size() : 0);
  // Read before the erase, which destroys the item holding it.
  HWND sub = r.item()->submenu;
  r.data->items.erase(r.data->items.begin() + r.pos);
  size_t left = r.data->items.size();
  items_changed(r.menu, *r.data);
  // Destroying the submenu runs menu_proc again and erases that menu's data, so it comes last,
  // after the count is taken. A menu entered as its own submenu is not destroyed here.
  if (destroy_submenu && sub && sub != menu) WinDestroyWindow(sub);
  return MRFROMSHORT(left);
}

// Needs a found item, as item() is dereferenced unchecked. The text is not part of a MENUITEM;
// MM_QUERYITEMTEXT reads it.
void fill_menuitem(const Item_ref& r, MENUITEM& out) {
  const Menu_item& it = *r.item();
  out.iPosition = static_cast<SHORT>(r.pos);
  out.afStyle = it.style;
  out.afAttribute = it.attributes;
  out.id = it.id;
  out.hwndSubMenu = it.submenu;
  out.hItem = it.handle;
}

MRESULT set_item_attr(USHORT id, bool submenus, HWND menu, USHORT mask, USHORT values) {
  Item_ref r = find_item(menu, id, submenus);
  if (!r.data) return MRFROMLONG(FALSE);
  Menu_item& it = *r.item();
  // The highlight is exclusive, so it goes through set_hilite.
  USHORT plain = mask & ~MIA_HILITED;
  // Bits outside the mask stay and those inside come from `values`: attributes 0101 with mask 0110
  // and values 0010 give 0001 | 0010 = 0011.
  USHORT next = static_cast<USHORT>((it.attributes & ~plain) | (values & plain));
  if (next != it.attributes) {
    it.attributes = next;
    WinInvalidateRect(r.menu, nullptr, FALSE);
  }
  if (mask & MIA_HILITED) {
    // Clearing the highlight of an item that doesn't have it must not take it from the one that
    // does, hence the position test.
    if (values & MIA_HILITED) set_hilite(r.menu, *r.data, r.pos);
    else if (hilited_position(*r.data) == r.pos) set_hilite(r.menu, *r.data, -1);
  }
  return MRFROMLONG(TRUE);
}

// `room` counts the terminating zero: with room 5, "Open file" is copied as "Open" and 4 is
// returned. The buffer is emptied first, so an unknown id leaves an empty string.
MRESULT query_item_text(HWND menu, USHORT id, USHORT room, char* buf) {
  if (!buf || room == 0) return MRFROMSHORT(0);
  buf[0] = 0;
  Item_ref r = find_item(menu, id, true);
  if (!r.data) return MRFROMSHORT(0);
  const std::string& t = r.item()->text;
  size_t n = std::min<size_t>(t.size(), room - 1u);
  std::memcpy(buf, t.data(), n);
  buf[n] = 0;
  return MRFROMSHORT(n);
}

MRESULT select_item(HWND menu, Menu_data& m, USHORT id, bool submenus, bool dismiss) {
  // MIT_NONE is negative while ids arrive unsigned, so the id is compared as a SHORT. It clears
  // the highlight of this menu, not of its submenus.
  if (static_cast<SHORT>(id) == MIT_NONE) {
    set_hilite(menu, m, -1);
    return MRFROMLONG(TRUE);
  }
  Item_ref r = find_item(menu, id, submenus);
  if (!r.data || !item_choosable(*r.item())) return MRFROMLONG(FALSE);
  set_hilite(r.menu, *r.data, r.pos);
  // The choice is carried out only if the menu that holds the item is popped up; otherwise the
  // item is just highlighted.
  if (dismiss && r.data->up) dismiss_menu(r.menu, r.pos, false);
  return MRFROMLONG(TRUE);
}

}  // namespace

void take_pending_menu_size(HWND menu) {
  Window* w = find_window(menu);
  if (!w || !w->size_pending) return;
  // Cleared before the window calls below, because the window layer calls back here for a window
  // still marked pending when it is moved or its size is asked for.
  w->size_pending = false;
  Menu_data* m = menu_data(menu);
  if (!m) return;
  const Menu_layout& l = menu_layout(*m);
  // y is the bottom edge, so a changed height has to move it to keep the top still: with y 100 and
  // height 80 the top is 180, and a new height of 110 gives y = 180 - 110 = 70.
  SWP swp;
  if (WinQueryWindowPos(menu, &swp) && (swp.cx != l.width || swp.cy != l.height))
    WinSetWindowPos(menu, 0, swp.x, swp.y + swp.cy - l.height, l.width, l.height,
                    SWP_MOVE | SWP_SIZE);
}

Menu_data* menu_data(HWND menu) {
  auto it = menus().find(menu);
  return it == menus().end() ? nullptr : &it->second;
}

bool item_choosable(const Menu_item& item) {
  return !(item.style & (MIS_SEPARATOR | MIS_STATIC)) && !(item.attributes & MIA_DISABLED);
}

int hilited_position(const Menu_data& m) {
  for (size_t i = 0; i < m.items.size(); ++i)
    if (m.items[i].attributes & MIA_HILITED) return static_cast<int>(i);
  return -1;
}

// Clears the old item and sets the new one, repainting just those two rectangles. The early return
// ensures the two positions differ, so the test against `old` tells them apart; -1 on either side
// is skipped.
void set_hilite(HWND menu, Menu_data& m, int pos) {
  int old = hilited_position(m);
  if (old == pos) return;
  const Menu_layout& l = menu_layout(m);
  for (int p : {old, pos}) {
    if (p < 0 || p >= static_cast<int>(m.items.size())) continue;
    if (p == old) m.items[p].attributes &= ~MIA_HILITED;
    else m.items[p].attributes |= MIA_HILITED;
    const Rect& r = l.items[p];
    RECTL rc{r.x0, r.y0, r.x1, r.y1};
    WinInvalidateRect(menu, &rc, FALSE);
  }
}

MRESULT EXPENTRY menu_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // Null until WM_CREATE has added the entry and again after WM_DESTROY; messages outside that
  // span go to the default procedure.
  Menu_data* m = menu_data(hwnd);
  if (msg == WM_CREATE) {
    menus()[hwnd];
    return MRVOID;
  }
  if (!m) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  // This split of mp1 holds for the item messages that name an id. Pointer and key messages pass
  // their raw parameters on to menu_input.
  USHORT id = SHORT1FROMMP(mp1);
  bool submenus = SHORT2FROMMP(mp1) != 0;
  switch (msg) {
    case WM_DESTROY:
      // Must come before the erase, as `*m` is the entry being erased.
      menu_destroyed(hwnd, *m);
      menus().erase(hwnd);
      return MRVOID;
    case WM_PAINT: paint_menu(hwnd, *m); return MRVOID;
    case WM_MOUSEMOVE:
    case WM_BUTTON1DOWN:
    case WM_BUTTON2DOWN:
    case WM_BUTTON3DOWN:
    case WM_BUTTON1DBLCLK:
    case WM_BUTTON2DBLCLK:
    case WM_BUTTON3DBLCLK:
    case WM_BUTTON1UP:
    case WM_BUTTON2UP:
    case WM_BUTTON3UP:
    case WM_CHAR:
    case WM_SETFOCUS: return menu_input(hwnd, *m, msg, mp1, mp2);
    case MM_INSERTITEM:
      return insert_item(hwnd, *m, static_cast<const MENUITEM*>(PVOIDFROMMP(mp1)),
                         static_cast<PCSZ>(PVOIDFROMMP(mp2)));
    case MM_DELETEITEM:
    case MM_REMOVEITEM: return delete_item(hwnd, id, submenus, msg == MM_DELETEITEM);
    case MM_QUERYITEM: {
      auto* out = static_cast<MENUITEM*>(PVOIDFROMMP(mp2));
      Item_ref r = find_item(hwnd, id, submenus);
      if (!out || !r.data) return MRFROMLONG(FALSE);
      fill_menuitem(r, *out);
      return MRFROMLONG(TRUE);
    }
    case MM_SETITEM: {
      auto* in = static_cast<const MENUITEM*>(PVOIDFROMMP(mp2));
      if (!in) return MRFROMLONG(FALSE);
      // The id comes from the structure, not from mp1. The item keeps its position and its text.
      Item_ref r = find_item(hwnd, in->id, submenus);
      if (!r.data) return MRFROMLONG(FALSE);
      Menu_item& it = *r.item();
      it.style = in->afStyle;
      it.submenu = in->hwndSubMenu;
      it.handle = in->hItem;
      // The full mask replaces all attributes, with the highlight still going through set_hilite.
      // items_changed follows, so the new layout is measured with the new style.
      set_item_attr(in->id, submenus, hwnd, 0xffff, in->afAttribute);
      items_changed(r.menu, *r.data);
      return MRFROMLONG(TRUE);
    }
    case MM_QUERYITEMCOUNT: return MRFROMSHORT(m->items.size());
    case MM_SETITEMATTR:
      return set_item_attr(id, submenus, hwnd, SHORT1FROMMP(mp2), SHORT2FROMMP(mp2));
    case MM_QUERYITEMATTR: {
      Item_ref r = find_item(hwnd, id, submenus);
      return MRFROMSHORT(r.data ? r.item()->attributes & SHORT1FROMMP(mp2) : 0);
    }
    case MM_QUERYITEMTEXT:
      // The upper half of mp1 carries the buffer size here, leaving no place for the submenu flag,
      // so submenus are always searched.
      return query_item_text(hwnd, id, SHORT2FROMMP(mp1), static_cast<char*>(PVOIDFROMMP(mp2)));
    case MM_QUERYITEMTEXTLENGTH: {
      Item_ref r = find_item(hwnd, id, true);
      // Capped so that the length stays positive when the caller reads it as a SHORT.
      return MRFROMSHORT(r.data ? std::min<size_t>(r.item()->text.size(), 0x7fff) : 0);
    }
    case MM_SETITEMTEXT: {
      Item_ref r = find_item(hwnd, id, true);
      if (!r.data) return MRFROMLONG(FALSE);
      auto* text = static_cast<PCSZ>(PVOIDFROMMP(mp2));
      r.item()->text = text ? text : "";
      items_changed(r.menu, *r.data);
      return MRFROMLONG(TRUE);
    }
    case MM_ITEMPOSITIONFROMID: {
      Item_ref r = find_item(hwnd, id, submenus);
      // The position counts within the menu that holds the item, which may be a submenu.
      return MRFROMSHORT(r.data ? r.pos : MIT_NONE);
    }
    case MM_ITEMIDFROMPOSITION: {
      // Taken as signed, so 0xffff is refused as -1 and not looked up as 65535.
      auto pos = static_cast<SHORT>(SHORT1FROMMP(mp1));
      if (pos < 0 || static_cast<size_t>(pos) >= m->items.size()) return MRFROMSHORT(MIT_ERROR);
      return MRFROMSHORT(m->items[pos].id);
    }
    case MM_ISITEMVALID: {
      Item_ref r = find_item(hwnd, id, submenus);
      return MRFROMLONG(r.data && item_choosable(*r.item()) ? TRUE : FALSE);
    }
    case MM_SELECTITEM: return select_item(hwnd, *m, id, submenus, SHORT2FROMMP(mp2) != 0);
    case MM_QUERYSELITEMID: {
      int pos = hilited_position(*m);
      return MRFROMSHORT(pos < 0 ? MIT_NONE : m->items[pos].id);
    }
    case MM_STARTMENUMODE: return MRFROMLONG(TRUE);
    case MM_ENDMENUMODE:
      if (m->up) dismiss_menu(hwnd, -1, false);
      return MRFROMLONG(TRUE);
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// A count of 0 makes an empty menu; a negative count, or a missing list with a positive one, gives
// 0.
HWND create_menu(HWND owner, const Menu_item_spec* items, int count) {
  if (count < 0 || (count > 0 && !items)) return 0;
  // The menu starts under HWND_OBJECT with no size and hidden, so inserting items only marks its
  // size as pending.
  HWND menu = WinCreateWindow(HWND_OBJECT, WC_MENU, "", 0, 0, 0, 0, 0, owner, HWND_TOP, 0, nullptr,
                              nullptr);
  if (!menu) return 0;
  for (int i = 0; i < count; ++i) {
    MENUITEM mi{};
    mi.iPosition = MIT_END;
    mi.afStyle = items[i].text ? MIS_TEXT : MIS_SEPARATOR;
    mi.afAttribute = items[i].attributes;
    mi.id = items[i].id;
    // Sending returns after insert_item has copied the fields and the text, so the local `mi` can
    // be reused for the next item.
    WinSendMsg(menu, MM_INSERTITEM, MPFROMP(&mi), MPFROMP(items[i].text));
  }
  return menu;
}

HWND find_system_menu(HWND frame) {
  for (auto& [h, m] : menus())
    if (m.system_for == frame && frame != 0) return h;
  return 0;
}

void mark_system_menu(HWND menu, HWND frame) {
  if (Menu_data* m = menu_data(menu)) m->system_for = frame;
}

}  // namespace pm

using namespace pm;

namespace {

// Low byte first, whatever the machine's order: bytes 34 12 (hex) give 0x1234. Reading by bytes
// also needs no alignment.
uint16_t read_u16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Items of a menu template (format in resource.h); false when the data is
// cut short or says more than it holds.
bool parse_menu_template(const unsigned char* data, size_t size, std::vector<Menu_item>& out) {
  if (!data || size < 2) return false;
  size_t at = 0;
  uint16_t count = read_u16(data);
  at = 2;
  for (uint16_t i = 0; i < count; ++i) {
    // `at` never passes `size`, so this subtraction can't wrap. An item is 8 bytes of header and
    // then its text: a template with one four-letter item takes 2 + 8 + 4 = 14 bytes.
    if (size - at < 8) return false;
    Menu_item it;
    it.style = read_u16(data + at);
    it.attributes = read_u16(data + at + 2);
    it.id = read_u16(data + at + 4);
    uint16_t n = read_u16(data + at + 6);
    at += 8;
    if (size - at < n) return false;
    // The text is stored by length, with no terminating zero needed. Bytes left over after the
    // last item are ignored.
    it.text.assign(reinterpret_cast<const char*>(data + at), n);
    at += n;
    out.push_back(std::move(it));
  }
  return true;
}

}  // namespace

extern "C" HWND APIENTRY WinLoadMenu(HWND owner, HMODULE hmod, ULONG id) {
  // Only the program's own module holds resources.
  if (hmod != NULLHANDLE) return 0;
  // The owner may be none, a pseudo handle or an existing window.
  if (owner != 0 && !is_pseudo(owner) && !find_window(owner)) return 0;
  const Pm_resource* res = find_resource(RT_MENU, id);
  if (!res) return 0;
  std::vector<Menu_item> items;
  // The whole template is read before the window is created, so a damaged one leaves no
  // half-filled menu behind.
  if (!parse_menu_template(res->data, res->size, items)) return 0;
  HWND menu = WinCreateWindow(HWND_OBJECT, WC_MENU, "", 0, 0, 0, 0, 0, owner, HWND_TOP, id, nullptr,
                              nullptr);
  if (!menu) return 0;
  for (const Menu_item& it : items) {
    MENUITEM mi{};
    mi.iPosition = MIT_END;
    mi.afStyle = it.style;
    mi.afAttribute = it.attributes;
    mi.id = it.id;
    // Passed as a C string, so a zero byte inside a template's text ends it here. insert_item
    // makes its own copy, and `items` can go when this function returns.
    WinSendMsg(menu, MM_INSERTITEM, MPFROMP(&mi), MPFROMP(it.text.c_str()));
  }
  return menu;
}
