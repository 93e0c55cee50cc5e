// Keysyms to PM keys. PM names the editing, cursor and function keys with
// virtual keys and gives typed characters separately; a key can have both
// (space, Return, Escape, Tab, Backspace).
#include "drivers/x11/x11_keys.h"

#include <X11/keysym.h>

#include "pmwin.h"

namespace pm {

namespace {

struct Key_name {
  unsigned long keysym;
  uint16_t vkey;
};

// clang-format off
constexpr Key_name virtual_keys[] = {
    {XK_Return, VK_NEWLINE},     {XK_KP_Enter, VK_ENTER},     {XK_Escape, VK_ESC},
    {XK_space, VK_SPACE},        {XK_Tab, VK_TAB},            {XK_ISO_Left_Tab, VK_BACKTAB},
    {XK_BackSpace, VK_BACKSPACE}, {XK_Left, VK_LEFT},         {XK_Right, VK_RIGHT},
    {XK_Up, VK_UP},              {XK_Down, VK_DOWN},          {XK_Home, VK_HOME},
    {XK_End, VK_END},            {XK_Prior, VK_PAGEUP},       {XK_Next, VK_PAGEDOWN},
    {XK_Insert, VK_INSERT},      {XK_Delete, VK_DELETE},      {XK_KP_Left, VK_LEFT},
    {XK_KP_Right, VK_RIGHT},     {XK_KP_Up, VK_UP},           {XK_KP_Down, VK_DOWN},
    {XK_KP_Home, VK_HOME},       {XK_KP_End, VK_END},         {XK_KP_Prior, VK_PAGEUP},
    {XK_KP_Next, VK_PAGEDOWN},   {XK_KP_Insert, VK_INSERT},   {XK_KP_Delete, VK_DELETE},
    {XK_Menu, VK_CONTEXTMENU},   {XK_Shift_L, VK_SHIFT},      {XK_Shift_R, VK_SHIFT},
    {XK_Control_L, VK_CTRL},     {XK_Control_R, VK_CTRL},     {XK_Alt_L, VK_ALT},
    {XK_Alt_R, VK_ALT},          {XK_ISO_Level3_Shift, VK_ALTGRAF}, {XK_Pause, VK_PAUSE},
    {XK_Caps_Lock, VK_CAPSLOCK}, {XK_Num_Lock, VK_NUMLOCK},   {XK_Scroll_Lock, VK_SCRLLOCK},
    {XK_Print, VK_PRINTSCRN},    {XK_Sys_Req, VK_SYSRQ},      {XK_Break, VK_BREAK},
};
// clang-format on

uint16_t modifier_bit(unsigned long keysym) {
  switch (keysym) {
    case XK_Shift_L:
    case XK_Shift_R: return KC_SHIFT;
    case XK_Control_L:
    case XK_Control_R: return KC_CTRL;
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R: return KC_ALT;
    default: return 0;
  }
}

}  // namespace

uint16_t virtual_key_of(unsigned long keysym) {
  if (keysym >= XK_F1 && keysym <= XK_F12) return static_cast<uint16_t>(VK_F1 + (keysym - XK_F1));
  for (const Key_name& k : virtual_keys)
    if (k.keysym == keysym) return k.vkey;
  return 0;
}

uint32_t character_of(unsigned long keysym) {
  switch (keysym) {
    case XK_Return:
    case XK_KP_Enter: return '\r';
    case XK_Escape: return 0x1b;
    case XK_Tab:
    case XK_ISO_Left_Tab: return '\t';
    case XK_BackSpace: return '\b';
    case XK_KP_Space: return ' ';
    default: break;
  }
  // Latin-1 and currency keysyms are their own code points; newer ones
  // carry theirs in the low 24 bits. Keypad digits and operators type what
  // they show. Other old keysyms (Cyrillic, Greek...) are the input
  // method's to translate.
  if ((keysym >= 0x20 && keysym <= 0x7e) || (keysym >= 0xa0 && keysym <= 0xff))
    return static_cast<uint32_t>(keysym);
  if (keysym >= 0x20a0 && keysym <= 0x20ac) return static_cast<uint32_t>(keysym);
  if ((keysym & 0xff000000) == 0x01000000) {
    uint32_t c = keysym & 0x00ffffff;
    return c <= 0x10ffff ? c : 0;
  }
  if (keysym >= XK_KP_0 && keysym <= XK_KP_9) return static_cast<uint32_t>('0' + keysym - XK_KP_0);
  switch (keysym) {
    case XK_KP_Multiply: return '*';
    case XK_KP_Add: return '+';
    case XK_KP_Subtract: return '-';
    case XK_KP_Decimal: return '.';
    case XK_KP_Divide: return '/';
    case XK_KP_Equal: return '=';
    default: return 0;
  }
}

Key_event translate_key(unsigned long keysym, unsigned state, bool down) {
  Key_event k;
  k.down = down;
  k.vkey = virtual_key_of(keysym);
  k.chr = character_of(keysym);
  if (state & x_shift_mask) k.modifiers |= KC_SHIFT;
  if (state & x_control_mask) k.modifiers |= KC_CTRL;
  if (state & x_mod1_mask) k.modifiers |= KC_ALT;
  if (uint16_t own = modifier_bit(keysym)) {
    if (down) k.modifiers |= own;
    else k.modifiers &= static_cast<uint16_t>(~own);
  }
  return k;
}

}  // namespace pm
