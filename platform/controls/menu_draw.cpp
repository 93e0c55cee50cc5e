// Layout and painting of a menu: a raised pale-grey panel with its items
// stacked from the top, a margin on the left for check marks, separators as
// an etched line, disabled items in grey and the highlighted item inverse.
#include "controls/control_draw.h"
#include "controls/menu_items.h"
#include "gpi/text.h"

namespace pm {

namespace {

// Lengths at 96 dpi; each is scaled with ui_px where it is used.
constexpr int kInset = 3;         // panel edge to items
constexpr int kCheckMargin = 22;  // item left to text: room for the tick
constexpr int kRightMargin = 14;  // text to item right
constexpr int kColumnGap = 24;    // text to a right-aligned accelerator
constexpr int kSeparatorHeight = 8;
constexpr int kMinWidth = 96;

int item_height() {
  text::Metrics m = text::metrics(ui_text_size());
  return std::max(ui_px(20), m.height() + ui_px(7));
}

bool is_separator(const Menu_item& it) { return (it.style & MIS_SEPARATOR) != 0; }

// PM item text may hold "~" before a mnemonic letter and a tab before an
// accelerator shown at the right: the label and that right-hand part.
void split_text(const std::string& s, std::string& label, std::string& right) {
  label.clear();
  right.clear();
  size_t tab = s.find('\t');
  std::string left = s.substr(0, tab);
  if (tab != std::string::npos) right = s.substr(tab + 1);
  for (char c : left)
    if (c != '~') label += c;
}

// A tick, two pels thick: a short stroke down to the right, then a long one
// up to the right, inside the check margin of `r`.
void draw_tick(Control_painter& p, const Rect& r, uint32_t color) {
  int x = r.x0 + ui_px(6), mid = r.y0 + r.height() / 2;
  POINTL a{x, mid}, b{x + ui_px(3), mid - ui_px(4)}, c{x + ui_px(10), mid + ui_px(4)};
  p.line(a, b, color, ui_px(2));
  p.line(b, c, color, ui_px(2));
}

void paint_item(Control_painter& p, const Menu_item& it, const Rect& r) {
  if (is_separator(it)) {
    int y = r.y0 + r.height() / 2;
    p.fill({r.x0 + 2, y, r.x1 - 2, y + 1}, kShadow);
    p.fill({r.x0 + 2, y - 1, r.x1 - 2, y}, kLight);
    return;
  }
  bool hilite = (it.attributes & MIA_HILITED) != 0;
  bool disabled = (it.attributes & MIA_DISABLED) != 0;
  uint32_t color = hilite ? kLight : (disabled ? kShadow : kDark);
  if (hilite) p.fill(r, kHilite);
  std::string label, right;
  split_text(it.text, label, right);
  Rect text_r{r.x0 + ui_px(kCheckMargin), r.y0, r.x1 - ui_px(kRightMargin), r.y1};
  // Disabled text looks etched into the face, as on the frame's controls.
  if (disabled && !hilite) {
    p.text_in(text_r.moved(1, -1), label, kLight, false);
    if (it.attributes & MIA_CHECKED) draw_tick(p, r.moved(1, -1), kLight);
  }
  p.text_in(text_r, label, color, false);
  if (!right.empty()) {
    int w = text::width(right, ui_text_size());
    p.text_in({text_r.x1 - w, r.y0, text_r.x1, r.y1}, right, color, false);
  }
  if (it.attributes & MIA_CHECKED) draw_tick(p, r, color);
}

}  // namespace

const Menu_layout& menu_layout(Menu_data& m) {
  if (m.layout_valid) return m.layout;
  Menu_layout& l = m.layout;
  const int inset = ui_px(kInset), separator = ui_px(kSeparatorHeight);
  int label_w = 0, right_w = 0, height = 2 * inset;
  int ih = item_height();
  for (const Menu_item& it : m.items) {
    if (is_separator(it)) {
      height += separator;
      continue;
    }
    std::string label, right;
    split_text(it.text, label, right);
    label_w = std::max(label_w, text::width(label, ui_text_size()));
    if (!right.empty()) right_w = std::max(right_w, text::width(right, ui_text_size()));
    height += ih;
  }
  int text_w = label_w + (right_w ? ui_px(kColumnGap) + right_w : 0);
  // Wide labels are the caller's business; the menu stays within reason.
  text_w = std::min(text_w, 1200);
  l.width =
      std::max(ui_px(kMinWidth), 2 * inset + ui_px(kCheckMargin) + text_w + ui_px(kRightMargin));
  l.height = height;
  l.items.clear();
  int top = l.height - inset;
  for (const Menu_item& it : m.items) {
    int h = is_separator(it) ? separator : ih;
    l.items.push_back({inset, top - h, l.width - inset, top});
    top -= h;
  }
  m.layout_valid = true;
  return l;
}

int item_at(Menu_data& m, POINTL pt) {
  const Menu_layout& l = menu_layout(m);
  for (size_t i = 0; i < l.items.size(); ++i)
    if (l.items[i].contains(pt.x, pt.y)) return static_cast<int>(i);
  return -1;
}

void paint_menu(HWND menu, Menu_data& m) {
  HPS hps = WinBeginPaint(menu, 0, nullptr);
  Control_painter p(hps, ui_text_size());
  p.panel(window_rect(menu), kShadow);
  const Menu_layout& l = menu_layout(m);
  for (size_t i = 0; i < m.items.size() && i < l.items.size(); ++i)
    paint_item(p, m.items[i], l.items[i]);
  WinEndPaint(hps);
}

bool menu_item_rect(HWND menu, int pos, Rect& out) {
  Menu_data* m = menu_data(menu);
  if (!m) return false;
  const Menu_layout& l = menu_layout(*m);
  if (pos < 0 || pos >= static_cast<int>(l.items.size())) return false;
  out = l.items[pos];
  return true;
}

}  // namespace pm
