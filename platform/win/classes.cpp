// The built-in window classes: frames and their controls, menus, buttons.
// Programs name them by the WC_* constants; they are not in the table of
// registered classes, so a program cannot replace them.
#include <cstring>

#include "win/frame.h"
#include "controls/menu.h"
#include "controls/msgbox.h"
#include "win/classes.h"
#include "win/window.h"

namespace pm {

namespace {

struct Builtin {
  uintptr_t wc;  // the WC_* value, or 0
  Window_class cls;
};

std::vector<Builtin>& builtins() {
  static std::vector<Builtin> b = {
      {reinterpret_cast<uintptr_t>(WC_FRAME), {"#1", frame_proc, CS_FRAME | CS_SIZEREDRAW, 0}},
      {reinterpret_cast<uintptr_t>(WC_TITLEBAR), {"#9", titlebar_proc, CS_SIZEREDRAW, 0}},
      {reinterpret_cast<uintptr_t>(WC_MENU), {"#4", menu_proc, CS_SIZEREDRAW, 0}},
      {reinterpret_cast<uintptr_t>(WC_BUTTON), {"#3", button_proc, CS_SIZEREDRAW, 0}},
      {reinterpret_cast<uintptr_t>(WC_STATIC), {"#5", static_proc, CS_SIZEREDRAW, 0}},
      {0, {"#sysmenu", sysmenu_proc, CS_SIZEREDRAW, 0}},
      {0, {"#minmax", minmax_proc, CS_SIZEREDRAW, 0}},
      {0, {"#msgbox", msgbox_proc, CS_SIZEREDRAW, 0}},
  };
  return b;
}

}  // namespace

const Window_class* builtin_class(PCSZ name) {
  uintptr_t v = reinterpret_cast<uintptr_t>(name);
  for (Builtin& b : builtins()) {
    if (b.wc != 0 && v == b.wc) return &b.cls;
    if (v >> 16 != 0xffff && std::strcmp(name, b.cls.name.c_str()) == 0) return &b.cls;
  }
  return nullptr;
}

bool is_frame(const Window& w) { return w.cls == builtin_class(WC_FRAME); }

void register_frame_classes() { builtins(); }

}  // namespace pm
