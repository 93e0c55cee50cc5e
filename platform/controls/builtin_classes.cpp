// The built-in window classes, given to the window layer at WinInitialize:
// the frame and the controls drawn on it, menus, message boxes and their
// buttons. WinInitialize is here, above win/, because it is the one call
// that brings up both: the window layer's anchor block and display, then
// the classes whose procedures live in this layer.
#include "controls/button.h"
#include "controls/frame_controls.h"
#include "controls/menu.h"
#include "controls/menu_system.h"
#include "controls/msgbox.h"
#include "win/classes.h"
#include "win/frame.h"
#include "win/win_state.h"

namespace pm {

namespace {

struct Builtin {
  PCSZ wc;  // the WC_* value, or nullptr
  Window_class cls;
};

void add_builtin_classes() {
  const Builtin table[] = {
      {WC_FRAME, {"#1", frame_proc, CS_FRAME | CS_SIZEREDRAW, 0, nullptr, popup_system_menu}},
      {WC_TITLEBAR, {"#9", titlebar_proc, CS_SIZEREDRAW, 0}},
      {WC_MENU, {"#4", menu_proc, CS_SIZEREDRAW, 0, take_pending_menu_size}},
      {WC_BUTTON, {"#3", button_proc, CS_SIZEREDRAW, 0}},
      {WC_STATIC, {"#5", static_proc, CS_SIZEREDRAW, 0}},
      {nullptr, {"#sysmenu", sysmenu_proc, CS_SIZEREDRAW, 0}},
      {nullptr, {"#minmax", minmax_proc, CS_SIZEREDRAW, 0}},
      {nullptr, {"#msgbox", msgbox_proc, CS_SIZEREDRAW, 0}},
  };
  for (const Builtin& b : table) add_builtin_class(b.wc, b.cls);
}

}  // namespace

}  // namespace pm

extern "C" HAB APIENTRY WinInitialize(ULONG) {
  if (pm::begin_anchor_block()) pm::add_builtin_classes();
  return pm::state().hab;
}
