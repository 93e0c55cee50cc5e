// Message boxes. WinMessageBox builds a top-level dialog of class "#msgbox"
// with a title row, an icon, the text wrapped into lines (a WC_STATIC child)
// and a row of push buttons, shows it centred over its owner or the desktop,
// and runs a nested message loop until a button, Enter, Space or Escape ends
// it; other windows keep their timers and paint meanwhile.
#include "controls/msgbox.h"

#include <algorithm>
#include <map>

#include "controls/button.h"
#include "controls/control_draw.h"
#include "controls/msgbox_icons.h"
#include "controls/text_wrap.h"
#include "gpi/text.h"
#include "win/frame.h"
#include "win/input.h"
#include "win/placement.h"
#include "win/queue.h"
#include "win/top_level.h"
#include "win/win_state.h"
#include "win/window.h"

namespace pm {

namespace {

// Lengths at 96 dpi, read as pels at the resolution in use.
constexpr Ui_length kBorder{3};
constexpr Ui_length kMargin{14};      // around the icon and text
constexpr Ui_length kTextWidth{360};  // lines are wrapped to this
constexpr size_t kMaxText = 4000;     // bytes shown; the rest is cut
constexpr Ui_length kButtonHeight{26};
constexpr Ui_length kButtonGap{10};
constexpr Ui_length kButtonMinWidth{76};
constexpr Ui_length kButtonPadding{24};
constexpr Ui_length kCaptionPadding{40};
constexpr Ui_length kMinWidth{240};
constexpr Ui_length kMaxWidth{640};

struct Button_spec {
  const char* text;
  USHORT id;
};

// The buttons of each MB_* choice, default first.
std::vector<Button_spec> buttons_for(ULONG style) {
  switch (style & 0x000f) {
    case MB_OKCANCEL: return {{"OK", MBID_OK}, {"Cancel", MBID_CANCEL}};
    case MB_RETRYCANCEL: return {{"Retry", MBID_RETRY}, {"Cancel", MBID_CANCEL}};
    case MB_ABORTRETRYIGNORE:
      return {{"Abort", MBID_ABORT}, {"Retry", MBID_RETRY}, {"Ignore", MBID_IGNORE}};
    case MB_YESNO: return {{"Yes", MBID_YES}, {"No", MBID_NO}};
    case MB_YESNOCANCEL: return {{"Yes", MBID_YES}, {"No", MBID_NO}, {"Cancel", MBID_CANCEL}};
    case MB_CANCEL: return {{"Cancel", MBID_CANCEL}};
    case MB_ENTER: return {{"Enter", MBID_ENTER}};
    case MB_ENTERCANCEL: return {{"Enter", MBID_ENTER}, {"Cancel", MBID_CANCEL}};
    default: return {{"OK", MBID_OK}};
  }
}

struct Box {
  HWND hwnd = 0;
  ULONG style = 0;
  std::vector<Button_spec> buttons;
  int current = 0;  // the button Enter and Space press
  ULONG result = 0;
};

std::map<HWND, Box*>& boxes() {
  static std::map<HWND, Box*> b;
  return b;
}

int title_height() { return frame_metrics().title_height; }

// Where everything goes, in box coordinates.
struct Box_layout {
  int width = 0, height = 0;
  Rect icon, text, title;
  std::vector<Rect> buttons;
  std::string text_lines;  // joined with '\n'
};

Box_layout lay_out(const std::string& text, const std::string& caption,
                   const std::vector<Button_spec>& buttons, ULONG style) {
  Box_layout l;
  auto measure = [](const std::string& s) { return text::width(s, ui_text_size()); };
  std::vector<std::string> lines =
      wrap_text(cut_with_ellipsis(text, kMaxText), kTextWidth, measure);
  int lh = static_line_height();
  // The box must fit on the desktop; lines beyond that are left out.
  Rect desk = desktop_rect();
  int chrome = 2 * kBorder + title_height() + 2 * kMargin + kButtonHeight + kMargin;
  size_t room = static_cast<size_t>(std::max(1, (desk.height() - chrome) / lh));
  if (lines.size() > room) {
    lines.resize(room);
    lines.back() += "\xe2\x80\xa6";
  }
  int text_w = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    text_w = std::max(text_w, measure(lines[i]));
    l.text_lines += (i ? "\n" : "") + lines[i];
  }
  int text_h = static_cast<int>(lines.size()) * lh;
  bool icon = has_message_icon(style);
  int icon_w = icon ? kMessageIconSize + kMargin : 0;
  int content_h = std::max(text_h, icon ? kMessageIconSize : 0);

  std::vector<int> bw;
  int buttons_w = 0;
  for (const Button_spec& b : buttons) {
    bw.push_back(std::max<int>(kButtonMinWidth, measure(b.text) + kButtonPadding));
    buttons_w += bw.back() + (buttons_w ? kButtonGap : 0);
  }
  int caption_w =
      std::min<int>(kMaxWidth, text::width(caption, ui_text_size(), true) + kCaptionPadding);
  l.width = std::max<int>({kMinWidth, 2 * kBorder + 2 * kMargin + icon_w + text_w,
                           2 * kBorder + 2 * kMargin + buttons_w, 2 * kBorder + caption_w});
  l.width = std::min(l.width, std::max<int>(kMinWidth, desk.width()));
  l.height = 2 * kBorder + title_height() + kMargin + content_h + kMargin + kButtonHeight + kMargin;

  int top = l.height - kBorder;
  l.title = {kBorder, top - title_height(), l.width - kBorder, top};
  int content_top = l.title.y0 - kMargin;
  int x = kBorder + kMargin;
  if (icon) l.icon = {x, content_top - kMessageIconSize, x + kMessageIconSize, content_top};
  l.text = {x + icon_w, content_top - text_h, l.width - kBorder - kMargin, content_top};
  int bx = (l.width - buttons_w) / 2, by = kBorder + kMargin;
  for (int w : bw) {
    l.buttons.push_back({bx, by, bx + w, by + kButtonHeight});
    bx += w + kButtonGap;
  }
  return l;
}

// Centred on the owner's top-level window, or on the desktop, and kept on it.
Rect place_box(HWND owner, int w, int h) {
  Rect d = desktop_rect();
  Rect over = d;
  if (Window* top = top_level_of(find_window(owner)); top && is_showing(*top)) over = top->rect;
  int x = over.x0 + (over.width() - w) / 2, y = over.y0 + (over.height() - h) / 2;
  x = std::max(d.x0, std::min(x, d.x1 - w));
  y = std::max(d.y0, std::min(y, d.y1 - h));
  return {x, y, x + w, y + h};
}

void set_current(Box& b, int index) {
  int n = static_cast<int>(b.buttons.size());
  if (n == 0) return;
  b.current = (index % n + n) % n;
  for (int i = 0; i < n; ++i) {
    HWND h = WinWindowFromID(b.hwnd, b.buttons[i].id);
    ULONG st = WinQueryWindowULong(h, QWL_STYLE);
    ULONG next = i == b.current ? st | kButtonDefault : st & ~kButtonDefault;
    if (next != st) {
      WinSetWindowULong(h, QWL_STYLE, next);
      WinInvalidateRect(h, nullptr, FALSE);
    }
  }
}

// What Escape (or a close request) answers: Cancel if there is one, else the
// default button.
USHORT escape_id(const Box& b) {
  for (const Button_spec& s : b.buttons)
    if (s.id == MBID_CANCEL) return MBID_CANCEL;
  return b.buttons.empty() ? MBID_OK : b.buttons.front().id;
}

MRESULT on_char(Box& b, MPARAM mp1, MPARAM mp2) {
  USHORT fs = SHORT1FROMMP(mp1);
  if (fs & KC_KEYUP) return MRFROMLONG(TRUE);
  USHORT vk = (fs & KC_VIRTUALKEY) ? SHORT2FROMMP(mp2) : 0;
  USHORT ch = (fs & KC_CHAR) ? SHORT1FROMMP(mp2) : 0;
  switch (vk) {
    case VK_NEWLINE:
    case VK_ENTER:
    case VK_SPACE: b.result = b.buttons[b.current].id; return MRFROMLONG(TRUE);
    case VK_ESC: b.result = escape_id(b); return MRFROMLONG(TRUE);
    case VK_TAB:
    case VK_RIGHT:
    case VK_DOWN: set_current(b, b.current + 1); return MRFROMLONG(TRUE);
    case VK_BACKTAB:
    case VK_LEFT:
    case VK_UP: set_current(b, b.current - 1); return MRFROMLONG(TRUE);
  }
  if (ch == ' ' || ch == '\r') b.result = b.buttons[b.current].id;
  return MRFROMLONG(TRUE);
}

void paint_box(HWND hwnd, const Box* b) {
  HPS hps = WinBeginPaint(hwnd, 0, nullptr);
  Control_painter p(hps, ui_text_size());
  Rect all = window_rect(hwnd);
  p.panel(all, kDark);
  Rect title{kBorder, all.y1 - kBorder - title_height(), all.x1 - kBorder, all.y1 - kBorder};
  p.fill(title, kTitleActive);
  char caption[512];
  WinQueryWindowText(hwnd, sizeof caption, caption);
  p.text_in({title.x0 + 6, title.y0, title.x1 - 6, title.y1}, caption, kLight, true, true);
  if (b && has_message_icon(b->style))
    draw_message_icon(p, kBorder + kMargin, title.y0 - kMargin - kMessageIconSize, b->style);
  WinEndPaint(hps);
}

void begin_move(HWND hwnd, MPARAM mp1) {
  Window* w = find_window(hwnd);
  if (!w || !w->native) return;
  POINTL pt = point_from_mp(mp1);
  if (pt.y < w->rect.height() - kBorder - title_height()) return;
  WinMapWindowPoints(hwnd, HWND_DESKTOP, &pt, 1);
  top_level_begin_move(*w, Move_edge::move, pt);
}

// The frame the desktop shows the box with: the owner's, or, for a box of
// the desktop's own, the program's frame that the user last had, else its
// topmost one on the screen. The box is modal for all of them, so it must
// not sink below any. None when no frame of the program is on the screen
// (a start that failed before the frame was placed).
Window* box_parent(HWND owner) {
  auto on_screen = [](Window* w) {
    return w && w->native_kind == Native_kind::frame && is_showing(*w) && !w->rect.empty();
  };
  if (owner) {
    Window* top = top_level_of(find_window(owner));
    return on_screen(top) ? top : nullptr;
  }
  if (Window* active = find_window(WinQueryActiveWindow(HWND_DESKTOP)); on_screen(active))
    return active;
  const auto& tops = state().desktop_children;
  for (auto it = tops.rbegin(); it != tops.rend(); ++it)
    if (Window* w = find_window(*it); on_screen(w)) return w;
  return nullptr;
}

bool box_done(void* ctx) {
  Box* b = static_cast<Box*>(ctx);
  return b->result != 0 || !find_window(b->hwnd);
}

}  // namespace

MRESULT EXPENTRY msgbox_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  auto it = boxes().find(hwnd);
  Box* b = it == boxes().end() ? nullptr : it->second;
  switch (msg) {
    case WM_PAINT: paint_box(hwnd, b); return MRVOID;
    case WM_DESTROY: boxes().erase(hwnd); return MRVOID;
  }
  if (!b) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_COMMAND:
      if (SHORT1FROMMP(mp2) == CMDSRC_PUSHBUTTON) b->result = SHORT1FROMMP(mp1);
      return MRVOID;
    case WM_CHAR: return on_char(*b, mp1, mp2);
    case WM_CLOSE: b->result = escape_id(*b); return MRVOID;
    case WM_BUTTON1DOWN:
      if (b->style & MB_MOVEABLE) begin_move(hwnd, mp1);
      return MRFROMLONG(TRUE);
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace pm

using namespace pm;

extern "C" ULONG APIENTRY WinMessageBox(HWND parent, HWND owner, PCSZ text, PCSZ caption, ULONG id,
                                        ULONG style) {
  if (state().hmq == 0 || state().hab == 0) return MBID_ERROR;
  if (!find_window(owner)) owner = 0;
  std::string body = text ? text : "", title = caption ? caption : "";
  Box box;
  box.style = style;
  box.buttons = buttons_for(style);
  Box_layout l = lay_out(body, title, box.buttons, style);
  Rect r = place_box(owner, l.width, l.height);

  HWND hwnd = WinCreateWindow(HWND_DESKTOP, "#msgbox", cut_with_ellipsis(title, 1000).c_str(), 0,
                              r.x0, r.y0, l.width, l.height, owner, HWND_TOP, id, nullptr, nullptr);
  if (!hwnd) return MBID_ERROR;
  box.hwnd = hwnd;
  boxes()[hwnd] = &box;
  WinCreateWindow(hwnd, WC_STATIC, l.text_lines.c_str(), WS_VISIBLE, l.text.x0, l.text.y0,
                  l.text.width(), l.text.height(), hwnd, HWND_TOP, 0, nullptr, nullptr);
  for (size_t i = 0; i < box.buttons.size(); ++i) {
    const Rect& br = l.buttons[i];
    WinCreateWindow(hwnd, WC_BUTTON, box.buttons[i].text,
                    WS_VISIBLE | (i == 0 ? kButtonDefault : 0), br.x0, br.y0, br.width(),
                    br.height(), hwnd, HWND_TOP, box.buttons[i].id, nullptr, nullptr);
  }

  HWND focus_before = WinQueryFocus(HWND_DESKTOP);
  if (Window* w = find_window(hwnd)) {
    w->native_kind = Native_kind::dialog;
    Window* goes_with = box_parent(owner);
    w->transient_for = goes_with ? goes_with->hwnd : 0;
    // A box that stands alone is what the user has of the program: it
    // gets its own entry in the task bar.
    w->task_list = goes_with == nullptr;
  }
  WinShowWindow(hwnd, TRUE);
  if (Window* w = find_window(hwnd)) raise_top_level(*w);
  WinSetFocus(HWND_DESKTOP, hwnd);

  HWND modal_before = set_modal_window(hwnd);
  bool running = modal_loop(box_done, &box);
  set_modal_window(modal_before);
  ULONG result = running && box.result != 0 ? box.result : MBID_ERROR;
  boxes().erase(hwnd);
  WinDestroyWindow(hwnd);
  if (find_window(focus_before)) WinSetFocus(HWND_DESKTOP, focus_before);
  return result;
}
