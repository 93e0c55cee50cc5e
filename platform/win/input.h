// Input from the display driver, turned into the messages PM programs get:
// mouse messages to the window under the pointer (or the one holding the
// capture), WM_CHAR to the focus window, WM_CONTEXTMENU for a button-2 click
// and for Shift+F10 or the menu key, close requests as WM_CLOSE, and drags
// as DM_DRAGOVER and DM_DROP.
#pragma once

#include "drivers/driver.h"
#include "pmwin.h"

namespace pm {

Input_sink& input_sink();
// Whether the display went away; the loop then ends without talking to it.
bool display_lost();
// True once, when the display went away and the queue has nothing left
// (the closes it asked for are done): the program is to end now.
bool display_gone_and_idle();
// A new queue starts on the display as the driver has it.
void display_found();
// A modal window (a message box) takes all pointer input, focus and drops
// while it is up: other windows get none. Returns the one it replaces.
HWND set_modal_window(HWND hwnd);

// Drops a destroyed window from the input state (capture, focus, hover).
void forget_input_window(HWND hwnd);

}  // namespace pm
