// The resource compiler: turns a resource script (menu templates, icons
// drawn as text) into a C++ source that defines the program's resource
// table, so that the platform finds the resources in the program's own
// module. A host tool: it uses the PM headers only for the menu style names
// and links nothing of the platform.
//
//   vorn_rc [-I DIR]... SCRIPT.rc OUT.cpp
//   vorn_rc [-I DIR]... --png ID SIZE SCRIPT.rc OUT.png
//
// The second form writes pointer ID as a SIZE x SIZE PNG, for the desktop's
// icon themes. Start reading at script.h (the syntax), then icon_text.h.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "emit_cpp.h"
#include "files.h"
#include "icon_text.h"
#include "png_write.h"
#include "rc_error.h"
#include "script.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "Usage:  vorn_rc [-I DIR]... SCRIPT.rc OUT.cpp\n"
               "        vorn_rc [-I DIR]... --png ID SIZE SCRIPT.rc OUT.png\n");
  return 1;
}

bool parse_int(const std::string& s, long lo, long hi, long& out) {
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  if (s.empty() || *end || v < lo || v > hi) return false;
  out = v;
  return true;
}

std::string base_name(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::vector<rc::Icon> read_icons(const rc::Script& script) {
  std::vector<rc::Icon> icons;
  for (const rc::Pointer_ref& p : script.pointers) icons.push_back(rc::read_icon_text(p.path));
  return icons;
}

int write_png(const rc::Script& script, long id, long size, const std::string& out) {
  for (const rc::Pointer_ref& p : script.pointers)
    if (p.id == id) {
      if (!rc::write_atomically(out, rc::icon_png(rc::read_icon_text(p.path), int(size)))) {
        std::fprintf(stderr, "%s: cannot write this file\n", out.c_str());
        return 1;
      }
      return 0;
    }
  std::fprintf(stderr, "vorn_rc: the script has no POINTER %ld\n", id);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::vector<std::string> include_dirs;
  std::vector<std::string> rest;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-I" && i + 1 < args.size()) include_dirs.push_back(args[++i]);
    else if (args[i].rfind("-I", 0) == 0 && args[i].size() > 2)
      include_dirs.push_back(args[i].substr(2));
    else rest.push_back(args[i]);
  }
  bool png = !rest.empty() && rest[0] == "--png";
  if (rest.size() != (png ? 5u : 2u)) return usage();
  long id = 0, size = 0;
  if (png && (!parse_int(rest[1], 1, 65535, id) || !parse_int(rest[2], 1, 1024, size))) {
    std::fprintf(stderr, "vorn_rc: --png wants a pointer id (1 to 65535) and a size (1 to 1024)\n");
    return 1;
  }
  const std::string& script_path = rest[rest.size() - 2];
  const std::string& out = rest.back();
  try {
    rc::Script script = rc::parse_script(script_path, include_dirs);
    if (png) return write_png(script, id, size, out);
    std::vector<rc::Icon> icons = read_icons(script);
    if (!rc::write_atomically(out, rc::emit_cpp(script, icons, base_name(script_path)))) {
      std::fprintf(stderr, "%s: cannot write this file\n", out.c_str());
      return 1;
    }
  } catch (const rc::Rc_error& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
