// The built-in window classes (classes.cpp).
#pragma once

#include "pmwin.h"
#include "win/window.h"

namespace pm {

// The class of a built-in window, given as its WC_* value or its name, for
// WinCreateWindow; nullptr for any other class.
const Window_class* builtin_class(PCSZ name);

}  // namespace pm
