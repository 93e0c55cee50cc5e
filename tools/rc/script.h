// A resource script, parsed: the menu templates and the pointers (icons) it
// defines, with their ids resolved through the #define names of the headers
// it includes. Anything it does not understand is refused with the file and
// line (Rc_error), never guessed at.
//
// Accepted:
//   #include "file.h"                 its #define NAME number lines become names
//   #define NAME number
//   MENU id [load options]            PRELOAD LOADONCALL FIXED MOVEABLE DISCARDABLE
//   BEGIN                             or {
//     MENUITEM "text", id[, style[, attribute]]   style defaults to MIS_TEXT
//     MENUITEM SEPARATOR              a disabled separator with id 0xFFFF
//   END                               or }
//   POINTER id [load options] file    file in the icon text format (icon_text.h)
// Numbers and names may be joined with '|'; MIS_* and MIA_* are known names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rc {

struct Menu_item {
  uint16_t style = 0;
  uint16_t attribute = 0;
  uint16_t id = 0;
  std::string text;
};

struct Menu {
  uint16_t id = 0;
  std::vector<Menu_item> items;
};

struct Pointer_ref {
  uint16_t id = 0;
  std::string path;  // as found from the script's folder
};

struct Script {
  std::vector<Menu> menus;
  std::vector<Pointer_ref> pointers;
};

// Headers are looked for beside the file that includes them, then in
// `include_dirs` in order.
Script parse_script(const std::string& path, const std::vector<std::string>& include_dirs);

}  // namespace rc
