// Keysyms to PM keys, without a server: the table and the shift states.
#include "drivers/x11/x11_keys.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include "pmwin.h"

namespace pm {
namespace {

// One row of the table: keysym, state and down go into translate_key, and the other fields, with
// down again, are what must come out.
struct Key_case {
  unsigned long keysym;
  // The X modifier mask as it stood before the event, so pressing Shift alone comes with 0 and
  // releasing it with x_shift_mask.
  unsigned state;
  bool down;
  // 0 when the key has no virtual key, as for XK_a; Enter, Tab and Space carry both this and a
  // character.
  uint16_t vkey;
  uint32_t chr;
  uint16_t modifiers;
};

TEST(X11_keys, TranslatesKeysymsToVirtualKeysCharactersAndShiftStates) {
  const Key_case cases[] = {
      {XK_Return, 0, true, VK_NEWLINE, '\r', 0},
      {XK_KP_Enter, 0, true, VK_ENTER, '\r', 0},
      {XK_Escape, 0, true, VK_ESC, 0x1b, 0},
      {XK_space, 0, true, VK_SPACE, ' ', 0},
      {XK_Tab, 0, true, VK_TAB, '\t', 0},
      {XK_ISO_Left_Tab, x_shift_mask, true, VK_BACKTAB, '\t', KC_SHIFT},
      {XK_BackSpace, 0, true, VK_BACKSPACE, '\b', 0},
      {XK_Left, 0, true, VK_LEFT, 0, 0},
      {XK_Down, 0, false, VK_DOWN, 0, 0},
      {XK_Prior, 0, true, VK_PAGEUP, 0, 0},
      {XK_Next, 0, true, VK_PAGEDOWN, 0, 0},
      {XK_Home, 0, true, VK_HOME, 0, 0},
      {XK_End, 0, true, VK_END, 0, 0},
      {XK_Insert, 0, true, VK_INSERT, 0, 0},
      {XK_Delete, 0, true, VK_DELETE, 0, 0},
      {XK_F1, 0, true, VK_F1, 0, 0},
      {XK_F4, x_mod1_mask, true, VK_F4, 0, KC_ALT},
      {XK_F10, x_shift_mask, true, VK_F10, 0, KC_SHIFT},
      {XK_F12, 0, true, VK_F12, 0, 0},
      {XK_F13, 0, true, 0, 0, 0},
      {XK_Menu, 0, true, VK_CONTEXTMENU, 0, 0},
      {XK_a, x_control_mask, true, 0, 'a', KC_CTRL},
      {XK_A, x_shift_mask | x_control_mask | x_mod1_mask, true, 0, 'A',
       KC_SHIFT | KC_CTRL | KC_ALT},
      {XK_adiaeresis, 0, true, 0, 0xe4, 0},
      {XK_EuroSign, 0, true, 0, 0x20ac, 0},
      {0x01000416, 0, true, 0, 0x416, 0},  // a keysym that carries its code point
      {XK_KP_7, 0, true, 0, '7', 0},
      // A modifier key counts itself in when pressed, not when released.
      {XK_Shift_L, 0, true, VK_SHIFT, 0, KC_SHIFT},
      {XK_Shift_L, x_shift_mask, false, VK_SHIFT, 0, 0},
      {XK_Control_R, x_shift_mask, true, VK_CTRL, 0, KC_SHIFT | KC_CTRL},
      {XK_Alt_L, x_mod1_mask | x_control_mask, false, VK_ALT, 0, KC_CTRL},
  };
  for (const Key_case& c : cases) {
    // std::hex stays in force for the rest of the message, so the state is printed in hex too: 12
    // shows as c.
    SCOPED_TRACE(testing::Message() << "keysym 0x" << std::hex << c.keysym << " state " << c.state);
    Key_event k = translate_key(c.keysym, c.state, c.down);
    // EXPECT rather than ASSERT, so one wrong field does not hide the others or the rows after it.
    EXPECT_EQ(k.down, c.down);
    EXPECT_EQ(k.vkey, c.vkey);
    EXPECT_EQ(k.chr, c.chr);
    EXPECT_EQ(k.modifiers, c.modifiers);
  }
}

TEST(X11_keys, KeysymsOutsideUnicodeTypeNothing) {
  // Taking off the 0x01000000 that marks a code point leaves 0x110000, one more than the last
  // valid one.
  EXPECT_EQ(character_of(0x01110000), 0u);  // past U+10FFFF
  // Its keysym is 0xffe1, which would name a real character if it were taken for a code point.
  EXPECT_EQ(character_of(XK_Shift_L), 0u);
  EXPECT_EQ(character_of(XK_VoidSymbol), 0u);
  EXPECT_EQ(virtual_key_of(XK_VoidSymbol), 0);
}

}  // namespace
}  // namespace pm
