// Keysyms in PM's terms: a virtual key (VK_*) for the keys PM names, the
// character a key types, and the shift states. Free of Xlib types so that
// tests can drive it with plain numbers.
#pragma once

#include <cstdint>

#include "drivers/driver.h"

namespace pm {

// X modifier bits as they appear in a key event's state.
constexpr unsigned x_shift_mask = 1 << 0;
constexpr unsigned x_control_mask = 1 << 2;
constexpr unsigned x_mod1_mask = 1 << 3;  // Alt on every usual keymap

// The PM virtual key of a keysym, or 0 when PM has none for it.
uint16_t virtual_key_of(unsigned long keysym);
// The Unicode character a keysym types, or 0 for keys that type none.
uint32_t character_of(unsigned long keysym);
// A whole key event: `state` is the modifier state before the event, as X
// reports it; a modifier key's own press is counted in, its release not.
Key_event translate_key(unsigned long keysym, unsigned state, bool down);

}  // namespace pm
