// The built-in window classes (classes.cpp).
#pragma once

#include "pmwin.h"
#include "win/window.h"

namespace pm {

// Adds a built-in class, or replaces the one of the same name. `wc` is its
// WC_* value, or nullptr for a class known only by its name.
void add_builtin_class(PCSZ wc, const Window_class& cls);

// The class of a built-in window, given as its WC_* value or its name, for
// WinCreateWindow; nullptr for any other class.
const Window_class* builtin_class(PCSZ name);

// Whether a window is a frame (of the built-in WC_FRAME class).
bool is_frame(const Window& w);

}  // namespace pm
