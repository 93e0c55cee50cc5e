// The built-in window classes: frames and their controls, menus, buttons.
// Programs name them by the WC_* constants; they are not in the table of
// registered classes, so a program cannot replace them. The table itself is
// given from above, at WinInitialize (controls/builtin_classes.cpp), since
// most of its procedures belong to the controls.
#include "win/classes.h"

#include <cstring>
#include <deque>

namespace pm {

namespace {

struct Builtin {
  uintptr_t wc;  // the WC_* value, or 0
  Window_class cls;
};

// A deque, so that a window's pointer to its class stays good as classes are added.
std::deque<Builtin>& builtins() {
  static std::deque<Builtin> b;
  return b;
}

const Window_class* frame_class = nullptr;

}  // namespace

void add_builtin_class(PCSZ wc, const Window_class& cls) {
  Builtin* slot = nullptr;
  for (Builtin& b : builtins())
    if (b.cls.name == cls.name) slot = &b;
  if (!slot) slot = &builtins().emplace_back();
  *slot = {reinterpret_cast<uintptr_t>(wc), cls};
  if (wc == WC_FRAME) frame_class = &slot->cls;
}

const Window_class* builtin_class(PCSZ name) {
  uintptr_t v = reinterpret_cast<uintptr_t>(name);
  for (Builtin& b : builtins()) {
    if (b.wc != 0 && v == b.wc) return &b.cls;
    if (v >> 16 != 0xffff && std::strcmp(name, b.cls.name.c_str()) == 0) return &b.cls;
  }
  return nullptr;
}

bool is_frame(const Window& w) { return w.cls != nullptr && w.cls == frame_class; }

}  // namespace pm
